#pragma once
// The reminder popup: a topmost tool window at the lower right of the
// primary work area that lists the reminders that fell due. Reminders that
// come while it shows are added to its list, so none is lost to the next;
// closing hides it and empties the list. It never takes the keyboard: it
// shows without activation and a click on it does not activate it.
//
// The same window, with its own title, lists the reminders that fell due
// while the program was not running or the computer slept ("错过的提醒").
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ProductName.h"
#include "core/Records.h"
#include "ui/kit/DialogBase.h"
#include "ui/kit/GdipButton.h"
#include "ui/kit/Images.h"
#include "ui/kit/Scale.h"
#include "ui/timers/ReminderLayout.h"

class TimedTaskControl;

// A reminder as the popup lists it: a copy of its task, and the heading
// shown above its text: its due time and its name.
struct ShownReminder {
    TimedTaskRecord task;
    std::string heading;
};

// The reminder text: the listed reminders drawn in black on ruled paper over
// the popup's background, one line per rule, with a scroll bar when they do
// not fit. It keeps a copy of each task it shows, for the click.
class CLinkStatic {
public:
    CLinkStatic() = default;
    ~CLinkStatic();
    CLinkStatic(const CLinkStatic&) = delete;
    CLinkStatic& operator=(const CLinkStatic&) = delete;

    // Takes over drawing, the cursor, clicks and scrolling of an existing
    // static control.
    void Attach(HWND control);
    void Detach();
    HWND hwnd() const { return hwnd_; }

    // The background the text is drawn over, in the popup's client
    // coordinates; the popup keeps the bitmap alive.
    void SetBackground(HBITMAP background) { background_ = background; }
    void SetHeight(int pixels);  // recreates the fonts from the default GUI font
    // The screen's dpi, which scales the paddings and the line gap below.
    void SetDpi(int dpi);
    // The font the text is drawn in, `pixels` high; null when it could not be made.
    static kit::GdiObject<HFONT> MakeFont(int pixels, bool bold);
    // The line pitch a control with that font has on a screen of `dpi` (what
    // another program needs to click a given line).
    static int LinePitchOf(int pixels, int dpi = kit::kBaseDpi);
    static constexpr int kFontPixels = 16;

    // Shows `reminders` and scrolls so that the first line of reminder
    // `scrollTo` is at the top (the first reminder when out of range). The
    // control's window text becomes the reminders' texts, one per line.
    void SetReminders(std::vector<ShownReminder> reminders, int scrollTo = 0);
    const std::vector<ShownReminder>& Reminders() const { return reminders_; }
    // The task of the reminder under the last button press on the text, or
    // null when the press was beside every line; and that reminder's index.
    const TimedTaskRecord* PressedTask() const;
    int PressedEntry() const;

    // "打开" stands beside the text of a reminder whose click opens its
    // target ("提醒后点击执行"), so that the click can be seen.
    static bool HasOpenButton(const TimedTaskRecord& task);
    static constexpr const char* kOpenText = "打开";
    static constexpr int kOpenWidth = 44;
    // Where reminder `entry`'s "打开" is drawn now, in the control's client
    // coordinates; an empty rectangle when it has none.
    RECT OpenButtonRect(int entry) const;

    // As drawn: the height of one line (the distance of two rules), the
    // height of all lines, and how far they are scrolled, in pixels.
    int LinePitch() const { return pitch_; }
    int ContentHeight() const;
    int ScrollPosition() const { return scroll_; }
    // The texts of all lines, and of those that lie wholly inside the
    // control now.
    std::vector<std::string> LineTexts() const;
    std::vector<std::string> VisibleLines() const;
    HFONT Font() const { return font_.get(); }
    // Draws the control's client area into `dc` as WM_PAINT does.
    void Render(HDC dc) const;

    // Where the text sits inside the control, in pixels at 100 %.
    static constexpr int kPadding = 6;
    static constexpr int kTopPadding = 2;
    // The room between a line's text and the next, so a rule fits between.
    static constexpr int kLineGap = 8;
    // The same on this control's screen.
    int Padding() const { return kit::Scaled(kPadding, dpi_); }
    int TopPadding() const { return kit::Scaled(kTopPadding, dpi_); }
    int OpenWidth() const { return kit::Scaled(kOpenWidth, dpi_); }

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);
    void Paint();
    void DrawOpenButton(HDC dc, const RECT& box) const;
    void Relayout();
    void ScrollTo(int position);
    void OnScroll(int request);
    int LineAt(int y) const;  // -1 beside every line

    HWND hwnd_ = nullptr;
    kit::GdiObject<HFONT> font_;
    kit::GdiObject<HFONT> headingFont_;
    HBITMAP background_ = nullptr;
    int dpi_ = kit::kBaseDpi;
    std::vector<ShownReminder> reminders_;
    std::vector<reminder::Line> lines_;
    int pitch_ = 24;
    int textHeight_ = 16;
    int scroll_ = 0;
    int pressedLine_ = -1;
    int wheelRest_ = 0;  // wheel turns below one notch
    bool relayingOut_ = false;
    bool settingText_ = false;  // SetReminders writes the window text itself
};

class CPopDlg : public CDialogBase {
public:
    // Its size at 100 %, the size of its background; scaled with the screen.
    static constexpr int kWidth = 355;
    static constexpr int kHeight = 278;
    static SIZE SizeAt(int dpi) { return SIZE{kit::Scaled(kWidth, dpi), kit::Scaled(kHeight, dpi)}; }
    // The snooze choices, in minutes, in the order they are shown.
    static constexpr int kSnoozeMinutes[] = {5, 10, 30};
    // The most reminders one popup lists; the oldest give way.
    static constexpr std::size_t kMostReminders = 200;

    // `title` is drawn in the header and is the window's title.
    explicit CPopDlg(const char* title = TIKORA_PRODUCT_NAME " 提醒");
    ~CPopDlg() override;

    // Adds a copy of the task to the reminders the popup lists (the sender's
    // record lives only while its message is handled); RefreshContent puts
    // them on screen. A popup that is hidden starts a new list.
    void SetTask(const TimedTaskRecord* task);
    // As SetTask, with a heading of its own (the missed reminders' due time).
    void AddReminder(const TimedTaskRecord& task, const std::string& heading);
    void RefreshContent();
    // Creates the window on the first call, fills it, and shows it topmost
    // without activating it, with its lower right corner at `corner` (the
    // work area's when null). Plays the notification sound for new
    // reminders, through the controller, which knows the setting.
    bool ShowAtWorkArea(TimedTaskControl* control, const POINT* corner = nullptr);
    // Hides the popup and forgets its reminders ("关闭").
    void Close();
    // "稍后提醒": every listed reminder comes back after `minutes`; the popup closes.
    void Snooze(int minutes);
    // What a snooze does with each reminder; the page hands it to the controller.
    std::function<void(const TimedTaskRecord& task, int minutes)> onSnooze;

    bool IsShown() const { return IsWindowCreated() && IsWindowVisible(hwnd()); }
    const std::vector<ShownReminder>& Reminders() const { return reminders_; }
    CLinkStatic& Text() { return text_; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    void OnOK() override {}
    void OnCancel() override { Close(); }
    void OnDestroy() override;

private:
    // Where the controls sit over the background, in pixels at 100 %.
    static constexpr int kCloseMargin = 6;
    static constexpr int kTextLeft = 14;
    static constexpr int kTextTop = 48;
    static constexpr int kSnoozeBand = 36;  // the band at the bottom with the snooze choices
    static constexpr int kSnoozeWidth = 52;
    static constexpr int kSnoozeHeight = 22;
    static constexpr int kBandFontPixels = 14;

    void LayOut();
    int Px(int pixels) const { return kit::Scaled(pixels, dpi_); }
    void DrawSnoozeChoice(const DRAWITEMSTRUCT& item) const;
    // Reminder `entry` is done with (its target was opened): it leaves the
    // list, and the popup closes with the last one.
    void Dismiss(int entry);

    std::string title_;
    TimedTaskControl* control_ = nullptr;
    std::vector<ShownReminder> reminders_;
    int firstNew_ = -1;  // the first reminder not yet on screen
    bool newReminders_ = false;
    DWORD lastSound_ = 0;
    int dpi_ = kit::kBaseDpi;  // the screen's, read when the window is made
    kit::GdiObject<HBITMAP> background_;
    kit::GdiObject<HBRUSH> labelBrush_;
    kit::GdiObject<HFONT> titleFont_;
    kit::GdiObject<HFONT> bandFont_;  // the snooze label and choices
    CGdipButton close_;
    CLinkStatic text_;
};
