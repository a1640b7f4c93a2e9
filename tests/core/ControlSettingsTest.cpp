// The four switches through the controller: start-up, OK in the settings
// window and the menu toggles keep the check boxes, the menu marks, the
// effect and "config.ini" in step; automatic backups and restores.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Helpers.h"
#include "core/SystemCalls.h"
#include "core/VokimoControl.h"
#include "storage/Backup.h"
#include "storage/ConfigStore.h"
#include "storage/Settings.h"
#include "tests/driver/FakeViews.h"
#include "tests/storage/SettingsTestSupport.h"

namespace {
class FakeSetBasic : public ISetBasic {
public:
    int autorun = -1, autoBackup = -1, hotkeys = -1, timedTasks = -1;
    std::vector<std::string> failures;
    void SetAutorunCheck(int state) override { autorun = state; }
    void SetAutoBackupCheck(int state) override { autoBackup = state; }
    void SetHotkeysCheck(int state) override { hotkeys = state; }
    void SetTimedTasksCheck(int state) override { timedTasks = state; }
    int GetAutorunCheck() override { return autorun == 1; }
    int GetAutoBackupCheck() override { return autoBackup == 1; }
    int GetHotkeysCheck() override { return hotkeys == 1; }
    int GetTimedTasksCheck() override { return timedTasks == 1; }
    void ReportSettingFailure(const std::string& why) override { failures.push_back(why); }
};

// One start of the program in `dir`: a store, fake windows and the
// controller, with an autorun value name of the test's own.
struct Start {
    Start(const TempDir& dir, FixedClock& clock, const std::string& valueName)
        : control(&store, &mainWnd, &page, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &setBasic,
                  RealSystemCalls(), clock, dir.Path()) {
        control.SetAutorunTarget(valueName, dir.File("Orbqikey.exe"));
        store.AddShortcut(SampleShortcut("记事本"));
        control.LoadShortcutList();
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
        return AutoBackupFileIn(dir.Path(), clock.ToLocal(std::chrono::system_clock::to_time_t(clock.now)));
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
    start.control.LoadSettings();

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
    EXPECT_TRUE(start.control.TimedTasksEnabled());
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
        start.control.LoadSettings();
        EXPECT_EQ(start.setBasic.hotkeys, c.hotkeysOn);
        EXPECT_EQ(start.mainWnd.hotkeys, c.hotkeysOn);
        EXPECT_EQ(start.page.registered.empty(), !c.hotkeysOn);
        EXPECT_EQ(start.setBasic.timedTasks, c.timedOn);
        EXPECT_EQ(start.mainWnd.timedTasks, c.timedOn);
        EXPECT_EQ(start.control.TimedTasksEnabled(), c.timedOn);
        EXPECT_EQ(start.setBasic.autorun, c.autorunOn);
        EXPECT_EQ(start.mainWnd.autorun, c.autorunOn);
        EXPECT_EQ(IsAutorunSet(target()), c.autorunOn);
        EXPECT_TRUE(start.setBasic.failures.empty());
    }
}

TEST_F(ControlSettings, MenuToggles_WriteAtOnce_AndTheNextStartReproducesTheMarks) {
    {
        Start start(dir, clock, valueName);
        start.control.LoadSettings();
        start.control.ToggleHotkeys();
        EXPECT_EQ(ReadSetting(ini(), kHotkeysKey), "0");
        EXPECT_EQ(start.mainWnd.hotkeys, 0);
        EXPECT_EQ(start.setBasic.hotkeys, 0);
        EXPECT_TRUE(start.page.registered.empty());

        start.control.ToggleTimedTasks();
        EXPECT_EQ(ReadSetting(ini(), kTimedTasksKey), "0");
        EXPECT_FALSE(start.control.TimedTasksEnabled());

        start.control.ToggleAutorun();
        EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "1");
        EXPECT_EQ(start.mainWnd.autorun, 1);
        EXPECT_EQ(start.setBasic.autorun, 1);
        EXPECT_EQ(RunValueText(valueName), dir.File("Orbqikey.exe") + " -s");
    }
    {
        Start next(dir, clock, valueName);
        next.control.LoadSettings();
        EXPECT_EQ(next.mainWnd.hotkeys, 0);
        EXPECT_EQ(next.mainWnd.timedTasks, 0);
        EXPECT_EQ(next.mainWnd.autorun, 1);
        EXPECT_TRUE(next.page.registered.empty());

        next.control.ToggleHotkeys();
        next.control.ToggleAutorun();
        EXPECT_EQ(next.page.registered.size(), 1u);
        EXPECT_EQ(ReadSetting(ini(), kHotkeysKey), "1");
        EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "0");
        EXPECT_EQ(RunValueText(valueName), "<missing>");
    }
}

TEST_F(ControlSettings, Ok_AppliesTheBoxes_AndWritesEveryKey) {
    Start start(dir, clock, valueName);
    start.control.LoadSettings();
    start.setBasic.autorun = 1;
    start.setBasic.hotkeys = 0;
    start.setBasic.timedTasks = 0;
    start.setBasic.autoBackup = 0;
    start.control.ApplySettings();
    EXPECT_EQ(start.mainWnd.autorun, 1);
    EXPECT_TRUE(IsAutorunSet(target()));
    EXPECT_EQ(start.mainWnd.hotkeys, 0);
    EXPECT_TRUE(start.page.registered.empty());
    EXPECT_EQ(start.mainWnd.timedTasks, 0);
    EXPECT_FALSE(start.control.TimedTasksEnabled());
    EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "1");
    EXPECT_EQ(ReadSetting(ini(), kAutoBackupKey), "0");
    EXPECT_EQ(ReadSetting(ini(), kHotkeysKey), "0");
    EXPECT_EQ(ReadSetting(ini(), kTimedTasksKey), "0");
    EXPECT_EQ(BackupFileCount(), 0);
}

TEST_F(ControlSettings, OkWithAutomaticBackup_WritesTodaysFileAgain) {
    Start start(dir, clock, valueName);
    start.control.LoadSettings();
    WriteFileBytes(todaysBackup(), "an earlier copy of today");
    start.setBasic.autoBackup = 1;
    start.control.ApplySettings();
    EXPECT_EQ(ReadSetting(ini(), kAutoBackupKey), "1");
    EXPECT_EQ(ReadFileBytes(todaysBackup()), ReadFileBytes(dir.File("config.db")));
    EXPECT_EQ(BackupFileCount(), 1);
}

TEST_F(ControlSettings, AutomaticBackups_KeepOneFilePerDay) {
    WriteIni(kAutoBackupKey, "1");
    {
        Start start(dir, clock, valueName);
        start.control.LoadSettings();
        EXPECT_EQ(start.setBasic.autoBackup, 1);
        EXPECT_EQ(start.control.AutoBackup(), 1);
    }
    EXPECT_EQ(BackupFileCount(), 1) << "two backups on one day";
    EXPECT_EQ(ReadFileBytes(todaysBackup()), ReadFileBytes(dir.File("config.db")));
    clock.AddDays(1);
    Start next(dir, clock, valueName);
    next.control.LoadSettings();
    EXPECT_EQ(BackupFileCount(), 2) << "the next day adds a file";
}

TEST_F(ControlSettings, AutorunThatCannotBeWritten_IsToldAndNotShownAsOn) {
    Start start(dir, clock, valueName);
    // A value name beyond the registry's limit cannot be written.
    start.control.SetAutorunTarget(std::string(20000, 'x'), dir.File("Orbqikey.exe"));
    start.control.LoadSettings();
    start.setBasic.autorun = 1;
    start.control.ApplySettings();
    EXPECT_EQ(start.setBasic.failures.size(), 1u);
    EXPECT_EQ(start.setBasic.autorun, 0);
    EXPECT_EQ(start.mainWnd.autorun, 0);
    EXPECT_EQ(ReadSetting(ini(), kAutorunKey), "0");

    start.control.ToggleAutorun();
    EXPECT_EQ(start.setBasic.failures.size(), 2u);
    EXPECT_EQ(start.mainWnd.autorun, 0);
}

namespace {
struct RestoreProbe {
    std::vector<std::string> steps;
    bool relaunchWorks = true;
    void Wire(VokimoControl& control) {
        control.SetPrepareRelaunch([this] { steps.push_back("prepare"); });
        control.SetRelaunchSeams(
            [this] {
                steps.push_back("relaunch");
                return relaunchWorks;
            },
            [this] { steps.push_back("end"); });
    }
};
}  // namespace

TEST_F(ControlSettings, BackupAndRestore_CopyTheDatabase_AndRestartAfterHandingOver) {
    Start start(dir, clock, valueName);
    RestoreProbe probe;
    probe.Wire(start.control);
    const std::string copy = dir.File("mine.obbak");
    std::string why;
    ASSERT_TRUE(start.control.BackupToFile(copy, &why)) << why;
    EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(dir.File("config.db")));

    EXPECT_EQ(start.control.RestoreFromFile(copy, &why), VokimoControl::RestoreRelaunched) << why;
    EXPECT_EQ(ReadFileBytes(dir.File("config.obbak")), ReadFileBytes(copy));
    EXPECT_EQ(probe.steps, (std::vector<std::string>{"prepare", "relaunch", "end"}));
}

TEST_F(ControlSettings, RestoreOfATextFile_IsRefused_AndChangesNothing) {
    Start start(dir, clock, valueName);
    RestoreProbe probe;
    probe.Wire(start.control);
    WriteFileBytes(dir.File("notes.obbak"), "not a database");
    const std::string before = ReadFileBytes(dir.File("config.db"));
    std::string why;
    EXPECT_EQ(start.control.RestoreFromFile(dir.File("notes.obbak"), &why), VokimoControl::RestoreRefused);
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(PathExists(dir.File("config.obbak")));
    EXPECT_EQ(ReadFileBytes(dir.File("config.db")), before);
    EXPECT_TRUE(probe.steps.empty()) << "no hand-over, no restart";
}

TEST_F(ControlSettings, RestoreWhoseRelaunchFails_KeepsThePendingFile_AndEndsOnlyWhenAsked) {
    Start start(dir, clock, valueName);
    RestoreProbe probe;
    probe.relaunchWorks = false;
    probe.Wire(start.control);
    const std::string copy = dir.File("mine.obbak");
    ASSERT_TRUE(start.control.BackupToFile(copy, nullptr));
    std::string why;
    EXPECT_EQ(start.control.RestoreFromFile(copy, &why), VokimoControl::RestoreRelaunchFailed);
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(PathExists(dir.File("config.obbak")));
    EXPECT_EQ(probe.steps, (std::vector<std::string>{"prepare", "relaunch"}));
    start.control.FinishRestore();
    EXPECT_EQ(probe.steps.back(), "end");
}
