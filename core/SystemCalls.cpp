// The real system seam: exactly the Win32 calls the launcher and the system
// operations are specified with, nothing added.
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

// After <shellapi.h>, which would otherwise rename the seam's ShellExecute.
#include "core/SystemCalls.h"
#include "core/UniqueOwner.h"

#include <iterator>
#include <memory>
#include <vector>

namespace {

using OwnedHandle = UniqueHandle;

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

class RealSystem final : public ISystemCalls {
public:
    std::intptr_t ShellExecute(const std::string& verb, const std::string& file,
                               const std::string& parameters, const std::string& directory,
                               int show) override {
        return reinterpret_cast<std::intptr_t>(ShellExecuteA(
            nullptr, OrNull(verb), file.c_str(), OrNull(parameters), OrNull(directory), show));
    }

    bool StartProcess(const std::string& commandLine, bool useShowWindow, int show,
                      bool wait) override {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;  // 68 bytes
        if (useShowWindow) {
            startup.dwFlags = STARTF_USESHOWWINDOW;
            startup.wShowWindow = static_cast<WORD>(show);
        }
        PROCESS_INFORMATION process{};
        // CreateProcessA may write into the command line, so it gets a copy.
        std::vector<char> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back('\0');
        if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process))
            return false;
        const OwnedHandle processHandle(process.hProcess);
        const OwnedHandle threadHandle(process.hThread);
        if (wait) WaitForSingleObject(process.hProcess, INFINITE);
        return true;
    }

    long RunAndWait(const std::string& file, const std::string& parameters, int show, void* stop) override {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = "open";
        info.lpFile = file.c_str();
        info.lpParameters = OrNull(parameters);
        info.nShow = show;
        if (!ShellExecuteExA(&info) || info.hProcess == nullptr) return kRunNotStarted;
        const OwnedHandle process(info.hProcess);
        HANDLE waits[2] = {info.hProcess, static_cast<HANDLE>(stop)};
        const DWORD woke = WaitForMultipleObjects(stop != nullptr ? 2 : 1, waits, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0) return kRunStopped;
        DWORD code = 0;
        if (!GetExitCodeProcess(info.hProcess, &code)) return kRunNotStarted;
        return static_cast<long>(code);
    }

    bool PathMissing(const std::string& path) override {
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_NOT_READY:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return true;
        default: return false;
        }
    }

    bool ExitSession(unsigned flags, unsigned reason) override {
        return ExitWindowsEx(flags, reason) != FALSE;
    }

    bool SetPowerState(bool suspend, bool force) override {
        return SetSystemPowerState(suspend ? TRUE : FALSE, force ? TRUE : FALSE) != FALSE;
    }

    std::intptr_t SendToFirstTopWindow(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam) override {
        // With no class and no title FindWindowA yields the first top-level
        // window; a null result sends nowhere, and SendMessageA then fails.
        HWND window = FindWindowA(nullptr, nullptr);
        return SendMessageA(window, message, static_cast<WPARAM>(wParam),
                            static_cast<LPARAM>(lParam));
    }

    long EmptyRecycleBin(unsigned flags) override {
        return SHEmptyRecycleBinA(nullptr, nullptr, flags);
    }

    bool IsNtPlatform() override {
        OSVERSIONINFOA version{};
        version.dwOSVersionInfoSize = sizeof version;  // 148 bytes
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // The platform identifier is all that is read; GetVersionExA still
        // reports it truthfully on every system.
        if (!GetVersionExA(&version)) return false;
#pragma GCC diagnostic pop
        return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    }

    void EnableShutdownPrivilege() override {
        HANDLE rawToken = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &rawToken)) return;
        const OwnedHandle token(rawToken);
        TOKEN_PRIVILEGES privileges{};
        if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
            return;
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        // Without the right this fails, and so does the power call after
        // it; neither is reported, as for a refused shutdown.
        AdjustTokenPrivileges(rawToken, FALSE, &privileges, 0, nullptr, nullptr);
    }

    bool PlayNotificationSound() override {
        // SND_NODEFAULT: a scheme without the sound falls to the beep below
        // rather than to the default "ding" of an error.
        if (PlaySoundA("Notification.Default", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT)) return true;
        return MessageBeep(MB_ICONASTERISK) != FALSE;
    }

    std::string ForegroundProgram() override {
        const HWND window = GetForegroundWindow();
        DWORD processId = 0;
        if (!window || !GetWindowThreadProcessId(window, &processId) || processId == 0) return {};
        const OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
        if (!process) return {};
        wchar_t path[MAX_PATH * 2];
        DWORD length = static_cast<DWORD>(std::size(path));
        if (!QueryFullProcessImageNameW(process.get(), 0, path, &length) || length == 0) return {};
        const wchar_t* name = path;
        for (DWORD i = 0; i < length; ++i)
            if (path[i] == L'\\' || path[i] == L'/') name = path + i + 1;
        const int nameLength = static_cast<int>(path + length - name);
        const int size = WideCharToMultiByte(CP_ACP, 0, name, nameLength, nullptr, 0, nullptr, nullptr);
        if (size <= 0) return {};
        std::string ansi(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_ACP, 0, name, nameLength, ansi.data(), size, nullptr, nullptr);
        return ansi;
    }
};

}  // namespace

ISystemCalls& RealSystemCalls() {
    static RealSystem system;
    return system;
}
