#pragma once
// A system seam that records every call and performs none, so a test can
// check the exact calls of the launcher and the system operations without
// shutting down, locking or logging off the machine. Safe to call from the
// scheduler thread.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "core/SystemCalls.h"

namespace testsupport {

// One recorded call: the seam method's name and its arguments as texts.
struct SystemCall {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const SystemCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SystemCall& call) {
    out << call.name << '(';
    for (std::size_t i = 0; i < call.args.size(); ++i) out << (i ? ", " : "") << '"' << call.args[i] << '"';
    return out << ')';
}

class FakeSystemCalls : public ISystemCalls {
public:
    // What IsNtPlatform answers.
    bool ntPlatform = true;
    // Runs inside StartProcess before it returns, on the caller's thread
    // (a test can block here to see who waits).
    std::function<void(const std::string& commandLine)> onStartProcess;

    std::intptr_t ShellExecute(const std::string& verb, const std::string& file,
                               const std::string& parameters, const std::string& directory,
                               int show) override {
        Record({"ShellExecute", {verb, file, parameters, directory, std::to_string(show)}});
        return 42;
    }
    bool StartProcess(const std::string& commandLine, bool useShowWindow, int show,
                      bool wait) override {
        if (onStartProcess) onStartProcess(commandLine);
        Record({"StartProcess", {commandLine, useShowWindow ? "show" : "noshow", std::to_string(show),
                                 wait ? "wait" : "nowait"}});
        return true;
    }
    // The paths PathMissing calls gone; every other path is there. Set
    // before the calls (it is read unlocked).
    std::set<std::string> missingPaths;
    bool PathMissing(const std::string& path) override { return missingPaths.count(path) > 0; }
    // What RunAndWait answers.
    long runExitCode = 0;
    long RunAndWait(const std::string& file, const std::string& parameters, int show, void*) override {
        Record({"RunAndWait", {file, parameters, std::to_string(show)}});
        return runExitCode;
    }
    bool ExitSession(unsigned flags, unsigned reason) override {
        Record({"ExitWindowsEx", {std::to_string(flags), std::to_string(reason)}});
        return true;
    }
    bool SetPowerState(bool suspend, bool force) override {
        Record({"SetSystemPowerState", {suspend ? "TRUE" : "FALSE", force ? "TRUE" : "FALSE"}});
        return true;
    }
    std::intptr_t SendToFirstTopWindow(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam) override {
        Record({"SendMessage(FindWindow)", {Hex(message), Hex(wParam), std::to_string(lParam)}});
        return 0;
    }
    long EmptyRecycleBin(unsigned flags) override {
        Record({"SHEmptyRecycleBin", {std::to_string(flags)}});
        return 0;
    }
    bool IsNtPlatform() override {
        Record({"GetVersionEx", {}});
        return ntPlatform;
    }
    void EnableShutdownPrivilege() override { Record({"EnableShutdownPrivilege", {}}); }
    bool PlayNotificationSound() override {
        Record({"PlayNotificationSound", {}});
        return true;
    }
    // What ForegroundProgram answers (not recorded: a key hook asks it at
    // every press). Set on the thread that presses.
    std::string foregroundProgram;
    std::string ForegroundProgram() override { return foregroundProgram; }

    std::vector<SystemCall> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // Only the calls named `name`.
    std::vector<SystemCall> Calls(const std::string& name) const {
        std::vector<SystemCall> selected;
        for (const SystemCall& call : Calls())
            if (call.name == name) selected.push_back(call);
        return selected;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }
    // Waits until at least `count` calls were recorded; false on timeout.
    bool WaitForCalls(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return calls_.size() >= count; });
    }

    // The files opened by ShellExecute, in order.
    std::vector<std::string> OpenedFiles() const {
        std::vector<std::string> files;
        for (const SystemCall& call : Calls("ShellExecute")) files.push_back(call.args[1]);
        return files;
    }

    static std::string Hex(std::uintmax_t value) {
        char text[24];
        std::snprintf(text, sizeof text, "0x%jX", value);
        return text;
    }

private:
    void Record(SystemCall call) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<SystemCall> calls_;
};

}  // namespace testsupport
