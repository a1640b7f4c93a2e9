#include "core/RunningCopy.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "core/UniqueOwner.h"

namespace {

// The file name of a path: what follows its last backslash or slash.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string OwnFileName() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return length > 0 && length < sizeof path ? FileNameOf(path) : std::string();
}

// The file name of process `pid`'s program; empty when Windows does not say.
std::string ProcessFileName(DWORD pid) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return "";
    char path[MAX_PATH] = {};
    DWORD length = sizeof path;
    if (!QueryFullProcessImageNameA(process.get(), 0, path, &length)) return "";
    return FileNameOf(std::string(path, length));
}

// Another process than this one whose program has the file name `name`.
DWORD OtherProcessNamed(const std::string& name) {
    UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot || name.empty()) return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        if (entry.th32ProcessID != GetCurrentProcessId() && lstrcmpiA(FileNameOf(entry.szExeFile).c_str(), name.c_str()) == 0)
            return entry.th32ProcessID;
    }
    return 0;
}

// Milliseconds until `deadline` (a GetTickCount64 value), 0 once it passed.
DWORD Remaining(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

bool IsMainDialogOfOurs(HWND window, const std::string& processName, const std::string& ownName) {
    char className[16] = {};
    wchar_t title[16] = {};
    wchar_t expected[16] = {};
    // Neither call waits on the window's thread (GetWindowText would, for a
    // window of this process): a hung window is classified too.
    GetClassNameA(window, className, sizeof className);
    InternalGetWindowText(window, title, 16);
    MultiByteToWideChar(CP_ACP, 0, kMainDialogTitle, -1, expected, 16);
    return std::strcmp(className, "#32770") == 0 && std::wcscmp(title, expected) == 0 &&
           !ownName.empty() && lstrcmpiA(processName.c_str(), ownName.c_str()) == 0;
}

}  // namespace

bool CInstanceMapping::Publish(HWND window, const char* mappingName) {
    mapping_.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), mappingName));
    if (!mapping_) return false;
    view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DWORD)));
    if (!view_) return false;
    const DWORD handle = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window));
    std::memcpy(view_.get(), &handle, sizeof handle);
    return true;
}

HWND PublishedWindow(const char* mappingName) {
    UniqueHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, mappingName));
    if (!mapping) return nullptr;
    MappedView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(DWORD)));
    if (!view) return nullptr;
    DWORD value = 0;
    std::memcpy(&value, view.get(), sizeof value);
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(value));
    return IsWindow(window) ? window : nullptr;
}

InstanceHolder FindInstanceHolder(HANDLE mutex, const char* mappingName, DWORD waitMs) {
    const std::string ownName = OwnFileName();
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    InstanceHolder found;
    for (;;) {
        found = InstanceHolder{};
        if (HWND window = PublishedWindow(mappingName)) {
            found.window = window;
            GetWindowThreadProcessId(window, &found.pid);
            found.processName = ProcessFileName(found.pid);
            found.kind = InstanceHolder::Kind::ForeignWindow;
            if (IsMainDialogOfOurs(window, found.processName, ownName)) {
                found.kind = InstanceHolder::Kind::NotAnswering;
                DWORD_PTR answer = 0;
                // Bounded, so a hung copy holds up this start only until the deadline.
                if (SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                        std::clamp<DWORD>(Remaining(deadline), 1, 1000), &answer)) {
                    found.kind = InstanceHolder::Kind::RunningCopy;
                    return found;
                }
            }
        } else {
            found.pid = OtherProcessNamed(ownName);
            if (found.pid) found.processName = ownName;
        }
        const DWORD left = Remaining(deadline);
        // The pause between two looks is a wait on the mutex itself: a holder
        // that ends or lets go meanwhile gives it to this start.
        const DWORD waited = WaitForSingleObject(mutex, left < 100 ? left : 100);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            InstanceHolder released;
            released.kind = InstanceHolder::Kind::Released;
            return released;
        }
        if (left == 0) return found;
    }
}

bool RunningCopyExists() {
    // Only opened, never created: asking must not make this process a copy.
    UniqueHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutexName));
    return static_cast<bool>(mutex);
}

int QuitRunningCopy(WORD exitCommand, DWORD waitMs) {
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    UniqueHandle process;
    HWND asked = nullptr;
    for (;;) {
        if (!RunningCopyExists()) return 0;
        if (!process) {
            // A copy that is still starting has its mutex but no window yet;
            // it is asked once, as soon as its main dialog is there.
            HWND main = PublishedWindow();
            if (main && main != asked) {
                asked = main;
                DWORD pid = 0;
                GetWindowThreadProcessId(main, &pid);
                process.reset(OpenProcess(SYNCHRONIZE, FALSE, pid));
                // Posted, not sent: the copy handles it in its own loop, as it
                // handles the menu's choice, and a hung copy cannot hang us.
                PostMessageA(main, WM_COMMAND, MAKEWPARAM(exitCommand, 0), 0);
            }
        }
        const DWORD left = Remaining(deadline);
        if (left == 0) return RunningCopyExists() ? 1 : 0;
        if (process) {
            // Its end frees the mutex; check again then, or at the deadline.
            WaitForSingleObject(process.get(), left);
            if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) process.reset();
        } else {
            Sleep(left < 50 ? left : 50);
        }
    }
}
