#include "updater/OfferDialog.h"

#include <windows.h>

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
        if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_UPDATER)))
            SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SetForegroundWindow(dialog);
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

void TellUser(const std::string& message) {
    MessageBoxW(nullptr, Widen(message, CP_ACP).c_str(), L"Tikora 更新",
                MB_OK | MB_ICONINFORMATION | MB_TOPMOST | MB_SETFOREGROUND);
}
