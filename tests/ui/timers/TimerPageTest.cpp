// The timed-task page, its add and edit dialogs and the reminder popup, on
// the real templates, with a real store in a temporary folder, a clock the
// test sets and a system seam that records instead of running anything.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controller/VokimoControl.h"
#include "storage/ConfigStore.h"
#include "storage/ReminderJournal.h"
#include "tests/driver/Driver.h"
#include "tests/driver/FakeClock.h"
#include "tests/driver/FakeSystemCalls.h"
#include "tests/driver/TempDir.h"
#include "tests/ui/ModalScript.h"
#include "tests/ui/ProgramResources.h"
#include "ui/kit/Images.h"
#include "ui/kit/Scale.h"
#include "ui/pickers/resource.h"
#include "ui/timers/CorvaneTimerDlg.h"
#include "ui/timers/TimerAddDlg.h"
#include "ui/timers/TimerEditDlg.h"
#include "ui/timers/resource.h"

namespace {

using uitest::ModalScript;

// Makes a complete task from its name: the reminder text is "提醒：" plus the name and the target is
// "C:\target-of-<name>.txt", which the expectations further down spell out. Dated types get no
// year, month or day here, so a test that needs them has to fill them in.
TimedTaskRecord Task(const std::string& name, const std::string& exactTime, const std::string& mode,
                     const std::string& timeType = TimeType::Daily) {
    TimedTaskRecord t;
    t.Name = name;
    t.Comments = "提醒：" + name;
    t.Execute = "C:\\target-of-" + name + ".txt";
    t.Value = kNoParameters;
    t.Type = LinkType::File;
    t.ExactTime = exactTime;
    t.TimeType = timeType;
    t.ModeType = mode;
    return t;
}

// Reads up to 1023 bytes; the buffer starts empty.
std::string Text(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// The control's own visibility: the modal loop may run a step before it has
// shown the dialog itself.
bool Visible(HWND dialog, int id) { return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
// Sent, not posted, so it returns only when the button's handler is done. If that handler opens a
// picker or a message box, the call stays inside until the box is closed, while the box's own
// message loop runs the next steps of the script.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Shows a dialog the modal loop has not shown yet, with every control drawn,
// for a screenshot.
void ShowDrawn(HWND dialog) {
    ShowWindow(dialog, SW_SHOW);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();
}
// Replaces the whole text of the field; it does not type at the caret.
void Type(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

// Joins the real page, dialogs and store to a clock and a system seam under the test's control.
// Open stores the tasks, creates the page and starts the scheduler; from then on a test moves the
// clock and waits with PumpUntil, since reminders reach the page only while messages are handled.
// Modal dialogs block their caller, so RunModal feeds them steps from inside their own loop.
class TimerPageTest : public uitest::ProgramResources {
protected:
    void SetUp() override {
        ProgramResources::SetUp();
        // Expected next times are worked out from this moment: 07:30 is still ahead today, while
        // 06:59 has passed.
        clock.SetLocal(2015, 1, 5, 7, 0, 0);  // a Monday morning
        control = MakeControl();
    }

    std::unique_ptr<VokimoControl> MakeControl() {
        // The controller gets pointers to the fixture's members, so it must be gone before they
        // are. It is built in a function of its own because a test can restart it on the same
        // store, clock and folder.
        return std::make_unique<VokimoControl>(&store,
                                               ControlViews{.timerPage = &page, .timerAdd = &add, .timerEdit = &edit},
                                               ControlSeams{.system = &system, .clock = &clock, .appDirectory = dir.Path()});
    }

    void TearDown() override {
        // The page goes first, so a reminder on its way finds no window to
        // wait for; then the controller stops its scheduler.
        control->TimedTasks().SetTimedTasksEnabled(false);
        // Runs what is already queued for the page while its window still exists.
        Pump();
        page.Destroy();
        control.reset();
        if (host_) DestroyWindow(host_);
        ProgramResources::TearDown();
    }

    // Stores the tasks and, as the start does, loads them, creates the page
    // (as the main dialog would) and starts the scheduler.
    void Open(const std::vector<TimedTaskRecord>& tasks = {}) {
        // The store has to hold the tasks before the load below reads them into the controller.
        for (const TimedTaskRecord& t : tasks) ASSERT_EQ(store.AddTimedTask(t), 1) << t.Name;
        control->TimedTasks().LoadTimedTaskList();
        host_ = CreateWindowExA(0, "STATIC", "timer page host", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_TRUE(host_);
        ASSERT_TRUE(page.Create(host_));
        // Comes after the page has its window, because what falls due is shown through the page.
        ASSERT_TRUE(control->TimedTasks().StartScheduler());
        list_ = page.Item(IDC_TIMER_LIST);
        tree_ = page.Item(IDC_TIMER_CATEGORY_TREE);
        // The listing is counted by the list view once the page's queued
        // messages ran, as they do before any click of a user's.
        Pump();
    }

    // Runs one of the page's handlers that shows a modal dialog, with the
    // steps driving it; fails when a step was left over.
    void RunModal(const std::function<void()>& handler, std::deque<std::function<void()>> steps) {
        ModalScript script(std::move(steps));
        // Returns only when the dialog has closed, so the last step has to close it or the test
        // would wait for ever.
        handler();
        EXPECT_TRUE(script.Done()) << "the dialog closed before every step ran";
    }

    // The modal dialog or message box the page's window shows now (the
    // modal loop may run a step before it has shown the dialog).
    HWND Dialog() const { return OwnedBy(host_); }
    // Carries the owner into the enumeration and the window found back out, since the callback
    // gets a single LPARAM.
    struct Search {
        HWND owner, found;
    };
    static BOOL CALLBACK FindEnabledOwned(HWND window, LPARAM data) {
        auto* s = reinterpret_cast<Search*>(data);
        char cls[32] = "";
        GetClassNameA(window, cls, sizeof cls);
        // "#32770" is the system's class for dialogs and is shared by message boxes, so one search
        // finds both. The owner is compared directly: a picker owned by the dialog is not taken
        // for a window of the host.
        if (std::string(cls) != "#32770" || GetWindow(window, GW_OWNER) != s->owner) return TRUE;
        s->found = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    static HWND OwnedBy(HWND owner) {
        Search search{owner, nullptr};
        // Looks only at top-level windows of this thread; the result stays null when none is owned
        // by the given window.
        EnumThreadWindows(GetCurrentThreadId(), FindEnabledOwned, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    // The window in front: a picker or message box over the dialog.
    HWND Top() const {
        HWND top = nullptr;
        // Follows the chain of owners until nothing is owned any more: from the host to the add
        // dialog, from there to a picker or message box. With only the dialog open, Top() is the
        // same window as Dialog().
        for (HWND next = OwnedBy(host_); next; next = OwnedBy(next)) top = next;
        return top;
    }
    // Closes the message box in front, keeping its text.
    bool CloseMessageBox(std::string& text) const {
        HWND box = Top();
        if (!box) return false;
        // The text is read before the box is told to close, as it is gone afterwards. The OK
        // command is posted, so the step can return and the box ends in its own loop. With no box
        // open the result is false and the text stays as it was.
        text = uitest::StaticTexts(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return true;
    }

    template <class Condition>
    bool PumpUntil(Condition condition, int ms = 3000) {
        // Handles messages until the condition holds or the time is up, in real milliseconds and
        // not those of the fake clock. A condition that is constantly false turns it into a plain
        // wait that keeps the windows alive, which many tests use before a screenshot or to show
        // that nothing more happens.
        const DWORD end = GetTickCount() + ms;
        while (GetTickCount() < end) {
            Pump();
            if (condition()) return true;
            // Wakes on a message or after 10 milliseconds. The short limit lets a condition that
            // changes without any message be noticed, and the wait keeps the loop from spinning.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        Pump();
        // One last look after the deadline, so a condition met during the final wait still counts.
        return condition();
    }

    // The list is a virtual one: its item count follows a listing once the
    // page has handled its messages.
    std::vector<std::string> Column(int column) const {
        // Without this the count could be read before a listing has reached the list view, and
        // rows would be missing from the result.
        Pump();
        std::vector<std::string> texts;
        const int rows = static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) {
            char text[256] = "";
            // The row travels in wParam; the structure carries only the column and the buffer. The
            // list view then asks the page for the text, so this reads what a user would see, cut
            // at 255 bytes.
            LVITEMA item{};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(list_, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
            texts.push_back(text);
        }
        return texts;
    }

    void SelectRow(int row) {
        LVITEMA state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = row >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
        // An index of -1 addresses every item, so SelectRow(-1) with an empty state clears the
        // whole selection.
        SendMessageA(list_, LVM_SETITEMSTATE, row >= 0 ? row : static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    }

    // A name the store does not know leaves the record as constructed, so an empty Name in the
    // result means that there is no such task.
    TimedTaskRecord Stored(const std::string& name) {
        TimedTaskRecord t;
        store.GetTimedTask(name, t);
        return t;
    }

    // The names the controller holds, next to Column() for the list view and Stored() for the
    // database. Tests compare the three because a change has to reach each of them.
    std::vector<std::string> InMemoryNames() {
        std::vector<std::string> names;
        for (const TimedTaskRecord& t : control->TimedTasks().List()) names.push_back(t.Name);
        return names;
    }

    HWND PopupWindow() { return page.Popup().hwnd(); }
    // The popup has no window until a reminder needs it, hence the check before asking whether it
    // is visible. Tests that expect no popup at all test PopupWindow() itself.
    bool PopupShown() { return PopupWindow() && IsWindowVisible(PopupWindow()); }
    // Gives the reminder texts without their headings, one after another with line breaks between
    // them; the headings can be read through VisibleLines().
    std::string PopupText() { return Text(GetDlgItem(PopupWindow(), IDC_REMINDER_TEXT)); }
    void ClickPopupText() {
        HWND text = GetDlgItem(PopupWindow(), IDC_REMINDER_TEXT);
        // Down and up are posted as the system would deliver them and handled by the Pump below.
        PostMessageA(text, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        PostMessageA(text, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        Pump();
    }
    size_t Opened() { return system.Calls("ShellExecute").size(); }
    // A click on line `line` (0-based, as laid out) of the reminder text.
    void ClickPopupLine(int line) {
        CLinkStatic& text = page.Popup().Text();
        const int y = text.TopPadding() + line * text.LinePitch() + text.LinePitch() / 2 - text.ScrollPosition();
        PostMessageA(text.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, y));
        PostMessageA(text.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(8, y));
        Pump();
    }

    // Lets the scheduler see one moment and gives it time to act on it.
    void LetSchedulerSee(int hour, int minute, int second, int day = 5) {
        clock.SetLocal(2015, 1, day, hour, minute, second);
        // The condition cannot come true, so the full 300 milliseconds pass with messages handled.
        PumpUntil([] { return false; }, 300);
    }

    // Members are destroyed in reverse order, and this order relies on it: the controller goes
    // before the page, the page before the two dialogs it points to, and the GDI+ session outlasts
    // all of them. Keep it when adding a member.
    kit::GdiplusSession gdiplus;
    testsupport::TempDir dir{"timerpage"};
    CConfigStore store;
    testsupport::FakeSystemCalls system;
    testsupport::FakeClock clock;
    CTimerAddDlg add;
    CTimerEditDlg edit;
    CCorvaneTimerDlg page{&add, &edit};
    std::unique_ptr<VokimoControl> control;
    HWND list_ = nullptr;
    HWND tree_ = nullptr;

private:
    HWND host_ = nullptr;
};

// ---------------------------------------------------------------- the page

TEST_F(TimerPageTest, ListsEveryStoredTaskWithItsFourColumnsAndSelectsNone) {
    TimedTaskRecord weekly = Task("周会", "09-30-00", ModeType::Pop, TimeType::Weekly);
    weekly.Value = "-x";
    Open({Task("早起", "07-30-00", ModeType::Execute), weekly});
    // The first four columns are the name, the target, its parameters and the time type; columns 4
    // and 5, the time and the next due moment, have tests of their own.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"早起", "周会"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"C:\\target-of-早起.txt", "C:\\target-of-周会.txt"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"无", "-x"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"每日", "每周"}));
    EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1)
        << "the user picks the row";
    EXPECT_EQ(InMemoryNames(), (std::vector<std::string>{"早起", "周会"}));
}

TEST_F(TimerPageTest, ColumnsFillTheList_AndACutOffCellsTipIsItsWholeText) {
    TimedTaskRecord longTarget = Task("长", "07-30-00", ModeType::Execute);
    longTarget.Execute = "C:\\" + std::string(150, 'q') + ".txt";
    // A link short enough for the link column beside the six others.
    TimedTaskRecord shortTarget = Task("短", "07-30-00", ModeType::Execute);
    shortTarget.Execute = "C:\\a.txt";
    Open({longTarget, shortTarget});
    // Sized by its host, as the main dialog does.
    SetWindowPos(page.hwnd(), nullptr, 0, 0, 590, 300, SWP_NOZORDER);
    int sum = 0;
    for (int i = 0; i < 6; ++i) sum += ListView_GetColumnWidth(list_, i);
    RECT client{};
    GetClientRect(list_, &client);
    // The columns leave room for a vertical bar even while there is none. A visible bar is already
    // outside the client width, so its width is taken off only when it is missing.
    EXPECT_EQ(sum, client.right - ((GetWindowLongA(list_, GWL_STYLE) & WS_VSCROLL) ? 0 : GetSystemMetrics(SM_CXVSCROLL)));
    // The link is 157 characters long and cannot fit in a page 590 pixels wide; a tip appears only
    // for a cell that is cut off.
    EXPECT_EQ(page.CellTip(0, 1), longTarget.Execute);
    EXPECT_EQ(page.CellTip(1, 1), "");
    EXPECT_EQ(page.CellTip(0, 0), "") << "a name that fits";
}

// Another program (or a screen reader) asks the list view itself, between
// the page's messages: a row the add dialog appended must be counted then.
TEST_F(TimerPageTest, ARowAddedOutsideAListingIsCountedAtOnce_WhileAListingIsCountedOnceItIsOver) {
    Open({Task("早起", "07-30-00", ModeType::Execute)});
    Pump();
    // Asks the list view directly and without handling messages first, as another program would;
    // Column() would hide a late count because it pumps.
    const auto count = [&] { return static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0)); };
    page.AddTaskRow(Task("午休", "12-30-00", ModeType::Pop));
    EXPECT_EQ(count(), 2);

    // Clearing begins a listing. The three rows that follow are checked only after the messages
    // have run, unlike the single row above.
    page.ClearTaskRows();
    for (const char* name : {"a", "b", "c"}) page.AddTaskRow(Task(name, "08-00-00", ModeType::Pop));
    Pump();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TimerPageTest, TreeHoldsAllWithEveryTimeTypeAndNeverCollapses) {
    Open();
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // The item asks for its text only, into a buffer of 64 bytes.
    auto textOf = [&](HTREEITEM node) {
        char text[64] = "";
        TVITEMA item{};
        item.mask = TVIF_TEXT;
        item.hItem = node;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return std::string(text);
    };
    EXPECT_EQ(textOf(root), "全部");
    // Goes to the first child and from sibling to sibling until there is none, so the comparison
    // covers the order of the types as well as their names.
    std::vector<std::string> children;
    for (auto node = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
         node; node = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node))))
        children.push_back(textOf(node));
    EXPECT_EQ(children,
              (std::vector<std::string>{"精确时间", "每日", "每周", "每月", "每年", "工作日", "农历每年", "间隔"}));

    // The keyboard's collapse asks the page first, which refuses.
    SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
    // The minus key of the number pad is the tree view's own collapse key. Left, tried next, would
    // also collapse an open node, so both ways have to be refused.
    SendMessageA(tree_, WM_KEYDOWN, VK_SUBTRACT, 0);
    Pump();
    EXPECT_TRUE(SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_EXPANDED) & TVIS_EXPANDED);
    SendMessageA(tree_, WM_KEYDOWN, VK_LEFT, 0);
    Pump();
    EXPECT_TRUE(SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(TimerPageTest, AClickOnANodeListsItsTasksButTheKeyboardDoesNotFilter) {
    Open({Task("每日一", "07-30-00", ModeType::Execute), Task("每周一", "09-30-00", ModeType::Pop, TimeType::Weekly),
          Task("每日二", "08-30-00", ModeType::Execute)});
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    HTREEITEM node = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
    // Two steps on from the first child, past 精确时间 and 每日.
    node = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node)));
    node = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node)));  // 每周
    RECT box{};
    std::memcpy(&box, &node, sizeof node);  // TVM_GETITEMRECT takes the item in the rectangle
    // TRUE asks for the rectangle of the text alone, so its middle lies on the label and not in
    // the empty part of the row.
    ASSERT_TRUE(SendMessageA(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&box)));
    POINT at{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    // The page asks where the cursor is, as for a real click.
    POINT screen = at;
    ClientToScreen(tree_, &screen);
    SetCursorPos(screen.x, screen.y);
    // The notice is sent to the page by hand, since moving the cursor causes no click. The page
    // finds the node from the cursor's position, so that has to be set before.
    NMHDR click{tree_, IDC_TIMER_CATEGORY_TREE, static_cast<UINT>(NM_CLICK)};
    SendMessageA(page.hwnd(), WM_NOTIFY, IDC_TIMER_CATEGORY_TREE, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"每周一"}));

    // Selecting an item by message takes the same path as the arrow keys: the selection changes
    // but no click notice comes, so the list must stay filtered.
    SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
    Pump();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"每周一"})) << "moving the selection must not filter";
}

// -------------------------------------------------------------- add dialog

TEST_F(TimerPageTest, AddDialogStoresAReminderAndAppendsItsRowWhateverTheListShows) {
    Open({Task("旧任务", "07-30-00", ModeType::Execute, TimeType::Weekly)});
    // The list shows weekly tasks only, while the task added below is a daily one, which this
    // filter would leave out.
    control->TimedTasks().ListTimedTasks(TimeType::Weekly);
    bool targetsDisabled = false, reminderEnabled = false;
    RunModal([&] { page.AddNewTask(); },
             {[&] {
                  HWND d = Dialog();
                  ASSERT_TRUE(d);
                  EXPECT_EQ(Text(d), "添加任务");
                  EXPECT_TRUE(Checked(d, IDC_TADD_DAILY));
                  EXPECT_TRUE(Checked(d, IDC_TADD_MODE_EXECUTE));
                  EXPECT_FALSE(Enabled(d, IDC_TADD_COMMENTS)) << "execute-only has no reminder";
                  Type(d, IDC_TADD_NAME, "喝水");
                  Click(d, IDC_TADD_MODE_POP);
                  targetsDisabled = !Enabled(d, IDC_TADD_TARGET_FILE) && !Enabled(d, IDC_TADD_TARGET_CUSTOM) &&
                                    !Enabled(d, IDC_TADD_LINK) && !Enabled(d, IDC_TADD_TYPE_LABEL);
                  reminderEnabled = Enabled(d, IDC_TADD_COMMENTS) && Enabled(d, IDC_TADD_COMMENTS_LABEL);
                  Type(d, IDC_TADD_COMMENTS, "该喝水了");
                  // The lists count from zero, so the index is the value: 9 and 5 become
                  // "09-05-00". The list is set without a notice here, and the dialog still reads
                  // the choice when it confirms.
                  SendDlgItemMessageA(d, IDC_TADD_HOUR, CB_SETCURSEL, 9, 0);
                  SendDlgItemMessageA(d, IDC_TADD_MINUTE, CB_SETCURSEL, 5, 0);
                  Click(d, IDC_TADD_CONFIRM);
              }});
    EXPECT_TRUE(targetsDisabled);
    EXPECT_TRUE(reminderEnabled);
    const TimedTaskRecord stored = Stored("喝水");
    EXPECT_EQ(stored.Comments, "该喝水了");
    EXPECT_EQ(stored.ExactTime, "09-05-00");
    EXPECT_EQ(stored.TimeType, "每日");
    EXPECT_EQ(stored.ModeType, "pop");
    // The new row stands after the weekly one although the filter does not match it, so the user
    // sees that the task was taken.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"旧任务", "喝水"}));
    EXPECT_EQ(InMemoryNames(), (std::vector<std::string>{"旧任务", "喝水"}));
}

// One dialog object serves each opening, so what a cancelled one leaves behind could turn up in
// the next. The first run fills in a name, a weekday and a target and gives up; the second checks
// that none of it is left.
TEST_F(TimerPageTest, AddDialogAfterACancelledAddStartsDailyExecuteOnlyWithoutTarget) {
    Open();
    std::string message;
    RunModal([&] { page.AddNewTask(); },
             {[&] {
                  HWND d = Dialog();
                  Type(d, IDC_TADD_NAME, "取消的");
                  Click(d, IDC_TADD_WEEKLY);
                  Click(d, IDC_TADD_MONDAY);
                  Click(d, IDC_TADD_TARGET_CUSTOM);  // the picker's loop runs the next step
              },
              [&] {
                  HWND picker = Top();
                  ASSERT_TRUE(picker);
                  Type(picker, IDC_PICK_CUSTOM_PROGRAM, "C:\\prog.exe");
                  Type(picker, IDC_PICK_CUSTOM_ARGUMENTS, "-go");
                  // Closing the picker lets the click that opened it return, and the next step
                  // finds the add dialog filled in.
                  Click(picker, IDOK);
              },
              [&] {
                  HWND d = Dialog();
                  EXPECT_EQ(Text(GetDlgItem(d, IDC_TADD_LINK)), "C:\\prog.exe");
                  EXPECT_EQ(Text(GetDlgItem(d, IDC_TADD_PARAMS)), "-go");
                  Click(d, IDCANCEL);
              }});
    EXPECT_EQ(store.TimedTaskExists("取消的"), 0);

    RunModal([&] { page.AddNewTask(); },
             {[&] {
                  HWND d = Dialog();
                  EXPECT_TRUE(Checked(d, IDC_TADD_DAILY));
                  EXPECT_FALSE(Checked(d, IDC_TADD_WEEKLY));
                  EXPECT_TRUE(Checked(d, IDC_TADD_MODE_EXECUTE));
                  EXPECT_FALSE(Visible(d, IDC_TADD_MONDAY));
                  EXPECT_FALSE(Visible(d, IDC_TADD_DATE));
                  EXPECT_EQ(Text(GetDlgItem(d, IDC_TADD_LINK)), "");
                  EXPECT_EQ(Text(GetDlgItem(d, IDC_TADD_NAME)), "");
                  // Looks at the dialog object's own members as well as its controls: a target
                  // left here could be stored although the fields look empty.
                  EXPECT_TRUE(add.Execute.empty() && add.Value.empty() && add.Type.empty());
                  Type(d, IDC_TADD_NAME, "没有目标");
                  Click(d, IDC_TADD_CONFIRM);  // the message box's loop runs the next step
              },
              [&] { EXPECT_TRUE(CloseMessageBox(message)); },
              [&] {
                  EXPECT_TRUE(Dialog()) << "the dialog stays open with its input";
                  Click(Dialog(), IDCANCEL);
              }});
    EXPECT_EQ(message, "请填写完整信息！");
    EXPECT_EQ(store.TimedTaskExists("没有目标"), 0);
}

TEST_F(TimerPageTest, AddDialogRefusesANameThatIsTaken) {
    Open({Task("重名", "07-30-00", ModeType::Execute)});
    std::string message;
    std::string keptName;
    // Confirming opens the message box, the second step closes it, and the third finds the dialog
    // still open and reads the name before giving up.
    RunModal([&] { page.AddNewTask(); },
             {[&] {
                  HWND d = Dialog();
                  Type(d, IDC_TADD_NAME, "重名");
                  Click(d, IDC_TADD_MODE_POP);
                  Type(d, IDC_TADD_COMMENTS, "x");
                  Click(d, IDC_TADD_CONFIRM);
              },
              [&] { EXPECT_TRUE(CloseMessageBox(message)); },
              [&] {
                  keptName = Text(GetDlgItem(Dialog(), IDC_TADD_NAME));
                  Click(Dialog(), IDCANCEL);
              }});
    EXPECT_EQ(message, "名字不能重复");
    EXPECT_EQ(keptName, "重名");
    EXPECT_EQ(Column(0).size(), 1u);
}

// Which controls each time type shows, and which fields its confirm writes
// from the date picker (set to 7 March 2026).
TEST_F(TimerPageTest, EachTimeTypeShowsItsControlsAndStoresItsDateFields) {
    // One row for each time type: the radio to click, the text to be stored, which groups of
    // controls must show, and the date fields to be written. An empty text means that the field
    // has to stay empty.
    struct Case {
        int radio;
        const char* stored;
        bool date, week, lunar;
        const char *year, *month, *day;
    } cases[] = {
        {IDC_TADD_DAILY, "每日", false, false, false, "", "", ""},
        {IDC_TADD_WEEKLY, "每周", false, true, false, "", "", ""},
        {IDC_TADD_MONTHLY, "每月", true, false, false, "", "", "07"},
        {IDC_TADD_YEARLY, "每年", true, false, false, "", "03", "07"},
        {IDC_TADD_EXACT, "精确时间", true, false, false, "2026", "03", "07"},
        // The time of day only.
        {IDC_TADD_WORKDAY, "工作日", false, false, false, "", "", ""},
        // Its own lists, which start on 正月初一; the picker's date is not its.
        {IDC_TADD_LUNAR_YEARLY, "农历每年", false, false, true, "", "01", "01"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A name of its own for each type, since the cases share one store and a taken name is
        // refused.
        const std::string name = std::string("类型") + c.stored;
        bool dateShown = false, weekShown = false, lunarShown = false;
        RunModal([&] { page.AddNewTask(); },
                 {[&] {
                      HWND d = Dialog();
                      Type(d, IDC_TADD_NAME, name);
                      // Pop mode needs only a name and a reminder text, so no target has to be
                      // picked.
                      Click(d, IDC_TADD_MODE_POP);
                      Type(d, IDC_TADD_COMMENTS, "提醒");
                      Click(d, c.radio);
                      dateShown = Visible(d, IDC_TADD_DATE) && Visible(d, IDC_TADD_DATE_LABEL);
                      weekShown = Visible(d, IDC_TADD_SUNDAY) && Visible(d, IDC_TADD_WEEK_LABEL);
                      lunarShown = Visible(d, IDC_TADD_LUNAR_MONTH) && Visible(d, IDC_TADD_LUNAR_DAY) &&
                                   Visible(d, IDC_TADD_LUNAR_LABEL);
                      // The picker is set in each case, even where it is hidden, so the empty date
                      // fields of the daily, weekly and workday tasks show that the date is
                      // ignored and not just missing. The third member, the weekday, is left at 0.
                      SYSTEMTIME date{2026, 3, 0, 7, 10, 0, 0, 0};
                      SendDlgItemMessageA(d, IDC_TADD_DATE, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date));
                      if (c.week) {
                          // Wednesday is number 3 and Sunday number 7, which makes the "3`7"
                          // checked below.
                          Click(d, IDC_TADD_WEDNESDAY);
                          Click(d, IDC_TADD_SUNDAY);
                      }
                      Click(d, IDC_TADD_CONFIRM);
                  }});
        EXPECT_EQ(dateShown, c.date);
        EXPECT_EQ(weekShown, c.week);
        EXPECT_EQ(lunarShown, c.lunar);
        const TimedTaskRecord t = Stored(name);
        EXPECT_EQ(t.TimeType, c.stored);
        EXPECT_EQ(t.Year, c.year);
        EXPECT_EQ(t.Month, c.month);
        EXPECT_EQ(t.Day, c.day);
        EXPECT_EQ(t.Week, c.week ? "3`7" : "");
    }
}

// Picks the entry `index` of a drop-down list as a user does, with the
// notice the dialog acts on.
void Pick(HWND dialog, int id, int index) {
    // Setting the selection by message does not send CBN_SELCHANGE, so the notice is sent by hand;
    // without it the dialog would not work out its next due time anew. An index of -1 clears the
    // selection.
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The start of a new reminder in the add dialog: its name and text, its
// time type, at 09:00.
void StartReminder(HWND dialog, const std::string& name, const std::string& text, int timeType) {
    Type(dialog, IDC_TADD_NAME, name);
    // Comes before the reminder text, because that field is disabled while the dialog is in its
    // execute-only mode.
    Click(dialog, IDC_TADD_MODE_POP);
    Type(dialog, IDC_TADD_COMMENTS, text);
    Click(dialog, timeType);
    Pick(dialog, IDC_TADD_HOUR, 9);
    Pick(dialog, IDC_TADD_MINUTE, 0);
}

std::vector<std::string> ListEntries(HWND dialog, int id) {
    std::vector<std::string> entries;
    const int count = static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT takes no buffer size, so each entry has to stay shorter than these 32
        // bytes; the lunar names are far below that.
        char text[32] = "";
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

// Whether `text` in the font of dialog item `id` fits the item's width.
bool TextFitsItem(HWND dialog, int id, const char* text) {
    HWND item = GetDlgItem(dialog, id);
    RECT client{};
    GetClientRect(item, &client);
    HDC dc = GetDC(item);
    // Measures with the item's own font, since a fresh device context would use another one and
    // give another width. The old font goes back in before the context is released.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(item, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &extent);
    SelectObject(dc, old);
    ReleaseDC(item, dc);
    return extent.cx <= client.right;
}

// The clock reads Monday 2015-01-05 07:00; the lunar new year of 2015 was
// on 19 February, its mid-autumn festival (八月十五) on 27 September.
TEST_F(TimerPageTest, AddDialogPicksALunarDateInChinese_ShowingTheSolarDateItFallsOnNext) {
    Open();
    std::vector<std::string> months, days;
    std::string newYear, midAutumn, workday;
    bool nextDueRoom = false;
    RunModal([&] { page.AddNewTask(); },
             {[&] {
                  HWND d = Dialog();
                  Type(d, IDC_TADD_NAME, "春节");
                  Click(d, IDC_TADD_MODE_POP);
                  Type(d, IDC_TADD_COMMENTS, "过年好");
                  // Monday 5 January 2015 is a working day and 09:00 is still ahead of the clock's
                  // 07:00, so the next time is the same day.
                  Click(d, IDC_TADD_WORKDAY);
                  Pick(d, IDC_TADD_HOUR, 9);
                  Pick(d, IDC_TADD_MINUTE, 0);
                  workday = Text(GetDlgItem(d, IDC_TADD_NEXT_DUE));
                  // The longest it says: a year without holiday data.
                  nextDueRoom = TextFitsItem(d, IDC_TADD_NEXT_DUE, "下次：2015-01-05 09:00（无 2015 年节假日数据）");
                  ShowWindow(d, SW_SHOW);
                  UpdateWindow(d);
                  driver::SaveScreenshot(driver::ScreenshotPath("timer_add_workday"));
                  Click(d, IDC_TADD_LUNAR_YEARLY);
                  months = ListEntries(d, IDC_TADD_LUNAR_MONTH);
                  days = ListEntries(d, IDC_TADD_LUNAR_DAY);
                  // Read before anything is picked: the lunar lists start on their first entries,
                  // 正月初一, which falls on 19 February 2015.
                  newYear = Text(GetDlgItem(d, IDC_TADD_NEXT_DUE));
                  // The lists count from zero, so index 7 is the eighth month, 八月, and index 14 is
                  // 十五. Each pick brings its notice, so the line with the next date is up to date
                  // when it is read.
                  Pick(d, IDC_TADD_LUNAR_MONTH, 7);
                  Pick(d, IDC_TADD_LUNAR_DAY, 14);
                  midAutumn = Text(GetDlgItem(d, IDC_TADD_NEXT_DUE));
                  UpdateWindow(d);
                  driver::SaveScreenshot(driver::ScreenshotPath("timer_add_lunar"));
                  // Goes back to the first entries, so that the task stored is the new year, "01"
                  // and "01", and not the festival just looked at.
                  Pick(d, IDC_TADD_LUNAR_MONTH, 0);
                  Pick(d, IDC_TADD_LUNAR_DAY, 0);
                  Click(d, IDC_TADD_CONFIRM);
              }});
    EXPECT_EQ(workday, "下次：2015-01-05 09:00");
    EXPECT_TRUE(nextDueRoom) << "a workday's next time with its note is cut";
    EXPECT_EQ(months, (std::vector<std::string>{"正月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月",
                                                "十月", "冬月", "腊月"}));
    ASSERT_EQ(days.size(), 30u);
    EXPECT_EQ(days[0], "初一");
    EXPECT_EQ(days[9], "初十");
    EXPECT_EQ(days[20], "廿一");
    EXPECT_EQ(days[29], "三十");
    EXPECT_EQ(newYear, "下次：2015-02-19 09:00");
    EXPECT_EQ(midAutumn, "下次：2015-09-27 09:00");
    const TimedTaskRecord t = Stored("春节");
    EXPECT_EQ(t.TimeType, "农历每年");
    EXPECT_EQ(t.Month, "01");
    EXPECT_EQ(t.Day, "01");
    EXPECT_EQ(t.ExactTime, "09-00-00");
    EXPECT_EQ(Column(5), (std::vector<std::string>{"2015-02-19 09:00"}));
}

TEST_F(TimerPageTest, EditDialogOpensALunarTaskOnItsMonthAndDay_AndStoresTheNewOne) {
    TimedTaskRecord lunar = Task("中秋", "20-00-00", ModeType::Pop, TimeType::LunarYearly);
    lunar.Month = "08";
    lunar.Day = "15";
    Open({lunar});
    SelectRow(0);
    bool checked = false, listsShown = false, pickerShown = true;
    int month = -1, day = -1;
    std::string next;
    RunModal([&] { page.EditSelectedTask(); },
             {[&] {
                  HWND d = Dialog();
                  checked = Checked(d, IDC_TEDIT_LUNAR_YEARLY);
                  listsShown = Visible(d, IDC_TEDIT_LUNAR_MONTH) && Visible(d, IDC_TEDIT_LUNAR_DAY);
                  pickerShown = Visible(d, IDC_TEDIT_DATE);
                  // Month "08" and day "15" have to come back as the zero-based indexes 7 and 14.
                  month = static_cast<int>(SendDlgItemMessageA(d, IDC_TEDIT_LUNAR_MONTH, CB_GETCURSEL, 0, 0));
                  day = static_cast<int>(SendDlgItemMessageA(d, IDC_TEDIT_LUNAR_DAY, CB_GETCURSEL, 0, 0));
                  next = Text(GetDlgItem(d, IDC_TEDIT_NEXT_DUE));
                  ShowWindow(d, SW_SHOW);
                  UpdateWindow(d);
                  driver::SaveScreenshot(driver::ScreenshotPath("timer_edit_lunar"));
                  // The last entry of each list, index 11 and index 29, which must be stored as
                  // "12" and "30".
                  Pick(d, IDC_TEDIT_LUNAR_MONTH, 11);
                  Pick(d, IDC_TEDIT_LUNAR_DAY, 29);
                  Click(d, IDC_TEDIT_CONFIRM);
              }});
    EXPECT_TRUE(checked);
    EXPECT_TRUE(listsShown);
    EXPECT_FALSE(pickerShown);
    EXPECT_EQ(month, 7) << "八月";
    EXPECT_EQ(day, 14) << "十五";
    EXPECT_EQ(next, "下次：2015-09-27 20:00");
    const TimedTaskRecord t = Stored("中秋");
    EXPECT_EQ(t.Month, "12");
    EXPECT_EQ(t.Day, "30");
    EXPECT_EQ(t.TimeType, "农历每年");
}

// "间隔" on chosen weekdays, or on working days (whose ticking sets the
// weekday boxes aside, keeping their ticks). The clock reads Monday
// 2015-01-05 07:00, a working day.
TEST_F(TimerPageTest, AddDialogMakesAnIntervalTaskOnChosenWeekdaysOrOnWorkdays_AndListsItsTimeAndNext) {
    // Both cases use the same times, so that only the choice of days differs. Working days are
    // also written out as "1`2`3`4`5" in the weekday column, while the flag in the interval says
    // how they were meant.
    const struct Case {
        const char* name;
        bool workdays;
        TaskInterval interval;
        const char *week, *time;
    } cases[] = {
        {"喝水", false, {45, "18-00-00", false}, "1`3", "间隔 一、三 09:00至18:00 每45分钟"},
        {"活动", true, {45, "18-00-00", true}, "1`2`3`4`5", "间隔 工作日 09:00至18:00 每45分钟"},
    };
    Open();
    std::vector<std::string> times, nexts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false, othersHidden = false, setAside = false, mondayKept = false, backAgain = false;
        int startMinutes = 0;
        std::string next;
        RunModal([&] { page.AddNewTask(); },
                 {[&] {
                      HWND d = Dialog();
                      // Taken before the interval is chosen, so it is the value a new dialog
                      // begins with and nothing the test has typed.
                      startMinutes = static_cast<int>(GetDlgItemInt(d, IDC_TADD_MINUTES, nullptr, FALSE));
                      StartReminder(d, c.name, "起来走走", IDC_TADD_INTERVAL);
                      shown = Checked(d, IDC_TADD_INTERVAL) && !Checked(d, IDC_TADD_DAILY) &&
                              Visible(d, IDC_TADD_MINUTES) && Visible(d, IDC_TADD_MINUTES_SPIN) &&
                              Visible(d, IDC_TADD_LAST_HOUR) && Visible(d, IDC_TADD_LAST_MINUTE) &&
                              Visible(d, IDC_TADD_LAST_LABEL) && Visible(d, IDC_TADD_WORKDAYS) &&
                              Visible(d, IDC_TADD_MONDAY) && Visible(d, IDC_TADD_NEXT_DUE);
                      othersHidden = !Visible(d, IDC_TADD_DATE) && !Visible(d, IDC_TADD_LUNAR_MONTH);
                      Type(d, IDC_TADD_MINUTES, "45");
                      Pick(d, IDC_TADD_LAST_HOUR, 18);
                      Pick(d, IDC_TADD_LAST_MINUTE, 0);
                      Click(d, IDC_TADD_MONDAY);
                      // Monday is ticked by now. Ticking the working days disables the weekday
                      // boxes but keeps the tick, unticking brings them back with it, and the
                      // third click leaves the working days on for the confirm.
                      if (c.workdays) {
                          Click(d, IDC_TADD_WORKDAYS);
                          setAside = !Enabled(d, IDC_TADD_MONDAY) && !Enabled(d, IDC_TADD_SUNDAY);
                          mondayKept = Checked(d, IDC_TADD_MONDAY);
                          Click(d, IDC_TADD_WORKDAYS);
                          backAgain = Enabled(d, IDC_TADD_MONDAY) && Checked(d, IDC_TADD_MONDAY);
                          Click(d, IDC_TADD_WORKDAYS);
                      } else {
                          Click(d, IDC_TADD_WEDNESDAY);
                      }
                      // Both choices include Monday, so the first moment is today at 09:00 in
                      // either case.
                      next = Text(GetDlgItem(d, IDC_TADD_NEXT_DUE));
                      ShowDrawn(d);
                      driver::SaveScreenshot(driver::ScreenshotPath(std::string("timer_add_interval") +
                                                                    (c.workdays ? "_workdays" : "")));
                      Click(d, IDC_TADD_CONFIRM);
                  }});
        EXPECT_TRUE(shown);
        EXPECT_TRUE(othersHidden);
        EXPECT_EQ(startMinutes, 30) << "a new interval starts every 30 minutes";
        // These three stay false when the weekdays are chosen one by one, so comparing them with
        // the flag covers both cases.
        EXPECT_EQ(setAside, c.workdays);
        EXPECT_EQ(mondayKept, c.workdays);
        EXPECT_EQ(backAgain, c.workdays);
        EXPECT_EQ(next, "下次：2015-01-05 09:00");
        const TimedTaskRecord t = Stored(c.name);
        EXPECT_EQ(t.TimeType, "间隔");
        EXPECT_EQ(t.ExactTime, "09-00-00");
        EXPECT_EQ(t.interval, c.interval);
        EXPECT_EQ(t.Week, c.week);
        EXPECT_EQ(t.Year + t.Month + t.Day, "");
    }
    EXPECT_EQ(Column(4), (std::vector<std::string>{cases[0].time, cases[1].time}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"2015-01-05 09:00", "2015-01-05 09:00"}));
}

// Each verdict of the interval check, said when "添加" is pressed; the
// dialog stays open with everything as typed, and nothing is stored.
TEST_F(TimerPageTest, EachIntervalVerdictIsSaid_TheDialogKeepsWhatWasTyped_AndNothingIsStored) {
    // The minutes 0 and 721 are the nearest values outside 1 to 720. The last hour 8 lies before
    // the start at 9, and the final case has valid times but no weekday.
    const struct Case {
        const char* minutes;
        int lastHour;  // -1: none picked
        bool monday;
        const char* message;
    } cases[] = {
        {"0", 18, true, "间隔须是 1 到 720 之间的分钟数。"},
        {"721", 18, true, "间隔须是 1 到 720 之间的分钟数。"},
        {"", 18, true, "间隔须是 1 到 720 之间的分钟数。"},
        {"45", -1, true, "请选择开始时间和结束时间。"},
        {"45", 8, true, "结束时间 08:00 早于开始时间 09:00，请重新选择。"},
        {"45", 18, false, "请至少勾选一天，或选择“工作日”。"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string message, minutes, name, comments;
        // -2 is neither an index nor the -1 of an empty selection, and monday starts as the
        // opposite of what is expected, so a value that the last step did not read cannot pass.
        int lastHour = -2, firstHour = -2;
        bool monday = !c.monday, open = false;
        RunModal([&] { page.AddNewTask(); },
                 {[&] {
                      HWND d = Dialog();
                      StartReminder(d, "不完整", "提醒", IDC_TADD_INTERVAL);
                      Type(d, IDC_TADD_MINUTES, c.minutes);
                      // For the case without a last hour this picks -1, which clears the list,
                      // because the dialog may open with an hour already chosen.
                      Pick(d, IDC_TADD_LAST_HOUR, c.lastHour);
                      Pick(d, IDC_TADD_LAST_MINUTE, 0);
                      if (c.monday) Click(d, IDC_TADD_MONDAY);
                      Click(d, IDC_TADD_CONFIRM);  // the message box's loop runs the next step
                  },
                  [&] { EXPECT_TRUE(CloseMessageBox(message)); },
                  [&] {
                      HWND d = Dialog();
                      open = d && Checked(d, IDC_TADD_INTERVAL);
                      name = Text(GetDlgItem(d, IDC_TADD_NAME));
                      comments = Text(GetDlgItem(d, IDC_TADD_COMMENTS));
                      minutes = Text(GetDlgItem(d, IDC_TADD_MINUTES));
                      firstHour = static_cast<int>(SendDlgItemMessageA(d, IDC_TADD_HOUR, CB_GETCURSEL, 0, 0));
                      lastHour = static_cast<int>(SendDlgItemMessageA(d, IDC_TADD_LAST_HOUR, CB_GETCURSEL, 0, 0));
                      monday = Checked(d, IDC_TADD_MONDAY);
                      Click(d, IDCANCEL);
                  }});
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(open) << "the dialog stays open on its interval";
        EXPECT_EQ(name, "不完整");
        EXPECT_EQ(comments, "提醒");
        EXPECT_EQ(minutes, c.minutes);
        EXPECT_EQ(firstHour, 9);
        EXPECT_EQ(lastHour, c.lastHour);
        EXPECT_EQ(monday, c.monday);
        EXPECT_EQ(store.TimedTaskExists("不完整"), 0);
    }
    EXPECT_TRUE(InMemoryNames().empty());
}

TEST_F(TimerPageTest, EditDialogOpensAnIntervalTaskOnItsFields_StoresTheChange_AndAnotherTypeDropsTheInterval) {
    TimedTaskRecord stored = Task("站立", "09-30-00", ModeType::Pop);
    // Working days are given by the flag, so the weekday text passed in is empty; the edit dialog
    // still has to show Monday to Friday ticked.
    TimedTaskControl::MakeInterval(stored, {45, "18-15-00", true}, "09-30-00", "");
    Open({stored});
    SelectRow(0);
    bool checked = false, setAside = false, mondayTicked = false;
    std::string minutes, lastHour, lastMinute, firstHour, next;
    RunModal([&] { page.EditSelectedTask(); },
             {[&] {
                  HWND d = Dialog();
                  checked = Checked(d, IDC_TEDIT_INTERVAL) && Checked(d, IDC_TEDIT_WORKDAYS) &&
                            Visible(d, IDC_TEDIT_MINUTES) && !Visible(d, IDC_TEDIT_DATE);
                  minutes = Text(GetDlgItem(d, IDC_TEDIT_MINUTES));
                  firstHour = Text(GetDlgItem(d, IDC_TEDIT_HOUR));
                  lastHour = Text(GetDlgItem(d, IDC_TEDIT_LAST_HOUR));
                  lastMinute = Text(GetDlgItem(d, IDC_TEDIT_LAST_MINUTE));
                  setAside = !Enabled(d, IDC_TEDIT_MONDAY);
                  mondayTicked = Checked(d, IDC_TEDIT_MONDAY);
                  next = Text(GetDlgItem(d, IDC_TEDIT_NEXT_DUE));
                  ShowDrawn(d);
                  driver::SaveScreenshot(driver::ScreenshotPath("timer_edit_interval"));
                  Type(d, IDC_TEDIT_MINUTES, "90");
                  // Taking the working days away leaves their five ticks as ordinary weekdays, and
                  // removing Monday from them makes "2`3`4`5".
                  Click(d, IDC_TEDIT_WORKDAYS);
                  Click(d, IDC_TEDIT_MONDAY);  // unticks it
                  Click(d, IDC_TEDIT_CONFIRM);
              }});
    EXPECT_TRUE(checked);
    EXPECT_EQ(minutes, "45");
    EXPECT_EQ(firstHour, "09");
    EXPECT_EQ(lastHour + ":" + lastMinute, "18:15");
    EXPECT_TRUE(setAside);
    EXPECT_TRUE(mondayTicked) << "working days read as Monday to Friday where only the columns are read";
    EXPECT_EQ(next, "下次：2015-01-05 09:30");
    TimedTaskRecord t = Stored("站立");
    EXPECT_EQ(t.interval, (TaskInterval{90, "18-15-00", false}));
    EXPECT_EQ(t.Week, "2`3`4`5");
    EXPECT_EQ(Column(4), (std::vector<std::string>{"间隔 二、三、四、五 09:30至18:15 每90分钟"}));
    // The clock still reads Monday, which is no longer chosen, so the next moment moves from today
    // to Tuesday 6 January.
    EXPECT_EQ(Column(5), (std::vector<std::string>{"2015-01-06 09:30"}));

    // Made daily, it keeps no interval, stored or in memory.
    SelectRow(0);
    RunModal([&] { page.EditSelectedTask(); },
             {[&] {
                  // Only the type changes. The interval kept in the task has to go with it, which
                  // is checked in the store and then in the controller's own list.
                  Click(Dialog(), IDC_TEDIT_DAILY);
                  Click(Dialog(), IDC_TEDIT_CONFIRM);
              }});
    t = Stored("站立");
    EXPECT_EQ(t.TimeType, "每日");
    EXPECT_EQ(t.interval, TaskInterval{});
    EXPECT_EQ(control->TimedTasks().TimedTaskById(t.id).interval, TaskInterval{});
    EXPECT_EQ(Column(4), (std::vector<std::string>{"每日 09:30"}));
}

// Three kinds of next time stand side by side: one later today, one that has passed for good, and
// one weeks ahead. The test then moves the clock twice, each time asking the page to work the
// column out again.
TEST_F(TimerPageTest, TheNextColumnShowsWhenEachTaskFallsDue_AndMovesOnOnceThatHasPassed) {
    TimedTaskRecord past = Task("已过", "10-00-00", ModeType::Pop, TimeType::Exact);
    past.Year = "2014";
    past.Month = "03";
    past.Day = "01";
    TimedTaskRecord lunar = Task("春节", "09-00-00", ModeType::Pop, TimeType::LunarYearly);
    lunar.Month = "01";
    lunar.Day = "01";
    Open({Task("早起", "07-30-00", ModeType::Execute), past, lunar});
    EXPECT_EQ(Column(5), (std::vector<std::string>{"2015-01-05 07:30", "（不会再执行）", "2015-02-19 09:00"}));
    LVCOLUMNA column{};
    char title[32] = "";
    column.mask = LVCF_TEXT;
    column.pszText = title;
    column.cchTextMax = sizeof title;
    // The column's title is read back from the list view, by index, with only the text asked for.
    ASSERT_TRUE(SendMessageA(list_, LVM_GETCOLUMNA, 5, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(title, "下次");
    ShowWindow(GetParent(page.hwnd()), SW_SHOW);
    // Sized by its host, as the main dialog does.
    SetWindowPos(page.hwnd(), nullptr, 0, 0, 590, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    PumpUntil([] { return false; }, 200);
    driver::SaveScreenshot(driver::ScreenshotPath("timer_page_next_column"));

    clock.SetLocal(2015, 1, 5, 7, 30, 1);
    // One second after 07:30 the daily task has to name the next day, while the other two stay the
    // same. The clock is a fake, so the page is told to refresh instead of waiting for it.
    page.RefreshNextDueTimes();
    EXPECT_EQ(Column(5), (std::vector<std::string>{"2015-01-06 07:30", "（不会再执行）", "2015-02-19 09:00"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"早起", "已过", "春节"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"每日 07:30", "精确时间 2014-03-01 10:00", "农历每年 正月初一 09:00"}))
        << "the time as a person reads it";

    // A click on the "下次" header puts the soonest first and the one that
    // never falls due again last; the selection follows its row.
    clock.SetLocal(2015, 2, 1, 0, 0, 0);
    // Seen from midnight on 1 February, the daily task is due that morning at 07:30 and the lunar
    // one on the 19th; the passed task has no next time and so sorts last.
    page.RefreshNextDueTimes();
    ListView_SetItemState(list_, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The notice a list view sends for a click on its header: the column is in iSubItem, and iItem
    // is -1 because no row was hit.
    NMLISTVIEW click{};
    click.hdr.hwndFrom = list_;
    click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list_));
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = 5;
    SendMessageA(page.hwnd(), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"早起", "春节", "已过"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"2015-02-01 07:30", "2015-02-19 09:00", "（不会再执行）"}));
    EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 0) << "the selection follows its row";
}

TEST_F(TimerPageTest, TheContextMenuExportsTheCalendar_AndTheMessageNamesTheTasksLeftOut) {
    Open();
    kit::UniqueMenu menu(LoadMenuA(CDialogBase::ResourceInstance(), MAKEINTRESOURCEA(IDR_TIMER_CONTEXT_MENU)));
    ASSERT_TRUE(menu);
    char item[64] = "";
    // The context menu hangs as the first submenu of the loaded resource, and the entry is looked
    // up by its command and not by its place.
    GetMenuStringA(GetSubMenu(menu.get(), 0), ID_TIMER_MENU_EXPORT_CALENDAR, item, sizeof item, MF_BYCOMMAND);
    EXPECT_STREQ(item, "导出为日历 (.ics)");

    // The result holds an error code, the number of tasks written and the names left out. With 0
    // as the code the message names the count, and the second paragraph appears only when there
    // are names to list.
    const struct {
        TimedTaskControl::CalendarFile result;
        const char* says;
    } cases[] = {
        {{0, 2, {"已过", "旧的"}}, "已将 2 个定时任务导出到 C:\\日程.ics。\n\n以下任务不会再执行，没有导出：已过、旧的"},
        {{0, 3, {}}, "已将 3 个定时任务导出到 C:\\日程.ics。"},
    };
    for (const auto& c : cases) {
        std::string text;
        RunModal([&] { page.ReportCalendarExport("C:\\日程.ics", c.result); },
                 {[&] { EXPECT_TRUE(CloseMessageBox(text)); }});
        EXPECT_EQ(text, c.says);
    }
    std::string failed;
    RunModal([&] { page.ReportCalendarExport("C:\\日程.ics", {ERROR_DISK_FULL, 0, {}}); },
             {[&] { EXPECT_TRUE(CloseMessageBox(failed)); }});
    // Searching for the text at position 0 only is a test for a beginning; what follows the colon
    // is not pinned down.
    EXPECT_EQ(failed.rfind("日历未能写入 C:\\日程.ics：", 0), 0u) << failed;
}

// The clock reads Monday 2015-01-05 07:00:00. An exact time before it would
// be stored and never fire: the dialog says so and stays open with its
// fields, and the same task a minute ahead is taken.
TEST_F(TimerPageTest, APastExactTimeIsRefusedSayingSo_TheDialogKeepsItsFields_AndAFutureOneIsStored) {
    Open();
    // Each step is one attempt in the same open dialog. The first three lie a day, a few days and
    // a single minute before the clock's 07:00; the last is one minute ahead and must be taken.
    struct Step {
        WORD year, month, day;
        const char *hour, *minute;
        bool refused;
    } steps[] = {{2015, 1, 4, "23", "59", true}, {2014, 12, 31, "07", "30", true}, {2015, 1, 5, "06", "59", true},
                 {2015, 1, 5, "07", "01", false}};
    std::vector<std::string> messages;
    std::vector<std::string> keptNames;
    // The script is put together first and run afterwards: one step to fill in the fields, then
    // one for each attempt, and two more after each refusal, to close the message and to read the
    // name. That makes 1 + 4 + 6 = 11.
    std::deque<std::function<void()>> script;
    script.push_back([&] {
        HWND d = Dialog();
        Type(d, IDC_TADD_NAME, "过去");
        Click(d, IDC_TADD_MODE_POP);
        Type(d, IDC_TADD_COMMENTS, "提醒");
        Click(d, IDC_TADD_EXACT);
    });
    for (const Step& step : steps) {
        // The attempt is captured by value because the lambda runs only after this loop is over;
        // the other names live until RunModal returns.
        script.push_back([&, step] {
            HWND d = Dialog();
            SYSTEMTIME date{step.year, step.month, 0, step.day, 12, 0, 0, 0};
            SendDlgItemMessageA(d, IDC_TADD_DATE, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date));
            // Searches the whole list, from -1 on, for the entry that begins with the given text,
            // so the two-digit "07" is picked by what it says and not by its index.
            SendDlgItemMessageA(d, IDC_TADD_HOUR, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(step.hour));
            SendDlgItemMessageA(d, IDC_TADD_MINUTE, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(step.minute));
            // A refused attempt opens a message box inside this click; the accepted one closes the
            // dialog, which ends the script.
            Click(d, IDC_TADD_CONFIRM);
        });
        if (step.refused) {
            script.push_back([&] {
                std::string text;
                EXPECT_TRUE(CloseMessageBox(text));
                messages.push_back(text);
            });
            script.push_back([&] { keptNames.push_back(Text(GetDlgItem(Dialog(), IDC_TADD_NAME))); });
        }
    }
    RunModal([&] { page.AddNewTask(); }, std::move(script));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "精确时间 2015-01-04 23:59 已经过去，这个任务不会再执行。\n请选择以后的日期和时间。");
    EXPECT_NE(messages[2].find("2015-01-05 06:59"), std::string::npos) << messages[2];
    EXPECT_EQ(keptNames, (std::vector<std::string>(3, "过去"))) << "the dialog stays open with its fields";
    const TimedTaskRecord stored = Stored("过去");
    // Year, month and day are joined without separators, so the text shows the zero in "01" and
    // "05" as well.
    EXPECT_EQ(stored.Year + stored.Month + stored.Day + " " + stored.ExactTime, "20150105 07-01-00");
    EXPECT_EQ(Column(0), std::vector<std::string>{"过去"});
}

// An exact time already past stays refused in the edit dialog; any other
// time type never passes.
TEST_F(TimerPageTest, EditDialogRefusesAPastExactTimeToo_AndOtherTypesAreNeverPast) {
    TimedTaskRecord past = Task("昨天", "12-00-00", ModeType::Pop, TimeType::Exact);
    past.Year = "2015";
    past.Month = "01";
    past.Day = "04";
    Open({past});
    SelectRow(0);
    std::string message;
    // Nothing is changed before the confirm, so the refusal comes from the stored time alone.
    RunModal([&] { page.EditSelectedTask(); },
             {[&] { Click(Dialog(), IDC_TEDIT_CONFIRM); }, [&] { EXPECT_TRUE(CloseMessageBox(message)); },
              [&] { Click(Dialog(), IDCANCEL); }});
    EXPECT_NE(message.find("2015-01-04 12:00 已经过去"), std::string::npos) << message;
    for (const char* type : {TimeType::Daily, TimeType::Weekly, TimeType::Monthly, TimeType::Yearly}) {
        // The same date and time in the past, only with another type: such a task comes round
        // again, so the check must not look at its fields.
        TimedTaskRecord other = past;
        other.TimeType = type;
        EXPECT_FALSE(control->TimedTasks().ExactTimeHasPassed(other)) << type;
    }
    EXPECT_TRUE(control->TimedTasks().ExactTimeHasPassed(past));
    past.Day = "05";
    past.ExactTime = "07-00-00";
    // The clock reads exactly 07:00:00, so equal does not count as passed, while one second
    // earlier does.
    EXPECT_FALSE(control->TimedTasks().ExactTimeHasPassed(past)) << "the present second itself still fires";
    past.ExactTime = "06-59-59";
    EXPECT_TRUE(control->TimedTasks().ExactTimeHasPassed(past));
}

TEST_F(TimerPageTest, AWeeklyTaskWithoutWeekdaysIsAcceptedAndNeverFires) {
    Open();
    RunModal([&] { page.AddNewTask(); },
             {[&] {
                  HWND d = Dialog();
                  Type(d, IDC_TADD_NAME, "无日");
                  Click(d, IDC_TADD_MODE_POP);
                  Type(d, IDC_TADD_COMMENTS, "不该出现");
                  Click(d, IDC_TADD_WEEKLY);
                  // Index 12 is noon, the moment the loop below shows to the scheduler.
                  SendDlgItemMessageA(d, IDC_TADD_HOUR, CB_SETCURSEL, 12, 0);
                  SendDlgItemMessageA(d, IDC_TADD_MINUTE, CB_SETCURSEL, 0, 0);
                  Click(d, IDC_TADD_CONFIRM);
              }});
    const TimedTaskRecord t = Stored("无日");
    ASSERT_EQ(t.TimeType, "每周");
    EXPECT_EQ(t.Week, "");
    // Goes through a whole week at the stored time, so that a task without weekdays has the chance
    // to fire on each of the seven days.
    for (int day = 5; day < 12; ++day) LetSchedulerSee(12, 0, 0, day);  // Monday to Sunday
    // Checks for the window itself and not its visibility: had one reminder come, the popup would
    // exist.
    EXPECT_FALSE(PopupWindow());
}

// ------------------------------------------------------------- edit dialog

TEST_F(TimerPageTest, EditDialogOpensWithTheStoredTaskAndUntickingMondayRemovesItsNumber) {
    TimedTaskRecord weekly = Task("周报", "08-30-00", ModeType::Pop, TimeType::Weekly);
    weekly.Week = "1`5";
    Open({Task("别的", "07-00-00", ModeType::Execute), weekly});
    SelectRow(1);
    // What the dialog shows is copied out in its first step and judged once it has closed; the
    // braces set each flag to false first.
    struct Seen {
        std::string name, hour, minute, comments;
        bool readOnly, pop, weeklyRadio, boxes[7];
    } seen{};
    RunModal([&] { page.EditSelectedTask(); },
             {[&] {
                  HWND d = Dialog();
                  ASSERT_TRUE(d);
                  seen.name = Text(GetDlgItem(d, IDC_TEDIT_NAME));
                  seen.readOnly = GetWindowLongA(GetDlgItem(d, IDC_TEDIT_NAME), GWL_STYLE) & ES_READONLY;
                  seen.hour = Text(GetDlgItem(d, IDC_TEDIT_HOUR));
                  seen.minute = Text(GetDlgItem(d, IDC_TEDIT_MINUTE));
                  seen.comments = Text(GetDlgItem(d, IDC_TEDIT_COMMENTS));
                  seen.pop = Checked(d, IDC_TEDIT_MODE_POP);
                  seen.weeklyRadio = Checked(d, IDC_TEDIT_WEEKLY) && Visible(d, IDC_TEDIT_MONDAY);
                  // Counts on the seven weekday boxes having consecutive ids from Monday to
                  // Sunday, in the order of the stored numbers.
                  for (int i = 0; i < 7; ++i) seen.boxes[i] = Checked(d, IDC_TEDIT_MONDAY + i);
                  // The click unticks Monday, so "1`5" must be stored as "5".
                  Click(d, IDC_TEDIT_MONDAY);
                  Click(d, IDC_TEDIT_CONFIRM);
              }});
    EXPECT_EQ(seen.name, "周报");
    EXPECT_FALSE(seen.readOnly) << "a name can be changed";
    EXPECT_EQ(seen.hour, "08");
    EXPECT_EQ(seen.minute, "30");
    EXPECT_EQ(seen.comments, "提醒：周报");
    EXPECT_TRUE(seen.pop);
    EXPECT_TRUE(seen.weeklyRadio);
    const bool expected[7] = {true, false, false, false, true, false, false};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(seen.boxes[i], expected[i]) << "weekday " << i + 1;

    EXPECT_EQ(Stored("周报").Week, "5");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"别的", "周报"})) << "the row keeps its place";
    EXPECT_EQ(InMemoryNames(), (std::vector<std::string>{"别的", "周报"}));
}

TEST_F(TimerPageTest, EditDialogRenamesTheTaskInPlace_ANameAnotherTaskHasIsRefused) {
    Open({Task("甲", "08-00-00", ModeType::Pop), Task("乙", "09-00-00", ModeType::Pop)});
    // The id is noted before the rename, as it is what ties the stored row and the controller's
    // entry together once the name has changed.
    const int id = control->TimedTasks().List()[0].id;
    SelectRow(0);
    std::string refusal;
    bool stayed = false;
    RunModal([&] { page.EditSelectedTask(); },
             {[&] {
                  // The name belongs to the second task, so the confirm is refused and the dialog
                  // must stay open for another try.
                  Type(Dialog(), IDC_TEDIT_NAME, "乙");
                  Click(Dialog(), IDC_TEDIT_CONFIRM);
              },
              [&] { EXPECT_TRUE(CloseMessageBox(refusal)); },
              [&] {
                  stayed = Dialog() != nullptr;
                  Type(Dialog(), IDC_TEDIT_NAME, "丙");
                  Click(Dialog(), IDC_TEDIT_CONFIRM);
              }});
    EXPECT_EQ(refusal, "名字不能重复");
    EXPECT_TRUE(stayed) << "the dialog stays open after the refusal";
    EXPECT_EQ(Column(0), (std::vector<std::string>{"丙", "乙"})) << "the row keeps its place";
    EXPECT_EQ(Stored("丙").id, id) << "the same row, renamed";
    EXPECT_EQ(Stored("丙").Comments, "提醒：甲");
    // An empty record is what Stored gives for an unknown name: the old name is gone and no copy
    // was left behind.
    EXPECT_EQ(Stored("甲").Name, "");
    EXPECT_EQ(control->TimedTasks().TimedTaskById(id).Name, "丙") << "the scheduler knows it by its new name";
}

// Two reminders fall due in one second, and only the one whose mode also runs a target gets a
// button. The test clicks the button and checks that this reminder leaves while the other stays,
// and then that the popup closes once the last one has opened its target.
TEST_F(TimerPageTest, AClickToOpenReminderShowsOpenBesideItsText_OpeningClosesThatReminderOnly) {
    Open({Task("会议", "12-00-00", ModeType::ExecutePop), Task("喝水", "12-00-00", ModeType::Pop)});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown() && page.Popup().Reminders().size() == 2; }));
    CLinkStatic& text = page.Popup().Text();
    EXPECT_EQ(text.VisibleLines(), (std::vector<std::string>{"2015-01-05 12:00  会议", "提醒：会议",
                                                             "2015-01-05 12:00  喝水", "提醒：喝水"}))
        << "each under its due time and name";
    // The argument is the position of the reminder in the list, not a line of text; a reminder
    // without a button gives an empty rectangle.
    const RECT open = text.OpenButtonRect(0);
    ASSERT_FALSE(IsRectEmpty(&open)) << "\"打开\" beside the text of the one that opens its target";
    const RECT none = text.OpenButtonRect(1);
    EXPECT_TRUE(IsRectEmpty(&none)) << "none for a reminder alone";
    // Beside the text's first line, which leaves it the room.
    const int line = CLinkStatic::kTopPadding + text.LinePitch();
    EXPECT_GE(open.top, line - 2);
    EXPECT_LE(open.bottom, line + text.LinePitch());
    HDC dc = GetDC(text.hwnd());
    HGDIOBJ old = SelectObject(dc, text.Font());
    SIZE size{};
    // Five double-byte characters make the 10 bytes given here.
    GetTextExtentPoint32A(dc, "提醒：会议", 10, &size);
    SelectObject(dc, old);
    ReleaseDC(text.hwnd(), dc);
    EXPECT_LT(CLinkStatic::kPadding + size.cx, open.left) << "the button does not cover the text";
    PumpUntil([] { return false; }, 300);
    driver::SaveScreenshot(driver::ScreenshotPath("reminder_popup_open_button"));

    // The middle of the button, in the coordinates of the text control, which is also the window
    // that gets the click.
    const POINT middle{(open.left + open.right) / 2, (open.top + open.bottom) / 2};
    PostMessageA(text.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    PostMessageA(text.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
    ASSERT_TRUE(PumpUntil([&] { return Opened() == 1; }));
    EXPECT_EQ(system.OpenedFiles(), std::vector<std::string>{"C:\\target-of-会议.txt"});
    EXPECT_TRUE(PopupShown()) << "the other reminder is still to be read";
    EXPECT_EQ(PopupText(), "提醒：喝水");
    // The remaining reminder has moved up to position 0, and it is a plain one, so no button may
    // be left there.
    const RECT gone = text.OpenButtonRect(0);
    EXPECT_TRUE(IsRectEmpty(&gone));

    // The last one whose target opened closes the popup.
    control->TimedTasks().CreateTimedTask(Task("出发", "12-00-05", ModeType::ExecutePop));
    // Closing drops the reminder still shown, so the next one comes alone and stands at position
    // 0.
    Click(PopupWindow(), IDC_REMINDER_CLOSE);
    clock.SetLocal(2015, 1, 5, 12, 0, 5);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    const RECT alone = text.OpenButtonRect(0);
    ASSERT_FALSE(IsRectEmpty(&alone));
    PostMessageA(text.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(alone.left + 4, alone.top + 4));
    PostMessageA(text.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(alone.left + 4, alone.top + 4));
    ASSERT_TRUE(PumpUntil([&] { return Opened() == 2; }));
    // Waits for the popup to go, since the target is recorded as opened before the window has to
    // be hidden.
    EXPECT_TRUE(PumpUntil([&] { return !PopupShown(); }));
}

TEST_F(TimerPageTest, EditDialogRefusesATargetTooLongForTheShell_SayingWhy_AndStoresNothing) {
    // Written by another tool: a due task could only fail at its second, silently.
    TimedTaskRecord longTarget = Task("长路径", "07-30-00", ModeType::Execute);
    longTarget.Execute = "C:\\" + std::string(293, 'q') + ".txt";  // 300 characters
    Open({longTarget});
    SelectRow(0);
    std::string message;
    bool stayedOpen = false;
    // Confirms the task as it was stored: the length is checked even when the user has not touched
    // the target.
    RunModal([&] { page.EditSelectedTask(); },
             {[&] { Click(Dialog(), IDC_TEDIT_CONFIRM); },
              [&] { EXPECT_TRUE(CloseMessageBox(message)); },
              [&] {
                  stayedOpen = Dialog() != nullptr;
                  Click(Dialog(), IDCANCEL);
              }});
    EXPECT_EQ(message, "目标路径有 300 个字符，超过了系统能打开的 259 个字符，定时任务到时无法打开它。请选择路径较短的目标。");
    EXPECT_TRUE(stayedOpen) << "the user can choose another target";
    EXPECT_EQ(Stored("长路径").Execute, longTarget.Execute);
}

TEST_F(TimerPageTest, EditDialogShowsTheStoredDateOfEachDatedType) {
    TimedTaskRecord exact = Task("国庆", "12-00-00", ModeType::Pop, TimeType::Exact);
    exact.Year = "2015";
    exact.Month = "10";
    exact.Day = "01";
    TimedTaskRecord monthly = Task("月底", "12-00-00", ModeType::Pop, TimeType::Monthly);
    // Only the day is stored for a monthly task. The clock stands in January, which has a 31st, so
    // the picker can show it there.
    monthly.Day = "31";
    TimedTaskRecord yearly = Task("生日", "12-00-00", ModeType::Pop, TimeType::Yearly);
    yearly.Month = "12";
    yearly.Day = "25";
    Open({exact, monthly, yearly});
    // A month of -1 means that it is not compared, because a monthly task stores none.
    struct Expect { int row; const char* name; int month, day; } expects[] = {
        {0, "国庆", 10, 1}, {1, "月底", -1, 31}, {2, "生日", 12, 25}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name);
        SelectRow(e.row);
        SYSTEMTIME shown{};
        bool pickerShown = false;
        RunModal([&] { page.EditSelectedTask(); },
                 {[&] {
                      HWND d = Dialog();
                      SendDlgItemMessageA(d, IDC_TEDIT_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
                      pickerShown = Visible(d, IDC_TEDIT_DATE);
                      // The exact date, 1 October 2015, is still ahead of the clock, so confirming
                      // it is not refused as past.
                      Click(d, IDC_TEDIT_CONFIRM);
                  }});
        EXPECT_TRUE(pickerShown);
        if (e.month > 0) {
            EXPECT_EQ(shown.wMonth, e.month);
        }
        EXPECT_EQ(shown.wDay, e.day);
        // Confirming without a change keeps the stored date.
        const TimedTaskRecord after = Stored(e.name);
        EXPECT_EQ(after.Day, e.row == 0 ? "01" : e.row == 1 ? "31" : "25");
    }
    EXPECT_EQ(Stored("国庆").Year, "2015");
}

TEST_F(TimerPageTest, EditDialogKeepsTheReminderForANewCustomTarget_WhoseEmptyArgumentsReadNoParameters) {
    Open({Task("换目标", "07-00-00", ModeType::ExecutePop)});
    SelectRow(0);
    std::string comments, parameters;
    RunModal([&] { page.EditSelectedTask(); },
             {[&] { Click(Dialog(), IDC_TEDIT_TARGET_CUSTOM); },
              [&] {
                  HWND picker = Top();
                  // Only the program is filled in; the arguments stay empty and have to come back
                  // as "无", both in the dialog and in the store.
                  Type(picker, IDC_PICK_CUSTOM_PROGRAM, "C:\\new.exe");
                  Click(picker, IDOK);
              },
              [&] {
                  comments = Text(GetDlgItem(Dialog(), IDC_TEDIT_COMMENTS));
                  parameters = Text(GetDlgItem(Dialog(), IDC_TEDIT_PARAMS));
                  Click(Dialog(), IDC_TEDIT_CONFIRM);
              }});
    // Choosing a target writes the link, the parameters and the type, and must not touch the
    // reminder text beside them.
    EXPECT_EQ(comments, "提醒：换目标") << "the reminder stays as typed";
    EXPECT_EQ(parameters, "无");
    const TimedTaskRecord t = Stored("换目标");
    EXPECT_EQ(t.Comments, "提醒：换目标");
    EXPECT_EQ(t.Execute, "C:\\new.exe");
    EXPECT_EQ(t.Value, "无");
    EXPECT_EQ(t.Type, "自定义");
}

// ------------------------------------------------------------------ delete

TEST_F(TimerPageTest, ADeletedTaskLeavesStoreListAndRowsAndNeverFires) {
    Open({Task("留下", "12-00-00", ModeType::Pop), Task("删掉", "12-00-00", ModeType::Pop)});
    SelectRow(1);
    std::string question;
    // CloseMessageBox answers with OK, which here means yes, delete it.
    RunModal([&] { page.DeleteSelectedTask(); }, {[&] { EXPECT_TRUE(CloseMessageBox(question)); }});
    EXPECT_EQ(question, "确定要删除定时任务“删掉”吗？\n删除后无法恢复。");
    EXPECT_EQ(store.TimedTaskExists("删掉"), 0);
    EXPECT_EQ(InMemoryNames(), (std::vector<std::string>{"留下"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"留下"}));
    // Lists once more from the controller, so a task that was only taken off the screen would come
    // back.
    control->TimedTasks().ListTimedTasks(kCategoryAll);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"留下"}));

    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    // Both tasks were set for the same second. The extra wait gives the deleted one time to show
    // up beside the other before the text is read.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(PopupText(), "提醒：留下");
}

// The question names the row, and "取消", its default, keeps everything:
// the key Delete in the list asks it as the button does; Enter and F2 edit.
TEST_F(TimerPageTest, DeleteAsksFirst_CancelIsTheDefaultAndKeepsTheTask_AndTheListsKeysDeleteAndEdit) {
    Open({Task("一", "12-00-00", ModeType::Pop), Task("二", "12-00-00", ModeType::Pop)});
    SelectRow(1);
    std::string question, cancelText;
    int focused = 0;
    LONG cancelStyle = 0;
    // A key message made by hand. It goes through PreTranslateChain, the step where the dialogs
    // see a key before its window does, and true means that the key was used up.
    MSG deleteKey{list_, WM_KEYDOWN, VK_DELETE, 0, 0, {}};
    RunModal([&] { EXPECT_TRUE(CDialogBase::PreTranslateChain(deleteKey)) << "the list's Delete is taken"; },
             {[&] {
                 HWND box = Top();
                 ASSERT_NE(box, nullptr);
                 question = uitest::StaticTexts(box);
                 // Other tests' windows share the display: the box is put in
                 // front, as it is when the user pressed Delete.
                 SetForegroundWindow(box);
                 focused = GetDlgCtrlID(GetFocus());
                 cancelStyle = GetWindowLongA(GetDlgItem(box, IDCANCEL), GWL_STYLE);
                 cancelText = Text(GetDlgItem(box, IDCANCEL));
                 // Enter, as a user in a hurry presses it, takes the default.
                 // Should another program's window have taken the focus, the
                 // check above fails and the box is closed all the same, so
                 // the test cannot wait for ever.
                 HWND focus = GetFocus();
                 // Either there is no focus in this thread or it lies outside the box, so Enter
                 // would not reach the box. Clicking cancel then ends the modal loop.
                 if (!focus || GetAncestor(focus, GA_ROOT) != box) {
                     PostMessageA(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
                     return;
                 }
                 // Posted, so that the step returns first and the box's own loop turns Enter into
                 // a click on its default button.
                 PostMessageA(focus, WM_KEYDOWN, VK_RETURN, 1);
                 PostMessageA(focus, WM_KEYUP, VK_RETURN, 1);
             }});
    EXPECT_NE(question.find("“二”"), std::string::npos) << question;
    EXPECT_EQ(focused, IDCANCEL) << "取消 is the default";
    // The lowest four bits of a button's style hold its kind; the other bits are masked out.
    EXPECT_EQ(cancelStyle & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(cancelText, "取消");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"一", "二"}));
    // The row, the stored task and the entry in memory are all still there, so pressing Enter
    // cancelled and did not delete.
    EXPECT_EQ(store.TimedTaskExists("二"), 1);
    EXPECT_EQ(InMemoryNames(), (std::vector<std::string>{"一", "二"}));

    for (WPARAM key : {WPARAM(VK_F2), WPARAM(VK_RETURN)}) {
        SCOPED_TRACE(key == VK_F2 ? "F2" : "Enter");
        std::string shownName;
        // The same selected row is edited by either key, and each dialog is cancelled so that the
        // second round starts from the same state.
        MSG editKey{list_, WM_KEYDOWN, key, 0, 0, {}};
        RunModal([&] { EXPECT_TRUE(CDialogBase::PreTranslateChain(editKey)); },
                 {[&] {
                     HWND d = Dialog();
                     ASSERT_NE(d, nullptr);
                     shownName = Text(GetDlgItem(d, IDC_TEDIT_NAME));
                     Click(d, IDCANCEL);
                 }});
        EXPECT_EQ(shownName, "二") << "the selected row is edited";
    }
    MSG otherKey{list_, WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_FALSE(CDialogBase::PreTranslateChain(otherKey)) << "other keys stay the list's";
}

TEST_F(TimerPageTest, DeleteWithoutSelectionDeletesNothing) {
    Open({Task("一", "12-00-00", ModeType::Pop)});
    SelectRow(-1);
    // Called without a script: should a question appear, nothing would close it, so returning at
    // all already shows that none was asked.
    page.DeleteSelectedTask();
    EXPECT_EQ(store.TimedTaskExists("一"), 1);
    EXPECT_EQ(Column(0).size(), 1u);
}

TEST_F(TimerPageTest, EditWithoutSelectionOpensNothing) {
    Open({Task("一", "12-00-00", ModeType::Pop)});
    SelectRow(-1);
    bool opened = false;
    {
        // Closes the dialog should one open, so a failure cannot hang.
        ModalScript script({[&] {
            opened = Dialog() != nullptr;
            if (opened) Click(Dialog(), IDCANCEL);
        }});
        page.EditSelectedTask();
        // The step is there only as a way out and must stay unused; a script that is done would
        // mean that some dialog had run it.
        EXPECT_FALSE(script.Done()) << "a dialog ran";
    }
    EXPECT_FALSE(opened);
}

TEST_F(TimerPageTest, AFailedStoreWriteShowsAMessageAndKeepsTheList) {
    Open({Task("拒绝删除", "12-00-00", ModeType::Pop)});
    // The database refuses every change of the task table from now on.
    store.db.ExecuteStatement("create trigger no_delete before delete on timer_info begin select raise(abort, 'refused'); end");
    // raise(abort) makes the statement fail and undoes what it did, so the store reports a failed
    // insert while its table stays readable.
    store.db.ExecuteStatement("create trigger no_insert before insert on timer_info begin select raise(abort, 'refused'); end");
    std::string question, message;
    SelectRow(0);
    // Two boxes follow each other: the question, answered with OK, and then the message about the
    // failed delete.
    RunModal([&] { page.DeleteSelectedTask(); },
             {[&] { EXPECT_TRUE(CloseMessageBox(question)); }, [&] { EXPECT_TRUE(CloseMessageBox(message)); }});
    EXPECT_NE(question.find("确定要删除"), std::string::npos) << question;
    EXPECT_NE(message.find("拒绝删除"), std::string::npos) << message;
    EXPECT_NE(message.find("未能从数据库删除"), std::string::npos) << message;
    EXPECT_EQ(Column(0), (std::vector<std::string>{"拒绝删除"}));
    EXPECT_EQ(InMemoryNames(), (std::vector<std::string>{"拒绝删除"}));

    message.clear();
    // Two steps are enough here: once the message is closed the handler returns by itself, so no
    // dialog is left to cancel.
    RunModal([&] { page.AddNewTask(); },
             {[&] {
                  HWND d = Dialog();
                  Type(d, IDC_TADD_NAME, "存不下");
                  Click(d, IDC_TADD_MODE_POP);
                  Type(d, IDC_TADD_COMMENTS, "x");
                  Click(d, IDC_TADD_CONFIRM);
              },
              [&] { EXPECT_TRUE(CloseMessageBox(message)); }});
    EXPECT_NE(message.find("存不下"), std::string::npos) << message;
    // The refused task shows neither as a row nor in the controller's list, so both stay in step
    // with the database.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"拒绝删除"}));
    EXPECT_EQ(InMemoryNames(), (std::vector<std::string>{"拒绝删除"}));
}

// ------------------------------------------------------------------- popup

TEST_F(TimerPageTest, AReminderPopsUpTopmostAtTheLowerRightOfTheWorkAreaAndRunsNothing) {
    Open({Task("提醒", "12-00-00", ModeType::Pop)});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    HWND popup = PopupWindow();
    RECT work{}, box{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(popup, &box);
    // The popup's lower right corner has to meet that of the work area, which leaves out the
    // taskbar.
    EXPECT_EQ(box.right, work.right);
    EXPECT_EQ(box.bottom, work.bottom);
    // 355 x 278 at 100 %, scaled with the screen (e2e.scaled_screen runs
    // this at 150 % and 200 %), with its background drawn for that scale.
    const int dpi = kit::ScreenDpi();
    EXPECT_EQ(box.right - box.left, kit::Scaled(355, dpi)) << dpi << " dpi";
    EXPECT_EQ(box.bottom - box.top, kit::Scaled(278, dpi)) << dpi << " dpi";
    RECT close{};
    GetWindowRect(GetDlgItem(popup, IDC_REMINDER_CLOSE), &close);
    EXPECT_EQ(close.right - close.left, kit::Scaled(24, dpi)) << "the close button's drawing for this scale";
    const LONG exStyle = GetWindowLongA(popup, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
    // For a popup window GetParent also answers with the owner, so null shows that there is
    // neither a parent nor an owner that could hide it.
    EXPECT_EQ(GetParent(popup), nullptr) << "a top-level window, not inside the hidden main window";
    EXPECT_EQ(PopupText(), "提醒：提醒");
    PumpUntil([] { return false; }, 500);
    driver::SaveScreenshot(driver::ScreenshotPath("reminder_popup_inprocess"));

    ClickPopupText();
    PumpUntil([] { return false; }, 200);
    // Opened() counts the recorded ShellExecute calls, so this holds for the whole test so far and
    // not only for the click.
    EXPECT_EQ(Opened(), 0u) << "a pop task's text opens nothing";
    EXPECT_TRUE(PopupShown());
}

// Follows one popup through its life: two reminders at once, a third that joins, clicks that open
// targets and take their reminders away, a close, and a new one in the same window.
TEST_F(TimerPageTest, TwoRemindersInOneSecondAreBothListed_EachLineRunsItsOwnTarget) {
    Open({Task("第一", "12-00-00", ModeType::ExecutePop), Task("第二", "12-00-00", ModeType::ExecutePop)});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown() && page.Popup().Reminders().size() == 2; }));
    PumpUntil([] { return false; }, 300);
    // The wait before this gives the scheduler time to run the targets by itself, which it must
    // not do in this mode.
    EXPECT_EQ(Opened(), 0u) << "the targets wait for the click";
    HWND popup = PopupWindow();
    // Each under a heading with its name, in the order they fell due.
    const std::vector<std::string> lines = page.Popup().Text().VisibleLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("第一"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "提醒：第一");
    EXPECT_NE(lines[2].find("第二"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "提醒：第二");
    EXPECT_EQ(PopupText(), "提醒：第一\r\n提醒：第二");

    // One that comes while the popup shows joins the list.
    control->TimedTasks().CreateTimedTask(Task("第三", "12-00-05", ModeType::Pop));
    clock.SetLocal(2015, 1, 5, 12, 0, 5);
    ASSERT_TRUE(PumpUntil([&] { return page.Popup().Reminders().size() == 3; }));
    // The handle is the same as before: a late reminder adds to the open popup and does not create
    // another.
    EXPECT_EQ(PopupWindow(), popup);
    EXPECT_EQ(PopupText(), "提醒：第一\r\n提醒：第二\r\n提醒：第三");

    // A click on a line opens its own reminder's target, and a reminder
    // whose target opened leaves the list; the pop one opens nothing.
    ClickPopupLine(2);  // the second's heading
    ASSERT_TRUE(PumpUntil([&] { return Opened() == 1; }));
    EXPECT_EQ(PopupText(), "提醒：第一\r\n提醒：第三");
    ClickPopupLine(1);  // the first's text
    ASSERT_TRUE(PumpUntil([&] { return Opened() == 2; }));
    ClickPopupLine(1);  // now the third's text
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(system.OpenedFiles(), (std::vector<std::string>{"C:\\target-of-第二.txt", "C:\\target-of-第一.txt"}));
    EXPECT_TRUE(PopupShown()) << "the pop reminder is still to be read";
    EXPECT_EQ(PopupText(), "提醒：第三");

    // Closing only hides, and what was closed was read: the next reminder
    // comes alone, in the same window, under its due time and name.
    Click(popup, IDC_REMINDER_CLOSE);
    EXPECT_FALSE(IsWindowVisible(popup));
    // The window is hidden but still exists, so the next reminder can use the same handle.
    EXPECT_TRUE(IsWindow(popup));
    control->TimedTasks().CreateTimedTask(Task("第四", "12-00-09", ModeType::Pop));
    clock.SetLocal(2015, 1, 5, 12, 0, 9);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    EXPECT_EQ(PopupWindow(), popup);
    EXPECT_EQ(PopupText(), "提醒：第四");
    EXPECT_EQ(page.Popup().Text().VisibleLines(), (std::vector<std::string>{"2015-01-05 12:00  第四", "提醒：第四"}));
}

TEST_F(TimerPageTest, APopupLeftOpenKeepsItsNewestRemindersUpToItsLimit) {
    Open({Task("第一", "12-00-00", ModeType::Pop)});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    CPopDlg& popup = page.Popup();
    // Together with the one already shown, five more than the limit arrive. The five oldest go, 第一
    // and 后来0 to 后来3, which leaves 后来4 in front.
    const std::size_t more = CPopDlg::kMostReminders + 4;
    for (std::size_t i = 0; i < more; ++i) {
        TimedTaskRecord task = Task("后来" + std::to_string(i), "12-00-00", ModeType::Pop);
        // Goes straight to the popup and past the scheduler, so the number of reminders does not
        // depend on any timing.
        popup.AddReminder(task, "");
    }
    popup.ShowAtWorkArea(&control->TimedTasks());
    ASSERT_EQ(popup.Reminders().size(), CPopDlg::kMostReminders);
    EXPECT_EQ(popup.Reminders().front().task.Name, "后来4") << "the oldest gave way";
    EXPECT_EQ(popup.Reminders().back().task.Name, "后来" + std::to_string(more - 1));
    // The view follows the first one that came: it is in sight.
    const std::vector<std::string> visible = popup.Text().VisibleLines();
    ASSERT_FALSE(visible.empty());
    EXPECT_NE(visible.front().find("后来4"), std::string::npos) << visible.front();
}

TEST_F(TimerPageTest, AThirtyLineReminderCanBeReadToItsLastLine) {
    std::string text;
    // Puts a line break between the lines but none before the first, so thirty lines make thirty
    // and no empty one.
    for (int line = 1; line <= 30; ++line) text += (line > 1 ? "\r\n" : "") + ("第" + std::to_string(line) + "行");
    TimedTaskRecord longOne = Task("长提醒", "12-00-00", ModeType::Pop);
    longOne.Comments = text;
    Open({longOne});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    CLinkStatic& shown = page.Popup().Text();
    std::vector<std::string> lines = shown.VisibleLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2015-01-05 12:00  长提醒") << "headed by its due time and name";
    EXPECT_EQ(lines[1], "第1行");
    // The heading and the first text line are checked from the top, and the last line must not be
    // visible yet, otherwise the scrolling below would prove nothing.
    EXPECT_NE(lines.back(), "第30行") << "thirty lines do not fit at once";
    EXPECT_TRUE(GetWindowLongA(shown.hwnd(), GWL_STYLE) & WS_VSCROLL) << "so there is a scroll bar";
    RECT box{};
    GetWindowRect(PopupWindow(), &box);
    EXPECT_EQ(box.bottom - box.top, kit::Scaled(278, kit::ScreenDpi())) << "the popup keeps its size";

    // The scroll bar's end shows the last line.
    SendMessageA(shown.hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
    lines = shown.VisibleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "第30行");
    PumpUntil([] { return false; }, 300);
    driver::SaveScreenshot(driver::ScreenshotPath("reminder_popup_long_end"));

    // Line by line and by the wheel too.
    SendMessageA(shown.hwnd(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(shown.VisibleLines().front(), "2015-01-05 12:00  长提醒");
    // One step down moves the heading out of sight and puts the first line of the text on top.
    SendMessageA(shown.hwnd(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(shown.VisibleLines().front(), "第1行");
    // A negative delta turns the wheel towards the user, which scrolls down. Twelve notches are
    // meant to be more than enough: the view has to stop at the last line and not run past it.
    for (int turn = 0; turn < 12; ++turn)
        SendMessageA(shown.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(shown.VisibleLines().back(), "第30行");
}

TEST_F(TimerPageTest, ALongLineWrapsInsideThePopupWithoutLosingACharacter) {
    std::string text;
    // Sixty times two characters, 120 without a blank between them, force breaks inside the
    // Chinese text; the English words after them bring breaks at blanks.
    for (int i = 0; i < 60; ++i) text += "提醒";
    text += " and some English words at the end";
    TimedTaskRecord wide = Task("很宽", "12-00-00", ModeType::Pop);
    wide.Comments = text;
    Open({wide});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    CLinkStatic& shown = page.Popup().Text();
    const std::vector<std::string> lines = shown.LineTexts();
    ASSERT_GT(lines.size(), 3u);
    RECT client{};
    GetClientRect(shown.hwnd(), &client);
    HDC dc = GetDC(shown.hwnd());
    // Uses the control's own font, so the widths measured here are those the control draws with.
    HGDIOBJ old = SelectObject(dc, shown.Font());
    std::string joined;
    EXPECT_EQ(lines.front(), "2015-01-05 12:00  很宽") << "the heading comes first";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        SIZE size{};
        GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
        // The text has padding on the left and on the right, so twice that is taken off the width.
        EXPECT_LE(size.cx, client.right - 2 * shown.Padding()) << line;
        // Puts the text together again: a break at a blank has dropped it, so one goes back in
        // between two lines that meet in single-byte characters. Where a byte with its high bit
        // set stands at the seam, the lines are joined as they are. The heading at index 0 is left
        // out.
        joined += (joined.empty() || line.front() & 0x80 || joined.back() & 0x80 ? "" : " ") + line;
    }
    SelectObject(dc, old);
    ReleaseDC(shown.hwnd(), dc);
    EXPECT_EQ(joined, text);
}

// The rules of the paper lie in the gaps between lines: no row of pixels
// that is a rule holds any of the text's dark pixels.
TEST_F(TimerPageTest, PaperRulesFallBetweenTheLinesOfTextNotThroughThem) {
    TimedTaskRecord ruled = Task("横线", "12-00-00", ModeType::Pop);
    ruled.Comments = "第一行：带上笔记本\r\n第二行 gjpqy 的下伸部分\r\n第三行\r\n第四行：ÉÅ 顶部\r\n第五行";
    Open({ruled});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    CLinkStatic& shown = page.Popup().Text();
    RECT client{};
    GetClientRect(shown.hwnd(), &client);
    const int width = client.right, height = client.bottom;

    BITMAPINFO info{};
    // The negative height makes the rows run from top to bottom, so pixel x of row y lies at y *
    // width + x. With 32 bits for each pixel there are no filler bytes at the end of a row.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(bitmap && dc);
    HGDIOBJ old = SelectObject(dc, bitmap);
    shown.Render(dc);
    // GDI may still hold drawing calls back; they have to be finished before the bits are read
    // directly.
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    // The usual weights for brightness, in thousandths, give a value from 0 for black to 255 for
    // white. Anything below 128 counts as text.
    const auto luma = [](DWORD p) { return (299 * ((p >> 16) & 255) + 587 * ((p >> 8) & 255) + 114 * (p & 255)) / 1000; };
    // A pixel from the middle part of the picture, near the left edge, gives the colour of the
    // paper. The mask drops the top byte, which holds no colour.
    const DWORD paper = pixels[static_cast<std::size_t>(width) * static_cast<std::size_t>(height - 1) / 2 + 3] & 0xFFFFFF;

    int ruleRows = 0, darkPixels = 0;
    for (int y = 0; y < height; ++y) {
        int ruleLike = 0, dark = 0;
        for (int x = 0; x < width; ++x) {
            const DWORD p = pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
            if (luma(p) < 128) ++dark;
            else if (p != paper) ++ruleLike;
        }
        darkPixels += dark;
        // A row counts as a rule when at least 70 % of it is neither dark nor paper, in whole
        // numbers: at a width of 300 that is 210 pixels. The soft edges of letters are rule-like
        // too but do not fill a row to that extent.
        if (ruleLike * 10 >= width * 7) {
            ++ruleRows;
            EXPECT_EQ(dark, 0) << "the rule at row " << y << " runs through the text";
        }
    }
    EXPECT_GT(darkPixels, 0) << "the text is drawn";
    EXPECT_GE(ruleRows, 5) << "a rule under each of the five lines";
    // The bitmap has to leave the context before either is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// What this thread's windows were told about activation and focus, in order.
struct Activation {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because a hook procedure gets no pointer of the caller's; the test clears it before it
// sets the hook.
std::vector<Activation> g_activations;
LRESULT CALLBACK RecordActivation(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // Both messages are sent and not posted, which is what this kind of hook sees, and it sees
    // them before the window does. A code other than HC_ACTION is only passed on.
    if (code == HC_ACTION && (call->message == WM_ACTIVATE || call->message == WM_SETFOCUS))
        g_activations.push_back({call->hwnd, call->message, call->wParam, call->lParam});
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(TimerPageTest, AReminderNeverTakesTheKeyboardFromTheWindowBeingTypedIn) {
    Open({Task("不抢焦点", "12-00-00", ModeType::ExecutePop)});
    // An ordinary top-level edit window stands for the program the user is typing in.
    HWND typing = CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 120, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(typing);
    SetForegroundWindow(typing);
    SetFocus(typing);
    Pump();
    g_activations.clear();
    // Limited to this thread, whose windows include the popup and the edit; with the procedure in
    // this same process no module handle is needed.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, RecordActivation, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);

    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    PumpUntil([] { return false; }, 300);
    HWND popup = PopupWindow();
    EXPECT_TRUE(GetWindowLongA(popup, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    // Clicks on the popup do not activate it either.
    EXPECT_EQ(SendMessageA(popup, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(popup), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    ClickPopupLine(0);
    ASSERT_TRUE(PumpUntil([&] { return Opened() == 1; }));
    // Removed before the windows are torn down, so the record ends with the click.
    UnhookWindowsHookEx(hook);

    // Other tests run beside this one and their windows may come to the
    // front; up to that moment the window being typed in keeps the
    // keyboard, and it never loses it to the popup.
    for (const Activation& a : g_activations) {
        const bool toPopup = a.window == popup || IsChild(popup, a.window);
        EXPECT_FALSE(toPopup) << "the popup was activated or given the focus (message " << a.message << ")";
        if (a.window == typing && a.message == WM_ACTIVATE && LOWORD(a.wParam) == WA_INACTIVE) {
            // For a window that loses activation, lParam names the one that gets it; it can be
            // null.
            const HWND next = reinterpret_cast<HWND>(a.lParam);
            EXPECT_FALSE(next == popup || (next && IsChild(popup, next))) << "the popup took the keyboard";
            break;  // another program came to the front: nothing more to judge
        }
    }
    // The focus says something only while the edit is still in front, since another program's
    // window may have come forward in the meantime.
    if (GetForegroundWindow() == typing) {
        EXPECT_EQ(GetFocus(), typing);
    }
    DestroyWindow(typing);
}

TEST_F(TimerPageTest, AReminderPlaysTheNotificationSoundOncePerSecond_UnlessTheSettingIsOff) {
    Open({Task("响一", "12-00-00", ModeType::Pop), Task("响二", "12-00-00", ModeType::Pop),
          Task("静音", "12-00-05", ModeType::Pop)});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return page.Popup().Reminders().size() == 2; }));
    PumpUntil([] { return false; }, 300);
    // One call for two reminders: the sound belongs to the moment and not to each entry of the
    // list.
    EXPECT_EQ(system.Calls("PlayNotificationSound").size(), 1u) << "two reminders of one second are one sound";

    // Written to the settings file while the program runs. The reminder that follows has to obey
    // it without a restart.
    ASSERT_TRUE(WritePrivateProfileStringA("basic", "popsound", "0", (control->Settings().DataDirectory() + "\\config.ini").c_str()));
    // Real time, on top of the five seconds that the fake clock jumps, so the silence below is
    // owed to the setting and not to the limit on sounds.
    Sleep(1000);  // past the one-sound-per-second window
    clock.SetLocal(2015, 1, 5, 12, 0, 5);
    // The popup was not closed, so the third reminder joins the first two.
    ASSERT_TRUE(PumpUntil([&] { return page.Popup().Reminders().size() == 3; }));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(system.Calls("PlayNotificationSound").size(), 1u) << "\"popsound\" = \"0\" keeps it quiet";
}

TEST_F(TimerPageTest, SnoozeChoicesBringEveryListedReminderBackAfterTheirMinutes) {
    Open({Task("等一下", "12-00-00", ModeType::Pop), Task("再等等", "12-00-00", ModeType::ExecutePop)});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return page.Popup().Reminders().size() == 2; }));
    HWND popup = PopupWindow();
    EXPECT_EQ(Text(GetDlgItem(popup, IDC_REMINDER_SNOOZE_LABEL)), "稍后提醒");
    EXPECT_EQ(Text(GetDlgItem(popup, IDC_REMINDER_SNOOZE_5)), "5分钟");
    EXPECT_EQ(Text(GetDlgItem(popup, IDC_REMINDER_SNOOZE_10)), "10分钟");
    EXPECT_EQ(Text(GetDlgItem(popup, IDC_REMINDER_SNOOZE_30)), "30分钟");
    // Each choice shows its whole text, at any scale of the screen.
    HDC dc = GetDC(popup);
    // The choices are measured in the font of the label beside them; the old font goes back in
    // before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(GetDlgItem(popup, IDC_REMINDER_SNOOZE_LABEL),
                                                                          WM_GETFONT, 0, 0)));
    for (int id : {IDC_REMINDER_SNOOZE_5, IDC_REMINDER_SNOOZE_10, IDC_REMINDER_SNOOZE_30}) {
        HWND choice = GetDlgItem(popup, id);
        EXPECT_TRUE(IsWindowVisible(choice));
        const std::string label = Text(choice);
        SIZE size{};
        GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &size);
        RECT box{};
        GetClientRect(choice, &box);
        // Leaves 4 pixels of the width free, so a text that only just touches the edge fails.
        EXPECT_LE(size.cx, box.right - 4) << label;
        EXPECT_LE(size.cy, box.bottom) << label;
    }
    SelectObject(dc, old);
    ReleaseDC(popup, dc);

    HWND ten = GetDlgItem(popup, IDC_REMINDER_SNOOZE_10);
    PostMessageA(ten, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageA(ten, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_TRUE(PumpUntil([&] { return !PopupShown(); })) << "a snooze closes the popup";
    EXPECT_TRUE(page.Popup().Reminders().empty());

    // Ten minutes from 12:00:00 end at 12:10:00, so one second before that nothing may show.
    LetSchedulerSee(12, 9, 59);
    EXPECT_FALSE(PopupShown()) << "not before its ten minutes";
    clock.SetLocal(2015, 1, 5, 12, 10, 0);
    ASSERT_TRUE(PumpUntil([&] { return page.Popup().Reminders().size() == 2; })) << "both come back";
    // Both come back in their old order, the one with a target among them.
    EXPECT_EQ(PopupText(), "提醒：等一下\r\n提醒：再等等");
}

// Restarts the controller as a program start would, after a stop at
// `stopped`: the page's initialisation starts the scheduler, whose first
// pass looks back to then.
#define RESTART_AFTER_STOP_AT(stopped)                                                                     \
    do {                                                                                                   \
        control.reset();                                                                                   \
        CReminderJournal journal;                                                                          \
        ASSERT_TRUE(journal.Open(dir.File("config.db")));                                                  \
        ASSERT_TRUE(journal.SaveLastExamined((stopped).time_since_epoch().count()));                       \
        journal.Close();                                                                                   \
        control = MakeControl();                                                                           \
    } while (false)

TEST_F(TimerPageTest, MissedRemindersShowInTheirOwnPopupWithTheirDueTimes_TheNextReminderAboveIt) {
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    // Has to happen before Open, whose start of the scheduler looks back to the moment saved here.
    // The stop was at 11:55 and it is 12:00 now, so tasks at 11:57, 11:58 and 11:59 were missed
    // and the one at 12:00:05 is still to come.
    RESTART_AFTER_STOP_AT(testsupport::FakeClock::Local(2015, 1, 5, 11, 55, 0));
    TimedTaskRecord noText = Task("无内容", "11-57-00", ModeType::Pop);
    // Without a reminder text the popup shows the task's name in its place, so 无内容 appears in the
    // heading and again below it.
    noText.Comments.clear();
    Open({Task("早会", "11-58-00", ModeType::Pop), Task("午饭", "11-59-00", ModeType::ExecutePop), noText,
          Task("稍后", "12-00-05", ModeType::Pop)});
    CPopDlg& missed = page.MissedPopup();
    ASSERT_TRUE(PumpUntil([&] { return missed.IsShown(); })) << "no \"错过的提醒\"";
    EXPECT_EQ(Text(missed.hwnd()), "错过的提醒");
    EXPECT_FALSE(PopupShown()) << "missed reminders are not shown as due ones";
    const std::vector<std::string> lines = missed.Text().LineTexts();
    // Sorted by the time they were due and not as stored: the 11:57 task was added third and
    // stands first.
    EXPECT_EQ(lines, (std::vector<std::string>{"2015-01-05 11:57  无内容", "无内容", "2015-01-05 11:58  早会",
                                               "提醒：早会", "2015-01-05 11:59  午饭", "提醒：午饭"}));
    RECT work{}, missedBox{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(missed.hwnd(), &missedBox);
    EXPECT_EQ(missedBox.right, work.right);
    EXPECT_EQ(missedBox.bottom, work.bottom);
    EXPECT_TRUE(GetWindowLongA(missed.hwnd(), GWL_EXSTYLE) & WS_EX_NOACTIVATE);

    // The executepop one opens its target from here too.
    CLinkStatic& text = missed.Text();
    const int y = text.TopPadding() + 5 * text.LinePitch() + text.LinePitch() / 2 - text.ScrollPosition();
    PostMessageA(text.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, y));
    PostMessageA(text.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(8, y));
    ASSERT_TRUE(PumpUntil([&] { return Opened() == 1; }));
    EXPECT_EQ(system.OpenedFiles(), std::vector<std::string>{"C:\\target-of-午饭.txt"});

    // A reminder due now shows above it, both whole inside the work area;
    // on a screen too low for two (a small one at 150 % or 200 %) it shows
    // over it in the corner, where it can be moved away.
    clock.SetLocal(2015, 1, 5, 12, 0, 5);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    RECT due{};
    GetWindowRect(PopupWindow(), &due);
    EXPECT_EQ(due.right, work.right);
    // Asks whether a second popup of the same height fits above the first. In a work area 1040
    // high, a box of 278 starts at 762 and leaves 484 above it, which is enough; a box of 556
    // starts at 484 and is not.
    const bool roomForTwo = missedBox.top - (missedBox.bottom - missedBox.top) >= work.top;
    if (roomForTwo)
        EXPECT_EQ(due.bottom, missedBox.top) << "stacked above the missed ones";
    else
        EXPECT_EQ(due.bottom, work.bottom) << "over the missed ones, in the corner";
    EXPECT_GE(due.top, work.top);
    EXPECT_TRUE(missed.IsShown());
    PumpUntil([] { return false; }, 300);
    driver::SaveScreenshot(driver::ScreenshotPath("reminder_popup_missed_and_due"));
}

TEST_F(TimerPageTest, TheReminderTextShowsTheHandCursor) {
    Open({Task("手形", "12-00-00", ModeType::Pop)});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return PopupShown(); }));
    HWND text = GetDlgItem(PopupWindow(), IDC_REMINDER_TEXT);
    // Sets a different cursor first, so that a hand left over from before cannot pass the test.
    SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));  // the arrow
    // The message the system sends when the mouse moves over a window: the window in wParam, the
    // hit area and the mouse message in lParam.
    SendMessageA(text, WM_SETCURSOR, reinterpret_cast<WPARAM>(text), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The system's cursors are shared, so loading one again gives the same handle and the two can
    // be compared directly.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));
}

TEST_F(TimerPageTest, AnExecuteTaskRunsItsTargetAtItsSecondWithoutAPopup) {
    Open({Task("执行", "12-00-00", ModeType::Execute)});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Opened() == 1; }));
    // Of the recorded arguments, index 1 is the file that was to be opened.
    EXPECT_EQ(system.Calls("ShellExecute")[0].args[1], "C:\\target-of-执行.txt");
    PumpUntil([] { return false; }, 200);
    // No window at all, and not just a hidden one: an execute task must not even create the popup.
    EXPECT_FALSE(PopupWindow());
}

TEST_F(TimerPageTest, ASystemTaskInPopModeRunsItsOperationWithoutAPopup) {
    TimedTaskRecord cmd = Task("命令", "12-00-00", ModeType::Pop);
    // The type outweighs the mode here: a system target is run although pop mode would otherwise
    // only show a text. The stored "CMD命令" has to reach the shell as "cmd".
    cmd.Type = LinkType::System;
    cmd.Execute = "CMD命令";
    Open({cmd});
    clock.SetLocal(2015, 1, 5, 12, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Opened() == 1; }));
    EXPECT_EQ(system.Calls("ShellExecute")[0].args[1], "cmd");
    PumpUntil([] { return false; }, 200);
    EXPECT_FALSE(PopupWindow());
}

}  // namespace
