#pragma once
// The skin window: a borderless layered window (template 159) that shows
// the 577 x 365 skin PNG with per-pixel alpha — the main window's soft frame
// and shadow. It creates the main dialog, which lies 10 pixels inside it and
// drags it along (the main dialog sends it WM_MOVE with its own position
// minus 10, 10). On a scaled screen all of these are scaled: the skin is the
// drawing for that scale, the dialog lies DialogOffset() inside it.
//
// Start-up creates it modelessly without a parent and runs its modal loop
// (CDialogBase::RunModalLoop); the exit command ends that loop, and every
// modal loop inside it, by asking the thread to quit.
#include <windows.h>

#include <functional>
#include <memory>

#include "ui/kit/DialogBase.h"
#include "ui/kit/Gdi.h"
#include "ui/kit/Images.h"

class CMainDlg;

class CMainFrame : public CDialogBase {
public:
    // Where the main dialog lies inside the skin, at 100 %.
    static constexpr int kDialogOffset = 10;
    // The same on a screen of `dpi`.
    static int DialogOffset(int dpi);
    // Posted to itself when it was activated: hands the activation on.
    static constexpr UINT kActivateDialogMessage = WM_APP + 1;

    // `dialog` is the main dialog it creates inside itself.
    explicit CMainFrame(CMainDlg* dialog = nullptr);
    ~CMainFrame() override;

    // 1: show the main dialog once it is created; 0: leave it hidden ("-s").
    void SetStartFlag(int flag) { startFlag_ = flag; }
    int StartFlag() const { return startFlag_; }
    // Called between the steps of making the windows (the skin, the main
    // dialog's pages, tray icon and images), where the start may let what
    // waits for it through; handed on to the main dialog. Null: none.
    void SetStartPause(std::function<void()> pause) { startPause_ = std::move(pause); }
    bool HasSkin() const { return imageWidth_ > 0; }
    // The skin's size on this screen (0, 0 without a skin).
    SIZE SkinSize() const { return SIZE{imageWidth_, imageHeight_}; }

    // Makes `hwnd` borderless the way both main windows are: only the style
    // bits 0x160B0000 (visible, clip siblings and children, system menu,
    // minimise and maximise boxes) and no extended style.
    static void MakeFrameless(HWND hwnd);
    // Places `hwnd` of the given size in the middle of the work area.
    static void CentreOnScreen(HWND hwnd, int width, int height);

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    bool PreTranslateMessage(MSG& msg) override;
    void OnOK() override {}
    // A cancel (the dialog manager's answer to a close) must not end the
    // loop the whole program runs in.
    void OnCancel() override { HideIntoTray(); }
    void OnDestroy() override;

private:
    using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                                DWORD);
    void DrawSkin();
    // Hides the skin and the main dialog, as the main dialog's close does.
    void HideIntoTray();

    CMainDlg* dialog_;
    int startFlag_ = 1;
    std::function<void()> startPause_;
    UpdateLayeredWindowFn updateLayered_ = nullptr;
    BLENDFUNCTION blend_{AC_SRC_OVER, 0, 254, AC_SRC_ALPHA};
    kit::UniqueModule user32_;
    int dpi_ = 0;
    bool skinDrawn_ = false;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
};
