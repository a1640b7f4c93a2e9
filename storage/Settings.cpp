#include "storage/Settings.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "core/Records.h"
#include "core/UniqueOwner.h"

namespace {
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Lower-cases ASCII letters only: the path is ANSI (CP936), whose double-byte
// characters must not be touched byte by byte.
std::string LowerAscii(std::string text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsDBCSLeadByte(c) && i + 1 < text.size()) {
            ++i;  // skip the trail byte, which may look like a letter
            continue;
        }
        if (c < 0x80) text[i] = static_cast<char>(std::tolower(c));
    }
    return text;
}

std::string ExeOf(const AutorunTarget& target) {
    return target.exePath.empty() ? RunningExePath() : target.exePath;
}

// Opens the Run key of `root` into `key`; the result of the call.
LONG OpenRunKey(HKEY root, REGSAM access, UniqueKey& key) {
    HKEY opened = nullptr;
    const LONG result = os::RegOpenKeyExA(root, kRunKey, 0, access, &opened);
    key.reset(result == ERROR_SUCCESS ? opened : nullptr);
    return result;
}

// Opens the Run key of `root` into `key`, creating it when it is missing.
LONG CreateRunKey(HKEY root, UniqueKey& key) {
    HKEY created = nullptr;
    const LONG result = os::RegCreateKeyExA(root, kRunKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr,
                                            &created, nullptr);
    key.reset(result == ERROR_SUCCESS ? created : nullptr);
    return result;
}

// Every switch of BasicSettings by its key.
struct Switch {
    const char* key;
    bool BasicSettings::*field;
};
constexpr Switch kSwitches[] = {
    {kAutorunKey, &BasicSettings::autorun},
    {kAutoBackupKey, &BasicSettings::autoBackup},
    {kHotkeysKey, &BasicSettings::hotkeys},
    {kTimedTasksKey, &BasicSettings::timedTasks},
    {kMissedRemindersKey, &BasicSettings::missedReminders},
    {kReminderSoundKey, &BasicSettings::reminderSound},
    {kLogTextsKey, &BasicSettings::logTexts},
    {kTrayNoticeShownKey, &BasicSettings::trayNoticeShown},
    {kOpenReportKey, &BasicSettings::openReport},
    {kTypeTextsKey, &BasicSettings::typeTexts},
};

// The text of `name` under the Run key of `root` in the registry view
// `view`; false when the key or the value is missing or not a text.
bool ReadRunValue(HKEY root, REGSAM view, const std::string& name, std::string& text) {
    UniqueKey key;
    if (OpenRunKey(root, KEY_READ | view, key) != ERROR_SUCCESS) return false;
    char buffer[1024] = {};
    DWORD type = 0;
    DWORD size = sizeof(buffer) - 1;  // keep room for a terminating zero
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    buffer[std::min<DWORD>(size, sizeof(buffer) - 1)] = '\0';
    text = buffer;
    return true;
}

bool NamesThisExe(HKEY root, REGSAM view, const AutorunTarget& target) {
    std::string stored;
    return ReadRunValue(root, view, target.valueName, stored) &&
           AutorunValueNames(stored, ExeOf(target));
}

// The machine-wide value may sit in either registry view: 32-bit installers
// write under the redirected one.
constexpr REGSAM kMachineViews[] = {0, KEY_WOW64_64KEY};

}  // namespace

void EnsureSettingsFile(const std::string& iniPath) {
    if (PathExists(iniPath)) return;
    // A file that cannot be created reads as all keys missing: the defaults.
    const UniqueFile file(os::CreateFileA(iniPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string ReadSetting(const std::string& iniPath, const std::string& key) {
    char buffer[260] = {};
    GetPrivateProfileStringA(kSettingsSection, key.c_str(), "", buffer, sizeof(buffer), iniPath.c_str());
    return buffer;
}

std::string LauncherHotkeyText(LauncherHotkey hotkey) {
    if (!hotkey.IsSet()) return {};
    return std::to_string(hotkey.mod) + "," + std::to_string(hotkey.key);
}

LauncherHotkey ParseLauncherHotkey(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return {};
    unsigned mod = 0, key = 0;
    const char* first = text.data();
    const char* middle = first + comma;
    const char* last = first + text.size();
    const auto [modEnd, modError] = std::from_chars(first, middle, mod);
    const auto [keyEnd, keyError] = std::from_chars(middle + 1, last, key);
    if (modError != std::errc() || modEnd != middle || keyError != std::errc() || keyEnd != last) return {};
    if (key == 0 || key > 254 || (mod & ~(1u | 2u | 4u | HotkeyCombination::kStoredWin)) != 0) return {};
    return {mod, key};
}

LauncherHotkey ReadLauncherHotkey(const std::string& iniPath) {
    return ParseLauncherHotkey(ReadSetting(iniPath, kLauncherHotkeyKey));
}

bool WriteLauncherHotkey(const std::string& iniPath, LauncherHotkey hotkey, std::string* why) {
    return WriteSetting(iniPath, kLauncherHotkeyKey, LauncherHotkeyText(hotkey), why);
}

bool SettingOnWhenOne(const std::string& text) { return text == "1"; }
bool SettingOnUnlessZero(const std::string& text) { return text != "0"; }

BasicSettings ReadBasicSettings(const std::string& iniPath) {
    BasicSettings settings;
    for (const Switch& each : kSwitches) {
        const std::string text = ReadSetting(iniPath, each.key);
        bool& on = settings.*each.field;
        on = on ? SettingOnUnlessZero(text) : SettingOnWhenOne(text);
    }
    return settings;
}

bool WriteSetting(const std::string& iniPath, const std::string& key, const std::string& value,
                  std::string* why) {
    if (!os::WritePrivateProfileStringA(kSettingsSection, key.c_str(), value.c_str(), iniPath.c_str())) {
        if (why) *why = WindowsErrorText(GetLastError());
        return false;
    }
    // Profile writes may be cached; flushing (all nulls) makes the file
    // current now. Its result says nothing about the write: the call
    // reports FALSE for a flush on some systems.
    os::WritePrivateProfileStringA(nullptr, nullptr, nullptr, iniPath.c_str());
    return true;
}

bool WriteSwitch(const std::string& iniPath, const char* key, bool on, std::string* why) {
    return WriteSetting(iniPath, key, on ? "1" : "0", why);
}

std::string RunningExePath() {
    char path[MAX_PATH + 1] = {};
    const DWORD got = GetModuleFileNameA(nullptr, path, MAX_PATH + 1);
    // A path that filled the buffer may be cut; autostarting a cut path
    // would start nothing, so it counts as no path.
    if (got == 0 || got > MAX_PATH) return {};
    return std::string(path, got);
}

std::string AutorunCommand(const std::string& exePath) { return "\"" + exePath + "\" -s"; }

bool AutorunValueNames(const std::string& stored, const std::string& exePath) {
    if (exePath.empty()) return false;
    const std::string text = LowerAscii(stored);
    const std::string path = LowerAscii(exePath);
    const std::string quoted = "\"" + path + "\"";
    for (const std::string& ours : {path, path + " -s", quoted, quoted + " -s"})
        if (text == ours) return true;
    return false;
}

bool IsAutorunSet(const AutorunTarget& target) {
    if (NamesThisExe(HKEY_CURRENT_USER, 0, target)) return true;
    for (REGSAM view : kMachineViews)
        if (NamesThisExe(HKEY_LOCAL_MACHINE, view, target)) return true;
    return false;
}

namespace {
// Writes `command` as the value `name` under the Run key of `root` in the
// registry view `view`, creating the key when `create`.
LONG WriteRunValue(HKEY root, REGSAM view, bool create, const std::string& name, const std::string& command) {
    UniqueKey key;
    LONG result = create ? CreateRunKey(root, key) : OpenRunKey(root, KEY_SET_VALUE | view, key);
    if (result == ERROR_SUCCESS)
        result = os::RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                    static_cast<DWORD>(command.size() + 1));
    return result;
}
}  // namespace

bool SetAutorun(const AutorunTarget& target, std::string* why) {
    const std::string exe = ExeOf(target);
    if (exe.empty()) {
        if (why) *why = "程序路径过长，无法设置开机启动。";
        return false;
    }
    const std::string command = AutorunCommand(exe);
    // A machine-wide value of this name starts another copy of the program:
    // one value per name, so it becomes this copy's where that is allowed.
    std::string otherCopy;
    bool replaced = false;
    for (REGSAM view : kMachineViews) {
        std::string stored;
        if (!ReadRunValue(HKEY_LOCAL_MACHINE, view, target.valueName, stored)) continue;
        if (WriteRunValue(HKEY_LOCAL_MACHINE, view, false, target.valueName, command) == ERROR_SUCCESS)
            replaced = true;
        else
            otherCopy = stored;
    }
    const LONG result = replaced ? ERROR_SUCCESS : WriteRunValue(HKEY_CURRENT_USER, 0, true, target.valueName, command);
    if (result != ERROR_SUCCESS) {
        if (why) *why = "无法写入开机启动项：" + WindowsErrorText(static_cast<unsigned long>(result));
        return false;
    }
    if (!otherCopy.empty() && why)
        *why = "已设置本程序开机启动。另有一份程序也设置为开机启动（" + otherCopy +
               "），更改它需要管理员权限，它仍会随系统启动。";
    return true;
}

bool ClearAutorun(const AutorunTarget& target, std::string* why) {
    // Only values naming this executable go; one naming another copy of the
    // program belongs to that copy.
    if (NamesThisExe(HKEY_CURRENT_USER, 0, target)) {
        UniqueKey key;
        LONG result = OpenRunKey(HKEY_CURRENT_USER, KEY_SET_VALUE, key);
        if (result == ERROR_SUCCESS) result = os::RegDeleteValueA(key.get(), target.valueName.c_str());
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
            if (why) *why = "无法删除开机启动项：" + WindowsErrorText(static_cast<unsigned long>(result));
            return false;
        }
    }
    bool machineLeft = false;
    for (REGSAM view : kMachineViews) {
        if (!NamesThisExe(HKEY_LOCAL_MACHINE, view, target)) continue;
        UniqueKey key;
        LONG result = OpenRunKey(HKEY_LOCAL_MACHINE, KEY_SET_VALUE | view, key);
        if (result == ERROR_SUCCESS) result = os::RegDeleteValueA(key.get(), target.valueName.c_str());
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) machineLeft = true;
    }
    if (machineLeft) {
        if (why)
            *why = "系统范围的开机启动项需要管理员权限才能删除，本程序仍会随系统启动。";
        return false;
    }
    return true;
}
