// Timed tasks as a user meets them: the real Orbqikey.exe, started hidden in
// a temporary folder, tasks added through its dialogs, and the real clock.
// Targets are the marker tool, which leaves one line each time it runs.
//
// What must happen at a minute's first second is checked in two tests, so
// the suite waits for the clock twice only: the design's kinds, with someone
// typing across the second, and the newer kinds (interval, lunar date,
// working days), which pop their reminders in a quiet second of their own:
// more reminders in the typed-across second only add to what the typing
// meets at it.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scheduling/LunarCalendar.h"
#include "scheduling/WorkCalendar.h"
#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"
#include "ui/kit/Scale.h"
#include "ui/timers/PopDlg.h"
#include "ui/timers/resource.h"

namespace {

constexpr int kTimerPageList = IDC_TIMER_LIST;
constexpr int kCustomProgram = 1021, kCustomArguments = 1022;  // the custom picker's boxes

std::vector<std::string> Lines(const std::string& bytes) { return testsupport::MarkerWords(bytes); }

void SetText(HWND window, const std::string& text) {
    driver::Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// What one task added through the add dialog is made of.
struct NewTask {
    std::string name;
    int mode;             // IDC_TADD_MODE_*
    int timeType;         // IDC_TADD_DAILY ...
    std::string comments; // empty: not typed
    std::string program;  // custom target; empty: none chosen
    std::string arguments;
    int hour = 0, minute = 0;
    std::function<void(HWND)> fill;  // the fields of its time type, if any, before "添加"
};

// A daily 09:00 reminder "晨会" that opens a file when its text is clicked.
TimedTaskRecord Meeting(const std::string& comments) {
    TimedTaskRecord t;
    t.Name = "晨会";
    t.Comments = comments;
    t.Execute = "C:\\meeting.txt";
    t.Value = "无";
    t.Type = "文件";
    t.ExactTime = "09-00-00";
    t.TimeType = "每日";
    t.ModeType = "executepop";
    return t;
}

class TimedTaskE2E : public ::testing::Test {
protected:
    void Seed(const std::vector<TimedTaskRecord>& tasks) {
        CConfigStore store;
        store.Initialise(dir_.Path());
        for (const TimedTaskRecord& t : tasks) ASSERT_EQ(store.AddTimedTask(t), 1) << t.Name;
    }

    void Start(const std::string& arguments) {
        app_ = std::make_unique<driver::Tikora>(dir_, arguments);
        ASSERT_TRUE(app_->ok());
        ASSERT_NE(app_->WaitForMainDialog(), nullptr);
        ASSERT_TRUE(driver::WaitUntil([&] { return (page_ = app_->Page(kTimerPageList)) != nullptr; }));
    }

    HWND WaitForDialog(const char* title) {
        return driver::WaitForWindow({"#32770", title, app_->Pid(), true}, 10000);
    }

    HWND OpenAddDialog() {
        driver::Command(page_, IDC_TIMER_ADD);
        return WaitForDialog("添加任务");
    }

    // Adds a task through the add dialog, choosing its target in the custom
    // picker first (when it has one), then its mode, as a user would.
    void Add(const NewTask& task) {
        HWND dialog = OpenAddDialog();
        ASSERT_TRUE(dialog) << task.name;
        SetText(driver::Item(dialog, IDC_TADD_NAME), task.name);
        if (!task.program.empty()) {
            driver::Click(dialog, IDC_TADD_TARGET_CUSTOM);
            HWND picker = WaitForDialog("自定义");
            ASSERT_TRUE(picker);
            SetText(driver::Item(picker, kCustomProgram), task.program);
            SetText(driver::Item(picker, kCustomArguments), task.arguments);
            driver::Click(picker, IDOK);
            ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(picker); }));
        }
        driver::Send(driver::Item(dialog, task.mode), BM_CLICK);
        driver::Send(driver::Item(dialog, task.timeType), BM_CLICK);
        if (!task.comments.empty()) SetText(driver::Item(dialog, IDC_TADD_COMMENTS), task.comments);
        driver::Send(driver::Item(dialog, IDC_TADD_HOUR), CB_SETCURSEL, task.hour);
        driver::Send(driver::Item(dialog, IDC_TADD_MINUTE), CB_SETCURSEL, task.minute);
        if (task.fill) task.fill(dialog);
        driver::Click(dialog, IDC_TADD_CONFIRM);
        ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); })) << task.name << " was refused";
    }

    // The reminder popup: the program's window that holds the reminder text.
    HWND Popup() {
        for (HWND w : driver::FindWindows({"#32770", "", app_->Pid(), true}))
            if (driver::Item(w, IDC_REMINDER_TEXT)) return w;
        return nullptr;
    }

    std::string MarkerCommand() const { return testsupport::ToolPath("append_mark"); }
    std::string Marks() const { return dir_.File("marks.txt"); }

    // The same second of the minute after `now`, and its minute as a task's
    // ExactTime ("HH-MM-00").
    static SYSTEMTIME NextMinute(const SYSTEMTIME& now, std::string& exactTime) {
        FILETIME file{};
        SystemTimeToFileTime(&now, &file);
        ULARGE_INTEGER due{{file.dwLowDateTime, file.dwHighDateTime}};
        due.QuadPart += 60ull * 10000000ull;
        file = {due.LowPart, due.HighPart};
        SYSTEMTIME at{};
        FileTimeToSystemTime(&file, &at);
        char text[16];
        std::snprintf(text, sizeof text, "%02u-%02u-00", at.wHour, at.wMinute);
        exactTime = text;
        return at;
    }

    // When the popup first showed: within `timeoutMs`, at the minute `at`'s
    // first second.
    void ExpectPopupAtTheFirstSecondOf(const SYSTEMTIME& at, unsigned timeoutMs) {
        SYSTEMTIME seen{};
        ASSERT_TRUE(driver::WaitUntil(
            [&] {
                if (!Popup()) return false;
                GetLocalTime(&seen);
                return true;
            },
            timeoutMs, 20))
            << "no reminder by " << at.wHour << ":" << at.wMinute;
        std::printf("reminder shown at %02u:%02u:%02u.%03u\n", seen.wHour, seen.wMinute, seen.wSecond,
                    seen.wMilliseconds);
        EXPECT_EQ(seen.wHour, at.wHour);
        EXPECT_EQ(seen.wMinute, at.wMinute);
        EXPECT_LE(seen.wSecond, 1) << "the reminder came late";
    }

    driver::AppDir dir_;
    std::unique_ptr<driver::Tikora> app_;
    HWND page_ = nullptr;
};

TEST_F(TimedTaskE2E, RemindersAndTargetsFireAtTheMinutesFirstSecondWhileTheWindowIsHidden) {
    ASSERT_TRUE(dir_.ok());
    // The tasks are added through the dialogs, which store whole minutes, so
    // they fall due at the next minute's first second. Start when that is 12
    // to 20 s away: the start and the five dialogs take about 2 s, so even a
    // machine several times slower adds them in time, and the wait is short.
    // The program's copy runs only while this test holds the program lock.
    SYSTEMTIME now{};
    const std::unique_ptr<driver::ProgramLock> lock = driver::ProgramLockAtSecond(40, 48, &now);
    ASSERT_TRUE(lock) << "the program lock was never free at a usable second";
    std::string exactTime;
    const SYSTEMTIME at = NextMinute(now, exactTime);

    // A stored task that is deleted on the page before its time.
    TimedTaskRecord doomed;
    doomed.Name = "删掉的";
    doomed.Execute = MarkerCommand();
    doomed.Value = "\"" + Marks() + "\" deleted";
    doomed.Type = "自定义";
    doomed.ExactTime = exactTime;
    doomed.TimeType = "每日";
    doomed.ModeType = "execute";
    Seed({doomed});

    Start("-s");  // hidden in the tray
    EXPECT_FALSE(driver::Visible(app_->MainDialog()));
    // No row is selected when the page opens: the user picks the one to delete.
    HWND list = driver::Item(page_, IDC_TIMER_LIST);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListCount(list) == 1; }));
    ASSERT_TRUE(driver::SelectListRow(list, 0));
    driver::Command(page_, IDC_TIMER_DELETE);
    // The page asks first; "确定" deletes.
    HWND question = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
        const std::vector<HWND> boxes = driver::MessageBoxes(app_->Pid());
        question = boxes.empty() ? nullptr : boxes.front();
        return question != nullptr;
    }));
    driver::Click(question, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListCount(driver::Item(page_, IDC_TIMER_LIST)) == 0; }));

    const std::string marks = "\"" + Marks() + "\" ";
    Add({"只提醒", IDC_TADD_MODE_POP, IDC_TADD_DAILY, "第一条提醒", MarkerCommand(), marks + "pop", at.wHour, at.wMinute});
    Add({"点击执行", IDC_TADD_MODE_EXECUTEPOP, IDC_TADD_DAILY, "点这里运行", MarkerCommand(), marks + "clicked", at.wHour,
         at.wMinute});
    Add({"只执行", IDC_TADD_MODE_EXECUTE, IDC_TADD_DAILY, "", MarkerCommand(), marks + "executed", at.wHour, at.wMinute});
    Add({"空的每周", IDC_TADD_MODE_POP, IDC_TADD_WEEKLY, "不该出现", "", "", at.wHour, at.wMinute});
    ASSERT_EQ(driver::ListCount(driver::Item(page_, IDC_TIMER_LIST)), 4);
    ASSERT_FALSE(Popup()) << "the tasks took so long to add that their minute came first";

    // Someone types in another program across the reminder's second: from
    // 1.5 s before it to about 2 s after, one letter every 120 ms.
    SYSTEMTIME dueMoment = at;
    dueMoment.wSecond = 0;
    dueMoment.wMilliseconds = 0;
    SYSTEMTIME current{};
    GetLocalTime(&current);
    FILETIME dueFile{}, currentFile{};
    SystemTimeToFileTime(&dueMoment, &dueFile);
    SystemTimeToFileTime(&current, &currentFile);
    const long long untilDue =
        (static_cast<long long>(ULARGE_INTEGER{{dueFile.dwLowDateTime, dueFile.dwHighDateTime}}.QuadPart) -
         static_cast<long long>(ULARGE_INTEGER{{currentFile.dwLowDateTime, currentFile.dwHighDateTime}}.QuadPart)) /
        10000;
    ASSERT_GT(untilDue, 1700) << "too little time left to start typing before the reminder";
    const std::string typed = dir_.File("typed.txt");
    driver::Process typing = driver::Process::Launch(testsupport::ToolPath("typing_target"),
                                                     "\"" + typed + "\" " + std::to_string(untilDue - 1500) + " 30 120");
    ASSERT_TRUE(typing.ok());

    ExpectPopupAtTheFirstSecondOf(at, 135000);
    if (HasFatalFailure()) return;

    // The execute task comes after both reminders in the list: once it ran,
    // the scheduler is done with this second.
    ASSERT_TRUE(driver::WaitUntil([&] { return Lines(dir_.Read("marks.txt")).size() >= 1; }, 10000));
    HWND popup = Popup();
    EXPECT_EQ(driver::Text(driver::Item(popup, IDC_REMINDER_TEXT)), "第一条提醒\r\n点这里运行")
        << "both reminders of the second show; the weekly task without a day does not";
    EXPECT_TRUE(GetWindowLongA(popup, GWL_EXSTYLE) & WS_EX_NOACTIVATE);

    // Every letter typed went on arriving where it was typed.
    DWORD typingExit = 1;
    ASSERT_TRUE(typing.WaitForExit(15000, &typingExit)) << "typed up to: " << dir_.Read("typed.txt.progress");
    EXPECT_EQ(typingExit, 0u);
    // The execute task's console window may come to the front at the same
    // second and take a letter; the popup must never take one.
    const std::string result = dir_.Read("typed.txt");
    const auto lostAt = result.find("\nlost=");
    ASSERT_NE(lostAt, std::string::npos) << result;
    std::string expected;
    std::string lost = result.substr(lostAt + 6);
    if (!lost.empty() && lost.back() == '\n') lost.pop_back();
    std::set<int> lostLetters;
    for (size_t from = 0; from < lost.size();) {
        const size_t comma = lost.find(',', from);
        const std::string item = lost.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const int letter = std::atoi(item.c_str());
        const DWORD pid = static_cast<DWORD>(std::strtoul(item.substr(item.find(':') + 1).c_str(), nullptr, 10));
        EXPECT_NE(pid, app_->Pid()) << "letter " << letter << " went to Tikora: " << dir_.Read("typed.txt.progress");
        lostLetters.insert(letter);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    EXPECT_LE(lostLetters.size(), 3u) << "the typing window was hardly in front: " << result;
    for (int i = 0; i < 30; ++i)
        if (!lostLetters.count(i)) expected += static_cast<char>('a' + i % 26);
    EXPECT_EQ(result.substr(0, lostAt), "text=" + expected) << "a letter typed while the popup showed went astray";
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const RECT box = driver::WindowRectOf(popup);
    EXPECT_EQ(box.right, work.right);
    EXPECT_EQ(box.bottom, work.bottom);
    const int dpi = kit::ScreenDpi();
    EXPECT_EQ(box.right - box.left, kit::Scaled(355, dpi));
    EXPECT_EQ(box.bottom - box.top, kit::Scaled(278, dpi));
    EXPECT_TRUE(GetWindowLongA(popup, GWL_EXSTYLE) & WS_EX_TOPMOST);

    EXPECT_EQ(Lines(dir_.Read("marks.txt")), (std::vector<std::string>{"executed"}))
        << "only the execute task runs by itself; the pop task's target and the deleted task stay still";

    // A click on the executepop reminder's text (its heading and text follow
    // the pop reminder's) runs its target and closes that reminder; the pop
    // one's runs nothing and keeps the popup open.
    HWND text = driver::Item(popup, IDC_REMINDER_TEXT);
    const int pitch = CLinkStatic::LinePitchOf(kit::Scaled(CLinkStatic::kFontPixels, dpi), dpi);
    const auto lineY = [&](int line) { return kit::Scaled(CLinkStatic::kTopPadding, dpi) + line * pitch + pitch / 2; };
    const auto clickLine = [&](int line) {
        driver::Post(text, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, lineY(line)));
        driver::Post(text, WM_LBUTTONUP, 0, MAKELPARAM(8, lineY(line)));
    };
    clickLine(1);
    clickLine(3);
    EXPECT_TRUE(driver::WaitUntil([&] { return Lines(dir_.Read("marks.txt")).size() == 2u; }, 10000));
    // Where the opened reminder was, a second click finds nothing to run.
    clickLine(3);
    driver::WaitUntil([&] { return Lines(dir_.Read("marks.txt")).size() > 2u; }, 1500);
    EXPECT_EQ(Lines(dir_.Read("marks.txt")), (std::vector<std::string>{"executed", "clicked"}));
    EXPECT_TRUE(driver::Visible(popup)) << "the pop reminder keeps the popup open";
    driver::SaveScreenshot(driver::ScreenshotPath("reminder_popup"));

    driver::Click(popup, IDC_REMINDER_CLOSE);
    EXPECT_TRUE(driver::WaitUntil([&] { return !driver::Visible(popup); }));
    EXPECT_TRUE(IsWindow(popup)) << "closing only hides it";
}

// The newer kinds of task on the real clock, seeded as stored tasks: an
// interval whose first and last firing is the next minute, on every
// weekday; that minute's day as a lunar date (not in a leap month, which
// repeats no task); and the working days, on which that day may or may not
// be. Each pops its reminder at the minute's first second, or not at all.
TEST_F(TimedTaskE2E, TheNewerKindsPopAtTheirMinute_AnIntervalALunarDateAndTheWorkingDays) {
    ASSERT_TRUE(dir_.ok());
    SYSTEMTIME now{};
    const std::unique_ptr<driver::ProgramLock> lock = driver::ProgramLockAtSecond(44, 52, &now);
    ASSERT_TRUE(lock) << "the program lock was never free at a usable second";
    std::string exactTime;
    const SYSTEMTIME at = NextMinute(now, exactTime);
    const std::chrono::year_month_day dueDay{std::chrono::year{at.wYear}, std::chrono::month{at.wMonth},
                                             std::chrono::day{at.wDay}};

    std::string expected;
    const auto task = [&](const char* name, const char* type, const char* text, bool falls) {
        TimedTaskRecord t;
        t.Name = name;
        t.Comments = text;
        t.Execute = MarkerCommand();
        t.Value = "\"" + Marks() + "\" " + name;
        t.Type = "自定义";
        t.ExactTime = exactTime;
        t.TimeType = type;
        t.ModeType = "pop";
        if (falls) expected += (expected.empty() ? "" : "\r\n") + std::string(text);
        return t;
    };
    TimedTaskRecord interval = task("每分钟一次", "间隔", "间隔的提醒", true);
    interval.Week = "1`2`3`4`5`6`7";
    interval.interval = {1, exactTime, false};
    const std::optional<LunarDate> lunarDay = ToLunar(dueDay);
    ASSERT_TRUE(lunarDay);
    TimedTaskRecord lunar = task("农历这天", "农历每年", "农历的提醒", !lunarDay->leap);
    char number[8];
    std::snprintf(number, sizeof number, "%02d", lunarDay->month);
    lunar.Month = number;
    std::snprintf(number, sizeof number, "%02d", lunarDay->day);
    lunar.Day = number;
    const TimedTaskRecord workday =
        task("上班日", "工作日", "工作日的提醒", CurrentHolidayCalendar()->IsWorkday(dueDay));
    Seed({interval, lunar, workday});

    Start("-s");
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListCount(driver::Item(page_, kTimerPageList)) == 3; }));
    ASSERT_FALSE(Popup()) << "shown before its minute";
    ExpectPopupAtTheFirstSecondOf(at, 75000);
    if (HasFatalFailure()) return;
    // All of one second are listed together; a moment for the last of them.
    HWND text = driver::Item(Popup(), IDC_REMINDER_TEXT);
    driver::WaitUntil([&] { return driver::Text(text) == expected; }, 3000);
    EXPECT_EQ(driver::Text(text), expected);
    EXPECT_EQ(Lines(dir_.Read("marks.txt")), std::vector<std::string>{}) << "reminders run no target";
    driver::Click(Popup(), IDC_REMINDER_CLOSE);
}

// The page and the add dialog in every time type, for looking at.
TEST_F(TimedTaskE2E, ScreenshotsOfThePageAndOfTheAddDialogInEachTimeType) {
    ASSERT_TRUE(dir_.ok());
    TimedTaskRecord t = Meeting("九点开会");
    t.TimeType = "每周";
    t.Week = "1`3`5";
    Seed({t});
    Start("");
    driver::Command(app_->MainDialog(), 1003);  // the "任务计划" tab
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Visible(page_); }));
    Sleep(300);
    EXPECT_TRUE(driver::SaveScreenshot(driver::ScreenshotPath("timer_page")));

    HWND dialog = OpenAddDialog();
    ASSERT_TRUE(dialog);
    SetText(driver::Item(dialog, IDC_TADD_NAME), "示例");
    driver::Send(driver::Item(dialog, IDC_TADD_MODE_EXECUTEPOP), BM_CLICK);
    const struct { int radio; const char* name; } types[] = {
        {IDC_TADD_DAILY, "timer_add_daily"},   {IDC_TADD_WEEKLY, "timer_add_weekly"},
        {IDC_TADD_MONTHLY, "timer_add_monthly"}, {IDC_TADD_YEARLY, "timer_add_yearly"},
        {IDC_TADD_EXACT, "timer_add_exact"}};
    for (const auto& type : types) {
        driver::Send(driver::Item(dialog, type.radio), BM_CLICK);
        const bool weekly = type.radio == IDC_TADD_WEEKLY, daily = type.radio == IDC_TADD_DAILY;
        EXPECT_EQ(driver::Visible(driver::Item(dialog, IDC_TADD_MONDAY)), weekly) << type.name;
        EXPECT_EQ(driver::Visible(driver::Item(dialog, IDC_TADD_DATE)), !weekly && !daily) << type.name;
        Sleep(200);
        EXPECT_TRUE(driver::SaveScreenshot(driver::ScreenshotPath(type.name)));
    }
    driver::Click(dialog, IDCANCEL);
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }));
}

// "间隔" every 720 minutes from 00:00 to 12:00 on every day falls due at
// 00:00 and at 12:00: its row reads the next of the two on the machine's clock.
TEST_F(TimedTaskE2E, AnIntervalTaskAddedByTheDialogListsItsTimeAndItsNextDueTime) {
    ASSERT_TRUE(dir_.ok());
    Start("");
    driver::Command(app_->MainDialog(), 1003);  // the "任务计划" tab
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Visible(page_); }));
    const auto expectedNext = [] {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        if (now.wHour >= 12) {
            // The day after: through the file time, which knows the month's length.
            FILETIME file{};
            SystemTimeToFileTime(&now, &file);
            ULARGE_INTEGER ticks{{file.dwLowDateTime, file.dwHighDateTime}};
            ticks.QuadPart += 24ULL * 3600 * 10000000;
            file = {ticks.LowPart, ticks.HighPart};
            FileTimeToSystemTime(&file, &now);
        }
        char text[32];
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %s", now.wYear, now.wMonth, now.wDay,
                      now.wHour >= 12 ? "00:00" : "12:00");
        return std::string(text);
    };
    const std::string before = expectedNext();
    Add({"喝水", IDC_TADD_MODE_POP, IDC_TADD_INTERVAL, "该喝水了", "", "", 0, 0, [](HWND dialog) {
             SetText(driver::Item(dialog, IDC_TADD_MINUTES), "720");
             driver::Send(driver::Item(dialog, IDC_TADD_LAST_HOUR), CB_SETCURSEL, 12);
             driver::Send(driver::Item(dialog, IDC_TADD_LAST_MINUTE), CB_SETCURSEL, 0);
             for (int day = IDC_TADD_MONDAY; day <= IDC_TADD_SUNDAY; ++day)
                 driver::Send(driver::Item(dialog, day), BM_CLICK);
             driver::SaveScreenshot(driver::ScreenshotPath("timer_add_interval_exe"));
         }});
    HWND list = driver::Item(page_, kTimerPageList);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListCount(list) == 1; }));
    const std::vector<std::vector<std::string>> rows = driver::ListRows(list, 6);
    const std::string after = expectedNext();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "喝水");
    EXPECT_EQ(rows[0][3], "间隔");
    EXPECT_EQ(rows[0][4], "间隔 一、二、三、四、五、六、日 00:00至12:00 每720分钟");
    // Read across 12:00 or midnight, either is right.
    EXPECT_TRUE(rows[0][5] == before || rows[0][5] == after) << rows[0][5] << " for " << before << " / " << after;
}

TEST_F(TimedTaskE2E, EditingAnExecutepopTasksTargetKeepsItsReminder_NoSelectionEditsNothing_BoxesStopAt255) {
    ASSERT_TRUE(dir_.ok());
    const TimedTaskRecord t = Meeting("九点开会\r\n带上周报");
    Seed({t});
    Start("");
    driver::Command(app_->MainDialog(), 1003);  // the "任务计划" tab
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Visible(page_); }));
    HWND list = driver::Item(page_, kTimerPageList);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListCount(list) == 1; }));
    EXPECT_EQ(driver::Send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1)
        << "no row is selected at start";

    driver::Command(page_, IDC_TIMER_EDIT);
    EXPECT_EQ(driver::WaitForWindow({"#32770", "修改任务", app_->Pid(), true}, 1500), nullptr)
        << "修改 without a selected row opened a dialog";

    ASSERT_TRUE(driver::SelectListRow(list, 0));
    driver::Command(page_, IDC_TIMER_EDIT);
    HWND edit = WaitForDialog("修改任务");
    ASSERT_TRUE(edit);
    // A web address, then a program without arguments.
    driver::Click(edit, IDC_TEDIT_TARGET_WEB);
    HWND picker = WaitForDialog("添加网址");
    ASSERT_TRUE(picker);
    SetText(driver::Item(picker, 1006), "www.example.com");
    driver::Click(picker, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(picker); }));
    EXPECT_EQ(driver::Text(driver::Item(edit, IDC_TEDIT_COMMENTS)), t.Comments) << "the reminder stays";
    driver::Click(edit, IDC_TEDIT_TARGET_CUSTOM);
    picker = WaitForDialog("自定义");
    ASSERT_TRUE(picker);
    SetText(driver::Item(picker, kCustomProgram), MarkerCommand());
    driver::Click(picker, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(picker); })) << "a program without arguments is refused";
    EXPECT_EQ(driver::Text(driver::Item(edit, IDC_TEDIT_PARAMS)), "无");
    EXPECT_EQ(driver::Text(driver::Item(edit, IDC_TEDIT_COMMENTS)), t.Comments) << "the reminder stays";
    Sleep(200);
    driver::SaveScreenshot(driver::ScreenshotPath("timer_edit_new_target"));
    driver::Click(edit, IDC_TEDIT_CONFIRM);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(edit) || !driver::Visible(edit); }));

    // The dialog goes before the page has stored what it says: read until
    // the new target is there (or the wait ends, and the checks say what is).
    TimedTaskRecord stored;
    driver::WaitUntil([&] {
        CConfigStore store;
        store.Initialise(dir_.Path());
        store.GetTimedTask("晨会", stored);
        return stored.Execute == MarkerCommand();
    });
    EXPECT_EQ(stored.Comments, t.Comments);
    EXPECT_EQ(stored.Execute, MarkerCommand());
    EXPECT_EQ(stored.Value, "无");
    EXPECT_EQ(stored.Type, "自定义");
    EXPECT_EQ(stored.ModeType, "executepop");

    // The add dialog's name and reminder take the store's 255 characters.
    HWND add = OpenAddDialog();
    ASSERT_TRUE(add);
    driver::Send(driver::Item(add, IDC_TADD_MODE_POP), BM_CLICK);
    EXPECT_EQ(driver::TypeInto(driver::Item(add, IDC_TADD_NAME), std::wstring(300, L'\x540D')), 255);
    EXPECT_EQ(driver::TypeInto(driver::Item(add, IDC_TADD_COMMENTS), std::wstring(300, L'x')), 255);
    driver::Click(add, IDCANCEL);
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(add) || !driver::Visible(add); }));
}

}  // namespace
