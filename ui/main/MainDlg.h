#pragma once
// The main dialog (template 131): borderless, owned by the skin window and
// lying 10 pixels inside it. It holds the two tab buttons, the two pages, the
// close and settings buttons and the version label; it owns the tray icon and
// its menu, and the instance mapping through which a second copy of the
// program finds this one.
//
// Layout of its client area (pixels at 100 %, all scaled with the screen: the
// background bitmap 130 is 557 x 350, drawn again for 150 % and 200 %, and
// the dialog is made exactly its size, so the skin always lines up):
//
//   0 ..  48   header: the mark and the name (in the background), the
//              settings button 1007 and the close button 1008 at the right
//  48 ..  75   the tab buttons 1002 "快捷方式" (x 5) and 1003 "任务计划" (x 95),
//              each 85 x 27, sized to their bitmaps
//  75 .. h-19  THE PAGE AREA: left 5, top 75, width = client width - 10,
//              height = client height - 94. The shortcut page (102) and the
//              timed-task page (141) are children placed there, one visible
//              at a time; their own background (bitmap 156) is 547 x 256.
//  h-19 .. h   footer: the version label 1023 at the lower left, white on
//              the dark band; label 1024 at the right stays empty
//
// Keys aimed at the dialog or any window inside it, before dialog
// processing: Escape and Alt+F4 hide the window as its close button does,
// Ctrl+Tab and Ctrl+Shift+Tab switch pages, Enter is dropped (the pages take
// it first for their lists).
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "controller/Contracts.h"
#include "core/RunningCopy.h"
#include "ui/kit/ButtonST.h"
#include "ui/kit/DialogBase.h"
#include "ui/kit/Gdi.h"
#include "ui/kit/GdipButton.h"
#include "ui/main/TrayIcon.h"

class CVokimoDlg;
class CCorvaneTimerDlg;
class CSetDlg;

class CMainDlg : public CDialogBase, public IMainWnd {
public:
    // The tray icon's callback message and id.
    static constexpr UINT kTrayMessage = WM_USER + 1;
    static constexpr UINT kTrayIconId = 128;
    // Posted to itself once it was shown.
    static constexpr UINT kFocusPageMessage = WM_APP + 2;
    // The page area's margins inside the client area, at 100 %.
    static constexpr int kPageLeft = 5;
    static constexpr int kPageTop = 75;
    static constexpr int kPageWidthMargin = 10;
    static constexpr int kPageHeightMargin = 94;

    // The two pages and the settings window it creates inside itself (null:
    // none of that kind).
    explicit CMainDlg(CVokimoDlg* shortcutPage = nullptr, CCorvaneTimerDlg* timerPage = nullptr,
                      CSetDlg* settings = nullptr);
    ~CMainDlg() override;

    // IMainWnd
    int CheckHotkeysItem(int state) override;
    int CheckTimedTasksItem(int state) override;
    int CheckAutorunItem(int state) override;
    unsigned GetHotkeysItemState() override;
    unsigned GetTimedTasksItemState() override;
    unsigned GetAutorunItemState() override;
    int HideMainWindow() override;
    int ShowMainWindow() override;
    void SetVersionText(const std::string& text) override;
    void ShowTrayNotice(const std::string& text) override;
    void ShowTrayInfo(const std::string& text) override;
    // The last tray notice shown, for whoever needs to know what was said.
    const std::string& LastTrayNotice() const { return lastNotice_; }

    // The menu item "退出": the tray icon goes at once, and the thread is
    // asked to quit, which ends every modal loop that runs (a dialog, a
    // message box, the skin window's) so the start can stop everything.
    void Exit();
    // The modal dialog or message box of ours that disables this window
    // now, or null.
    HWND OpenModal() const;
    // Puts the keyboard into the page that shows: its list has the focus.
    void FocusActivePage();
    // The pop-up "菜单" of menu 129 (null before initialisation).
    HMENU TrayMenu() const;
    // Writes this dialog's handle into the instance mapping, through which a
    // second copy finds this one and brings it forward. The start calls it
    // once the window is shown or hidden as it starts, so a second copy
    // never shows it while the start may still hide it.
    void PublishInstanceWindow();
    // Called between the steps of its making (each page, the tray icon,
    // the images), where the start may let what waits for it through.
    void SetStartPause(std::function<void()> pause) { startPause_ = std::move(pause); }
    // Removes the tray icon (nothing when there is none). A restore calls
    // it before the new copy starts, so the two never show an icon at once.
    void RemoveTrayIcon();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    bool PreTranslateMessage(MSG& msg) override;
    // Enter and Escape never close the main window.
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;

private:
    void CreatePagesAndTabs();
    void LayOut();
    void OnTrayNotify(LPARAM mouse);
    void ShowPage(int tab);
    // Ctrl+Tab and Ctrl+Shift+Tab: the other page, with the keyboard in it.
    void SwitchPage();
    // The close button, WM_CLOSE, Escape and Alt+F4: hidden into the tray,
    // and the first time the user is told where it went.
    void HideToTray();
    void ShowBalloon(const std::string& text, DWORD icon);
    void EraseBackground(HDC dc);
    int CheckItem(UINT id, int state);
    unsigned ItemState(UINT id);
    HWND SkinWindow() const;

    // While a modal window is open, a tray click or a menu choice only
    // brings it to the front; true when it did.
    bool FrontModal();

    CVokimoDlg* shortcutPage_;
    CCorvaneTimerDlg* timerPage_;
    CSetDlg* settings_;
    std::optional<CTrayIcon> tray_;  // from initialisation until removed or the window goes
    // A drag of the surface in progress: where the cursor and the window
    // were when the button went down.
    bool dragging_ = false;
    POINT dragCursor_{};
    POINT dragWindow_{};
    kit::UniqueMenu menu_;
    CInstanceMapping instanceMapping_;
    CButtonST shortcutTab_;
    CButtonST timerTab_;
    kit::LazyBitmap background_;
    kit::GdiObject<HBRUSH> labelBrush_;  // the background, for the labels
    kit::GdiObject<HFONT> labelFont_;    // the labels' font at the background's scale, when the template's differs
    int dpi_ = 96;                       // the screen's, read when the dialog is made
    CGdipButton closeButton_;
    CGdipButton settingsButton_;
    bool sessionNotices_ = false;  // WTSRegisterSessionNotification succeeded
    std::string lastNotice_;
    std::function<void()> startPause_;
    void StartPause() const {
        if (startPause_) startPause_();
    }
    // What the system says about the machine and the session, handed to the
    // controller: suspend and resume, the session's end and unlock, a
    // changed clock. True when `message` was one of them.
    bool OnSystemState(UINT message, WPARAM wParam, INT_PTR& result);
};
