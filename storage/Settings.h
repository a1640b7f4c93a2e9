#pragma once
// The program's switches in "config.ini" (their keys in core/SettingsKeys.h),
// read and written typed, and the autorun value in the registry. Every
// switch is written as "1" or "0".
#include <string>

#include "core/DataPlaces.h"
#include "core/SettingsKeys.h"
#include "core/Win32Error.h"

// The launcher box's hotkey (kLauncherHotkeyKey): missing, empty or
// unreadable, the box has no hotkey.
struct LauncherHotkey {
    unsigned mod = 0;  // stored Mod bits
    unsigned key = 0;  // virtual-key code, 0 for none
    bool IsSet() const { return key != 0; }
    bool operator==(const LauncherHotkey&) const = default;
};
// The text stored for `hotkey` (empty for none), and back; a text that is
// not two numbers, a key outside 1..254 or a Mod with other bits reads as
// none.
std::string LauncherHotkeyText(LauncherHotkey hotkey);
LauncherHotkey ParseLauncherHotkey(const std::string& text);
LauncherHotkey ReadLauncherHotkey(const std::string& iniPath);
bool WriteLauncherHotkey(const std::string& iniPath, LauncherHotkey hotkey, std::string* why = nullptr);

// The switches of section "basic", typed. Each member's initialiser is its
// default, what a missing key means; a stored text turns a switch over only
// when it is exactly the other value: "1" turns on one that is off by
// default, "0" turns off one that is on. Any other text keeps the default.
struct BasicSettings {
    bool autorun = false;          // kAutorunKey
    bool autoBackup = false;       // kAutoBackupKey
    bool hotkeys = true;           // kHotkeysKey
    bool timedTasks = true;        // kTimedTasksKey
    bool missedReminders = true;   // kMissedRemindersKey
    bool reminderSound = true;     // kReminderSoundKey
    bool logTexts = false;         // kLogTextsKey
    bool trayNoticeShown = false;  // kTrayNoticeShownKey
    bool openReport = true;        // kOpenReportKey
    bool typeTexts = false;        // kTypeTextsKey
};
// The switches as `iniPath` holds them; the defaults for a file that is
// missing or unreadable.
BasicSettings ReadBasicSettings(const std::string& iniPath);
// Writes the switch `key` as "1" or "0". False, with the
// reason in `why` (may be null), when the file could not be written.
bool WriteSwitch(const std::string& iniPath, const char* key, bool on, std::string* why = nullptr);

// Creates an empty settings file when none exists; an existing one is left
// alone.
void EnsureSettingsFile(const std::string& iniPath);
// The stored text of `key`, empty when missing or unreadable.
std::string ReadSetting(const std::string& iniPath, const std::string& key);
// True when the stored text is exactly "1" (autorun, automatic backup).
bool SettingOnWhenOne(const std::string& text);
// True unless the stored text is exactly "0" (hotkeys, timed tasks).
bool SettingOnUnlessZero(const std::string& text);
// Writes `key` = `value` to section "basic". False, with the reason in
// `why` (may be null), when the file could not be written.
bool WriteSetting(const std::string& iniPath, const std::string& key, const std::string& value,
                  std::string* why = nullptr);

// Where the autorun value lives and what it names. The program uses the
// defaults; tests use their own value name so they never meet each other.
struct AutorunTarget {
    std::string valueName = "Orbqikey";
    // Full path of the executable the value should start; empty means the
    // running executable.
    std::string exePath;
};

// The running executable's full path, empty when it does not fit.
std::string RunningExePath();
// The text written for `exePath`: the path in double quotes followed by
// " -s", so that a folder with a blank in its name still starts the
// program with "-s" as its whole command line.
std::string AutorunCommand(const std::string& exePath);
// True when `stored` names `exePath`, ignoring letter case: quoted or not
// (earlier versions wrote the bare path), with or without " -s".
bool AutorunValueNames(const std::string& stored, const std::string& exePath);

// Autorun counts as set when the per-user Run value, or a machine-wide one,
// names this executable.
bool IsAutorunSet(const AutorunTarget& target = {});
// Makes Windows start this executable hidden. A machine-wide value of the
// name that starts another copy is replaced where this user may; otherwise
// the per-user value is written. False with a reason in `why` when no value
// names this executable afterwards. True with a notice in `why` when the
// machine-wide value of another copy could not be replaced, so that copy
// starts as well.
bool SetAutorun(const AutorunTarget& target = {}, std::string* why = nullptr);
// Removes the per-user value, and a machine-wide one that names this
// executable where this user may. False with a reason in `why` when a value
// naming this executable is left behind.
bool ClearAutorun(const AutorunTarget& target = {}, std::string* why = nullptr);
