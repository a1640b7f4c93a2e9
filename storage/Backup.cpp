#include "storage/Backup.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "core/UniqueOwner.h"
#include "core/Win32Error.h"
#include "storage/DatabaseCheck.h"
#include "storage/Settings.h"

std::string BackupStem(const std::tm& localDate) {
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y%m%d", &localDate);
    return std::string("ob_") + text;
}

std::string TodayBackupStem() {
    // 64-bit: this build's time_t ends in January 2038.
    const __time64_t now = _time64(nullptr);
    std::tm local{};
    _localtime64_s(&local, &now);
    return BackupStem(local);
}

std::string AutoBackupFileIn(const std::string& directory, const std::tm& localDate) {
    return BackupDirectoryIn(directory) + "\\" + BackupStem(localDate) + ".obbak";
}

std::string BeforeRestoreFileIn(const std::string& directory, const std::string& stamp) {
    return BackupDirectoryIn(directory) + "\\before-restore-" + stamp + ".obbak";
}

std::string LocalTimestamp() { return TimeStamp("%04u%02u%02u-%02u%02u%02u"); }

namespace {
// A file handle opened through the call table.
using FileHandle = UniqueFile;

std::string CountsText(const DataCounts& counts) {
    return "快捷键 " + std::to_string(counts.shortcuts) + " 个，定时任务 " + std::to_string(counts.tasks) + " 个";
}
}  // namespace

bool FlushFileToDisk(const std::string& path, std::string* why) {
    // Flushing needs write access; sharing lets a reader (a backup tool, the
    // check of a restore) keep the file open meanwhile.
    const FileHandle file(os::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !os::FlushFileBuffers(file.get())) {
        if (why) *why = LastErrorText();
        return false;
    }
    return true;
}

bool CopyFileSafely(const std::string& from, const std::string& to, std::string* why) {
    const std::string partial = to + ".part";
    std::string reason;
    if (!os::CopyFileA(from.c_str(), partial.c_str(), FALSE)) {
        reason = LastErrorText();
    } else if (FlushFileToDisk(partial, &reason)) {
        if (os::MoveFileExA(partial.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        reason = LastErrorText();
    }
    if (why) *why = reason;
    os::DeleteFileA(partial.c_str());  // a partial copy may be left; it has no use
    return false;
}

std::string NewestGoodBackup(const std::string& backupDirectory) {
    struct Found {
        FILETIME written;
        std::string path;
    };
    std::vector<Found> found;
    WIN32_FIND_DATAA data;
    {
        const UniqueFind search(FindFirstFileA((backupDirectory + "\\*.obbak").c_str(), &data));
        if (!search) return {};
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                found.push_back({data.ftLastWriteTime, backupDirectory + "\\" + data.cFileName});
        } while (FindNextFileA(search.get(), &data));
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return CompareFileTime(&a.written, &b.written) > 0; });
    for (const Found& file : found)
        if (IsProgramDatabase(file.path, nullptr)) return file.path;
    return {};
}

AutoBackupOutcome WriteAutoBackup(const std::string& database, const std::string& target) {
    AutoBackupOutcome outcome;
    std::string why;
    if (!IsProgramDatabase(database, &why)) {
        outcome.why = "配置数据库未通过检查，未做自动备份：" + why;
        return outcome;
    }
    DataCounts now, kept;
    if (CountRows(database, now, nullptr) && now.Total() == 0 && PathExists(target) &&
        CountRows(target, kept, nullptr) && kept.Total() > 0) {
        outcome.why = "配置数据库中没有任何数据，而今天的备份中有，未做自动备份。";
        return outcome;
    }
    if (!CopyFileSafely(database, target, &why)) {
        outcome.kind = AutoBackupOutcome::Failed;
        outcome.why = "自动备份失败，无法写入 " + target + "：" + why;
        return outcome;
    }
    outcome.kind = AutoBackupOutcome::Written;
    return outcome;
}

std::string RestoreQuestion(const std::string& chosenFile, const std::string& currentDatabase) {
    DataCounts chosen, current;
    std::string why;
    const std::string chosenText = CountRows(chosenFile, chosen, &why) ? CountsText(chosen) : "无法读取（" + why + "）";
    const std::string currentText =
        CountRows(currentDatabase, current, &why) ? CountsText(current) : "无法读取（" + why + "）";
    return "将用所选文件中的数据替换当前数据，然后重新启动程序。\n\n"
           "所选文件：" + chosenText + "\n当前数据：" + currentText +
           "\n\n当前数据会保存为 bak 文件夹中的 before-restore-日期-时间.obbak，可用“数据恢复”找回。\n\n"
           "确定要恢复吗？";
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
