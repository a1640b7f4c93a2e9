#include "tests/driver/Tools.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/Clock.h"

namespace testsupport {

std::string ToolPath(const std::string& name) {
    std::string build = TIKORA_BUILD_DIR;
    // Under Wine the build folder is a Unix path; drive Z: is the root.
    if (!build.empty() && build[0] == '/') build = "Z:" + build;
    for (char& c : build)
        if (c == '/') c = '\\';
    return build + "\\tools\\" + name + ".exe";
}

namespace {

// Waits for `process` up to `timeoutMs`, dispatching this thread's messages
// meanwhile when `pump` (a keyboard hook of the thread runs only so).
bool WaitForProcess(HANDLE process, unsigned timeoutMs, bool pump) {
    if (!pump) return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        const DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) return true;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

int Run(const std::string& name, const std::string& arguments, unsigned timeoutMs, bool pump) {
    std::string command = "\"" + ToolPath(name) + "\" " + arguments;
    std::vector<char> buffer(command.begin(), command.end());
    buffer.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    int result = -1;
    if (WaitForProcess(process.hProcess, timeoutMs, pump)) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code)) result = static_cast<int>(code);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

}  // namespace

int RunTool(const std::string& name, const std::string& arguments, unsigned timeoutMs) {
    return Run(name, arguments, timeoutMs, false);
}

int RunToolPumping(const std::string& name, const std::string& arguments, unsigned timeoutMs) {
    return Run(name, arguments, timeoutMs, true);
}

std::vector<std::string> MarkerWords(const std::string& bytes) {
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = bytes.substr(start, end - start);
        words.push_back(line.substr(0, line.find_first_of(" \r")));
    }
    return words;
}

std::string ExactTimeOf(std::chrono::sys_seconds when) {
    const std::tm local = RealClock().ToLocal(when);
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string ExactTimeMinutesAgo(int ago) {
    using namespace std::chrono;
    return ExactTimeOf(floor<minutes>(NowSeconds(RealClock())) - minutes(ago));
}

TimedTaskRecord MarkerTask(const std::string& name, const std::string& mode, const std::string& exactTime,
                           const std::string& comments, const std::string& marks, const std::string& word) {
    TimedTaskRecord task;
    task.Name = name;
    task.Comments = comments;
    task.Execute = ToolPath("append_mark");
    task.Value = "\"" + marks + "\" " + word;
    task.Type = LinkType::Custom;
    task.ExactTime = exactTime;
    task.TimeType = TimeType::Daily;
    task.ModeType = mode;
    return task;
}

}  // namespace testsupport
