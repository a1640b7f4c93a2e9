#pragma once
// The one seam through which the program starts programs, opens documents
// and touches power, session, recycle bin and monitor. The real
// implementation makes exactly these Win32 calls; tests substitute a
// recorder (tests/driver/FakeSystemCalls.h) so that no test ever shuts down,
// locks or logs off the machine.
#include <cstdint>
#include <string>

// <shellapi.h> maps the name ShellExecute to ShellExecuteA; the seam's
// method keeps its own name wherever this header comes after it.
#ifdef ShellExecute
#undef ShellExecute
#endif

class ISystemCalls {
public:
    virtual ~ISystemCalls() = default;

    // ShellExecuteA(nullptr, verb, file, parameters, directory, show). An
    // empty `parameters` or `directory` is passed as no value (null).
    // Returns the call's result; greater than 32 means success.
    virtual std::intptr_t ShellExecute(const std::string& verb, const std::string& file,
                                       const std::string& parameters, const std::string& directory,
                                       int show) = 0;

    // CreateProcessA of `commandLine` (no application name, no inheritance,
    // flags 0, the caller's environment and directory) with a STARTUPINFOA
    // that is zero but for its size, plus STARTF_USESHOWWINDOW and `show`
    // when `useShowWindow`. Waits without limit for the process to end when
    // `wait` is set. False when it could not be started.
    virtual bool StartProcess(const std::string& commandLine, bool useShowWindow, int show,
                              bool wait) = 0;

    // What RunAndWait answers besides an exit code.
    static constexpr long kRunNotStarted = -1;
    static constexpr long kRunStopped = -2;
    // ShellExecuteExA of `file` (verb "open", no owner, the process kept)
    // with `parameters` and `show`, then waits until the process ends or
    // `stop` (an event handle; null: none) is set. Returns the process's exit
    // code, kRunNotStarted when it could not be started, or kRunStopped when
    // the stop came first (the process goes on by itself).
    virtual long RunAndWait(const std::string& file, const std::string& parameters, int show,
                            void* stop) = 0;

    // GetFileAttributesA(path) fails because nothing is there: the file,
    // its folder, the drive or the share is not found, or the drive holds no
    // medium. A path that is there but cannot be read is not missing.
    virtual bool PathMissing(const std::string& path) = 0;

    // --- the system operations' calls ---

    // ExitWindowsEx(flags, reason). False when the system refused.
    virtual bool ExitSession(unsigned flags, unsigned reason) = 0;
    // SetSystemPowerState(suspend, force).
    virtual bool SetPowerState(bool suspend, bool force) = 0;
    // SendMessageA(FindWindowA(nullptr, nullptr), message, wParam, lParam):
    // the message goes to the first top-level window, or nowhere.
    virtual std::intptr_t SendToFirstTopWindow(unsigned message, std::uintptr_t wParam,
                                               std::intptr_t lParam) = 0;
    // SHEmptyRecycleBinA(nullptr, nullptr, flags): every drive's bin.
    virtual long EmptyRecycleBin(unsigned flags) = 0;
    // GetVersionExA with a 148-byte OSVERSIONINFOA reports the platform
    // VER_PLATFORM_WIN32_NT.
    virtual bool IsNtPlatform() = 0;
    // Enables "SeShutdownPrivilege" in this process's token
    // (OpenProcessToken with TOKEN_ADJUST_PRIVILEGES, LookupPrivilegeValueA,
    // AdjustTokenPrivileges with one SE_PRIVILEGE_ENABLED entry). Failures
    // are silent: the power call that follows fails in turn.
    virtual void EnableShutdownPrivilege() = 0;

    // The system's notification sound, played without waiting: the sound
    // scheme's "Notification.Default", else the information beep. False when
    // neither could be started.
    virtual bool PlayNotificationSound() = 0;

    // The executable file name, without its folder ("notepad.exe"), of the
    // process that owns the foreground window (GetForegroundWindow,
    // GetWindowThreadProcessId, QueryFullProcessImageNameW), in the ANSI
    // code page; empty when there is no foreground window or its process
    // cannot be asked. Fast enough for a keyboard hook: no file is read.
    virtual std::string ForegroundProgram() = 0;
};

// The process-wide real implementation.
ISystemCalls& RealSystemCalls();
