// Nothing fails silently, on the real Orbqikey.exe: a hotkey whose file is
// gone says which, once per press; a reminder's "打开", clicked with the
// mouse, opens its target and closes that reminder, and one whose target is
// gone says so; the first start after an update says so once; and the about
// box's "检查更新" says in the box why it could not check. Keys and clicks
// come through SendInput, as the keyboard and the mouse give them.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/Clock.h"
#include "core/Helpers.h"
#include "core/VersionReader.h"
#include "storage/ConfigStore.h"
#include "storage/CppSQLite3.h"
#include "storage/ReminderJournal.h"
#include "tests/driver/Driver.h"
#include "tests/driver/LoopbackServer.h"
#include "tests/driver/Tools.h"
#include "ui/main/resource.h"
#include "ui/kit/Scale.h"
#include "ui/settings/resource.h"
#include "ui/timers/PopDlg.h"
#include "ui/timers/resource.h"

namespace {

constexpr unsigned kModCtrlAlt = MOD_CONTROL | MOD_ALT;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

bool Press(unsigned mod, unsigned key) {
    return testsupport::RunTool("send_keys", std::to_string(mod) + " " + std::to_string(key)) == 0;
}

// The program's log, read as ANSI.
std::string ProgramLog(const driver::AppDir& dir) { return Utf8ToAnsi(dir.Read("Tikora.log")); }

// A message box of `pid` saying `part`; null when none comes in time.
HWND WaitForBoxSaying(DWORD pid, const std::string& part) {
    HWND found = nullptr;
    driver::WaitUntil(
        [&] {
            for (HWND box : driver::MessageBoxes(pid))
                if (driver::ChildTexts(box).find(part) != std::string::npos) found = box;
            return found != nullptr;
        },
        15000);
    return found;
}

// A real left click at `point` of `window`'s client area, once `window` is
// what is under that point: the pointer's move and the button go in one
// input, as a hand on the mouse gives them (a pointer warp and a click after
// it may reach Wine's window under the old position).
bool ClickAt(HWND window, POINT point) {
    if (!ClientToScreen(window, &point)) return false;
    if (!driver::WaitUntil([&] { return WindowFromPoint(point) == window; })) return false;
    INPUT clicks[3]{};
    for (INPUT& click : clicks) {
        click.type = INPUT_MOUSE;
        click.mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        click.mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        click.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    clicks[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    clicks[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    return SendInput(3, clicks, sizeof clicks[0]) == 3;
}

// What the session's input looks like now, for a press that found nothing:
// the window in front and its process, and which of the keys are down.
std::string InputState() {
    HWND front = GetForegroundWindow();
    char name[64] = {}, title[128] = {};
    if (front) GetClassNameA(front, name, sizeof name);
    if (front) GetWindowTextA(front, title, sizeof title);
    DWORD pid = 0;
    if (front) GetWindowThreadProcessId(front, &pid);
    std::string state = "front=" + std::string(name) + " \"" + title + "\" pid=" + std::to_string(pid) + " down:";
    for (const auto& [key, label] : {std::pair{VK_CONTROL, "ctrl"}, std::pair{VK_MENU, "alt"},
                                     std::pair{VK_SHIFT, "shift"}, std::pair{VK_LWIN, "win"}, std::pair{int{'G'}, "g"}})
        if (GetAsyncKeyState(key) & 0x8000) state += std::string(" ") + label;
    return state;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ToldE2E, AHotkeyWhoseFileIsGone_SaysWhichTargetIsMissing_OncePerPress) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string gone = dir.File("报告.txt");
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        ShortcutRecord record;
        record.Name = "周报";
        record.HotKeyName = "Ctrl + Alt + G";
        record.Mod = std::to_string(kModCtrlAlt);
        record.VirtKey = std::to_string('G');
        record.Execute = gone;
        record.Value = "无";
        record.Type = "文件";
        ASSERT_EQ(store.AddShortcut(record), 1);
    }
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    const std::string said = "快捷键“周报”的目标“" + gone + "”不存在";

    // The program has its hotkeys before its window shows.
    ASSERT_FALSE(driver::CombinationFree(kModCtrlAlt, 'G')) << "the window shows, the hotkey is not held";
    ASSERT_TRUE(Press(kModCtrlAlt, 'G'));
    HWND box = WaitForBoxSaying(app.Pid(), said);
    ASSERT_NE(box, nullptr) << "a press of a shortcut whose file is gone said nothing";
    driver::SaveScreenshot(driver::ScreenshotPath("told-missing-target"));
    EXPECT_EQ(Count(ProgramLog(dir), "told: " + said), 1u) << ProgramLog(dir);
    EXPECT_EQ(driver::MessageBoxes(app.Pid()).size(), 1u);
    ASSERT_TRUE(driver::Click(box, IDOK));
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(box); }));

    // The next press, once the program is done with the first (its box
    // closed and its messages handled, as it is when a user presses again),
    // says it again.
    WaitForInputIdle(app.process().Handle(), 10000);
    ASSERT_TRUE(Press(kModCtrlAlt, 'G'));
    box = WaitForBoxSaying(app.Pid(), said);
    ASSERT_NE(box, nullptr) << "the second press said nothing; program pid " << app.Pid() << ", " << InputState()
                            << ", held: " << !driver::CombinationFree(kModCtrlAlt, 'G') << "\n" << ProgramLog(dir);
    EXPECT_GE(Count(ProgramLog(dir), "told: " + said), 2u);
    driver::Click(box, IDOK);
    EXPECT_TRUE(app.Exit());
}

// config.db records the version that last started on it: a start of
// another version is the first after an update, and says so once.
TEST(ToldE2E, TheFirstStartAfterAnUpdate_SaysUpdatedToItsVersion_AndTheNextSaysNothing) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", "[basic]\r\nontask=0\r\n"));
    {
        CConfigStore store;
        store.Initialise(dir.Path());
    }
    {
        Corvane::Kernel::DB::CppSQLite3DB db;
        db.Open(AnsiToUtf8(dir.File("config.db")));
        db.ExecuteStatement("update config_version set version = '0.9.0.0'");
        db.Close();
    }
    const std::string version = ReadProductVersion(dir.Exe());
    ASSERT_FALSE(version.empty());
    const std::string said = "told: 已更新到 " + version;

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        HWND main = app.WaitForMainDialog();
        ASSERT_NE(main, nullptr);
        // The label is set just before the notice is given.
        ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(driver::Item(main, IDC_VERSION_LABEL)) == "版本:" + version; }));
        EXPECT_TRUE(driver::WaitUntil([&] { return Count(ProgramLog(dir), said) >= 1; })) << ProgramLog(dir);
        EXPECT_TRUE(app.Exit());
        EXPECT_EQ(Count(ProgramLog(dir), said), 1u) << "said at start " << start;
    }
}

// "检查更新" runs the updater's check now and waits for it; a server that
// does not answer is told in the box, and the box can check again.
TEST(ToldE2E, TheAboutBoxChecksForUpdatesByHand_AndSaysInTheBoxWhyItFailed) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    const int port = LoopbackServer::UnusedPort();
    ASSERT_TRUE(dir.Write("config.ini", "[basic]\r\nontask=0\r\n[server]\r\nupdate=http://127.0.0.1:" +
                                            std::to_string(port) + "\r\n"));
    ASSERT_TRUE(CopyFileA(driver::BuildFile("OrbUpdate.exe").c_str(), dir.File("OrbUpdate.exe").c_str(), FALSE));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    // The check at start ends (its updater writes its log) before this one.
    ASSERT_TRUE(driver::WaitUntil([&] { return Count(Utf8ToAnsi(dir.Read("OrbUpdate.log")), "[fetch]") == 1; }, 30000));

    ASSERT_TRUE(driver::Command(main, IDM_ABOUT));
    HWND about = driver::WaitForWindow({"#32770", "关于 Tikora", app.Pid(), true});
    ASSERT_NE(about, nullptr);
    HWND status = driver::Item(about, IDC_ABOUT_STATUS);
    EXPECT_EQ(driver::Text(driver::Item(about, IDC_ABOUT_VERSION)), "版本 " + ReadProductVersion(dir.Exe()));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver::Click(about, IDC_ABOUT_CHECK));
        EXPECT_TRUE(driver::WaitUntil(
            [&] { return driver::Text(status).rfind("检查更新失败：更新服务器没有回答", 0) == 0; }, 30000))
            << driver::Text(status);
        EXPECT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(driver::Item(about, IDC_ABOUT_CHECK)) != FALSE; }));
    }
    driver::SaveScreenshot(driver::ScreenshotPath("about-check-failed"));
    ASSERT_TRUE(driver::Click(about, IDOK));
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(about); }));
    EXPECT_TRUE(app.Exit());
}

// Two reminders that open their targets fell due while the program was not
// running: the first opens by its "打开", which closes it; the second's file
// is gone, and its reminder says so under its text.
TEST(ToldE2E, AReminderOpensItsTargetByItsOpenButton_AndClosesIt_AndOneWhoseFileIsGoneSaysSo) {
    using namespace std::chrono;
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", "[basic]\r\nontask=0\r\n"));
    const std::string gone = dir.File("会议纪要.txt");
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        TimedTaskRecord opens;
        opens.Name = "打开记号";
        opens.Comments = "点打开";
        opens.Execute = testsupport::ToolPath("append_mark");
        opens.Value = "\"" + dir.File("marks.txt") + "\" opened";
        opens.Type = "自定义";
        opens.ExactTime = testsupport::ExactTimeMinutesAgo(3);
        opens.TimeType = "每日";
        opens.ModeType = "executepop";
        ASSERT_EQ(store.AddTimedTask(opens), 1);
        TimedTaskRecord missing = opens;
        missing.Name = "看纪要";
        missing.Comments = "纪要";
        missing.Execute = gone;
        missing.Value = "无";
        missing.Type = "文件";
        missing.ExactTime = testsupport::ExactTimeMinutesAgo(2);
        ASSERT_EQ(store.AddTimedTask(missing), 1);
        CReminderJournal journal;
        ASSERT_TRUE(journal.Open(dir.File("config.db")));
        ASSERT_TRUE(journal.SaveLastExamined((NowSeconds(RealClock()) - minutes(5)).time_since_epoch().count()));
    }
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    HWND popup = driver::WaitForWindow({"#32770", "错过的提醒", app.Pid(), true}, 20000);
    ASSERT_NE(popup, nullptr);
    HWND text = driver::Item(popup, IDC_REMINDER_TEXT);
    const std::string told = "此任务的目标“" + gone + "”不存在";
    ASSERT_TRUE(driver::WaitUntil([&] { return Has(driver::Text(text), "点打开") && Has(driver::Text(text), told); }))
        << driver::Text(text);
    driver::SaveScreenshot(driver::ScreenshotPath("told-reminder-open"));

    // The first reminder's heading, then its text with "打开" at its right.
    const int dpi = kit::ScreenDpi();
    const int pitch = CLinkStatic::LinePitchOf(kit::Scaled(CLinkStatic::kFontPixels, dpi), dpi);
    RECT client{};
    ASSERT_TRUE(GetClientRect(text, &client));
    const POINT open{client.right - kit::Scaled(CLinkStatic::kPadding + CLinkStatic::kOpenWidth / 2, dpi),
                     kit::Scaled(CLinkStatic::kTopPadding, dpi) + pitch + pitch / 2};
    ASSERT_TRUE(ClickAt(text, open));
    EXPECT_TRUE(driver::WaitUntil([&] { return testsupport::MarkerWords(dir.Read("marks.txt")).size() == 1; }))
        << "the target did not open";
    EXPECT_TRUE(driver::WaitUntil([&] { return !Has(driver::Text(text), "点打开"); })) << driver::Text(text);
    EXPECT_TRUE(Has(driver::Text(text), told)) << "the other reminder stays";
    EXPECT_TRUE(driver::Visible(popup));
    EXPECT_TRUE(Has(ProgramLog(dir), "told in a reminder of “看纪要”")) << ProgramLog(dir);
    driver::Click(popup, IDC_REMINDER_CLOSE);
    EXPECT_TRUE(app.Exit());
}

// A task that runs by itself and finds its file gone says so in the tray,
// by way of the timed-task page, at its second.
TEST(ToldE2E, ADueTaskWhoseFileIsGone_IsToldInTheTray) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", "[basic]\r\nontask=0\r\n"));
    const std::string gone = dir.File("日报.txt");
    {
        // The next whole minute, or the one after when this one nearly ended,
        // so the program has started by then.
        SYSTEMTIME now{};
        GetLocalTime(&now);
        FILETIME file{};
        SystemTimeToFileTime(&now, &file);
        ULARGE_INTEGER due{{file.dwLowDateTime, file.dwHighDateTime}};
        due.QuadPart += (now.wSecond < 45 ? 60ull : 120ull) * 10000000ull;
        file = {due.LowPart, due.HighPart};
        SYSTEMTIME at{};
        FileTimeToSystemTime(&file, &at);
        char exactTime[16];
        std::snprintf(exactTime, sizeof exactTime, "%02u-%02u-00", at.wHour, at.wMinute);
        CConfigStore store;
        store.Initialise(dir.Path());
        TimedTaskRecord task;
        task.Name = "写日报";
        task.Execute = gone;
        task.Value = "无";
        task.Type = "文件";
        task.ExactTime = exactTime;
        task.TimeType = "每日";
        task.ModeType = "execute";
        ASSERT_EQ(store.AddTimedTask(task), 1);
    }
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    const std::string said = "told: 定时任务“写日报”的目标“" + gone + "”不存在";
    EXPECT_TRUE(driver::WaitUntil([&] { return Has(ProgramLog(dir), said); }, 150000, 250)) << ProgramLog(dir);
    driver::SaveScreenshot(driver::ScreenshotPath("told-task-target-gone"));
    EXPECT_TRUE(driver::MessageBoxes(app.Pid()).empty()) << "a task that runs by itself asks no one";
    EXPECT_TRUE(app.Exit());
}
