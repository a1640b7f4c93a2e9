// The four switches through the controller: start-up, OK in the settings
// window and the menu toggles keep the check boxes, the menu marks, the
// effect and "config.ini" in step; automatic backups and restores.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Helpers.h"
#include "core/SystemCalls.h"
#include "controller/VokimoControl.h"
#include "storage/Backup.h"
#include "storage/CppSQLite3.h"
#include "storage/DatabaseCheck.h"
#include "storage/ConfigStore.h"
#include "storage/Settings.h"
#include "tests/driver/FakeViews.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/storage/SettingsTestSupport.h"
#include "tests/storage/StoreTestSupport.h"

namespace {
using testsupport::FakeSetBasic;

// One start of the program in `dir`: a store, fake windows and the
// controller, with an autorun value name of the test's own.
struct Start {
    // `withSample`: the start's store gets a shortcut "记事本" first.
    // `relaunch`: what a restore asks the application to do.
    Start(const TempDir& dir, FixedClock& clock, const std::string& valueName, bool withSample = true,
          std::function<void()> relaunch = {})
        : control(&store, {.mainWnd = &mainWnd, .shortcutPage = &page, .setBasic = &setBasic},
                  {.clock = &clock,
                   .appDirectory = dir.Path(),
                   .autorunValueName = valueName,
                   .autorunExePath = dir.File("Orbqikey.exe"),
                   .relaunch = std::move(relaunch)}) {
        if (withSample) store.AddShortcut(SampleShortcut("记事本"));
        control.Shortcuts().LoadShortcutList();
    }
    CConfigStore store;
    FakeMainWnd mainWnd;
    FakeSetBasic setBasic;
    testsupport::FakeShortcutView page;
    VokimoControl control;
};

std::string RunValueText(const std::string& name) {
    char buffer[1024] = {};
    DWORD size = sizeof(buffer) - 1;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", name.c_str(),
                     RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return "<missing>";
    return buffer;
}

class ControlSettings : public testing::Test {
protected:
    void TearDown() override { ClearAutorun(target()); }
    AutorunTarget target() const {
        AutorunTarget t;
        t.valueName = valueName;
        t.exePath = dir.File("Orbqikey.exe");
        return t;
    }
    std::string ini() const { return dir.File("config.ini"); }
    void WriteIni(const std::string& key, const std::string& value) { ASSERT_TRUE(WriteSetting(ini(), key, value)); }
    std::string todaysBackup() {
        return AutoBackupFileIn(dir.Path(), clock.ToLocal(std::chrono::floor<std::chrono::seconds>(clock.now)));
    }
    int BackupFileCount() const {
        int count = 0;
        WIN32_FIND_DATAA found{};
        HANDLE search = FindFirstFileA(dir.File("bak\\*.obbak").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return 0;
        do ++count;
        while (FindNextFileA(search, &found));
        FindClose(search);
        return count;
    }

    TempDir dir{"tikora_e_ctl"};
    FixedClock clock;
    std::string valueName = UniqueName("TikoraCtl");
};
}  // namespace

TEST_F(ControlSettings, FirstStart_CreatesAnEmptySettingsFile_AndAppliesTheDefaults) {
    // A stale value naming this executable goes, as autorun is off.
    ASSERT_TRUE(SetAutorun(target()));
    Start start(dir, clock, valueName);
    start.control.Settings().LoadSettings();

    ASSERT_TRUE(PathExists(ini()));
    EXPECT_EQ(ReadFileBytes(ini()), "") << "start-up writes nothing to the file";
    EXPECT_EQ(start.setBasic.autorun, 0);
    EXPECT_EQ(start.mainWnd.autorun, 0);
    EXPECT_FALSE(IsAutorunSet(target()));
    EXPECT_EQ(start.setBasic.autoBackup, 0);
    EXPECT_EQ(BackupFileCount(), 0) << "no automatic backup by default";
    EXPECT_EQ(start.setBasic.hotkeys, 1);
    EXPECT_EQ(start.mainWnd.hotkeys, 1);
    EXPECT_EQ(start.page.registered.size(), 1u);
    EXPECT_EQ(start.setBasic.timedTasks, 1);
    EXPECT_EQ(start.mainWnd.timedTasks, 1);
    EXPECT_TRUE(start.control.TimedTasks().TimedTasksEnabled());
}

TEST_F(ControlSettings, StoredValues_DecideEachSwitchAtStart) {
    struct Case {
        const char* ontask;
        const char* ontimer;
        const char* autorun;
        bool hotkeysOn, timedOn, autorunOn;
    } cases[] = {
        {"0", "0", "0", false, false, false},
        {"1", "1", "1", true, true, true},
        {"yes", "2", "2", true, true, false},  // odd texts: on unless "0", autorun only for "1"
        {"", "", "", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("ontask=") + c.ontask + " ontimer=" + c.ontimer + " autorun=" + c.autorun);
        WriteIni(kHotkeysKey, c.ontask);
        WriteIni(kTimedTasksKey, c.ontimer);
        WriteIni(kAutorunKey, c.autorun);
        Start start(dir, clock, valueName);
        start.control.Settings().LoadSettings();
        EXPECT_EQ(start.setBasic.hotkeys, c.hotkeysOn);
        EXPECT_EQ(start.mainWnd.hotkeys, c.hotkeysOn);
        EXPECT_EQ(start.page.registered.empty(), !c.hotkeysOn);
        EXPECT_EQ(start.setBasic.timedTasks, c.timedOn);
        EXPECT_EQ(start.mainWnd.timedTasks, c.timedOn);
        EXPECT_EQ(start.control.TimedTasks().TimedTasksEnabled(), c.timedOn);
        EXPECT_EQ(start.setBasic.autorun, c.autorunOn);
        EXPECT_EQ(start.mainWnd.autorun, c.autorunOn);
        EXPECT_EQ(IsAutorunSet(target()), c.autorunOn);
        EXPECT_TRUE(start.setBasic.failures.empty());
    }
}

TEST_F(ControlSettings, MenuToggles_WriteAtOnce_AndTheNextStartReproducesTheMarks) {
    {
        Start start(dir, clock, valueName);
        start.control.Settings().LoadSettings();
        start.control.Settings().ToggleHotkeys();
        EXPECT_EQ(ReadSetting(ini(), kHotkeysKey), "0");
        EXPECT_EQ(start.mainWnd.hotkeys, 0);
        EXPECT_EQ(start.setBasic.hotkeys, 0);
        EXPECT_TRUE(start.page.registered.empty());

        start.control.Settings().ToggleTimedTasks();
        EXPECT_EQ(ReadSetting(ini(), kTimedTasksKey), "0");
        EXPECT_FALSE(start.control.TimedTasks().TimedTasksEnabled());

        start.control.Settings().ToggleAutorun();
        EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "1");
        EXPECT_EQ(start.mainWnd.autorun, 1);
        EXPECT_EQ(start.setBasic.autorun, 1);
        EXPECT_EQ(RunValueText(valueName), "\"" + dir.File("Orbqikey.exe") + "\" -s");
    }
    {
        Start next(dir, clock, valueName);
        next.control.Settings().LoadSettings();
        EXPECT_EQ(next.mainWnd.hotkeys, 0);
        EXPECT_EQ(next.mainWnd.timedTasks, 0);
        EXPECT_EQ(next.mainWnd.autorun, 1);
        EXPECT_TRUE(next.page.registered.empty());

        next.control.Settings().ToggleHotkeys();
        next.control.Settings().ToggleAutorun();
        EXPECT_EQ(next.page.registered.size(), 1u);
        EXPECT_EQ(ReadSetting(ini(), kHotkeysKey), "1");
        EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "0");
        EXPECT_EQ(RunValueText(valueName), "<missing>");
    }
}

TEST_F(ControlSettings, Ok_AppliesTheBoxes_AndWritesEveryKey) {
    Start start(dir, clock, valueName);
    start.control.Settings().LoadSettings();
    start.setBasic.autorun = 1;
    start.setBasic.hotkeys = 0;
    start.setBasic.timedTasks = 0;
    start.setBasic.autoBackup = 0;
    start.control.Settings().ApplySettings();
    EXPECT_EQ(start.mainWnd.autorun, 1);
    EXPECT_TRUE(IsAutorunSet(target()));
    EXPECT_EQ(start.mainWnd.hotkeys, 0);
    EXPECT_TRUE(start.page.registered.empty());
    EXPECT_EQ(start.mainWnd.timedTasks, 0);
    EXPECT_FALSE(start.control.TimedTasks().TimedTasksEnabled());
    EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "1");
    EXPECT_EQ(ReadSetting(ini(), kAutoBackupKey), "0");
    EXPECT_EQ(ReadSetting(ini(), kHotkeysKey), "0");
    EXPECT_EQ(ReadSetting(ini(), kTimedTasksKey), "0");
    EXPECT_EQ(BackupFileCount(), 0);
}

TEST_F(ControlSettings, OkWithAutomaticBackup_WritesTodaysFileAgain) {
    Start start(dir, clock, valueName);
    start.control.Settings().LoadSettings();
    WriteFileBytes(todaysBackup(), "an earlier copy of today");
    start.setBasic.autoBackup = 1;
    start.control.Settings().ApplySettings();
    EXPECT_EQ(ReadSetting(ini(), kAutoBackupKey), "1");
    EXPECT_EQ(ReadFileBytes(todaysBackup()), ReadFileBytes(dir.File("config.db")));
    EXPECT_EQ(BackupFileCount(), 1);
}

TEST_F(ControlSettings, AutomaticBackups_KeepOneFilePerDay) {
    WriteIni(kAutoBackupKey, "1");
    {
        Start start(dir, clock, valueName);
        start.control.Settings().LoadSettings();
        EXPECT_EQ(start.setBasic.autoBackup, 1);
        EXPECT_EQ(start.control.Settings().AutoBackup(), 1);
    }
    EXPECT_EQ(BackupFileCount(), 1) << "two backups on one day";
    EXPECT_EQ(ReadFileBytes(todaysBackup()), ReadFileBytes(dir.File("config.db")));
    clock.AddDays(1);
    Start next(dir, clock, valueName);
    next.control.Settings().LoadSettings();
    EXPECT_EQ(BackupFileCount(), 2) << "the next day adds a file";
}

TEST_F(ControlSettings, AutorunThatCannotBeWritten_IsToldAndNotShownAsOn) {
    // A value name beyond the registry's limit cannot be written.
    Start start(dir, clock, std::string(20000, 'x'));
    start.control.Settings().LoadSettings();
    start.setBasic.autorun = 1;
    start.control.Settings().ApplySettings();
    EXPECT_EQ(start.setBasic.failures.size(), 1u);
    EXPECT_EQ(start.setBasic.autorun, 0);
    EXPECT_EQ(start.mainWnd.autorun, 0);
    // The file keeps the wish, so the next start tries again.
    EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "1");

    start.control.Settings().ToggleAutorun();
    EXPECT_EQ(start.setBasic.failures.size(), 2u);
    EXPECT_EQ(start.mainWnd.autorun, 0);
}

namespace {
struct RestoreProbe {
    std::vector<std::string> steps;
    std::function<void()> Relaunch() {
        return [this] { steps.push_back("restart"); };
    }
};
}  // namespace

TEST_F(ControlSettings, BackupAndRestore_CopyTheDatabase_AndAskForTheRestart) {
    RestoreProbe probe;
    Start start(dir, clock, valueName, true, probe.Relaunch());
    const std::string copy = dir.File("mine.obbak");
    std::string why;
    ASSERT_TRUE(start.control.Settings().BackupToFile(copy, &why)) << why;
    EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(dir.File("config.db")));

    EXPECT_EQ(start.control.Settings().RestoreFromFile(copy, &why), SettingsControl::RestoreRelaunched) << why;
    EXPECT_EQ(ReadFileBytes(dir.File("config.obbak")), ReadFileBytes(copy));
    EXPECT_EQ(probe.steps, (std::vector<std::string>{"restart"}));
}

TEST_F(ControlSettings, RestoreOfATextFile_IsRefused_AndChangesNothing) {
    RestoreProbe probe;
    Start start(dir, clock, valueName, true, probe.Relaunch());
    WriteFileBytes(dir.File("notes.obbak"), "not a database");
    const std::string before = ReadFileBytes(dir.File("config.db"));
    std::string why;
    EXPECT_EQ(start.control.Settings().RestoreFromFile(dir.File("notes.obbak"), &why), SettingsControl::RestoreRefused);
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(PathExists(dir.File("config.obbak")));
    EXPECT_EQ(ReadFileBytes(dir.File("config.db")), before);
    EXPECT_TRUE(probe.steps.empty()) << "no hand-over, no restart";
}

TEST_F(ControlSettings, RestoreWithoutARestart_StagesThePendingFileForTheNextStart_AndEndsNothing) {
    Start start(dir, clock, valueName);
    const std::string copy = dir.File("mine.obbak");
    ASSERT_TRUE(start.control.Settings().BackupToFile(copy, nullptr));
    std::string why;
    EXPECT_EQ(start.control.Settings().RestoreFromFile(copy, &why), SettingsControl::RestoreRelaunched) << why;
    EXPECT_EQ(ReadFileBytes(dir.File("config.obbak")), ReadFileBytes(copy));
    // Still here: the controller never ends the process itself.
}

TEST_F(ControlSettings, ARestoresStop_SavesTheSchedulersStateIntoTheReplacedData_WhichTheNextStartKeeps) {
    std::vector<std::string> calls;
    std::string kept;
    {
        Start start(dir, clock, valueName, true, [&] { calls.push_back("restart"); });
        start.control.TimedTasks().CheckTimedTasks();  // a pass: the scheduler now has a second to remember
        const std::string copy = dir.File("mine.obbak");
        ASSERT_TRUE(start.control.Settings().BackupToFile(copy, nullptr));
        std::string why;
        ASSERT_EQ(start.control.Settings().RestoreFromFile(copy, &why), SettingsControl::RestoreRelaunched) << why;
        EXPECT_EQ(calls, std::vector<std::string>{"restart"});
        // What the application does next, as at every exit.
        start.control.Stop();
        calls.push_back("stopped");
    }
    Corvane::Kernel::DB::CppSQLite3DB db;
    db.Open(AnsiToUtf8(dir.File("config.db")));
    EXPECT_EQ(db.ExecuteScalar("select count(*) from scheduler_state"), 1) << "saved at the stop";
    db.Close();

    // The relaunched start applies the restore and keeps what it replaced,
    // the state saved at the stop with it.
    Start next(dir, clock, valueName, false);
    ASSERT_TRUE(next.store.RestoredDatabase()) << next.store.RestoreError();
    db.Open(AnsiToUtf8(next.store.KeptBeforeRestore()));
    EXPECT_EQ(db.ExecuteScalar("select count(*) from scheduler_state"), 1);
}

TEST_F(ControlSettings, ADamagedOrForeignDatabase_GetsNoStateTableJournalOrBackup_AndStartingEmptyWorks) {
    const std::string foreign = storetest::ForeignDatabase();
    ASSERT_TRUE(WriteFileBytes(dir.File("config.db"), foreign));
    WriteIni(kAutoBackupKey, "1");
    {
        Start start(dir, clock, valueName, false);
        ASSERT_EQ(start.store.Guard(), CConfigStore::WriteGuard::Foreign);
        start.control.Settings().LoadSettings();  // the automatic backup at start
        EXPECT_EQ(start.control.Settings().AutoBackup(), 0);
        EXPECT_EQ(start.control.Shortcuts().CreateShortcut(SampleShortcut("新的")), 0);
        start.control.TimedTasks().CheckTimedTasks();
        start.control.Stop();  // saves the scheduler's state, where it may
    }
    EXPECT_EQ(ReadFileBytes(dir.File("config.db")), foreign) << "byte for byte";
    EXPECT_FALSE(PathExists(todaysBackup())) << "no backup of another program's file";

    Start again(dir, clock, valueName, false);
    std::string why;
    ASSERT_EQ(again.control.Settings().StartEmptyDatabase(&why), 1) << why;
    EXPECT_EQ(ReadFileBytes(again.store.SetAside()), foreign);
    EXPECT_EQ(again.control.Shortcuts().CreateShortcut(SampleShortcut("新的")), 1);
    again.control.TimedTasks().CheckTimedTasks();
    again.control.Stop();
    Corvane::Kernel::DB::CppSQLite3DB db;
    db.Open(AnsiToUtf8(dir.File("config.db")));
    EXPECT_EQ(db.ExecuteScalar("select count(*) from scheduler_state"), 1) << "the new database has its journal";
}

namespace {
// A program database in `dir`'s config.db holding `shortcuts` shortcuts,
// written by the store itself; returns its bytes.
std::string MakeDatabase(const TempDir& dir, int shortcuts) {
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        for (int i = 0; i < shortcuts; ++i) store.AddShortcut(SampleShortcut("快捷方式" + std::to_string(i)));
    }
    return ReadFileBytes(dir.File("config.db"));
}
}  // namespace

TEST_F(ControlSettings, AutomaticBackupAtStart_NeverReplacesTheDaysGoodBackup_WithWorseData) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&, const std::string& good)> make;
    } cases[] = {
        {"a damaged database (cut inside its last page)",
         [](const TempDir& d, const std::string& good) { WriteFileBytes(d.File("config.db"), good.substr(0, good.size() - 900)); }},
        {"a missing database", [](const TempDir& d, const std::string&) { DeleteFileA(d.File("config.db").c_str()); }},
        {"a zero-byte database", [](const TempDir& d, const std::string&) { WriteFileBytes(d.File("config.db"), ""); }},
        {"a database without rows",
         [](const TempDir& d, const std::string&) {
             TempDir other("tikora_e_none");
             WriteFileBytes(d.File("config.db"), MakeDatabase(other, 0));
         }},
        {"a file that is no database", [](const TempDir& d, const std::string&) { WriteFileBytes(d.File("config.db"), "notes"); }},
    };
    WriteIni(kAutoBackupKey, "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string good = MakeDatabase(dir, 40);
        ASSERT_TRUE(CreateDirectoryA(dir.File("bak").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(WriteFileBytes(todaysBackup(), good));
        c.make(dir, good);
        {
            Start start(dir, clock, valueName, false);
            start.control.Settings().LoadSettings();
            EXPECT_TRUE(start.setBasic.failures.empty()) << start.setBasic.failures[0];
        }
        EXPECT_TRUE(ReadFileBytes(todaysBackup()) == good) << "the day's backup changed";
        DeleteFileA(dir.File("config.db").c_str());
    }
}

TEST_F(ControlSettings, AutomaticBackupThatCannotBeWritten_IsToldOnceAtStart_AndLeavesTheDaysFile) {
    MakeDatabase(dir, 2);
    WriteIni(kAutoBackupKey, "1");
    ASSERT_TRUE(CreateDirectoryA(dir.File("bak").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(WriteFileBytes(todaysBackup(), "yesterday's good copy"));
    Start start(dir, clock, valueName, false);
    {
        testsupport::InjectedFailure<&::CopyFileA> full("CopyFileA", ERROR_DISK_FULL);
        start.control.Settings().LoadSettings();
        EXPECT_GE(full.Failures(), 1);
    }
    ASSERT_EQ(start.setBasic.failures.size(), 1u);
    EXPECT_NE(start.setBasic.failures[0].find("自动备份失败"), std::string::npos) << start.setBasic.failures[0];
    EXPECT_EQ(ReadFileBytes(todaysBackup()), "yesterday's good copy");
    EXPECT_EQ(BackupFileCount(), 1) << "no partial file is left beside it";
}

TEST_F(ControlSettings, Restore_AsksOnceNamingBothSides_AndCancelChangesNothing) {
    MakeDatabase(dir, 3);
    TempDir other("tikora_e_other");
    MakeDatabase(other, 1);
    const std::string chosen = other.File("config.db");
    RestoreProbe probe;
    Start start(dir, clock, valueName, false, probe.Relaunch());
    const std::string before = ReadFileBytes(dir.File("config.db"));

    start.setBasic.answer = false;  // "取消"
    std::string why;
    EXPECT_EQ(start.control.Settings().RestoreFromFile(chosen, &why), SettingsControl::RestoreCancelled);
    ASSERT_EQ(start.setBasic.questions.size(), 1u);
    const std::string& question = start.setBasic.questions[0];
    EXPECT_NE(question.find("所选文件：快捷键 1 个，定时任务 0 个"), std::string::npos) << question;
    EXPECT_NE(question.find("当前数据：快捷键 3 个，定时任务 0 个"), std::string::npos) << question;
    EXPECT_NE(question.find("before-restore"), std::string::npos) << question;
    EXPECT_TRUE(probe.steps.empty()) << "no hand-over, no restart";
    EXPECT_FALSE(PathExists(dir.File("config.obbak")));
    EXPECT_EQ(ReadFileBytes(dir.File("config.db")), before);

    // A refused file is never asked about.
    WriteFileBytes(dir.File("notes.obbak"), "not a database");
    EXPECT_EQ(start.control.Settings().RestoreFromFile(dir.File("notes.obbak"), &why), SettingsControl::RestoreRefused);
    EXPECT_EQ(start.setBasic.questions.size(), 1u);

    start.setBasic.answer = true;
    EXPECT_EQ(start.control.Settings().RestoreFromFile(chosen, &why), SettingsControl::RestoreRelaunched) << why;
    EXPECT_EQ(ReadFileBytes(dir.File("config.obbak")), ReadFileBytes(chosen));
}

TEST_F(ControlSettings, StartAfterARestore_KeepsTheReplacedData_AndLeavesTheDaysBackupAlone) {
    const std::string mine = MakeDatabase(dir, 3);
    TempDir other("tikora_e_other");
    const std::string older = MakeDatabase(other, 1);
    WriteIni(kAutoBackupKey, "1");
    ASSERT_TRUE(CreateDirectoryA(dir.File("bak").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(WriteFileBytes(todaysBackup(), mine));
    ASSERT_TRUE(WriteFileBytes(dir.File("config.obbak"), older));

    Start start(dir, clock, valueName, false);
    ASSERT_TRUE(start.store.RestoredDatabase()) << start.store.RestoreError();
    start.control.Settings().LoadSettings();
    EXPECT_EQ(ReadFileBytes(todaysBackup()), mine) << "the relaunch wrote its backup over the day's file";
    const std::string kept = start.store.KeptBeforeRestore();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.find(dir.File("bak\\before-restore-")), 0u) << kept;
    EXPECT_EQ(ReadFileBytes(kept), mine);
    DataCounts counts;
    ASSERT_TRUE(CountRows(dir.File("config.db"), counts, nullptr));
    EXPECT_EQ(counts.shortcuts, 1);
}

TEST_F(ControlSettings, AStartWithStoredHotkeysHeldElsewhere_NamesThemOnce_AndSaysNothingWhenAllAreFree) {
    {
        Start start(dir, clock, valueName);
        start.control.Settings().LoadSettings();
        EXPECT_TRUE(start.mainWnd.notices.empty()) << "every hotkey is free";
    }
    Start start(dir, clock, valueName, false);
    ShortcutRecord second = SampleShortcut("第二个");
    second.VirtKey = "121";
    ShortcutRecord third = SampleShortcut("第三个");
    third.VirtKey = "122";
    start.store.AddShortcut(second);
    start.store.AddShortcut(third);
    start.control.Shortcuts().LoadShortcutList();
    start.page.heldElsewhere = {{2, 120}, {2, 122}};
    start.control.Settings().LoadSettings();
    ASSERT_EQ(start.mainWnd.notices.size(), 1u);
    // Each held one by its name and combination, the free one not at all.
    EXPECT_NE(start.mainWnd.notices[0].find(ShortcutControl::HeldHotkeyText(start.control.Shortcuts().List()[0])),
              std::string::npos)
        << start.mainWnd.notices[0];
    EXPECT_NE(start.mainWnd.notices[0].find(ShortcutControl::HeldHotkeyText(start.control.Shortcuts().List()[2])),
              std::string::npos)
        << start.mainWnd.notices[0];
    EXPECT_EQ(start.mainWnd.notices[0].find("第二个"), std::string::npos) << start.mainWnd.notices[0];
    EXPECT_NE(start.mainWnd.notices[0].find("30 秒"), std::string::npos) << start.mainWnd.notices[0];

    // Freed later, the retry takes them without another notice.
    start.page.heldElsewhere.clear();
    EXPECT_EQ(start.control.Shortcuts().RetryHotkeys(), 2);
    EXPECT_EQ(start.control.Shortcuts().HotkeysHeldElsewhere(), 0);
    EXPECT_EQ(start.page.states.at("第三个"), HotkeyState::Registered);
    EXPECT_EQ(start.mainWnd.notices.size(), 1u);
}

TEST(HeldHotkeyTexts, NameEachShortcutWithItsCombination_TheNoticeNamesThreeAndCountsTheRest) {
    const auto held = [](const std::string& name, const std::string& combination) {
        ShortcutRecord record;
        record.Name = name;
        record.HotKeyName = combination;
        return record;
    };
    EXPECT_EQ(ShortcutControl::HeldHotkeyText(held("记事本", "Ctrl + Alt + N")), "“记事本” 的 Ctrl + Alt + N 已被其他程序占用");

    const std::string one = ShortcutControl::HeldHotkeysNotice({held("记事本", "Ctrl + Alt + N")});
    EXPECT_EQ(one.rfind("“记事本” 的 Ctrl + Alt + N 已被其他程序占用\n", 0), 0u) << one;
    EXPECT_NE(one.find("30 秒"), std::string::npos) << one;
    EXPECT_EQ(one.find("另有"), std::string::npos) << one;

    std::vector<ShortcutRecord> five;
    for (const char* name : {"一", "二", "三", "四", "五"}) five.push_back(held(name, "F9"));
    const std::string many = ShortcutControl::HeldHotkeysNotice(five);
    for (const char* name : {"“一”", "“二”", "“三”"}) EXPECT_NE(many.find(name), std::string::npos) << many;
    EXPECT_EQ(many.find("“四”"), std::string::npos) << many;
    EXPECT_NE(many.find("另有 2 个快捷键"), std::string::npos) << many;
}

TEST_F(ControlSettings, AStartWithAStateTableOfOtherColumns_SaysOnceThatMissedRemindersAreNotShown) {
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        store.db.ExecuteStatement("create table scheduler_state (id INTEGER PRIMARY KEY, LastExamined text, Owner text)");
    }
    Start start(dir, clock, valueName);
    start.control.Settings().LoadSettings();
    ASSERT_EQ(start.mainWnd.notices.size(), 1u);
    EXPECT_NE(start.mainWnd.notices[0].find("scheduler_state"), std::string::npos) << start.mainWnd.notices[0];
    EXPECT_NE(start.mainWnd.notices[0].find("错过的提醒不会补显示"), std::string::npos) << start.mainWnd.notices[0];
}

// ---- writes that fail -------------------------------------------------------------

// The first hide says where the window went, once for good: the next
// start remembers it. A file that cannot be written tells it again later.
TEST_F(ControlSettings, TheFirstHideToTheTray_IsToldOnce_AndTheFileRemembersItAcrossStarts) {
    {
        Start start(dir, clock, valueName);
        start.control.Settings().LoadSettings();
        {
            testsupport::InjectedFailure<&::WritePrivateProfileStringA> readOnly("WritePrivateProfileStringA",
                                                                                 ERROR_ACCESS_DENIED);
            start.control.Settings().NoticeHiddenToTray();
        }
        EXPECT_EQ(ReadSetting(ini(), kTrayNoticeShownKey), "");
        start.control.Settings().NoticeHiddenToTray();
        start.control.Settings().NoticeHiddenToTray();
        ASSERT_EQ(start.mainWnd.infos.size(), 2u) << "told until the file keeps it, then never again";
        EXPECT_EQ(start.mainWnd.infos[0], SettingsControl::kHiddenToTrayNotice);
        const std::string said = start.mainWnd.infos[0];
        EXPECT_NE(said.find("通知区域"), std::string::npos) << said;
        EXPECT_NE(said.find("“退出”"), std::string::npos) << said;
        EXPECT_LT(said.size(), sizeof(NOTIFYICONDATAA{}.szInfo)) << "fits a balloon whole";
        EXPECT_TRUE(start.mainWnd.notices.empty()) << "information, not a warning";
    }
    EXPECT_EQ(ReadSetting(ini(), kTrayNoticeShownKey), "1");
    Start again(dir, clock, valueName);
    again.control.Settings().LoadSettings();
    again.control.Settings().NoticeHiddenToTray();
    EXPECT_TRUE(again.mainWnd.infos.empty());
}

TEST_F(ControlSettings, SettingsThatCannotBeWritten_AreToldOnce_AndNoMarkOrEffectClaimsThem) {
    Start start(dir, clock, valueName);
    start.control.Settings().LoadSettings();
    const std::string before = ReadFileBytes(ini());
    {
        testsupport::InjectedFailure<&::WritePrivateProfileStringA> readOnly("WritePrivateProfileStringA",
                                                                             ERROR_ACCESS_DENIED);
        start.setBasic.autorun = 1;
        start.setBasic.autoBackup = 1;
        start.setBasic.hotkeys = 0;
        start.setBasic.timedTasks = 0;
        start.control.Settings().ApplySettings();
        ASSERT_EQ(start.setBasic.failures.size(), 1u) << "one message for all four";
        for (const char* name : {"开机启动本程序", "自动备份", "启用快捷键", "启用定时任务"})
            EXPECT_NE(start.setBasic.failures[0].find(name), std::string::npos) << start.setBasic.failures[0];
        EXPECT_EQ(start.mainWnd.autorun, 0);
        EXPECT_EQ(start.mainWnd.hotkeys, 1);
        EXPECT_EQ(start.mainWnd.timedTasks, 1);
        EXPECT_EQ(start.setBasic.autorun, 0);
        EXPECT_EQ(start.setBasic.autoBackup, 0);
        EXPECT_EQ(start.setBasic.hotkeys, 1);
        EXPECT_EQ(start.setBasic.timedTasks, 1);
        EXPECT_FALSE(IsAutorunSet(target())) << "the registry is not changed for a wish that is not kept";
        EXPECT_EQ(start.page.registered.size(), 1u) << "the hotkeys stay as they were";
        EXPECT_TRUE(start.control.TimedTasks().TimedTasksEnabled());

        start.control.Settings().ToggleHotkeys();
        start.control.Settings().ToggleTimedTasks();
        start.control.Settings().ToggleAutorun();
        EXPECT_EQ(start.setBasic.failures.size(), 4u) << "each toggle tells its own";
        EXPECT_EQ(start.mainWnd.hotkeys, 1);
        EXPECT_EQ(start.mainWnd.timedTasks, 1);
        EXPECT_EQ(start.mainWnd.autorun, 0);
        EXPECT_EQ(start.page.registered.size(), 1u);
        EXPECT_FALSE(IsAutorunSet(target()));
    }
    EXPECT_EQ(ReadFileBytes(ini()), before);
}

TEST_F(ControlSettings, ARunValueThatCannotBeWritten_KeepsTheWishInTheFile_AndTheNextStartTriesAgain) {
    {
        Start start(dir, clock, valueName);
        start.control.Settings().LoadSettings();
        testsupport::InjectedFailure<&::RegSetValueExA> denied("RegSetValueExA", ERROR_ACCESS_DENIED);
        start.control.Settings().ToggleAutorun();
        EXPECT_EQ(start.setBasic.failures.size(), 1u);
        EXPECT_EQ(start.mainWnd.autorun, 0) << "the mark shows what Windows will do";
        EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "1");
    }
    Start next(dir, clock, valueName);
    next.control.Settings().LoadSettings();
    EXPECT_TRUE(IsAutorunSet(target()));
    EXPECT_EQ(next.mainWnd.autorun, 1);
    EXPECT_TRUE(next.setBasic.failures.empty());
}

namespace {
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
bool WriteMachineValue(const std::string& name, const std::string& text) {
    return RegSetKeyValueA(HKEY_LOCAL_MACHINE, kRunKey, name.c_str(), REG_SZ, text.c_str(),
                           static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}
std::string MachineValue(const std::string& name) {
    char buffer[1024] = {};
    DWORD size = sizeof(buffer) - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, kRunKey, name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return "<missing>";
    return buffer;
}
void DropMachineValue(const std::string& name) { RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kRunKey, name.c_str()); }
// Opening the machine-wide Run key for writing is refused, as it is for a
// user without elevation.
bool MachineWrite(HKEY root, LPCSTR, DWORD, REGSAM access, PHKEY) {
    return root == HKEY_LOCAL_MACHINE && (access & KEY_SET_VALUE) != 0;
}
}  // namespace

TEST_F(ControlSettings, AMachineWideValueThatCannotBeDeleted_NeverTurnsTheFileBackToOne) {
    ASSERT_TRUE(WriteMachineValue(valueName, AutorunCommand(dir.File("Orbqikey.exe"))));
    WriteIni(kAutorunKey, "1");
    {
        testsupport::InjectedFailure<&::RegOpenKeyExA> denied("RegOpenKeyExA", ERROR_ACCESS_DENIED, MachineWrite);
        {
            Start start(dir, clock, valueName);
            start.control.Settings().LoadSettings();
            EXPECT_EQ(start.mainWnd.autorun, 1);
            start.control.Settings().ToggleAutorun();
            EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "0") << "the file keeps what the user chose";
            EXPECT_EQ(start.mainWnd.autorun, 1) << "Windows will still start it";
            EXPECT_EQ(start.setBasic.failures.size(), 1u);
        }
        Start next(dir, clock, valueName);
        next.control.Settings().LoadSettings();
        EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "0");
        EXPECT_EQ(next.mainWnd.autorun, 1);
        EXPECT_EQ(next.setBasic.failures.size(), 1u) << "told once at start";
    }
    EXPECT_NE(MachineValue(valueName), "<missing>");
    DropMachineValue(valueName);
}

TEST_F(ControlSettings, AMachineWideValueOfAnotherCopy_IsReplacedWhereAllowed_ElseTheUserHearsItStartsToo) {
    const std::string other = "D:\\Elsewhere\\Orbqikey.exe -s";
    ASSERT_TRUE(WriteMachineValue(valueName, other));
    {
        Start start(dir, clock, valueName);
        start.control.Settings().LoadSettings();
        start.control.Settings().ToggleAutorun();
        EXPECT_EQ(MachineValue(valueName), AutorunCommand(dir.File("Orbqikey.exe")));
        EXPECT_EQ(RunValueText(valueName), "<missing>") << "one value per name, not two";
        EXPECT_TRUE(start.setBasic.failures.empty());
        EXPECT_EQ(start.mainWnd.autorun, 1);
    }
    ASSERT_TRUE(WriteMachineValue(valueName, other));
    WriteIni(kAutorunKey, "0");
    {
        testsupport::InjectedFailure<&::RegOpenKeyExA> denied("RegOpenKeyExA", ERROR_ACCESS_DENIED, MachineWrite);
        Start start(dir, clock, valueName);
        start.control.Settings().LoadSettings();
        start.control.Settings().ToggleAutorun();
        EXPECT_EQ(MachineValue(valueName), other);
        EXPECT_EQ(RunValueText(valueName), AutorunCommand(dir.File("Orbqikey.exe")));
        ASSERT_EQ(start.setBasic.failures.size(), 1u);
        EXPECT_NE(start.setBasic.failures[0].find("另有一份程序"), std::string::npos) << start.setBasic.failures[0];
        EXPECT_EQ(start.mainWnd.autorun, 1);
    }
    DropMachineValue(valueName);
}

TEST_F(ControlSettings, ADamagedDatabaseThatStopsALoad_IsNotToldAgainByThePage) {
    // The later pages of many rows scribbled over: the load meets them.
    std::string bytes = MakeDatabase(dir, 400);
    for (std::size_t i = (bytes.size() / 4096 * 3 / 4) * 4096; i + 4096 <= bytes.size(); i += 4096)
        for (std::size_t j = 8; j < 4096; j += 3) bytes[i + j] = static_cast<char>(0xA5);
    ASSERT_TRUE(WriteFileBytes(dir.File("config.db"), bytes));
    Start start(dir, clock, valueName, false);
    ASSERT_EQ(start.store.Guard(), CConfigStore::WriteGuard::Damaged);
    ShortcutList rows;
    ASSERT_EQ(start.store.LoadShortcuts(rows), 0) << "the load must meet the damage for this test";
    EXPECT_EQ(start.control.Shortcuts().LoadShortcutList(), 0);
    EXPECT_TRUE(start.page.failures.empty()) << "the start's notice said so already: " << start.page.failures.front();
}
