#include "ui/main/MainFrame.h"

#include <windowsx.h>

#include "ui/main/MainDlg.h"
#include "ui/kit/Scale.h"
#include "ui/kit/WorkArea.h"
#include "ui/main/resource.h"

namespace {
// Visible, clip siblings and children, system menu, minimise and maximise
// boxes: no caption, no border, no popup bit.
constexpr LONG_PTR kFramelessStyle = 0x160B0000;
}  // namespace

void CMainFrame::MakeFrameless(HWND hwnd) {
    SetWindowLongPtrA(hwnd, GWL_STYLE, GetWindowLongPtrA(hwnd, GWL_STYLE) & kFramelessStyle);
    SetWindowLongPtrA(hwnd, GWL_EXSTYLE, 0);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CMainFrame::CentreOnScreen(HWND hwnd, int width, int height) {
    const RECT work = kit::WorkArea();
    SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CMainFrame::DialogOffset(int dpi) { return kit::Scaled(kDialogOffset, dpi); }

CMainFrame::CMainFrame(CMainDlg* dialog) : CDialogBase(IDD_MAIN_FRAME), dialog_(dialog) {}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::OnInitDialog() {
    MakeFrameless(hwnd());
    // The icon for the task bar button; the title stays empty.
    SendMessageA(hwnd(), WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconA(ResourceInstance(), MAKEINTRESOURCEA(IDI_TIKORA))));
    SendMessageA(hwnd(), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadImageA(ResourceInstance(), MAKEINTRESOURCEA(IDI_TIKORA), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));

    user32_.reset(LoadLibraryA("User32.DLL"));
    if (user32_) {
        updateLayered_ = reinterpret_cast<UpdateLayeredWindowFn>(
            reinterpret_cast<void*>(GetProcAddress(user32_.get(), "UpdateLayeredWindow")));
    }

    if (startPause_) startPause_();
    // Only the size is read now: the pixels are decoded when the window is
    // first shown, so a hidden start decodes nothing (and loads no codec).
    dpi_ = kit::ScreenDpi();
    const SIZE skin = kit::ScaledPngSize(KIT_IMAGE_SET(IDP_MAIN_SKIN), dpi_, RT_MAIN_PNG);
    if (skin.cx <= 0 || skin.cy <= 0) {
        // No skin, no main dialog: the window stays an empty frame.
        RECT rect{};
        GetWindowRect(hwnd(), &rect);
        CentreOnScreen(hwnd(), rect.right - rect.left, rect.bottom - rect.top);
        return TRUE;
    }
    imageWidth_ = skin.cx;
    imageHeight_ = skin.cy;
    SetWindowPos(hwnd(), nullptr, 0, 0, imageWidth_, imageHeight_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CentreOnScreen(hwnd(), imageWidth_, imageHeight_);
    if (startFlag_ == 1) DrawSkin();

    if (startPause_) startPause_();
    if (dialog_) dialog_->SetStartPause(startPause_);
    if (dialog_ && dialog_->Create(hwnd())) ShowWindow(dialog_->hwnd(), startFlag_ == 1 ? SW_SHOW : SW_HIDE);
    return TRUE;
}

void CMainFrame::DrawSkin() {
    if (skinDrawn_ || !updateLayered_) return;
    // The layered window keeps what it was given: the decoded skin is needed
    // only for this one update and goes with it.
    const std::unique_ptr<Gdiplus::Bitmap> skin = kit::LoadScaledPng(KIT_IMAGE_SET(IDP_MAIN_SKIN), dpi_, RT_MAIN_PNG);
    if (!skin || static_cast<int>(skin->GetWidth()) != imageWidth_ || static_cast<int>(skin->GetHeight()) != imageHeight_)
        return;
    skinDrawn_ = true;
    kit::WindowDC screen(nullptr);
    kit::WindowDC windowDc(hwnd());
    kit::UniqueDC mem(CreateCompatibleDC(windowDc));
    if (!mem) return;
    // A 32-bit top-down section holds the alpha the layered update needs,
    // whatever the screen's depth.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = imageWidth_;
    info.bmiHeader.biHeight = -imageHeight_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    kit::GdiObject<HBITMAP> bitmap(CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return;
    kit::SelectScope keep(mem.get(), bitmap.get());
    {
        // Drawing into a premultiplied view of the section gives exactly the
        // pixels ULW_ALPHA expects.
        Gdiplus::Bitmap target(imageWidth_, imageHeight_, imageWidth_ * 4, PixelFormat32bppPARGB,
                               static_cast<BYTE*>(bits));
        Gdiplus::Graphics graphics(&target);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighSpeed);
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        graphics.DrawImage(skin.get(), Gdiplus::Rect(0, 0, imageWidth_, imageHeight_), 0, 0, imageWidth_,
                           imageHeight_, Gdiplus::UnitPixel);
    }
    blend_.SourceConstantAlpha = 254;
    const LONG_PTR exStyle = GetWindowLongPtrA(hwnd(), GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLongPtrA(hwnd(), GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    RECT rect{};
    GetWindowRect(hwnd(), &rect);
    POINT destination{rect.left, rect.top};
    SIZE size{imageWidth_, imageHeight_};
    POINT source{0, 0};
    updateLayered_(hwnd(), screen, &destination, &size, mem.get(), &source, 0, &blend_, ULW_ALPHA);
}

bool CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
        // The skin has no controls of its own: the keyboard belongs in the
        // main dialog, once this activation is over.
        PostMessageA(hwnd(), kActivateDialogMessage, 0, 0);
        return false;
    }
    if (message == kActivateDialogMessage) {
        if (dialog_ && dialog_->IsWindowCreated() && IsWindowVisible(dialog_->hwnd()) &&
            GetActiveWindow() == hwnd())
            SetActiveWindow(dialog_->hwnd());
        result = 0;
        return true;
    }
    if (message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) {
        // The task bar's "close window" aims at this window, which owns the
        // button: like the main dialog's close it hides into the tray; only
        // "退出" ends the program.
        HideIntoTray();
        result = 0;
        return true;
    }
    if (message == WM_SHOWWINDOW && wParam) {
        DrawSkin();  // the first show of a hidden start
        return false;
    }
    if (message == WM_MOVE) {
        // Also sent by the main dialog with its own position minus the offset.
        SetWindowPos(hwnd(), nullptr, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), imageWidth_, imageHeight_,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | (HasSkin() ? 0 : SWP_NOSIZE));
        result = 0;
        return true;
    }
    return false;
}

void CMainFrame::HideIntoTray() {
    if (dialog_ && dialog_->IsWindowCreated()) {
        dialog_->HideMainWindow();
    } else {
        ShowWindow(hwnd(), SW_HIDE);
    }
}

bool CMainFrame::PreTranslateMessage(MSG& msg) {
    // Enter and Escape must not end the loop the whole program runs in.
    return msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) &&
           (msg.hwnd == hwnd() || IsChild(hwnd(), msg.hwnd));
}

void CMainFrame::OnDestroy() {
    updateLayered_ = nullptr;
    user32_.reset();
}
