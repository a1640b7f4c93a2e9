// The settings file's on-rules and round trips, and the autorun value in the
// registry. Each test uses its own directory and its own value name, so
// parallel tests never meet.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/Helpers.h"
#include "storage/Settings.h"
#include "tests/storage/SettingsTestSupport.h"

namespace {
// The same path is used below the per-user and the machine-wide root; RunValue's root_ selects
// which.
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A Run value of this test's own, removed again when the test ends.
class RunValue {
public:
    // Touches nothing in the registry yet. view is an extra access flag, 0 or KEY_WOW64_64KEY,
    // that is added to each open so that writing, reading and removing meet the same registry
    // view.
    RunValue(HKEY root, REGSAM view, std::string name) : root_(root), view_(view), name_(std::move(name)) {}
    // Runs as well when a failed ASSERT or a skip leaves the test early, so no start-up entry
    // stays behind on the machine.
    ~RunValue() { Remove(); }
    bool Write(const std::string& text) {
        HKEY key = nullptr;
        // Opens the key if it exists and creates it otherwise. False mostly means missing rights,
        // which the machine-wide test takes as its reason to skip.
        if (RegCreateKeyExA(root_, kRunKey, 0, nullptr, 0, KEY_SET_VALUE | view_, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return false;
        // The size of a REG_SZ value includes the terminating zero, hence the + 1.
        const LONG result = RegSetValueExA(key, name_.c_str(), 0, REG_SZ,
                                           reinterpret_cast<const BYTE*>(text.c_str()),
                                           static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
        return result == ERROR_SUCCESS;
    }
    // The stored text, or "<missing>".
    std::string Read() const {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root_, kRunKey, 0, KEY_READ | view_, &key) != ERROR_SUCCESS) return "<missing>";
        char buffer[1024] = {};
        // One byte is held back from the zeroed buffer, so the text ends in a zero even if the
        // stored data has none. A value longer than 1023 bytes makes the query fail and reads as
        // "<missing>".
        DWORD size = sizeof(buffer) - 1;
        const LONG result =
            RegQueryValueExA(key, name_.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? std::string(buffer) : "<missing>";
    }
    void Remove() {
        HKEY key = nullptr;
        // A key that cannot be opened is passed over in silence, because this also runs from the
        // destructor.
        if (RegOpenKeyExA(root_, kRunKey, 0, KEY_SET_VALUE | view_, &key) != ERROR_SUCCESS) return;
        RegDeleteValueA(key, name_.c_str());  // absent is fine: nothing to clean
        RegCloseKey(key);
    }

private:
    HKEY root_;
    REGSAM view_;
    std::string name_;
};

AutorunTarget TestTarget(const std::string& exe) {
    AutorunTarget target;
    // A name made for this test keeps it away from the value the installed program would use.
    target.valueName = UniqueName("TikoraTest");
    target.exePath = exe;
    return target;
}
}  // namespace

TEST(SettingsFile, OnRules_FollowTheStoredText) {
    // The two rules differ for everything except exact "1" and "0". "2", " 1" and "00" are off
    // under the first and on under the second: nothing is trimmed or read as a number.
    struct Case {
        const char* text;
        bool onWhenOne;     // autorun, automatic backup
        bool onUnlessZero;  // hotkeys, timed tasks
    } cases[] = {
        {"1", true, true}, {"0", false, false}, {"", false, true},
        {"2", false, true}, {"yes", false, true}, {" 1", false, true}, {"00", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingOnWhenOne(c.text), c.onWhenOne) << "text \"" << c.text << "\"";
        EXPECT_EQ(SettingOnUnlessZero(c.text), c.onUnlessZero) << "text \"" << c.text << "\"";
    }
}

TEST(SettingsFile, EnsureSettingsFile_CreatesAnEmptyFileOnce_AndKeepsAnExistingOne) {
    TempDir dir;
    const std::string ini = SettingsFileIn(dir.Path());
    EnsureSettingsFile(ini);
    ASSERT_TRUE(PathExists(ini));
    EXPECT_EQ(ReadFileBytes(ini), "");
    EXPECT_EQ(ReadSetting(ini, kAutorunKey), "") << "a new file holds no keys";

    // Gives the file something to lose: if the second call created it anew, this value would read
    // back empty.
    ASSERT_TRUE(WriteSetting(ini, kHotkeysKey, "0"));
    EnsureSettingsFile(ini);
    EXPECT_EQ(ReadSetting(ini, kHotkeysKey), "0");
}

TEST(SettingsFile, WrittenValues_ReadBack_InSectionBasic) {
    TempDir dir;
    const std::string ini = SettingsFileIn(dir.Path());
    // Only the hotkeys key gets "0", so two keys mixed up would show in the values read back. The
    // key is wrapped in a std::string because comparing two char pointers would compare addresses.
    for (const char* key : {kAutorunKey, kAutoBackupKey, kHotkeysKey, kTimedTasksKey})
        ASSERT_TRUE(WriteSetting(ini, key, std::string(key) == kHotkeysKey ? "0" : "1"));
    EXPECT_EQ(ReadSetting(ini, kAutorunKey), "1");
    EXPECT_EQ(ReadSetting(ini, kAutoBackupKey), "1");
    EXPECT_EQ(ReadSetting(ini, kHotkeysKey), "0");
    EXPECT_EQ(ReadSetting(ini, kTimedTasksKey), "1");
    const std::string text = ReadFileBytes(ini);
    EXPECT_NE(text.find("[basic]"), std::string::npos) << text;
    // The single entry written as 0, so this is the line behind kHotkeysKey; it pins the name that
    // is stored in the file.
    EXPECT_NE(text.find("ontask=0"), std::string::npos) << text;
}

// Each switch by its key, with the default a missing key means.
struct SwitchCase {
    const char* key;
    bool BasicSettings::*field;
    bool byDefault;
};
const SwitchCase kSwitchCases[] = {
    {kAutorunKey, &BasicSettings::autorun, false},
    {kAutoBackupKey, &BasicSettings::autoBackup, false},
    {kHotkeysKey, &BasicSettings::hotkeys, true},
    {kTimedTasksKey, &BasicSettings::timedTasks, true},
    {kMissedRemindersKey, &BasicSettings::missedReminders, true},
    {kReminderSoundKey, &BasicSettings::reminderSound, true},
    {kLogTextsKey, &BasicSettings::logTexts, false},
    {kTrayNoticeShownKey, &BasicSettings::trayNoticeShown, false},
};

TEST(SettingsFile, EachSwitch_KeepsItsDefault_UnlessItsKeyHoldsTheOtherValue) {
    TempDir dir;
    const std::string ini = SettingsFileIn(dir.Path());
    const BasicSettings missing = ReadBasicSettings(ini);
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(missing.*c.field, c.byDefault) << "a missing file";
        for (const char* text : {"", "yes", "2"}) {
            ASSERT_TRUE(WriteSetting(ini, c.key, text));
            EXPECT_EQ(ReadBasicSettings(ini).*c.field, c.byDefault) << "text \"" << text << "\"";
        }
        ASSERT_TRUE(WriteSwitch(ini, c.key, !c.byDefault));
        EXPECT_EQ(ReadSetting(ini, c.key), c.byDefault ? "0" : "1");
        const BasicSettings turned = ReadBasicSettings(ini);
        EXPECT_EQ(turned.*c.field, !c.byDefault);
        for (const SwitchCase& other : kSwitchCases) {
            if (other.key == c.key) continue;
            EXPECT_EQ(turned.*other.field, other.byDefault) << "and not " << other.key;
        }
        ASSERT_TRUE(WriteSwitch(ini, c.key, c.byDefault));
    }
}

TEST(SettingsFile, MissingFile_ReadsAsAllKeysMissing) {
    TempDir dir;
    EXPECT_EQ(ReadSetting(SettingsFileIn(dir.Path()), kTimedTasksKey), "");
}

TEST(Autorun, ValueNamesThisExe_WithOrWithoutHiddenStart_IgnoringLetterCase) {
    const std::string exe = "C:\\Program Files\\Tikora\\Orbqikey.exe";
    // The whole text has to match, either the bare path or the path with " -s". The path cut by
    // one character guards against a prefix comparison, and " -s -x" against ignoring what
    // follows.
    struct Case {
        std::string stored;
        bool names;
    } cases[] = {
        {exe, true},
        {exe + " -s", true},
        {"c:\\PROGRAM FILES\\tikora\\orbqikey.EXE -S", true},
        {"C:\\Other\\Orbqikey.exe -s", false},
        {exe + " -s -x", false},
        {exe.substr(0, exe.size() - 1), false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AutorunValueNames(c.stored, exe), c.names) << c.stored;
    EXPECT_FALSE(AutorunValueNames("", "")) << "no path names nothing";
}

TEST(Autorun, CaseFolding_LeavesDoubleByteCharactersAlone) {
    // "\x83\x41" is a double-byte character whose trail byte is 'A'; folding
    // it would turn it into another character.
    const std::string exe = "C:\\\x83\x41\\Orbqikey.exe";
    EXPECT_TRUE(AutorunValueNames("c:\\\x83\x41\\orbqikey.exe -s", exe));
    // 0x41 and 0x61 are 'A' and 'a' when taken as single bytes, so folding byte by byte would call
    // these paths equal. After the lead byte 0x83 they belong to two different characters.
    EXPECT_FALSE(AutorunValueNames("c:\\\x83\x61\\orbqikey.exe -s", exe));
}

TEST(Autorun, SetAutorun_WritesThePerUserValue_AndClearRemovesIt) {
    const AutorunTarget target = TestTarget("C:\\Tikora\\Orbqikey.exe");
    // Reads the registry directly, independent of the functions under test, and cleans up if the
    // test stops before ClearAutorun.
    RunValue user(HKEY_CURRENT_USER, 0, target.valueName);
    EXPECT_FALSE(IsAutorunSet(target));

    std::string why;
    ASSERT_TRUE(SetAutorun(target, &why)) << why;
    // The path is quoted even though it has no blank; with blanks, Windows could otherwise split
    // the command at the wrong place.
    EXPECT_EQ(user.Read(), "\"C:\\Tikora\\Orbqikey.exe\" -s");
    EXPECT_TRUE(IsAutorunSet(target));

    ASSERT_TRUE(ClearAutorun(target, &why)) << why;
    EXPECT_EQ(user.Read(), "<missing>");
    EXPECT_FALSE(IsAutorunSet(target));
}

TEST(Autorun, ValueNamingAnotherCopy_CountsAsNotSet_IsReplacedBySet_AndKeptByClear) {
    const AutorunTarget target = TestTarget("C:\\Tikora\\Orbqikey.exe");
    RunValue user(HKEY_CURRENT_USER, 0, target.valueName);
    ASSERT_TRUE(user.Write("D:\\Elsewhere\\Orbqikey.exe -s"));
    EXPECT_FALSE(IsAutorunSet(target));

    // Leaving a foreign value alone counts as success, as autorun for this exe is off either way.
    EXPECT_TRUE(ClearAutorun(target, nullptr));
    EXPECT_EQ(user.Read(), "D:\\Elsewhere\\Orbqikey.exe -s") << "another copy's value is not ours to remove";

    // Setting, unlike clearing, does take over the value: there is one value under this name, and
    // it now has to start this exe.
    ASSERT_TRUE(SetAutorun(target, nullptr));
    EXPECT_EQ(user.Read(), "\"C:\\Tikora\\Orbqikey.exe\" -s");
}

TEST(Autorun, CaseOnlyDifference_CountsAsSet) {
    const AutorunTarget target = TestTarget("C:\\Tikora\\Orbqikey.exe");
    RunValue user(HKEY_CURRENT_USER, 0, target.valueName);
    // The quoted form this version writes, and the bare path earlier
    // versions wrote, with or without " -s".
    for (const char* stored : {"c:\\tikora\\ORBQIKEY.exe", "C:\\TIKORA\\orbqikey.exe -S",
                               "\"C:\\Tikora\\Orbqikey.exe\" -s", "\"c:\\tikora\\orbqikey.exe\""}) {
        // Each turn overwrites the value of the turn before, so one RunValue is enough for all
        // four forms.
        ASSERT_TRUE(user.Write(stored));
        EXPECT_TRUE(IsAutorunSet(target)) << stored;
    }
}

TEST(Autorun, MachineWideValueNamingThisExe_CountsAsSet_AndIsClearedWhereAllowed) {
    const AutorunTarget target = TestTarget("C:\\Tikora\\Orbqikey.exe");
    // For a 32-bit process the default view and the 64-bit view of this machine-wide key are
    // different places; for a 64-bit process they are the same. Both have to be searched and
    // cleared.
    for (REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_64KEY)}) {
        // Declared inside the loop, so the value in one view is removed before the other is tried
        // and cannot make IsAutorunSet true there.
        RunValue machine(HKEY_LOCAL_MACHINE, view, target.valueName);
        if (!machine.Write("C:\\TIKORA\\Orbqikey.exe -s")) GTEST_SKIP() << "no write access to HKLM here";
        EXPECT_TRUE(IsAutorunSet(target)) << "view " << view;
        std::string why;
        EXPECT_TRUE(ClearAutorun(target, &why)) << why;
        EXPECT_EQ(machine.Read(), "<missing>") << "view " << view;
        EXPECT_FALSE(IsAutorunSet(target));
    }
}

TEST(Autorun, RunningExePath_IsThisTestProgram) {
    const std::string exe = RunningExePath();
    ASSERT_FALSE(exe.empty());
    // The path must be that of the running process, so it contains the name of the test program
    // and not that of the application.
    EXPECT_NE(exe.find("tikora_storage_tests"), std::string::npos) << exe;
    EXPECT_EQ(AutorunCommand(exe), "\"" + exe + "\" -s");
}
