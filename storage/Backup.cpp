#include "storage/Backup.h"

#include <windows.h>
#include <shellapi.h>

#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "storage/DatabaseCheck.h"
#include "storage/Settings.h"

std::string BackupStem(const std::tm& localDate) {
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y%m%d", &localDate);
    return std::string("ob_") + text;
}

std::string TodayBackupStem() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return BackupStem(local);
}

std::string BackupDirectoryIn(const std::string& directory) { return directory + "\\bak"; }
std::string DatabaseFileIn(const std::string& directory) { return directory + "\\config.db"; }
std::string PendingRestoreFileIn(const std::string& directory) { return directory + "\\config.obbak"; }

std::string AutoBackupFileIn(const std::string& directory, const std::tm& localDate) {
    return BackupDirectoryIn(directory) + "\\" + BackupStem(localDate) + ".obbak";
}

namespace {
std::string LastErrorText() { return WindowsErrorText(GetLastError()); }
}  // namespace

bool CopyFileSafely(const std::string& from, const std::string& to, std::string* why) {
    const std::string partial = to + ".part";
    if (!os::CopyFileA(from.c_str(), partial.c_str(), FALSE)) {
        if (why) *why = LastErrorText();
        os::DeleteFileA(partial.c_str());  // a partial copy may be left; it has no use
        return false;
    }
    if (!os::MoveFileExA(partial.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (why) *why = LastErrorText();
        os::DeleteFileA(partial.c_str());  // see above
        return false;
    }
    return true;
}

bool StageRestore(const std::string& chosen, const std::string& pending, std::string* why) {
    std::string reason;
    if (!IsProgramDatabase(chosen, &reason)) {
        if (why) *why = "所选文件不是本程序的备份文件，未做任何更改。\n" + reason;
        return false;
    }
    if (!CopyFileSafely(chosen, pending, &reason)) {
        if (why) *why = "无法复制备份文件，未做任何更改。\n" + reason;
        return false;
    }
    return true;
}

bool RelaunchSelf() {
    const std::string exe = RunningExePath();
    if (exe.empty()) return false;
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = exe.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) return false;
    if (info.hProcess) CloseHandle(info.hProcess);
    return true;
}
