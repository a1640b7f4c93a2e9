// typing_target OUTFILE START_DELAY_MS COUNT INTERVAL_MS: a window with an
// edit box that a user types into. It comes to the front, waits
// START_DELAY_MS, then types COUNT letters (a to z, again and again) with
// SendInput, one every INTERVAL_MS, as a user's keyboard would; then it
// writes what arrived in its edit box to OUTFILE as
//   text=<the text>
//   lost=<for each letter typed while another window was in front: its
//         number (from 0), ":" and the process id of that window, joined by ",">
// and exits with 0 (1 when its window could not be made, 2 on bad arguments).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

INPUT Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Handles this thread's messages for `ms`.
void PumpFor(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const std::string out = argv[1];
    const DWORD delay = std::strtoul(argv[2], nullptr, 10);
    const int count = std::atoi(argv[3]);
    const DWORD interval = std::strtoul(argv[4], nullptr, 10);

    const auto note = [&](const char* what) {
        if (FILE* progress = std::fopen((out + ".progress").c_str(), "ab")) {
            std::fprintf(progress, "%s %lu\n", what, GetTickCount());
            std::fclose(progress);
        }
    };
    note("start");
    HWND frame = CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE | ES_MULTILINE, 60, 60,
                                 420, 160, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!frame) return 1;
    note("window");
    SetForegroundWindow(frame);
    SetFocus(frame);
    note("front");
    PumpFor(delay);
    note("typing");

    // One injector at a time: tests that press hotkeys share the keyboard.
    HANDLE turn = CreateMutexA(nullptr, FALSE, "TikoraSendKeysTurn");
    if (turn) WaitForSingleObject(turn, 10000);
    std::string lost;
    for (int i = 0; i < count; ++i) {
        if (HWND front = GetForegroundWindow(); front != frame) {
            char cls[64] = "", title[64] = "";
            GetClassNameA(front, cls, sizeof cls);
            GetWindowTextA(front, title, sizeof title);
            DWORD pid = 0;
            GetWindowThreadProcessId(front, &pid);
            char what[256];
            wsprintfA(what, "front %p %s '%s' pid %lu focus %p", front, cls, title, pid, GetFocus());
            note(what);
            lost += (lost.empty() ? "" : ",") + std::to_string(i) + ":" + std::to_string(pid);
        }
        INPUT keys[2] = {Key(static_cast<WORD>('A' + i % 26), false), Key(static_cast<WORD>('A' + i % 26), true)};
        SendInput(2, keys, sizeof(INPUT));
        PumpFor(interval);
    }
    if (turn) {
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
    PumpFor(300);

    char text[4096] = "";
    GetWindowTextA(frame, text, sizeof text);
    FILE* file = std::fopen(out.c_str(), "wb");
    if (file) {
        std::fprintf(file, "text=%s\nlost=%s\n", text, lost.c_str());
        std::fclose(file);
    }
    DestroyWindow(frame);
    return 0;
}
