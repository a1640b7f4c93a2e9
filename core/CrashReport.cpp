#include "core/CrashReport.h"

#include <windows.h>
#include <dbghelp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/OsCalls.h"
#include "core/ProductName.h"
#include "core/UniqueOwner.h"

namespace {
// Everything the filter needs is set up before any crash, in fixed buffers:
// a crashed process may hold the heap's lock, so the report is written
// without allocating.
char g_folder[MAX_PATH] = {};
char g_version[32] = {};
constexpr char kMarkName[] = "unannounced";
// A report's names: Tikora-YYYYMMDD-HHMMSS-mmm-PID plus ".dmp" or ".txt".
constexpr char kReportPrefix[] = TIKORA_PRODUCT_NAME "-";
// A small, bounded dump: the threads' stacks and state, the modules, no
// heap. The second is what any dbghelp writes.
constexpr MINIDUMP_TYPE kDumpTypes[] = {static_cast<MINIDUMP_TYPE>(MiniDumpNormal | MiniDumpWithThreadInfo),
                                        MiniDumpNormal};

struct Crash {
    EXCEPTION_POINTERS* info;
    DWORD threadId;
};

bool WriteAll(HANDLE file, const char* text) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::strlen(text));
    return os::WriteFile(file, text, size, &written, nullptr) && written == size;
}

bool WriteTextFile(const char* path, const char* text) {
    const UniqueFile file(
        os::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && WriteAll(file.get(), text);
}

bool WriteDump(const char* path, const Crash& crash) {
    const UniqueFile file(
        os::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    MINIDUMP_EXCEPTION_INFORMATION exception{crash.threadId, crash.info, FALSE};
    for (MINIDUMP_TYPE type : kDumpTypes) {
        if (MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file.get(), type,
                              crash.info ? &exception : nullptr, nullptr, nullptr))
            return true;
        // What the first try wrote goes before the second.
        SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
        SetEndOfFile(file.get());
    }
    return false;
}

// Deletes the oldest of folder\Tikora-*.`extension` until `kept` are left.
// The names sort by their time, so the oldest sorts first.
void KeepNewest(const char* extension, int kept) {
    constexpr int kMost = 64;
    char names[kMost][MAX_PATH];
    int count = 0;
    char pattern[MAX_PATH];
    std::snprintf(pattern, sizeof pattern, "%s\\%s*.%s", g_folder, kReportPrefix, extension);
    WIN32_FIND_DATAA found{};
    {
        const UniqueFind search(FindFirstFileA(pattern, &found));
        if (!search) return;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && count < kMost)
                std::snprintf(names[count++], MAX_PATH, "%s", found.cFileName);
        } while (FindNextFileA(search.get(), &found));
    }
    std::qsort(names, count, sizeof names[0], [](const void* a, const void* b) {
        return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
    });
    for (int i = 0; i + kept < count; ++i) {
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "%s\\%s", g_folder, names[i]);
        os::DeleteFileA(path);
    }
}

DWORD WINAPI WriteReport(void* parameter) {
    const Crash& crash = *static_cast<const Crash*>(parameter);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char base[MAX_PATH];
    std::snprintf(base, sizeof base, "%s%04u%02u%02u-%02u%02u%02u-%03u-%lu", kReportPrefix, now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, GetCurrentProcessId());
    os::CreateDirectoryA(g_folder, nullptr);
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s\\%s.dmp", g_folder, base);
    const bool dumped = WriteDump(path, crash);
    const DWORD dumpError = dumped ? 0 : GetLastError();

    const EXCEPTION_RECORD* record = crash.info ? crash.info->ExceptionRecord : nullptr;
    const void* address = record ? record->ExceptionAddress : nullptr;
    char module[MAX_PATH] = "?";
    HMODULE owner = nullptr;
    if (address &&
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const char*>(address), &owner)) {
        char full[MAX_PATH] = {};
        if (GetModuleFileNameA(owner, full, MAX_PATH)) {
            const char* slash = std::strrchr(full, '\\');
            std::snprintf(module, sizeof module, "%s", slash ? slash + 1 : full);
        }
    }
    char line[1024];
    std::snprintf(
        line, sizeof line,
        "%04u-%02u-%02u %02u:%02u:%02u " TIKORA_PRODUCT_NAME " %s: exception 0x%08lX at %p (%s+0x%lX), thread %lu; %s.dmp %s", now.wYear,
        now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, g_version, record ? record->ExceptionCode : 0UL,
        address, module,
        owner ? static_cast<unsigned long>(static_cast<const char*>(address) - reinterpret_cast<const char*>(owner))
              : 0UL,
        crash.threadId, base, dumped ? "written" : "not written");
    if (!dumped) {
        char why[32];
        std::snprintf(why, sizeof why, " (error %lu)", dumpError);
        std::strncat(line, why, sizeof line - std::strlen(line) - 1);
    }
    std::strncat(line, "\r\n", sizeof line - std::strlen(line) - 1);
    std::snprintf(path, sizeof path, "%s\\%s.txt", g_folder, base);
    WriteTextFile(path, line);

    KeepNewest("dmp", kCrashReportsKept);
    KeepNewest("txt", kCrashReportsKept);
    std::snprintf(path, sizeof path, "%s\\%s", g_folder, kMarkName);
    WriteTextFile(path, base);
    return 0;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
    // A crash while writing the report ends the process without a second
    // report.
    static LONG entered = 0;
    if (InterlockedExchange(&entered, 1) != 0) return EXCEPTION_EXECUTE_HANDLER;
    // The scheduler's and the store's state are not saved here: the thread
    // that crashed may hold the task list's mutex or be inside an SQLite
    // statement, so saving could hang the dying process or write half a
    // change. What they keep is already safe: SQLite rolls an unfinished
    // transaction back at the next open, and the scheduler's last examined
    // second, saved every 10 minutes, makes the next start show what fell
    // due since as missed.
    Crash crash{info, GetCurrentThreadId()};
    // Written from a fresh thread, whose stack is whole also after a stack
    // overflow. The wait is bounded: a dump that hangs must not keep a dead
    // program on the screen; the process ends with the thread in any case.
    HANDLE writer = CreateThread(nullptr, 256 * 1024, WriteReport, &crash, 0, nullptr);
    if (writer) {
        WaitForSingleObject(writer, 60000);
        CloseHandle(writer);
    } else {
        WriteReport(&crash);
    }
    return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

std::string CrashFolderIn(const std::string& appDirectory) { return appDirectory + "\\" + kCrashFolderName; }

void InstallCrashHandler(const std::string& appDirectory, const std::string& version) {
    // Without a whole folder path there is no place for a report.
    const std::string folder = CrashFolderIn(appDirectory);
    if (appDirectory.empty() || folder.size() + 40 >= sizeof g_folder) return;
    std::snprintf(g_folder, sizeof g_folder, "%s", folder.c_str());
    std::snprintf(g_version, sizeof g_version, "%s", version.c_str());
    SetUnhandledExceptionFilter(OnUnhandledException);
}

std::string TakeUnannouncedCrash(const std::string& appDirectory) {
    const std::string folder = CrashFolderIn(appDirectory);
    const std::string mark = folder + "\\" + kMarkName;
    char base[MAX_PATH] = {};
    {
        const UniqueFile file(os::CreateFileA(mark.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return {};
        DWORD got = 0;
        if (!os::ReadFile(file.get(), base, sizeof base - 1, &got, nullptr)) got = 0;
        base[got] = '\0';
    }
    // Said once: a mark that cannot be taken away is not said at all,
    // rather than at every start.
    if (!os::DeleteFileA(mark.c_str())) return {};
    std::string line;
    const UniqueFile report(os::CreateFileA((folder + "\\" + base + ".txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char text[1024] = {};
    DWORD got = 0;
    if (report && os::ReadFile(report.get(), text, sizeof text - 1, &got, nullptr)) line.assign(text, got);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line.empty() ? std::string("a crash report in ") + base : line;
}
