// The log a user can send: UTF-8 lines with their time, rotated at its size
// into three files; what the controller told the user and the missed
// reminders it showed go into it, reminders' texts and targets only when
// "config.ini" asks for them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/Helpers.h"
#include "core/ProgramLog.h"
#include "core/RotatingLog.h"
#include "storage/Settings.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/driver/TempDir.h"

using testsupport::CountOf;
using testsupport::InjectedFailure;
using testsupport::TempDir;

TEST(RotatingLog, WritesEachCallAsOneUtf8LineAfterItsLocalTime) {
    TempDir dir{"log"};
    CRotatingLog log(dir.Path(), kProgramLogName);
    // Narrow literals are in the ANSI code page here, while the log takes UTF-8.
    const std::string utf8 = AnsiToUtf8("数据库无法打开");
    ASSERT_TRUE(log.Write(utf8));
    // All three kinds of line break stand in for one another: each becomes " | ", so the call
    // stays one line.
    ASSERT_TRUE(log.Write("first\r\nsecond\nthird"));

    EXPECT_EQ(log.FilePath(0), dir.File("Tikora.log"));
    EXPECT_EQ(log.FilePath(2), dir.File("Tikora.2.log"));
    const std::string text = dir.Read("Tikora.log");
    // One line end for each of the two calls; the breaks inside the second text must not add any.
    ASSERT_EQ(CountOf(text, "\r\n"), 2) << text;
    const std::string first = text.substr(0, text.find("\r\n"));
    // "YYYY-MM-DD HH:MM:SS.mmm " and this year.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The prefix is 24 bytes: date 0 to 9, blank at 10, time from 11, point at 19, milliseconds 20
    // to 22, blank at 23. The text starts at 24.
    ASSERT_GE(first.size(), 24u);
    EXPECT_EQ(first.substr(0, 4), std::to_string(now.wYear));
    EXPECT_EQ(first[4], '-');
    EXPECT_EQ(first[10], ' ');
    EXPECT_EQ(first[19], '.');
    EXPECT_EQ(first.substr(24), utf8);
    EXPECT_NE(text.find(" first | second | third\r\n"), std::string::npos) << text;
}

TEST(RotatingLog, RotatesAtItsSizeIntoThreeFilesKeepingTheNewestLines) {
    TempDir dir{"log"};
    CRotatingLog log(dir.Path(), "Tikora", {1024, 3});
    // Each line takes 24 + 69 + 2 = 95 bytes, so ten fit in 1024 and three files hold at most
    // thirty. A hundred lines therefore push the first ones out. Numbering from 1000 keeps every
    // number four digits wide.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(log.Write("line " + std::to_string(1000 + i) + std::string(60, 'x')));

    for (const char* name : {"Tikora.log", "Tikora.1.log", "Tikora.2.log"}) {
        const std::string text = dir.Read(name);
        EXPECT_FALSE(text.empty()) << name;
        EXPECT_LE(text.size(), 1024u) << name;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
    }
    // The limit of three counts Tikora.log itself, so the highest number is 2.
    EXPECT_FALSE(PathExists(dir.File("Tikora.3.log")));
    // The newest line is last in Tikora.log; the files follow each other.
    const std::string all = dir.Read("Tikora.2.log") + dir.Read("Tikora.1.log") + dir.Read("Tikora.log");
    EXPECT_NE(all.find("line 1099"), std::string::npos);
    EXPECT_EQ(all.find("line 1000"), std::string::npos) << "the oldest lines are gone";
    // "line " is five characters long, and the four digits after it are the oldest number kept.
    const std::size_t firstKept = all.find("line ");
    const int from = std::stoi(all.substr(firstKept + 5, 4));
    // If the oldest kept line is 1070, for example, exactly 1100 - 1070 = 30 lines must be there.
    EXPECT_EQ(CountOf(all, "line "), 1100 - from) << "no line lost or doubled within the kept ones";
}

TEST(RotatingLog, AStepThatFailsLosesTheLineNeverTheBound) {
    TempDir dir{"log"};
    CRotatingLog log(dir.Path(), "Tikora", {512, 3});
    const std::string line(100, 'a');
    // A line takes 24 + 100 + 2 = 126 bytes. Four make 504 of the 512, so the next one cannot be
    // added without rotating.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(log.Write(line));
    {
        // The full log cannot move aside: it takes no more.
        InjectedFailure<&::MoveFileExA> move("MoveFileExA", ERROR_SHARING_VIOLATION);
        // Repeated, because a log that wrote on after a failed move would grow with each call.
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(log.Write(line));
        EXPECT_LE(dir.Read("Tikora.log").size(), 512u);
    }
    {
        // Moving works again here; now the line is refused because the file cannot be opened.
        InjectedFailure<&::CreateFileA> open("CreateFileA", ERROR_ACCESS_DENIED);
        EXPECT_FALSE(log.Write("x"));
    }
    {
        InjectedFailure<&::WriteFile> write("WriteFile", ERROR_DISK_FULL);
        EXPECT_FALSE(log.Write("x"));
    }
    // The same log object goes on working once the causes are gone: no failure is remembered.
    EXPECT_TRUE(log.Write("again"));
    EXPECT_NE(dir.Read("Tikora.log").find(" again\r\n"), std::string::npos);
}

TEST(RotatingLog, ALineLongerThanTheFileIsCutAtACharacter) {
    TempDir dir{"log"};
    CRotatingLog log(dir.Path(), "Tikora", {200, 2});
    std::string chinese;
    for (int i = 0; i < 100; ++i) chinese += AnsiToUtf8("提");  // three bytes each
    // The text alone is 300 bytes against a limit of 200. Write still reports success, since a cut
    // line counts as written.
    ASSERT_TRUE(log.Write(chinese));
    const std::string text = dir.Read("Tikora.log");
    EXPECT_LT(text.size(), 300u);
    EXPECT_EQ(text.substr(text.size() - 5), "...\r\n");
    // Takes off the 24 bytes of the time and the five of "...\r\n". What is left must be a
    // multiple of three: in a line that filled all 200 bytes it would be 171, or 57 whole
    // characters.
    const std::string kept = text.substr(24, text.size() - 24 - 5);
    EXPECT_EQ(kept.size() % 3, 0u) << "cut inside a character";
}

namespace {
// One run of the program over a data directory that outlives it, logging
// into `log`.
struct LoggedRun {
    // The clock and the log come from outside, so they carry on from one run to the next.
    // `control` is given pointers to the other members and is declared last: they are built before
    // it and destroyed after it, whatever order the initialisers are written in.
    LoggedRun(const TempDir& dir, testsupport::FakeClock& clock, CRotatingLog& log)
        : control(&store, {.shortcutPage = &shortcutPage, .timerPage = &timerPage},
                  {.system = &system, .clock = &clock, .appDirectory = dir.Path()}) {
        // Set before the list is loaded, so that loading already has a log to write to.
        control.UseLog(&log);
        control.TimedTasks().LoadTimedTaskList();
    }
    CConfigStore store;
    testsupport::FakeSystemCalls system;
    testsupport::FakeShortcutView shortcutPage;
    testsupport::FakeTimerView timerPage;
    VokimoControl control;
};
}  // namespace

// Two runs share one folder, clock and log. The first creates a reminder for 08:30 and ends after
// 08:25; the second starts after it was due and finds it missed. A failed save then gives the user
// a message, and the log must hold both events.
TEST(ProgramLog, SaysWhatTheUserWasToldAndWhichRemindersWereMissed_TextsOnlyWhenAsked) {
    struct Case {
        const char* setting;  // "logtexts" in config.ini; null: none
        bool texts;
    };
    // No setting counts as "0": texts are left out unless asked for.
    for (const Case c : {Case{nullptr, false}, Case{"0", false}, Case{"1", true}}) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        TempDir dir{"plog"};
        if (c.setting) {
            // Written before either run starts.
            ASSERT_TRUE(WriteSetting(SettingsFileIn(dir.Path()), kLogTextsKey, c.setting));
        }
        CRotatingLog log(dir.Path(), kProgramLogName);
        testsupport::FakeClock clock;
        {
            // The inner scope ends this run and its store before the second one opens the same
            // data.
            LoggedRun first(dir, clock, log);
            TimedTaskRecord task = testsupport::MakeTask("晨会", "08-30-00", ModeType::ExecutePop);
            task.Comments = "带上体检报告";
            task.Execute = "C:\\私人\\体检.pdf";
            ASSERT_TRUE(first.control.TimedTasks().CreateTimedTask(task));
            // Five minutes early, so nothing is due at this check.
            clock.SetLocal(2024, 1, 1, 8, 25, 0);
            first.control.TimedTasks().CheckTimedTasks();
        }  // stopped over 08:30
        LoggedRun second(dir, clock, log);
        clock.SetLocal(2024, 1, 1, 8, 35, 0);
        second.control.TimedTasks().CheckTimedTasks();
        ASSERT_EQ(second.timerPage.Missed().size(), 1u);
        // With the database closed, the next task cannot be saved; CreateTimedTask returns 0 and
        // the timer page is given a failure to show.
        second.store.db.Close();
        EXPECT_EQ(second.control.TimedTasks().CreateTimedTask(testsupport::MakeTask("午休", "12-00-00")), 0);
        ASSERT_FALSE(second.timerPage.failures.empty());

        const std::string text = dir.Read("Tikora.log");
        // The page holds the message in ANSI and the log in UTF-8, so it is converted before the
        // search.
        EXPECT_NE(text.find("told: " + AnsiToUtf8(second.timerPage.failures.back())), std::string::npos) << text;
        // The reminder's title is logged in all three cases; the setting governs only its comments
        // and its target.
        EXPECT_NE(text.find("missed reminders shown: 1; " + AnsiToUtf8("“晨会”") + " due 2024-01-01 08:30"),
                  std::string::npos)
            << text;
        // Comparing with `c.texts` checks both ways: the text must be there when asked for and
        // absent otherwise.
        EXPECT_EQ(text.find(AnsiToUtf8("带上体检报告")) != std::string::npos, c.texts) << text;
        EXPECT_EQ(text.find(AnsiToUtf8("体检.pdf")) != std::string::npos, c.texts) << text;
    }
}
