#include "updater/OfferDialog.h"

#include <windows.h>

#include "core/ProductName.h"
#include "core/UniqueOwner.h"
#include "updater/UpdaterIds.h"

namespace {

// How many lines of the notes the dialog has room for.
constexpr std::size_t kNoteLines = 6;

std::wstring Widen(const std::string& text, UINT codePage) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The updater's icon on a dialog of its own, in front: it was started
// without a window of its own in front.
void ShowAsTheUpdaters(HWND dialog) {
    if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_UPDATER)))
        SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SetForegroundWindow(dialog);
}

struct Offer {
    std::wstring headline;
    std::wstring notes;
};

INT_PTR CALLBACK OfferProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto* offer = reinterpret_cast<const Offer*>(lParam);
        SetDlgItemTextW(dialog, IDC_OFFER_HEADLINE, offer->headline.c_str());
        SetDlgItemTextW(dialog, IDC_OFFER_NOTES, offer->notes.c_str());
        ShowAsTheUpdaters(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_OFFER_UPDATE_NOW:
        case IDC_OFFER_LATER:
        case IDC_OFFER_SKIP: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

OfferChoice AskAboutRelease(const ReleaseManifest& manifest) {
    Offer offer;
    offer.headline = L"发现新版本 " + Widen(FormatVersion(manifest.version), CP_ACP);
    for (std::size_t i = 0; i < manifest.notes.size() && i < kNoteLines; ++i)
        offer.notes += (i ? L"\r\n" : L"") + Widen(manifest.notes[i], CP_UTF8);
    if (manifest.notes.size() > kNoteLines) offer.notes += L"\r\n……";
    const INT_PTR chosen = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_UPDATE_OFFER), nullptr,
                                           OfferProc, reinterpret_cast<LPARAM>(&offer));
    switch (chosen) {
    case IDC_OFFER_UPDATE_NOW: return OfferChoice::UpdateNow;
    case IDC_OFFER_SKIP: return OfferChoice::Skip;
    default: return OfferChoice::Later;  // "稍后", closed, or the dialog could not be made
    }
}

namespace {

struct Watch {
    std::wstring detail;
    bool cancelled = false;
};

INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto* watch = reinterpret_cast<const Watch*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetDlgItemTextW(dialog, IDC_PROGRESS_DETAIL, watch->detail.c_str());
        ShowAsTheUpdaters(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        // The close box and Esc come here as IDCANCEL too.
        if (LOWORD(wParam) == IDC_PROGRESS_CANCEL) {
            reinterpret_cast<Watch*>(GetWindowLongPtrW(dialog, DWLP_USER))->cancelled = true;
            EnableWindow(GetDlgItem(dialog, IDC_PROGRESS_CANCEL), FALSE);
            SetDlgItemTextW(dialog, IDC_PROGRESS_HEADLINE, L"正在取消安装…");
            return TRUE;
        }
        break;
    }
    return FALSE;
}

struct DialogTraits {
    using Handle = HWND;
    static HWND none() { return nullptr; }
    static void free(HWND window) { DestroyWindow(window); }
};

}  // namespace

InstallerWait WatchInstaller(void* process, unsigned long waitMs, const std::string& version) {
    Watch watch;
    watch.detail = L"" TIKORA_PRODUCT_NAME " 正在更新到版本 " + Widen(version, CP_ACP) + L"，完成后会重新启动。";
    const UniqueOwner<DialogTraits> notice(CreateDialogParamW(GetModuleHandleW(nullptr),
                                                              MAKEINTRESOURCEW(IDD_INSTALL_PROGRESS), nullptr,
                                                              ProgressProc, reinterpret_cast<LPARAM>(&watch)));
    if (notice) ShowWindow(notice.get(), SW_SHOW);
    const DWORD start = GetTickCount();
    HANDLE handle = static_cast<HANDLE>(process);
    for (;;) {
        if (watch.cancelled) return InstallerWait::Cancelled;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= waitMs) return InstallerWait::TimedOut;
        const DWORD woken = MsgWaitForMultipleObjects(1, &handle, FALSE, waitMs - elapsed, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) return InstallerWait::Ended;
        if (woken == WAIT_TIMEOUT) return InstallerWait::TimedOut;
        if (woken != WAIT_OBJECT_0 + 1)  // the wait itself failed: wait without the notice
            return WaitForSingleObject(handle, waitMs - elapsed) == WAIT_OBJECT_0 ? InstallerWait::Ended
                                                                                   : InstallerWait::TimedOut;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (notice && IsDialogMessageW(notice.get(), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void TellUser(const std::string& message) {
    MessageBoxW(nullptr, Widen(message, CP_ACP).c_str(), L"" TIKORA_PRODUCT_NAME " 更新",
                MB_OK | MB_ICONINFORMATION | MB_TOPMOST | MB_SETFOREGROUND);
}
