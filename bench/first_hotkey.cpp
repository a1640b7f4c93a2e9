// first_hotkey MOD VK MARKS TIMEOUT_MS COMMAND_LINE: driven by
// bench/hotkey.sh. Starts COMMAND_LINE as Windows starts a Run value at
// logon, then presses MOD + VK (RegisterHotKey flags, a decimal key code)
// every few milliseconds, as a user who wants the hotkey at once would,
// until the marker (tests/tools/append_mark) that the hotkey starts has
// written its first line into MARKS. Prints "answer_ms=N pid=P": from the
// creation of the started process to the creation of the first marker
// process, both as Windows records them. The started program keeps running;
// a last argument "--wait-end" (a program that ends once it has answered)
// waits until it has ended, "--window TITLE" until it has a top-level dialog
// titled TITLE, shown or not (the program may answer before it has made
// the window that other tools drive it by).
// Exit code 0, 1 when nothing answered within TIMEOUT_MS, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

unsigned long long Ticks(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

INPUT Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void Press(unsigned mod, WORD key) {
    std::vector<INPUT> inputs;
    const WORD modifiers[] = {VK_MENU, VK_CONTROL, VK_SHIFT};
    for (int i = 0; i < 3; ++i)
        if (mod & (1u << i)) inputs.push_back(Key(modifiers[i], false));
    inputs.push_back(Key(key, false));
    inputs.push_back(Key(key, true));
    for (int i = 2; i >= 0; --i)
        if (mod & (1u << i)) inputs.push_back(Key(modifiers[i], true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The earliest creation time after `since` among the marker's lines "TEXT
// STARTED"; 0 for none. A marker of an earlier run may still be writing.
unsigned long long FirstMark(const char* path, unsigned long long since) {
    std::ifstream file(path);
    unsigned long long first = 0;
    std::string text, started;
    while (file >> text >> started) {
        const unsigned long long at = std::strtoull(started.c_str(), nullptr, 10);
        if (at >= since && (!first || at < first)) first = at;
    }
    return first;
}

struct Search {
    const char* title;
    DWORD pid;
    bool found;
};

BOOL CALLBACK Match(HWND hwnd, LPARAM data) {
    auto* s = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char cls[64] = {}, text[256] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    GetWindowTextA(hwnd, text, sizeof text);
    s->found = pid == s->pid && std::string(cls) == "#32770" && std::string(text) == s->title;
    return !s->found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    const unsigned mod = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    const WORD key = static_cast<WORD>(std::strtoul(argv[2], nullptr, 10));
    const char* marks = argv[3];
    const ULONGLONG timeout = std::strtoull(argv[4], nullptr, 10);
    std::string command = argv[5];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        std::printf("cannot start %s (error %lu)\n", argv[5], GetLastError());
        return 1;
    }
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(info.hProcess, &created, &exited, &kernel, &user);
    const ULONGLONG start = GetTickCount64();
    unsigned long long answered = 0;
    while (!(answered = FirstMark(marks, Ticks(created)))) {
        // A program that ended well may have started its marker as it went.
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info.hProcess, &code);
        if (GetTickCount64() - start > timeout || (code != STILL_ACTIVE && code != 0)) {
            std::printf("no answer after %llu ms (exit code %lu)\n", GetTickCount64() - start, code);
            return 1;
        }
        Press(mod, key);
        Sleep(5);
    }
    std::printf("answer_ms=%.1f pid=%lu\n", static_cast<double>(answered - Ticks(created)) / 1e4, info.dwProcessId);
    std::fflush(stdout);
    const std::string then = argc > 6 ? argv[6] : "";
    if (then == "--wait-end" && WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
        std::printf("still running\n");
        return 1;
    }
    if (then == "--window" && argc > 7) {
        Search search{argv[7], info.dwProcessId, false};
        for (;;) {
            EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
            if (search.found) break;
            if (GetTickCount64() - start > timeout || WaitForSingleObject(info.hProcess, 20) == WAIT_OBJECT_0) {
                std::printf("no window \"%s\"\n", argv[7]);
                return 1;
            }
        }
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 0;
}
