#include "ui/timers/PopDlg.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <ctime>

#include "controller/TimedTaskControl.h"
#include "ui/kit/Gdi.h"
#include "ui/kit/MemDC.h"
#include "ui/kit/WorkArea.h"
#include "ui/main/resource.h"
#include "ui/timers/resource.h"

namespace {
// The paper's colours; the rules are a shade darker than the paper.
constexpr COLORREF kPaper = RGB(255, 251, 240);
constexpr COLORREF kRule = RGB(232, 219, 190);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kHeading = RGB(27, 88, 152);
constexpr COLORREF kTitle = RGB(255, 255, 255);
constexpr COLORREF kButtonFace = RGB(236, 243, 251);
constexpr int kTitleLeft = 40;
constexpr int kTitleBand = 40;
constexpr UINT kHandCursor = 32649;  // IDC_HAND

bool IsLead(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

std::string TimeOfDay() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[8];
    wsprintfA(text, "%02u:%02u", now.wHour, now.wMinute);
    return text;
}
}  // namespace

// ---------------------------------------------------------------- CLinkStatic

CLinkStatic::~CLinkStatic() {
    Detach();
}

void CLinkStatic::Attach(HWND control) {
    Detach();
    if (!control) return;
    if (!SetWindowSubclass(control, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this))) return;
    hwnd_ = control;
    // Clicks reach the popup as STN_CLICKED only with the notify style.
    SetWindowLongPtrA(control, GWL_STYLE, GetWindowLongPtrA(control, GWL_STYLE) | SS_NOTIFY);
    Relayout();
}

void CLinkStatic::Detach() {
    if (hwnd_) RemoveWindowSubclass(hwnd_, SubclassProc, 1);
    hwnd_ = nullptr;
}

kit::GdiObject<HFONT> CLinkStatic::MakeFont(int pixels, bool bold) {
    LOGFONTA face{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    face.lfHeight = pixels;
    face.lfWidth = 0;
    if (bold) face.lfWeight = FW_BOLD;
    return kit::GdiObject<HFONT>(CreateFontIndirectA(&face));
}

int CLinkStatic::LinePitchOf(int pixels, int dpi) {
    const kit::GdiObject<HFONT> font = MakeFont(pixels, false);
    kit::WindowDC dc(nullptr);
    kit::SelectScope keep(dc, font ? font.get() : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics{};
    return (GetTextMetricsA(dc, &metrics) ? static_cast<int>(metrics.tmHeight) : pixels) + kit::Scaled(kLineGap, dpi);
}

void CLinkStatic::SetDpi(int dpi) {
    dpi_ = dpi;
    Relayout();
}

void CLinkStatic::SetHeight(int pixels) {
    kit::GdiObject<HFONT> font = MakeFont(pixels, false);
    if (!font) return;  // keep the fonts we had
    font_ = std::move(font);
    headingFont_ = MakeFont(pixels, true);
    Relayout();
}

void CLinkStatic::SetReminders(std::vector<ShownReminder> reminders, int scrollTo) {
    reminders_ = std::move(reminders);
    pressedLine_ = -1;
    // The window text is what a screen reader (or another program) reads.
    std::string text;
    for (const ShownReminder& shown : reminders_) {
        if (!text.empty()) text += "\r\n";
        text += shown.task.Comments;
    }
    if (hwnd_) {
        settingText_ = true;
        SetWindowTextA(hwnd_, text.c_str());
        settingText_ = false;
    }
    scroll_ = 0;
    Relayout();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].entry == scrollTo) {
            ScrollTo(static_cast<int>(i) * pitch_);
            break;
        }
    }
}

int CLinkStatic::PressedEntry() const {
    if (pressedLine_ < 0 || pressedLine_ >= static_cast<int>(lines_.size())) return -1;
    const int entry = lines_[static_cast<std::size_t>(pressedLine_)].entry;
    return entry < static_cast<int>(reminders_.size()) ? entry : -1;
}

const TimedTaskRecord* CLinkStatic::PressedTask() const {
    const int entry = PressedEntry();
    return entry < 0 ? nullptr : &reminders_[static_cast<std::size_t>(entry)].task;
}

bool CLinkStatic::HasOpenButton(const TimedTaskRecord& task) {
    return task.ModeType == ModeType::ExecutePop && !task.Execute.empty();
}

RECT CLinkStatic::OpenButtonRect(int entry) const {
    RECT button{};
    if (!hwnd_) return button;
    RECT client{};
    GetClientRect(hwnd_, &client);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].entry != entry || !lines_[i].opens) continue;
        // Within the line's cell, clear of the rule below it.
        const int top = TopPadding() + static_cast<int>(i) * pitch_ - scroll_;
        const int inset = (pitch_ - 1 - textHeight_) / 2;
        button = {client.right - Padding() - OpenWidth(), top + inset - kit::Scaled(2, dpi_), client.right - Padding(),
                  top + inset + textHeight_ + kit::Scaled(2, dpi_)};
        break;
    }
    return button;
}

int CLinkStatic::ContentHeight() const { return TopPadding() + static_cast<int>(lines_.size()) * pitch_; }

void CLinkStatic::Relayout() {
    // Showing or hiding the scroll bar resizes the control, which lays out
    // again; that inner pass finds the bar as it wants it.
    if (!hwnd_ || relayingOut_) return;
    relayingOut_ = true;
    {
        kit::WindowDC dc(hwnd_);
        kit::SelectScope font(dc, font_ ? font_.get() : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICA metrics{};
        if (GetTextMetricsA(dc, &metrics)) textHeight_ = metrics.tmHeight;
        pitch_ = textHeight_ + kit::Scaled(kLineGap, dpi_);
    }
    // Laid out for the width without a scroll bar first; when the lines do
    // not fit, the bar takes its room and they are laid out again.
    RECT client{};
    GetClientRect(hwnd_, &client);
    const bool hadBar = (GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_VSCROLL) != 0;
    const int fullWidth = client.right + (hadBar ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const auto layOut = [&](int width) {
        kit::WindowDC dc(hwnd_);
        std::vector<reminder::Entry> entries;
        entries.reserve(reminders_.size());
        for (const ShownReminder& shown : reminders_)
            entries.push_back({shown.heading, shown.task.Comments, HasOpenButton(shown.task) ? OpenWidth() + Padding() : 0});
        // Headings are bold, so they are measured in their own font.
        const auto measureIn = [&](HFONT font) {
            return [&dc, font](const std::string& character) {
                kit::SelectScope keep(dc, font);
                SIZE size{};
                GetTextExtentPoint32A(dc, character.c_str(), static_cast<int>(character.size()), &size);
                return static_cast<int>(size.cx);
            };
        };
        HFONT body = font_ ? font_.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        lines_ = reminder::LayOut(entries, width - 2 * Padding(), measureIn(headingFont_ ? headingFont_.get() : body),
                                  measureIn(body), IsLead);
    };
    layOut(fullWidth);
    const bool needsBar = ContentHeight() > client.bottom;
    if (needsBar != hadBar) {
        ShowScrollBar(hwnd_, SB_VERT, needsBar);
        GetClientRect(hwnd_, &client);
    }
    if (needsBar) layOut(client.right);
    relayingOut_ = false;
    ScrollTo(scroll_);
}

void CLinkStatic::ScrollTo(int position) {
    if (!hwnd_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int most = std::max(0, ContentHeight() - static_cast<int>(client.bottom));
    scroll_ = std::clamp(position, 0, most);
    if ((GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_VSCROLL) != 0) {
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS};
        info.nMin = 0;
        info.nMax = ContentHeight() - 1;
        info.nPage = static_cast<UINT>(std::max<LONG>(client.bottom, 1));
        info.nPos = scroll_;
        SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void CLinkStatic::OnScroll(int request) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    // A page keeps one line of the last page in view.
    const int page = std::max(pitch_, (static_cast<int>(client.bottom) / pitch_ - 1) * pitch_);
    switch (request) {
    case SB_LINEUP: ScrollTo(scroll_ - pitch_); break;
    case SB_LINEDOWN: ScrollTo(scroll_ + pitch_); break;
    case SB_PAGEUP: ScrollTo(scroll_ - page); break;
    case SB_PAGEDOWN: ScrollTo(scroll_ + page); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(ContentHeight()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO info{sizeof info, SIF_TRACKPOS};
        if (GetScrollInfo(hwnd_, SB_VERT, &info)) ScrollTo(info.nTrackPos);
        break;
    }
    default: break;
    }
}

int CLinkStatic::LineAt(int y) const {
    const int offset = y + scroll_ - TopPadding();
    if (offset < 0) return -1;
    const int line = offset / pitch_;
    return line < static_cast<int>(lines_.size()) ? line : -1;
}

std::vector<std::string> CLinkStatic::LineTexts() const {
    std::vector<std::string> texts;
    for (const reminder::Line& line : lines_) texts.push_back(line.text);
    return texts;
}

std::vector<std::string> CLinkStatic::VisibleLines() const {
    std::vector<std::string> visible;
    if (!hwnd_) return visible;
    RECT client{};
    GetClientRect(hwnd_, &client);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const int top = TopPadding() + static_cast<int>(i) * pitch_ - scroll_;
        if (top >= 0 && top + textHeight_ <= client.bottom) visible.push_back(lines_[i].text);
    }
    return visible;
}

void CLinkStatic::Render(HDC dc) const {
    RECT area{};
    GetClientRect(hwnd_, &area);
    // The part of the popup's background that lies under the text, so the
    // text looks written straight onto its paper.
    POINT origin{0, 0};
    MapWindowPoints(hwnd_, GetParent(hwnd_), &origin, 1);
    bool drawn = false;
    if (background_) {
        kit::UniqueDC source(CreateCompatibleDC(dc));
        if (source) {
            kit::SelectScope keep(source.get(), background_);
            drawn = BitBlt(dc, 0, 0, area.right, area.bottom, source.get(), origin.x, origin.y, SRCCOPY) != 0;
        }
    }
    if (!drawn) {
        kit::GdiObject<HBRUSH> paper(CreateSolidBrush(kPaper));
        FillRect(dc, &area, paper.get());
    }

    // One rule under every line's cell, on through the rest of the paper;
    // the text sits in the middle of its cell, clear of both rules.
    {
        kit::GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, kRule));
        kit::SelectScope keepPen(dc, pen.get());
        const int first = TopPadding() - scroll_ % pitch_;
        for (int y = first + pitch_ - 1; y < area.bottom; y += pitch_) {
            if (y < 0) continue;
            MoveToEx(dc, 0, y, nullptr);
            LineTo(dc, area.right, y);
        }
    }
    SetBkMode(dc, TRANSPARENT);
    const int inset = (pitch_ - 1 - textHeight_) / 2;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const int top = TopPadding() + static_cast<int>(i) * pitch_ - scroll_;
        if (top + pitch_ <= 0 || top >= area.bottom) continue;
        const reminder::Line& line = lines_[i];
        HFONT font = line.heading && headingFont_ ? headingFont_.get() : font_.get();
        kit::SelectScope keepFont(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
        SetTextColor(dc, line.heading ? kHeading : kText);
        TextOutA(dc, Padding(), top + inset, line.text.c_str(), static_cast<int>(line.text.size()));
        if (line.opens) DrawOpenButton(dc, OpenButtonRect(line.entry));
    }
}

void CLinkStatic::DrawOpenButton(HDC dc, const RECT& box) const {
    // Drawn like the snooze choices: a button window would take the focus,
    // and with it activate the popup.
    kit::GdiObject<HBRUSH> face(CreateSolidBrush(kButtonFace));
    kit::GdiObject<HPEN> edge(CreatePen(PS_SOLID, 1, kHeading));
    kit::SelectScope keepBrush(dc, face.get());
    kit::SelectScope keepPen(dc, edge.get());
    RoundRect(dc, box.left, box.top, box.right, box.bottom, 8, 8);
    kit::SelectScope keepFont(dc, headingFont_ ? headingFont_.get()
                                  : font_     ? font_.get()
                                              : GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, kHeading);
    RECT text = box;
    DrawTextA(dc, kOpenText, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CLinkStatic::Paint() {
    kit::PaintDC target(hwnd_);
    RECT area{};
    GetClientRect(hwnd_, &area);
    kit::CMemDC dc(target, area);
    if (dc.ok()) Render(dc);
}

LRESULT CALLBACK CLinkStatic::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<CLinkStatic*>(data);
    switch (message) {
    case WM_PAINT:
        self->Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
    case WM_SETCURSOR:
        if (LOWORD(lParam) != HTCLIENT) break;  // the scroll bar keeps its arrow
        SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(kHandCursor)));
        return TRUE;
    case WM_LBUTTONDOWN:
        // Which reminder was clicked; the static control then tells the popup.
        self->pressedLine_ = self->LineAt(GET_Y_LPARAM(lParam));
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // The scroll bar: scrolling is no click on the text.
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_VSCROLL:
        self->OnScroll(LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        self->wheelRest_ += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = self->wheelRest_ / WHEEL_DELTA;
        self->wheelRest_ -= notches * WHEEL_DELTA;
        self->ScrollTo(self->scroll_ - notches * 3 * self->pitch_);
        return 0;
    }
    case WM_SIZE: {
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        self->Relayout();
        return result;
    }
    case WM_SETTEXT: {
        // Text set from outside is one reminder without a task.
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        if (lParam && !self->settingText_) {
            ShownReminder shown;
            shown.task.Comments = reinterpret_cast<const char*>(lParam);
            self->reminders_ = {shown};
            self->scroll_ = 0;
            self->Relayout();
        }
        return result;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, SubclassProc, 1);
        self->hwnd_ = nullptr;
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// -------------------------------------------------------------------- CPopDlg

CPopDlg::CPopDlg(const char* title) : CDialogBase(IDD_REMINDER_POPUP), title_(title) {}

CPopDlg::~CPopDlg() {
    // The window must go before the text control's subclass data and the
    // background it draws from.
    Destroy();
}

void CPopDlg::SetTask(const TimedTaskRecord* task) {
    if (!task) return;
    AddReminder(*task, "");
}

void CPopDlg::AddReminder(const TimedTaskRecord& task, const std::string& heading) {
    // What was closed was read; a hidden popup starts a new list.
    if (!IsShown() && !newReminders_) reminders_.clear();
    if (!newReminders_) firstNew_ = static_cast<int>(reminders_.size());
    newReminders_ = true;
    ShownReminder shown;
    shown.task = task;
    // A reminder is shown the second it falls due (a snoozed one when it
    // comes back), so the time it is shown is its due time.
    shown.heading = heading.empty() ? TimeOfDay() + "  " + task.Name : heading;
    reminders_.push_back(std::move(shown));
    // A popup left open for days keeps its newest reminders.
    while (reminders_.size() > kMostReminders) {
        reminders_.erase(reminders_.begin());
        if (firstNew_ > 0) --firstNew_;
    }
}

void CPopDlg::Dismiss(int entry) {
    if (entry < 0 || entry >= static_cast<int>(reminders_.size())) return;
    reminders_.erase(reminders_.begin() + entry);
    if (reminders_.empty()) {
        Close();
        return;
    }
    // The reader's place: the reminder that came after the dismissed one.
    if (IsWindowCreated()) text_.SetReminders(reminders_, std::min<int>(entry, static_cast<int>(reminders_.size()) - 1));
}

void CPopDlg::RefreshContent() {
    if (!IsWindowCreated()) return;
    text_.SetReminders(reminders_, firstNew_);
    ShowWindow(text_.hwnd(), SW_SHOW);
}

bool CPopDlg::ShowAtWorkArea(TimedTaskControl* control, const POINT* corner) {
    control_ = control;
    const bool fresh = newReminders_;
    if (IsWindowCreated()) {
        RefreshContent();
    } else if (!Create(GetDesktopWindow())) {
        return false;
    }
    newReminders_ = false;
    firstNew_ = -1;
    // The program is DPI aware, so the work area and the popup's size are
    // both in physical pixels: 355 x 278 at 100 %, scaled, matches its
    // background exactly.
    const RECT work = kit::WorkArea();
    const POINT at = corner ? *corner : POINT{work.right, work.bottom};
    // A work area smaller than the popup keeps its top-left corner on screen.
    const SIZE size = SizeAt(dpi_);
    const int x = std::max<int>(work.left, at.x - size.cx);
    const int y = std::max<int>(work.top, at.y - size.cy);
    // In front, but the keyboard stays where the user is typing. A reminder
    // added to the popup already in its place only changes the text: each
    // showing again is one more stacking change for the window manager,
    // with the user typing across it (several reminders of one second).
    RECT now{};
    const bool inPlace = IsWindowVisible(hwnd()) && GetWindowRect(hwnd(), &now) && now.left == x && now.top == y &&
                         now.right - now.left == size.cx && now.bottom - now.top == size.cy;
    if (!inPlace) {
        SetWindowPos(hwnd(), HWND_TOPMOST, x, y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
    }
    LayOut();
    // Several reminders of one second are one sound.
    if (fresh && control_ && GetTickCount() - lastSound_ >= 1000) {
        lastSound_ = GetTickCount();
        control_->PlayReminderSound();
    }
    return true;
}

void CPopDlg::Close() {
    // Only hidden: the window serves the next reminder.
    if (IsWindowCreated()) ShowWindow(hwnd(), SW_HIDE);
    reminders_.clear();
    if (IsWindowCreated()) text_.SetReminders({});
}

void CPopDlg::Snooze(int minutes) {
    // Copied first: closing forgets them.
    const std::vector<ShownReminder> listed = reminders_;
    Close();
    if (!onSnooze) return;
    for (const ShownReminder& shown : listed) onSnooze(shown.task, minutes);
}

BOOL CPopDlg::OnInitDialog() {
    // A tool window: no taskbar button, no Alt+Tab entry; and it never
    // becomes the active window, so typing elsewhere goes on there.
    LONG_PTR exStyle = GetWindowLongPtrA(hwnd(), GWL_EXSTYLE);
    exStyle = (exStyle & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    SetWindowLongPtrA(hwnd(), GWL_EXSTYLE, exStyle);
    SetWindowTextA(hwnd(), title_.c_str());

    dpi_ = kit::ScreenDpi();
    background_ = kit::LoadScaledBitmap(KIT_IMAGE_SET(IDB_REMINDER_BACKGROUND), dpi_);
    if (background_) labelBrush_.reset(CreatePatternBrush(background_.get()));
    LOGFONTA face{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    face.lfHeight = Px(18);
    face.lfWidth = 0;
    face.lfWeight = FW_BOLD;
    titleFont_.reset(CreateFontIndirectA(&face));
    // The popup is laid out in pixels over its bitmap, scaled with the
    // screen, so its small texts take a font in those pixels too, not the
    // dialog's, whose size follows the template's dialog units.
    bandFont_ = CLinkStatic::MakeFont(Px(kBandFontPixels), false);
    if (bandFont_)
        SendMessageA(Item(IDC_REMINDER_SNOOZE_LABEL), WM_SETFONT, reinterpret_cast<WPARAM>(bandFont_.get()), FALSE);

    close_.Attach(hwnd(), IDC_REMINDER_CLOSE);
    if (close_.LoadScaledImage(KIT_IMAGE_SET(IDP_CLOSE_BUTTON), dpi_)) close_.SizeToImage();
    // No tooltip: a window that owns another top-level window (the tooltip)
    // is handed to the window manager under Wine, which then gives it the
    // focus when it shows.

    text_.Attach(Item(IDC_REMINDER_TEXT));
    text_.SetBackground(background_.get());
    text_.SetDpi(dpi_);
    text_.SetHeight(Px(CLinkStatic::kFontPixels));
    LayOut();
    RefreshContent();
    return FALSE;  // focus stays where the user is working
}

void CPopDlg::LayOut() {
    // In pixels, over the 355 x 278 background (all scaled with the
    // screen): the close button in the top right corner of the title band,
    // the text below the band, the snooze choices in the band at the bottom.
    RECT button{};
    GetWindowRect(close_.hwnd(), &button);
    const int buttonWidth = button.right - button.left;
    const SIZE size = SizeAt(dpi_);
    const int textLeft = Px(kTextLeft), textTop = Px(kTextTop), band = Px(kSnoozeBand);
    const int choiceWidth = Px(kSnoozeWidth), choiceHeight = Px(kSnoozeHeight), choiceGap = Px(6);
    SetWindowPos(close_.hwnd(), nullptr, size.cx - buttonWidth - Px(kCloseMargin), Px(kCloseMargin), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(text_.hwnd(), nullptr, textLeft, textTop, size.cx - 2 * textLeft, size.cy - textTop - band,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const int bandTop = size.cy - band + (band - choiceHeight) / 2;
    int x = size.cx - textLeft - static_cast<int>(std::size(kSnoozeMinutes)) * (choiceWidth + choiceGap) + choiceGap;
    SetWindowPos(Item(IDC_REMINDER_SNOOZE_LABEL), nullptr, textLeft + text_.Padding(), bandTop,
                 x - textLeft - text_.Padding() - Px(4), choiceHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : {IDC_REMINDER_SNOOZE_5, IDC_REMINDER_SNOOZE_10, IDC_REMINDER_SNOOZE_30}) {
        SetWindowPos(Item(id), nullptr, x, bandTop, choiceWidth, choiceHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        x += choiceWidth + choiceGap;
    }
}

void CPopDlg::DrawSnoozeChoice(const DRAWITEMSTRUCT& item) const {
    // A small rounded button face, drawn by us: the choices are static
    // controls, which never take the focus (a button would, and with it
    // activate the popup).
    HDC dc = item.hDC;
    const RECT box = item.rcItem;
    {
        kit::CMemDC mem(dc, box);
        POINT origin{0, 0};
        MapWindowPoints(item.hwndItem, hwnd(), &origin, 1);
        if (labelBrush_) {
            SetBrushOrgEx(mem, -origin.x, -origin.y, nullptr);
            FillRect(mem, &box, labelBrush_.get());
        }
        kit::GdiObject<HBRUSH> face(CreateSolidBrush(kButtonFace));
        kit::GdiObject<HPEN> edge(CreatePen(PS_SOLID, 1, kHeading));
        kit::SelectScope keepBrush(mem, face.get());
        kit::SelectScope keepPen(mem, edge.get());
        RoundRect(mem, box.left, box.top, box.right, box.bottom, Px(8), Px(8));
        char text[32] = "";
        GetWindowTextA(item.hwndItem, text, sizeof text);
        SetBkMode(mem, TRANSPARENT);
        SetTextColor(mem, kHeading);
        kit::SelectScope keepFont(mem, bandFont_ ? bandFont_.get()
                                                 : reinterpret_cast<HFONT>(SendMessageA(hwnd(), WM_GETFONT, 0, 0)));
        RECT textBox = box;
        DrawTextA(mem, text, -1, &textBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

BOOL CPopDlg::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_REMINDER_CLOSE && code == BN_CLICKED) {
        Close();
        return TRUE;
    }
    if (id == IDC_REMINDER_TEXT && code == STN_CLICKED) {
        // "打开" or the text itself: the controller opens the target only for
        // "executepop", and a reminder whose target opened is done with.
        const int entry = text_.PressedEntry();
        const TimedTaskRecord* task = text_.PressedTask();
        if (control_ && task && control_->OpenReminderTarget(*task)) Dismiss(entry);
        return TRUE;
    }
    const int ids[] = {IDC_REMINDER_SNOOZE_5, IDC_REMINDER_SNOOZE_10, IDC_REMINDER_SNOOZE_30};
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        if (id == ids[i] && code == STN_CLICKED) {
            Snooze(kSnoozeMinutes[i]);
            return TRUE;
        }
    }
    return CDialogBase::OnCommand(id, code, control);
}

bool CPopDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A click reads, drags or snoozes; it never takes the keyboard.
        result = MA_NOACTIVATE;
        return true;
    case WM_ERASEBKGND: {
        RECT area{};
        GetClientRect(hwnd(), &area);
        kit::CMemDC dc(reinterpret_cast<HDC>(wParam), area);
        kit::DrawBackground(dc, background_.get(), area, kPaper);
        // The title is the popup's own: the reminders' or the missed ones'.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kTitle);
        kit::SelectScope keepFont(dc, titleFont_.get());
        RECT title{Px(kTitleLeft), 0, Px(kWidth - 40), Px(kTitleBand)};
        DrawTextA(dc, title_.c_str(), -1, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        close_.SetBackground(dc);
        result = 1;
        return true;
    }
    case WM_CTLCOLORSTATIC: {
        // The snooze label: transparent on the background, in the heading colour.
        if (reinterpret_cast<HWND>(lParam) != Item(IDC_REMINDER_SNOOZE_LABEL)) return false;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kHeading);
        if (!labelBrush_) return false;
        RECT place{};
        GetWindowRect(reinterpret_cast<HWND>(lParam), &place);
        MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&place), 2);
        SetBrushOrgEx(dc, -place.left, -place.top, nullptr);
        result = reinterpret_cast<INT_PTR>(labelBrush_.get());
        return true;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_STATIC) return false;
        DrawSnoozeChoice(*item);
        result = TRUE;
        return true;
    }
    case WM_SETCURSOR: {
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(wParam));
        if (id != IDC_REMINDER_SNOOZE_5 && id != IDC_REMINDER_SNOOZE_10 && id != IDC_REMINDER_SNOOZE_30) return false;
        SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(kHandCursor)));
        result = TRUE;
        return true;
    }
    case WM_LBUTTONDOWN:
        // Dragging from anywhere on the background moves the popup like its caption would.
        ReleaseCapture();
        SendMessageA(hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
        result = 0;
        return true;
    default:
        return false;
    }
}

void CPopDlg::OnDestroy() {
    text_.Detach();
    close_.Detach();
}
