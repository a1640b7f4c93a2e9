#include "ui/main/MainDlg.h"

#include <windowsx.h>
#include <wtsapi32.h>

#include <utility>

#include "core/ProductName.h"
#include "core/RunningCopy.h"
#include "controller/VokimoControl.h"
#include "ui/kit/Images.h"
#include "ui/kit/MemDC.h"
#include "ui/kit/Message.h"
#include "ui/kit/Scale.h"
#include "ui/main/MainFrame.h"
#include "ui/main/QuickTimerDlg.h"
#include "ui/main/resource.h"
#include "ui/settings/AboutDlg.h"
#include "ui/settings/FeedBackDlg.h"
#include "ui/settings/SetDlg.h"
#include "ui/shortcuts/VokimoDlg.h"
#include "ui/shortcuts/resource.h"
#include "ui/timers/CorvaneTimerDlg.h"
#include "ui/timers/resource.h"

namespace {
constexpr COLORREF kTransparentColour = RGB(255, 0, 255);
// Where the tab buttons sit before they take their bitmaps' size, at 100 %.
constexpr RECT kShortcutTabPlace{5, 48, 5 + 86, 48 + 44};
constexpr RECT kTimerTabPlace{95, 48, 95 + 85, 48 + 44};

RECT ScaledRect(const RECT& r, int dpi) {
    return RECT{kit::Scaled(r.left, dpi), kit::Scaled(r.top, dpi), kit::Scaled(r.right, dpi), kit::Scaled(r.bottom, dpi)};
}
// The footer colour of the background, for what a larger window leaves open.
constexpr COLORREF kFillColour = RGB(241, 245, 250);

void Place(HWND hwnd, const RECT& r) {
    if (hwnd) SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

CMainDlg::CMainDlg(CVokimoDlg* shortcutPage, CCorvaneTimerDlg* timerPage, CSetDlg* settings)
    : CDialogBase(IDD_MAIN_DIALOG), shortcutPage_(shortcutPage), timerPage_(timerPage), settings_(settings) {}

CMainDlg::~CMainDlg() {
    // The icon leaves the tray with the window (OnDestroy); the members
    // then release the buttons and the menu.
    shortcutTab_.Detach();
    timerTab_.Detach();
    closeButton_.Detach();
    settingsButton_.Detach();
    Destroy();
}

HWND CMainDlg::SkinWindow() const {
    // The skin window creates this dialog as its owned pop-up.
    return IsWindowCreated() ? GetWindow(hwnd(), GW_OWNER) : nullptr;
}

HMENU CMainDlg::TrayMenu() const { return menu_ ? GetSubMenu(menu_.get(), 0) : nullptr; }

void CMainDlg::CreatePagesAndTabs() {
    if (shortcutPage_ && shortcutPage_->Create(hwnd())) ShowWindow(shortcutPage_->hwnd(), SW_SHOW);
    StartPause();
    if (timerPage_ && timerPage_->Create(hwnd())) ShowWindow(timerPage_->hwnd(), SW_HIDE);
    StartPause();
    if (settings_ && settings_->Create(hwnd())) ShowWindow(settings_->hwnd(), SW_HIDE);
    StartPause();
    // Check-box style, no size yet: the layout places them. They are in the
    // Tab order, so the keyboard reaches both pages.
    const DWORD tabStyle = 0x50000002 | WS_TABSTOP;
    HWND shortcutTab = CreateWindowExA(0, "BUTTON", "快捷方式", tabStyle, 0, 0, 0, 0, hwnd(),
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SHORTCUT_TAB)),
                                       ResourceInstance(), nullptr);
    HWND timerTab = CreateWindowExA(0, "BUTTON", "任务计划", tabStyle, 0, 0, 0, 0, hwnd(),
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TIMER_TAB)),
                                    ResourceInstance(), nullptr);
    // The Tab order is the windows' order: the tabs come after the header's
    // buttons and before the page they show, as they read on the screen.
    constexpr UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (shortcutTab && Item(IDC_SETTINGS_BUTTON)) SetWindowPos(shortcutTab, Item(IDC_SETTINGS_BUTTON), 0, 0, 0, 0, kOrderOnly);
    if (timerTab && shortcutTab) SetWindowPos(timerTab, shortcutTab, 0, 0, 0, 0, kOrderOnly);
}

void CMainDlg::LayOut() {
    RECT client{};
    GetClientRect(hwnd(), &client);
    const int left = kit::Scaled(kPageLeft, dpi_), top = kit::Scaled(kPageTop, dpi_);
    const RECT pageArea{left, top, left + client.right - kit::Scaled(kPageWidthMargin, dpi_),
                        top + client.bottom - kit::Scaled(kPageHeightMargin, dpi_)};
    for (CDialogBase* page : {static_cast<CDialogBase*>(shortcutPage_), static_cast<CDialogBase*>(timerPage_)}) {
        if (page && page->IsWindowCreated()) {
            MoveWindow(page->hwnd(), pageArea.left, pageArea.top, pageArea.right - pageArea.left,
                       pageArea.bottom - pageArea.top, TRUE);
        }
    }
    // Before their bitmaps are set, the tabs take the places of the layout;
    // afterwards they keep their corner and their bitmaps' size.
    if (!shortcutTab_.hwnd()) Place(Item(IDC_SHORTCUT_TAB), ScaledRect(kShortcutTabPlace, dpi_));
    if (!timerTab_.hwnd()) Place(Item(IDC_TIMER_TAB), ScaledRect(kTimerTabPlace, dpi_));
}

BOOL CMainDlg::OnInitDialog() {
    dpi_ = kit::ScreenDpi();
    // What the window's creation does: frameless, centred, pages and tabs.
    CMainFrame::MakeFrameless(hwnd());
    RECT rect{};
    GetWindowRect(hwnd(), &rect);
    CMainFrame::CentreOnScreen(hwnd(), rect.right - rect.left, rect.bottom - rect.top);
    CreatePagesAndTabs();
    LayOut();

    // Session unlock is one of the moments to take back hotkeys that
    // another program held meanwhile.
    sessionNotices_ = WTSRegisterSessionNotification(hwnd(), NOTIFY_FOR_THIS_SESSION) != FALSE;

    menu_.reset(LoadMenuA(ResourceInstance(), MAKEINTRESOURCEA(IDR_TRAY_MENU)));
    // Bold, as the shell shows what a double click on the icon does.
    if (HMENU popup = TrayMenu()) SetMenuDefaultItem(popup, IDM_OPEN_MAIN, FALSE);
    tray_.emplace(hwnd(), kTrayIconId, kTrayMessage, LoadIconA(ResourceInstance(), MAKEINTRESOURCEA(IDI_TIKORA)),
                  kProductName);
    StartPause();

    // The background's pixels (and the labels' brush made of them) are made
    // at the first paint and go when the window hides; its size is known now.
    background_.SetSource([dpi = dpi_] { return kit::LoadScaledBitmap(KIT_IMAGE_SET(IDB_MAIN_BACKGROUND), dpi); });
    if (const SIZE size = kit::ScaledBitmapSize(KIT_IMAGE_SET(IDB_MAIN_BACKGROUND), dpi_); size.cx > 0 && size.cy > 0) {
        // The dialog is exactly as large as its background, whatever the
        // dialog units come to on this system, so the skin lines up.
        RECT before{};
        GetClientRect(hwnd(), &before);
        SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The template's controls were placed for the size its dialog units
        // come to; bring them to the same places on the background.
        if (before.right > 0 && before.bottom > 0 && (before.right != size.cx || before.bottom != size.cy)) {
            // The labels lie on the background's footer band; where the
            // dialog's font is larger than the background's scale, they get
            // it at that scale, or their text would be cut off.
            LOGFONTA logFont{};
            HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(hwnd(), WM_GETFONT, 0, 0));
            if (dialogFont && GetObjectA(dialogFont, sizeof logFont, &logFont) == sizeof logFont) {
                logFont.lfHeight = MulDiv(logFont.lfHeight, size.cy, before.bottom);
                logFont.lfWidth = MulDiv(logFont.lfWidth, size.cx, before.right);
                labelFont_.reset(CreateFontIndirectA(&logFont));
                for (int id : {IDC_VERSION_LABEL, IDC_SPARE_LABEL}) {
                    if (labelFont_ && Item(id))
                        SendMessageA(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_.get()), FALSE);
                }
            }
            for (int id : {IDC_CLOSE_BUTTON, IDC_SETTINGS_BUTTON, IDC_VERSION_LABEL, IDC_SPARE_LABEL}) {
                HWND item = Item(id);
                RECT place{};
                if (!item || !GetWindowRect(item, &place)) continue;
                MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&place), 2);
                Place(item, RECT{MulDiv(place.left, size.cx, before.right), MulDiv(place.top, size.cy, before.bottom),
                                 MulDiv(place.right, size.cx, before.right),
                                 MulDiv(place.bottom, size.cy, before.bottom)});
            }
        }
        CMainFrame::CentreOnScreen(hwnd(), size.cx, size.cy);
    }
    StartPause();

    closeButton_.Attach(hwnd(), IDC_CLOSE_BUTTON);
    closeButton_.LoadScaledImage(KIT_IMAGE_SET(IDP_CLOSE_BUTTON), dpi_, RT_MAIN_PNG);
    settingsButton_.Attach(hwnd(), IDC_SETTINGS_BUTTON);
    settingsButton_.LoadScaledImage(KIT_IMAGE_SET(IDP_SETTINGS_BUTTON), dpi_, RT_MAIN_PNG);
    settingsButton_.SetToolTip("设置");

    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd(), WM_GETFONT, 0, 0));
    for (auto [tab, id] : {std::pair{&shortcutTab_, IDC_SHORTCUT_TAB}, std::pair{&timerTab_, IDC_TIMER_TAB}}) {
        tab->Attach(hwnd(), id);
        tab->SetBitmaps(KIT_IMAGE_SET(IDB_TAB_CHECKED), KIT_IMAGE_SET(IDB_TAB_UNCHECKED), kTransparentColour, dpi_);
        SendMessageA(tab->hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    shortcutTab_.SetCheck(BST_CHECKED);
    timerTab_.SetCheck(BST_UNCHECKED);

    SetWindowTextA(hwnd(), kMainDialogTitle);
    // The start reports, shows the version and applies the settings once
    // every window exists.
    return TRUE;
}

void CMainDlg::PublishInstanceWindow() {
    // Without the mapping a second copy only cannot activate this one, so
    // start-up goes on.
    instanceMapping_.Publish(hwnd());
}

void CMainDlg::ShowTrayNotice(const std::string& text) { ShowBalloon(text, NIIF_WARNING); }

void CMainDlg::ShowTrayInfo(const std::string& text) { ShowBalloon(text, NIIF_INFO); }

void CMainDlg::ShowBalloon(const std::string& text, DWORD icon) {
    lastNotice_ = text;
    if (tray_) tray_->ShowBalloon(text, icon);
}

void CMainDlg::HideToTray() {
    HideMainWindow();
    if (control) control->Settings().NoticeHiddenToTray();
}

void CMainDlg::SwitchPage() {
    // Two pages: Ctrl+Tab and Ctrl+Shift+Tab both show the other one.
    const bool timerShown = timerPage_ && timerPage_->IsWindowCreated() && IsWindowVisible(timerPage_->hwnd());
    ShowPage(timerShown ? IDC_SHORTCUT_TAB : IDC_TIMER_TAB);
    FocusActivePage();
}

void CMainDlg::OnDestroy() {
    if (sessionNotices_) WTSUnRegisterSessionNotification(hwnd());
    sessionNotices_ = false;
    // While the window still exists, whoever destroys it.
    RemoveTrayIcon();
}

bool CMainDlg::OnSystemState(UINT message, WPARAM wParam, INT_PTR& result) {
    switch (message) {
    case WM_POWERBROADCAST:
        if (control) {
            if (wParam == PBT_APMSUSPEND) {
                control->TimedTasks().NoticeSuspend();
            } else if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) {
                control->TimedTasks().NoticeResume();
                control->Shortcuts().RetryHotkeys();
            }
        }
        result = TRUE;
        return true;
    case WM_ENDSESSION:
        if (wParam && control) control->TimedTasks().NoticeSessionEnd();
        result = 0;
        return true;
    case WM_TIMECHANGE:
        if (control) control->TimedTasks().NoticeTimeChange();
        result = 0;
        return true;
    case WM_WTSSESSION_CHANGE:
        if (wParam == WTS_SESSION_UNLOCK && control) control->Shortcuts().RetryHotkeys();
        result = 0;
        return true;
    default:
        return false;
    }
}

void CMainDlg::RemoveTrayIcon() { tray_.reset(); }

void CMainDlg::OnTrayNotify(LPARAM mouse) {
    // A double click brings a button-up first, which shows the window; the
    // menu's default item does the same.
    if (mouse == WM_LBUTTONUP || mouse == WM_LBUTTONDBLCLK) {
        ShowMainWindow();
        if (FrontModal()) return;
        SetActiveWindow(hwnd());
        SetForegroundWindow(hwnd());
        FocusActivePage();
    } else if (mouse == WM_RBUTTONUP) {
        HMENU popup = TrayMenu();
        if (!popup) return;
        // Without this the menu would not close when the user clicks elsewhere.
        SetForegroundWindow(hwnd());
        POINT at{};
        GetCursorPos(&at);
        TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_VERTICAL, at.x, at.y, 0, hwnd(), nullptr);
        PostMessageA(hwnd(), WM_NULL, 0, 0);
    }
}

void CMainDlg::ShowPage(int tab) {
    HWND shortcutPage = shortcutPage_ ? shortcutPage_->hwnd() : nullptr;
    HWND timerPage = timerPage_ ? timerPage_->hwnd() : nullptr;
    if (tab == IDC_SHORTCUT_TAB) {
        shortcutTab_.SetCheck(BST_CHECKED);
        timerTab_.SetCheck(BST_UNCHECKED);
        UpdateWindow(hwnd());
        if (shortcutPage) ShowWindow(shortcutPage, SW_SHOWNORMAL);
        if (timerPage) ShowWindow(timerPage, SW_HIDE);
    } else {
        shortcutTab_.SetCheck(BST_UNCHECKED);
        timerTab_.SetCheck(BST_CHECKED);
        if (shortcutPage) ShowWindow(shortcutPage, SW_HIDE);
        if (timerPage) ShowWindow(timerPage, SW_SHOWNORMAL);
    }
}

void CMainDlg::Exit() {
    RemoveTrayIcon();
    // Every modal loop of the thread (a dialog box, a message box, the skin
    // window's) leaves on the quit request and passes it outwards, so the
    // start's loop returns whatever is open.
    PostQuitMessage(0);
}

HWND CMainDlg::OpenModal() const {
    if (!IsWindowCreated() || IsWindowEnabled(hwnd())) return nullptr;
    HWND popup = GetLastActivePopup(hwnd());
    return popup && popup != hwnd() && IsWindowVisible(popup) ? popup : nullptr;
}

bool CMainDlg::FrontModal() {
    HWND modal = OpenModal();
    if (!modal) return false;
    SetForegroundWindow(modal);
    return true;
}

void CMainDlg::FocusActivePage() {
    if (!IsWindowCreated() || !IsWindowEnabled(hwnd())) return;
    HWND list = nullptr;
    if (timerPage_ && timerPage_->IsWindowCreated() && IsWindowVisible(timerPage_->hwnd()))
        list = timerPage_->Item(IDC_TIMER_LIST);
    else if (shortcutPage_ && shortcutPage_->IsWindowCreated())
        list = shortcutPage_->Item(IDC_SHORTCUT_LIST);
    if (list) SetFocus(list);
}

namespace {
// The minutes of a fixed choice of "稍后提醒我…", in the order of the menu.
int QuickTimerMinutes(WORD id) {
    static_assert(IDM_QUICK_TIMER_10 == IDM_QUICK_TIMER_5 + 1 && IDM_QUICK_TIMER_60 == IDM_QUICK_TIMER_5 + 3);
    return TimedTaskControl::kQuickTimerChoices[id - IDM_QUICK_TIMER_5];
}
}  // namespace

BOOL CMainDlg::OnCommand(WORD id, WORD code, HWND controlWindow) {
    // A menu choice while a modal window is open opens nothing new and
    // changes nothing under it; only "退出" still exits.
    if (id != IDM_EXIT && code == 0 && controlWindow == nullptr && FrontModal()) return TRUE;
    switch (id) {
    case IDC_SHORTCUT_TAB:
    case IDC_TIMER_TAB:
        if (code == BN_CLICKED) ShowPage(id);
        return TRUE;
    case IDC_CLOSE_BUTTON:
        HideToTray();
        return TRUE;
    case IDM_OPEN_MAIN:
        OnTrayNotify(WM_LBUTTONUP);
        return TRUE;
    case IDC_SETTINGS_BUTTON:
    case IDM_SETTINGS:
        if (settings_) settings_->ShowSettings(hwnd());
        return TRUE;
    case IDM_HOTKEYS_SWITCH:
        if (control) control->Settings().ToggleHotkeys();
        InvalidateRect(hwnd(), nullptr, TRUE);
        return TRUE;
    case IDM_TIMED_TASKS_SWITCH:
        if (control) control->Settings().ToggleTimedTasks();
        InvalidateRect(hwnd(), nullptr, TRUE);
        return TRUE;
    case IDM_AUTORUN_SWITCH:
        if (control) control->Settings().ToggleAutorun();
        InvalidateRect(hwnd(), nullptr, TRUE);
        return TRUE;
    case IDM_FEEDBACK:
        CFeedBackDlg::Run(hwnd(), control);
        return TRUE;
    case IDM_WEBSITE:
        if (control) control->OpenWebsite();
        return TRUE;
    case IDM_ABOUT:
        CAboutDlg::Run(hwnd(), control);
        return TRUE;
    case IDM_QUICK_TIMER_5:
    case IDM_QUICK_TIMER_10:
    case IDM_QUICK_TIMER_25:
    case IDM_QUICK_TIMER_60:
        if (control) control->TimedTasks().CreateQuickTimer(QuickTimerMinutes(id));
        return TRUE;
    case IDM_QUICK_TIMER_CUSTOM: {
        CQuickTimerDlg ask;
        if (ask.DoModal(hwnd()) == IDOK && control) control->TimedTasks().CreateQuickTimer(ask.Minutes());
        return TRUE;
    }
    case IDM_EXIT:
        Exit();
        return TRUE;
    case IDOK:
    case IDCANCEL:
        return TRUE;  // neither Enter nor Escape closes the main window
    default:
        return FALSE;
    }
}

void CMainDlg::EraseBackground(HDC dc) {
    RECT client{};
    GetClientRect(hwnd(), &client);
    kit::CMemDC mem(dc, client);
    if (!mem.ok()) return;
    kit::DrawBackground(mem, background_.get(), client, kFillColour);
    // The image buttons show this background through their transparent parts.
    closeButton_.SetBackground(mem);
    settingsButton_.SetBackground(mem);
    shortcutTab_.SetBackground(mem);
    timerTab_.SetBackground(mem);
}

bool CMainDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    if (message == CTrayIcon::TaskbarCreatedMessage()) {
        // Once removed (the program is on its way out), the icon stays away.
        if (tray_) tray_->AddAgain();
        result = 1;
        return true;
    }
    if (OnSystemState(message, wParam, result)) return true;
    switch (message) {
    case kTrayMessage:
        if (wParam != kTrayIconId) return false;
        OnTrayNotify(lParam);
        result = 0;
        return true;
    case kFocusPageMessage:
        FocusActivePage();
        result = 0;
        return true;
    case WM_SIZE:
        LayOut();
        return false;
    case WM_MOVE:
        // The skin follows, 10 pixels (scaled) up and left.
        if (HWND skin = SkinWindow()) {
            const int offset = CMainFrame::DialogOffset(dpi_);
            SendMessageA(skin, WM_MOVE, 0, MAKELPARAM(GET_X_LPARAM(lParam) - offset, GET_Y_LPARAM(lParam) - offset));
        }
        return false;
    case WM_SHOWWINDOW:
        // Shown by a second copy of the program while hidden in the tray:
        // bring the skin along, so the window never shows without its frame.
        if (wParam) {
            HWND skin = SkinWindow();
            if (skin && !IsWindowVisible(skin)) ShowWindow(skin, SW_SHOWNA);
            // Once shown, the keyboard goes to the page that shows.
            PostMessageA(hwnd(), kFocusPageMessage, 0, 0);
        } else {
            labelBrush_.reset();
            background_.Release();
        }
        return false;
    case WM_ERASEBKGND:
        EraseBackground(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    case WM_CTLCOLORSTATIC: {
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (id != IDC_VERSION_LABEL && id != IDC_SPARE_LABEL) return false;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        // A hollow brush would leave whatever was on the screen behind the
        // label (the dialog clips its children); the background itself,
        // aligned to the label's place, looks the same and repaints cleanly.
        if (!labelBrush_ && background_.get()) labelBrush_.reset(CreatePatternBrush(background_.get()));
        if (labelBrush_) {
            RECT place{};
            GetWindowRect(reinterpret_cast<HWND>(lParam), &place);
            MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&place), 2);
            SetBrushOrgEx(dc, -place.left, -place.top, nullptr);
            result = reinterpret_cast<INT_PTR>(labelBrush_.get());
        } else {
            result = reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));  // stock object: never freed
        }
        return true;
    }
    case WM_LBUTTONDOWN: {
        // Anywhere on the surface moves the window, as a title bar would. The
        // drag is tracked here rather than handed to the system's move loop,
        // which behaves differently with and without a window manager.
        RECT rect;
        GetWindowRect(hwnd(), &rect);
        dragWindow_ = {rect.left, rect.top};
        GetCursorPos(&dragCursor_);
        dragging_ = true;
        SetCapture(hwnd());
        return false;
    }
    case WM_MOUSEMOVE:
        if (dragging_) {
            POINT cursor;
            GetCursorPos(&cursor);
            SetWindowPos(hwnd(), nullptr, dragWindow_.x + cursor.x - dragCursor_.x,
                         dragWindow_.y + cursor.y - dragCursor_.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return false;
    case WM_LBUTTONUP:
        if (dragging_) ReleaseCapture();  // ends the drag through WM_CAPTURECHANGED
        return false;
    case WM_CAPTURECHANGED:
        dragging_ = false;
        return false;
    case WM_CLOSE:
        HideToTray();
        result = 0;
        return true;
    default:
        return false;
    }
}

bool CMainDlg::PreTranslateMessage(MSG& msg) {
    if (msg.hwnd != hwnd() && !IsChild(hwnd(), msg.hwnd)) return false;
    // Escape and Alt+F4 put the window away as its close button does; the
    // program runs on in the tray. Enter closes nothing.
    if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4)) {
        HideToTray();
        return true;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) return true;
    // F1 anywhere in the window opens the user's guide.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
        ::OpenUserGuide(hwnd(), control);
        return true;
    }
    // Ctrl+Tab and Ctrl+Shift+Tab go to the other page, as in a tabbed window.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000)) {
        SwitchPage();
        return true;
    }
    return false;
}

int CMainDlg::CheckItem(UINT id, int state) {
    HMENU popup = TrayMenu();
    if (!popup) return -1;
    return static_cast<int>(CheckMenuItem(popup, id, MF_BYCOMMAND | (state == 1 ? MF_CHECKED : MF_UNCHECKED)));
}

unsigned CMainDlg::ItemState(UINT id) {
    HMENU popup = TrayMenu();
    return popup ? GetMenuState(popup, id, MF_BYCOMMAND) : 0;
}

int CMainDlg::CheckHotkeysItem(int state) { return CheckItem(IDM_HOTKEYS_SWITCH, state); }
int CMainDlg::CheckTimedTasksItem(int state) { return CheckItem(IDM_TIMED_TASKS_SWITCH, state); }
int CMainDlg::CheckAutorunItem(int state) { return CheckItem(IDM_AUTORUN_SWITCH, state); }
unsigned CMainDlg::GetHotkeysItemState() { return ItemState(IDM_HOTKEYS_SWITCH); }
unsigned CMainDlg::GetTimedTasksItemState() { return ItemState(IDM_TIMED_TASKS_SWITCH); }
unsigned CMainDlg::GetAutorunItemState() { return ItemState(IDM_AUTORUN_SWITCH); }

int CMainDlg::HideMainWindow() {
    if (HWND skin = SkinWindow()) ShowWindow(skin, SW_HIDE);
    if (IsWindowCreated()) ShowWindow(hwnd(), SW_HIDE);
    return 0;
}

int CMainDlg::ShowMainWindow() {
    if (HWND skin = SkinWindow()) ShowWindow(skin, SW_SHOW);
    if (IsWindowCreated()) ShowWindow(hwnd(), SW_SHOW);
    return 0;
}

void CMainDlg::SetVersionText(const std::string& text) {
    HWND label = Item(IDC_VERSION_LABEL);
    if (!label) return;
    SetWindowTextA(label, text.c_str());
    // The label is transparent: the dialog repaints what lies behind it.
    RECT rect{};
    GetWindowRect(label, &rect);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&rect), 2);
    InvalidateRect(hwnd(), &rect, TRUE);
}
