// The launcher's rules: hotkeys, due tasks and reminder clicks, and the
// exact calls of the eight system operations, all through a recording seam.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scheduling/Launcher.h"
#include "scheduling/SystemOperations.h"
#include "tests/driver/ControllerRig.h"

using namespace testsupport;
using Calls = std::vector<SystemCall>;

namespace {

const SystemCall kPrivilege[] = {{"GetVersionEx", {}}, {"EnableShutdownPrivilege", {}}};

Calls WithPrivilege(SystemCall call) { return {kPrivilege[0], kPrivilege[1], std::move(call)}; }

SystemCall Open(std::string file, std::string parameters = "") {
    return {"ShellExecute", {"open", std::move(file), std::move(parameters), "", "5"}};
}

}  // namespace

TEST(SystemOperations, EachNameMakesItsExactWindowsCall) {
    struct Case {
        const char* name;
        Calls calls;
    } cases[] = {
        {"关机", WithPrivilege({"ExitWindowsEx", {"1", "0"}})},
        {"重启", WithPrivilege({"ExitWindowsEx", {"2", "0"}})},
        {"注销", WithPrivilege({"ExitWindowsEx", {"0", "0"}})},
        {"锁屏", {{"StartProcess", {"rundll32.exe user32.dll,LockWorkStation", "noshow", "0", "wait"}}}},
        {"休眠", WithPrivilege({"SetSystemPowerState", {"FALSE", "TRUE"}})},
        {"关闭显示器", {{"SendMessage(FindWindow)", {"0x112", "0xF170", "2"}}}},
        {"清空回收站", {{"SHEmptyRecycleBin", {"7"}}}},
        {"CMD命令", {Open("cmd")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        EXPECT_EQ(rig.control.Shortcuts().RunSystemOperation(c.name), 1);
        EXPECT_THAT(rig.system.Calls(), testing::ElementsAreArray(c.calls));
    }
}

TEST(SystemOperations, PowerCallsSkipThePrivilegeOutsideTheNtFamily) {
    ControllerRig rig;
    rig.system.ntPlatform = false;
    rig.control.Shortcuts().RunSystemOperation(SystemOperation::ShutDown);
    rig.control.Shortcuts().RunSystemOperation(SystemOperation::Hibernate);
    EXPECT_EQ(rig.system.Calls(), (Calls{{"GetVersionEx", {}},
                                         {"ExitWindowsEx", {"1", "0"}},
                                         {"GetVersionEx", {}},
                                         {"SetSystemPowerState", {"FALSE", "TRUE"}}}));
}

TEST(SystemOperations, ANameDifferingInAnyCharacterIsNoOperation) {
    for (const char* name : {"关机 ", " 关机", "cmd命令", "CMD", "", "Explorer.exe", "关 机"}) {
        SCOPED_TRACE(name);
        ControllerRig rig;
        EXPECT_EQ(rig.control.Shortcuts().RunSystemOperation(name), 0);
        EXPECT_TRUE(rig.system.Calls().empty());
    }
}

TEST(Launcher, HotkeyRunsEveryShortcutOfThePressedCombinationInListOrder) {
    ControllerRig rig;
    rig.SeedShortcuts({
        MakeShortcut("first", "3", "116", LinkType::File, "C:\\a.txt"),
        MakeShortcut("other key", "3", "117", LinkType::File, "C:\\b.txt"),
        MakeShortcut("other modifiers", "2", "116", LinkType::File, "C:\\c.txt"),
        MakeShortcut("second", "3", "116", LinkType::Web, "www.example.com"),
    });
    rig.control.Shortcuts().RegisterAllHotkeys();
    EXPECT_EQ(rig.control.Shortcuts().RunShortcutHotkey(3, 116), 1);
    EXPECT_EQ(rig.system.OpenedFiles(), (std::vector<std::string>{"C:\\a.txt", "www.example.com"}));
}

// Every way the list changes keeps what a press runs in list order: an
// edited shortcut stands last, deleted and removed ones run no more, a new
// one runs after the rest, whatever row of the list is touched.
TEST(Launcher, HotkeyRunsInListOrder_ThroughEditsDeletionsRemovalsAndAdditions) {
    ControllerRig rig;
    const auto shortcut = [](const char* name, const char* key) {
        return MakeShortcut(name, "3", key, LinkType::File, std::string("C:\\") + name);
    };
    rig.SeedShortcuts({shortcut("a", "116"), shortcut("b", "117"), shortcut("c", "116"), shortcut("d", "116"),
                       shortcut("e", "116"), shortcut("f", "116")});
    rig.control.Shortcuts().ListShortcuts(kCategoryAll);
    rig.control.Shortcuts().RegisterAllHotkeys();
    const auto idOf = [&](const std::string& name) {
        for (const ShortcutRecord& s : rig.control.Shortcuts().List())
            if (s.Name == name) return s.id;
        return 0;
    };
    const auto press = [&] {
        rig.system.Clear();
        rig.control.Shortcuts().RunShortcutHotkey(3, 116);
        return rig.system.OpenedFiles();
    };
    using Files = std::vector<std::string>;
    ASSERT_EQ(press(), (Files{"C:\\a", "C:\\c", "C:\\d", "C:\\e", "C:\\f"}));

    // Edited with its combination unchanged: it now stands last.
    rig.control.Shortcuts().SuspendHotkey("a");
    ShortcutRecord edited = shortcut("a", "116");
    edited.id = idOf("a");
    edited.Execute = "C:\\a2";
    ASSERT_EQ(rig.control.Shortcuts().EditShortcut(1, edited), 1);  // its row keeps its place
    EXPECT_EQ(press(), (Files{"C:\\c", "C:\\d", "C:\\e", "C:\\f", "C:\\a2"}));

    ASSERT_EQ(rig.control.Shortcuts().DeleteShortcut("c"), 1);
    ASSERT_EQ(rig.control.Shortcuts().DeleteShortcut(idOf("e")), 1);
    ASSERT_EQ(rig.control.Shortcuts().RemoveShortcuts("f"), 1);
    EXPECT_EQ(press(), (Files{"C:\\d", "C:\\a2"}));

    // Moved onto the combination by an edit, and added after it.
    rig.control.Shortcuts().SuspendHotkey("b");
    ShortcutRecord moved = shortcut("b", "116");
    moved.id = idOf("b");
    ASSERT_EQ(rig.control.Shortcuts().EditShortcut(2, moved), 1);
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(shortcut("g", "116")), 1);
    EXPECT_EQ(press(), (Files{"C:\\d", "C:\\a2", "C:\\b", "C:\\g"}));
    rig.system.Clear();
    rig.control.Shortcuts().RunShortcutHotkey(3, 117);
    EXPECT_TRUE(rig.system.OpenedFiles().empty()) << "b left its old combination";
}

TEST(Launcher, HotkeyOpensTargetsWithParametersUnlessThePlaceholder) {
    ControllerRig rig;
    rig.SeedShortcuts({
        MakeShortcut("none", "1", "65", LinkType::Custom, "C:\\tool.exe", "无"),
        MakeShortcut("empty", "1", "65", LinkType::Custom, "C:\\tool.exe", ""),
        MakeShortcut("args", "1", "65", LinkType::Custom, "C:\\tool.exe", "-a \"b c\""),
        MakeShortcut("computer", "1", "65", LinkType::System, "Explorer.exe",
                     "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"),
        MakeShortcut("calculator", "1", "65", LinkType::System, "calc.exe"),
    });
    rig.control.Shortcuts().RegisterAllHotkeys();
    rig.control.Shortcuts().RunShortcutHotkey(1, 65);
    EXPECT_EQ(rig.system.Calls(), (Calls{Open("C:\\tool.exe"), Open("C:\\tool.exe"),
                                         Open("C:\\tool.exe", "-a \"b c\""),
                                         Open("Explorer.exe", "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"),
                                         Open("calc.exe")}));
}

TEST(Launcher, HotkeyOfASystemShortcutRunsTheOperationOrFallsBackToTheShell) {
    ControllerRig rig;
    rig.SeedShortcuts({
        MakeShortcut("shut down", "6", "112", LinkType::System, "关机"),
        MakeShortcut("not quite", "6", "112", LinkType::System, "关机 "),
        // Only "系统" goes to the operations: a file named like one is opened.
        MakeShortcut("a file", "6", "112", LinkType::File, "关机"),
    });
    rig.control.Shortcuts().RegisterAllHotkeys();
    rig.control.Shortcuts().RunShortcutHotkey(6, 112);
    EXPECT_EQ(rig.system.Calls(), (Calls{kPrivilege[0], kPrivilege[1], {"ExitWindowsEx", {"1", "0"}},
                                         Open("关机 "), Open("关机")}));
}

TEST(Launcher, HotkeyIgnoresTheExtendedKeyBitAndReadsTextAsDecimal) {
    ControllerRig rig;
    rig.SeedShortcuts({
        MakeShortcut("up, stored with the old extended flag", "10", "38", LinkType::File, "C:\\up.txt"),
        MakeShortcut("bare F9", "0", "120", LinkType::File, "C:\\f9.txt"),
        MakeShortcut("damaged mod", "x", "120", LinkType::File, "C:\\bare.txt"),
    });
    rig.control.Shortcuts().RegisterAllHotkeys();
    rig.control.Shortcuts().RunShortcutHotkey(2, 38);
    rig.control.Shortcuts().RunShortcutHotkey(0, 120);
    EXPECT_EQ(rig.system.OpenedFiles(), (std::vector<std::string>{"C:\\up.txt", "C:\\f9.txt", "C:\\bare.txt"}));
    EXPECT_EQ(rig.shortcutPage.registered.at(ShortcutControl::HotkeyIdOf(2, 38)), std::make_pair(2u, 38u));
}

TEST(Launcher, HotkeyRunsOnlyShortcutsWhoseHotkeyIsHeld) {
    ControllerRig rig;
    rig.SeedShortcuts({MakeShortcut("off", "2", "65", LinkType::File, "C:\\a.txt")});
    rig.control.Shortcuts().RunShortcutHotkey(2, 65);  // switch off: nothing registered
    EXPECT_TRUE(rig.system.Calls().empty());
}

// Two stored matches of one combination, of which only one holds it: the
// other (here: switched off, then only the first taken back) stays quiet.
TEST(Launcher, HotkeyRunsOnlyTheMatchesThatHoldTheirOwnHotkey_NotEveryStoredMatch) {
    ControllerRig rig;
    rig.SeedShortcuts({MakeShortcut("held", "2", "65", LinkType::File, "C:\\a.txt"),
                       MakeShortcut("not held", "2", "65", LinkType::File, "C:\\b.txt")});
    ASSERT_EQ(rig.control.Shortcuts().ResumeHotkey("held"), 1);
    ASSERT_EQ(rig.control.Shortcuts().HotkeyStateOf("not held"), HotkeyState::Inactive);
    rig.control.Shortcuts().RunShortcutHotkey(2, 65);
    EXPECT_EQ(rig.system.OpenedFiles(), std::vector<std::string>{"C:\\a.txt"});
}

// A link of 260 characters or more makes the shell start the program it
// launched before once more: such a target is refused, the page says why,
// and the other shortcuts of the press still run.
TEST(Launcher, ATargetTooLongForTheShell_IsRefused_AndThePageSaysWhy) {
    const std::string longest = "C:\\" + std::string(kLongestLink - 7, 'a') + ".txt";
    const std::string tooLong = "C:\\" + std::string(300 - 7, 'b') + ".txt";
    ASSERT_EQ(longest.size(), 259u);
    ASSERT_EQ(tooLong.size(), 300u);
    ControllerRig rig;
    rig.SeedShortcuts({MakeShortcut("before", "2", "65", LinkType::Custom, "C:\\tool.exe"),
                       MakeShortcut("长路径", "2", "65", LinkType::Custom, tooLong),
                       MakeShortcut("longest", "2", "65", LinkType::File, longest)});
    rig.control.Shortcuts().RegisterAllHotkeys();
    rig.control.Shortcuts().RunShortcutHotkey(2, 65);
    EXPECT_EQ(rig.system.OpenedFiles(), (std::vector<std::string>{"C:\\tool.exe", longest}));
    ASSERT_EQ(rig.shortcutPage.refusals.size(), 1u);
    EXPECT_EQ(rig.shortcutPage.refusals[0], "快捷键“长路径”的目标路径有 300 个字符，超过了系统能打开的 259 个字符，没有执行。");

    // A due task and a reminder click with such a target start nothing either.
    ControllerRig tasks;
    TimedTaskRecord task = MakeTask("t", "08-00-00", "execute", LinkType::File, tooLong);
    tasks.control.TimedTasks().RunTimedTask(task);
    task.ModeType = "executepop";
    EXPECT_EQ(tasks.control.TimedTasks().OpenReminderTarget(task), 0);
    EXPECT_TRUE(tasks.system.Calls().empty());
}

TEST(Launcher, DueTaskFollowsItsTypeAndMode) {
    struct Case {
        const char* what;
        TimedTaskRecord task;
        Calls calls;
        bool reminder;
    } cases[] = {
        {"execute opens", MakeTask("t", "08-00-00", "execute"), {Open("C:\\task.txt")}, false},
        {"an empty mode opens", MakeTask("t", "08-00-00", ""), {Open("C:\\task.txt")}, false},
        {"an unknown mode opens", MakeTask("t", "08-00-00", "POP"), {Open("C:\\task.txt")}, false},
        {"pop reminds", MakeTask("t", "08-00-00", "pop"), {}, true},
        {"executepop reminds", MakeTask("t", "08-00-00", "executepop"), {}, true},
        {"a system operation runs whatever the mode",
         MakeTask("t", "08-00-00", "pop", LinkType::System, "锁屏"),
         {{"StartProcess", {"rundll32.exe user32.dll,LockWorkStation", "noshow", "0", "wait"}}},
         false},
        {"a system program with pop reminds", MakeTask("t", "08-00-00", "pop", LinkType::System, "calc.exe"), {},
         true},
        {"a system program with execute opens",
         MakeTask("t", "08-00-00", "execute", LinkType::System, "calc.exe"),
         {Open("calc.exe")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        EXPECT_EQ(rig.control.TimedTasks().RunTimedTask(c.task), 1);
        EXPECT_EQ(rig.system.Calls(), c.calls);
        EXPECT_EQ(rig.timerPage.Reminders().size(), c.reminder ? 1u : 0u);
    }
}

TEST(Launcher, ReminderReceivesTheWholeTask) {
    ControllerRig rig;
    TimedTaskRecord seen;
    rig.timerPage.onReminder = [&](const TimedTaskRecord& task) { seen = task; };
    TimedTaskRecord task = MakeTask("remind me", "08-00-00", "executepop");
    task.Comments = "喝水";
    rig.control.TimedTasks().RunTimedTask(task);
    EXPECT_EQ(seen, task);
}

TEST(Launcher, ReminderClickOpensTheTargetOnlyForExecutePop) {
    struct Case {
        const char* what;
        TimedTaskRecord task;
        Calls calls;
    } cases[] = {
        {"executepop opens", MakeTask("t", "08-00-00", "executepop"), {Open("C:\\task.txt")}},
        {"pop opens nothing", MakeTask("t", "08-00-00", "pop"), {}},
        {"execute opens nothing", MakeTask("t", "08-00-00", "execute"), {}},
        {"an empty link opens nothing", MakeTask("t", "08-00-00", "executepop", LinkType::File, ""), {}},
        {"a system operation name is only opened by the shell",
         MakeTask("t", "08-00-00", "executepop", LinkType::System, "关机"),
         {Open("关机")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        rig.control.TimedTasks().OpenReminderTarget(c.task);
        rig.control.TimedTasks().OpenReminderTarget(c.task);  // every click
        Calls twice = c.calls;
        twice.insert(twice.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(rig.system.Calls(), twice);
    }
}

// A file, folder or program that is gone is told as Windows tells of a
// broken shortcut, naming the shortcut and the path, and nothing starts.
// Only full paths of those three types are looked at.
TEST(Launcher, AHotkeyWhoseFileFolderOrProgramIsGone_IsToldNamingItsPath_AndStartsNothing) {
    struct Case {
        const char* what;
        ShortcutRecord shortcut;
        std::string missing;  // the path told; empty: the target is opened
    } cases[] = {
        {"a file", MakeShortcut("笔记", "2", "65", LinkType::File, "C:\\gone\\笔记.txt"), "C:\\gone\\笔记.txt"},
        {"a folder", MakeShortcut("work", "2", "65", LinkType::Folder, "D:\\work"), "D:\\work"},
        {"a program", MakeShortcut("tool", "2", "65", LinkType::Custom, "C:\\tools\\tool.exe", "-x"),
         "C:\\tools\\tool.exe"},
        {"a quoted program", MakeShortcut("q", "2", "65", LinkType::Custom, "\"C:\\tools\\tool.exe\""),
         "C:\\tools\\tool.exe"},
        {"a share", MakeShortcut("share", "2", "65", LinkType::Folder, "\\\\server\\gone"), "\\\\server\\gone"},
        {"a web address is never looked at", MakeShortcut("web", "2", "65", LinkType::Web, "C:\\gone\\笔记.txt"), ""},
        {"a system item is never looked at", MakeShortcut("sys", "2", "65", LinkType::System, "D:\\work"), ""},
        {"a program found through the search path", MakeShortcut("np", "2", "65", LinkType::Custom, "notepad.exe"),
         ""},
        {"a relative path", MakeShortcut("rel", "2", "65", LinkType::File, "gone\\a.txt"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        rig.system.missingPaths = {"C:\\gone\\笔记.txt", "D:\\work", "C:\\tools\\tool.exe", "\\\\server\\gone",
                                   "notepad.exe", "gone\\a.txt"};
        rig.SeedShortcuts({c.shortcut});
        rig.control.Shortcuts().RegisterAllHotkeys();
        rig.control.Shortcuts().RunShortcutHotkey(2, 65);
        if (c.missing.empty()) {
            EXPECT_EQ(rig.system.OpenedFiles(), std::vector<std::string>{c.shortcut.Execute});
            EXPECT_TRUE(rig.shortcutPage.refusals.empty());
            continue;
        }
        EXPECT_TRUE(rig.system.Calls().empty());
        EXPECT_EQ(rig.shortcutPage.refusals,
                  std::vector<std::string>{"快捷键“" + c.shortcut.Name + "”的目标“" + c.missing +
                                           "”不存在，它可能已被移动或删除。"});
    }
}

// Held down, the combination comes again with each repeat of its key: the
// message comes once for the press, not once per repeat.
TEST(Launcher, AGoneTargetIsToldOncePerPress_NotOncePerRepeatOfAHeldKey) {
    ControllerRig rig;
    rig.system.missingPaths = {"C:\\gone.txt"};
    rig.SeedShortcuts({MakeShortcut("gone", "2", "65", LinkType::File, "C:\\gone.txt")});
    rig.control.Shortcuts().RegisterAllHotkeys();
    rig.keyboard.Next(1000, 1001, 'A', true);
    rig.control.Shortcuts().RunShortcutHotkey(2, 'A');
    for (std::uint32_t posted = 1500; posted < 1800; posted += 33) {
        rig.keyboard.Next(posted, posted + 1, 'A', true);
        rig.control.Shortcuts().RunShortcutHotkey(2, 'A');
    }
    EXPECT_EQ(rig.shortcutPage.refusals.size(), 1u);
    rig.keyboard.Next(5000, 5001, 'A', false);  // let go, then pressed again
    rig.control.Shortcuts().RunShortcutHotkey(2, 'A');
    EXPECT_EQ(rig.shortcutPage.refusals.size(), 2u);
}

// A task that runs by itself and finds its target gone says so in the tray;
// a reminder that would open it says so under its text, and its "打开"
// opens nothing, so the reminder stays.
TEST(Launcher, ADueTaskWhoseTargetIsGone_IsToldInTheTrayOrInItsReminder) {
    TempDir dir{"gone"};
    CConfigStore store;
    FakeSystemCalls system;
    system.missingPaths = {"C:\\task.txt"};
    FakeClock clock;
    FakeKeyboard keyboard;
    FakeTimerView page;
    FakeMainWnd tray;
    VokimoControl control(&store, {.mainWnd = &tray, .timerPage = &page},
                          {.system = &system, .clock = &clock, .keyboard = &keyboard, .appDirectory = dir.Path()});
    const std::string told = "定时任务“备份”的目标“C:\\task.txt”不存在，它可能已被移动或删除。";

    control.TimedTasks().RunTimedTask(MakeTask("备份", "08-00-00", ModeType::Execute));
    EXPECT_TRUE(system.Calls().empty());
    ASSERT_EQ(page.TaskFailures(), std::vector<std::string>{told});
    // The page hands it over on the main thread, and the tray shows it.
    control.TimedTasks().TellTaskFailure(page.TaskFailures()[0]);
    EXPECT_EQ(tray.notices, std::vector<std::string>{told});

    TimedTaskRecord shown;
    page.onReminder = [&](const TimedTaskRecord& task) { shown = task; };
    const TimedTaskRecord reminder = MakeTask("备份", "08-00-00", ModeType::ExecutePop);
    control.TimedTasks().RunTimedTask(reminder);
    EXPECT_EQ(shown.Comments, reminder.Comments + "\r\n此任务的目标“C:\\task.txt”不存在，它可能已被移动或删除。");
    EXPECT_EQ(control.TimedTasks().OpenReminderTarget(shown), 0);
    EXPECT_TRUE(system.Calls().empty());
    EXPECT_EQ(page.TaskFailures().size(), 1u);  // the reminder itself said it

    // A reminder that only reminds names no target, and nothing is looked at.
    shown = {};
    control.TimedTasks().RunTimedTask(MakeTask("水", "08-00-00", ModeType::Pop));
    EXPECT_EQ(shown.Comments, "reminder of 水");
}
