// popup_clock: how soon after its due second a reminder window is on the
// screen, the real program's and a bare one's, watched the same way.
//
//   popup_clock show FIRST COUNT STEP
//       the baseline: the smallest program that shows a window at a second.
//       At FIRST, FIRST + STEP, ... (COUNT times; seconds since 1970, UTC)
//       it shows its window (a child 1068, as the reminder popup's text),
//       without taking the front, as the popup does. Exits 0, or 2 on bad
//       arguments.
//   popup_clock watch PID|CLASS FIRST COUNT STEP
//       from just before each of those seconds, looks every millisecond for
//       a visible top-level window of process PID (or of window class
//       CLASS, a name that does not start with a digit) holding a child 1068;
//       prints "popup_ms=N" (N: milliseconds after the due second, to a
//       tenth) or "popup_ms=none" (none within 5 s), then hides it, so the
//       next one shows anew. Exits 0, or 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kReminderText = 1068;
constexpr long long kUnixEpochIn1601 = 11644473600LL;  // seconds from 1601 to 1970

// 100 ns units since 1601.
long long Now100ns() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

long long SecondIn100ns(long long unixSecond) { return (unixSecond + kUnixEpochIn1601) * 10000000LL; }

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

int Show(long long first, int count, long long step) {
    WNDCLASSA type{};
    type.lpfnWndProc = BareProc;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = "BarePopup";
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    if (!RegisterClassA(&type)) return 2;
    const RECT work = [] {
        RECT r{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
        return r;
    }();
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "BarePopup", "提醒", WS_POPUP,
                                  work.right - 300, work.bottom - 200, 300, 200, nullptr, nullptr, type.hInstance,
                                  nullptr);
    if (!window) return 2;
    CreateWindowExA(0, "STATIC", "提醒", WS_CHILD | WS_VISIBLE, 10, 40, 280, 150, window,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kReminderText)), type.hInstance, nullptr);
    HANDLE timer = CreateWaitableTimerA(nullptr, TRUE, nullptr);
    if (!timer) return 2;
    for (int i = 0; i < count; ++i) {
        LARGE_INTEGER due;
        due.QuadPart = SecondIn100ns(first + step * i);
        if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) return 2;
        // Answers its messages while it waits, as a program with a window must.
        while (MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
    }
    // A moment for the watcher to see the last one.
    const ULONGLONG end = GetTickCount64() + 3000;
    while (GetTickCount64() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    CloseHandle(timer);
    DestroyWindow(window);
    return 0;
}

struct Search {
    DWORD pid;              // 0: any process
    const char* className;  // null: any class
    HWND found;
};

BOOL CALLBACK MatchPopup(HWND window, LPARAM lParam) {
    auto* s = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (s->pid && pid != s->pid) return TRUE;
    char name[64] = "";
    if (s->className && (!GetClassNameA(window, name, sizeof name) || std::string(name) != s->className)) return TRUE;
    if (!IsWindowVisible(window) || !GetDlgItem(window, kReminderText)) return TRUE;
    s->found = window;
    return FALSE;
}

int Watch(DWORD pid, const char* className, long long first, int count, long long step) {
    for (int i = 0; i < count; ++i) {
        const long long due = SecondIn100ns(first + step * i);
        const long long from = due - 3000000LL;  // 300 ms before
        while (Now100ns() < from) Sleep(static_cast<DWORD>((from - Now100ns()) / 10000 + 1));
        Search s{pid, className, nullptr};
        long long seen = 0;
        while (Now100ns() < due + 50000000LL) {
            s.found = nullptr;
            EnumWindows(MatchPopup, reinterpret_cast<LPARAM>(&s));
            if (s.found) {
                seen = Now100ns();
                break;
            }
            Sleep(1);
        }
        if (!s.found) {
            std::printf("popup_ms=none\n");
        } else {
            std::printf("popup_ms=%.1f\n", static_cast<double>(seen - due) / 10000.0);
            ShowWindow(s.found, SW_HIDE);
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "show" && argc == 5) return Show(std::atoll(argv[2]), std::atoi(argv[3]), std::atoll(argv[4]));
    if (verb == "watch" && argc == 6) {
        const bool byPid = argv[2][0] >= '0' && argv[2][0] <= '9';
        return Watch(byPid ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 0, byPid ? nullptr : argv[2],
                     std::atoll(argv[3]), std::atoi(argv[4]), std::atoll(argv[5]));
    }
    return 2;
}
