// tikora_ctl: drives a running Tikora (or any dialog program) from shell
// scripts, which cannot send window messages themselves.
//
//   tikora_ctl launch TITLE TIMEOUT_MS EXE [ARGS...]
//       starts EXE, waits until a visible top-level dialog titled TITLE of
//       that process exists; prints "visible_ms=N pid=P" and leaves it running.
//   tikora_ctl exit [TIMEOUT_MS]
//       chooses "退出" (32775) in the running Tikora's menu and waits for the
//       process to end; prints "exit_ms=N code=C".
//   tikora_ctl close TITLE
//       posts WM_CLOSE to the visible dialog titled TITLE (for plain dialog programs).
//   tikora_ctl tray-menu
//       opens the tray menu as a right click on the icon does.
//   tikora_ctl show
//       a left click on the tray icon.
//   tikora_ctl popup TIMEOUT_MS
//       waits for the running Tikora's reminder popup (a visible dialog with
//       the reminder text 1068); prints "popup_ms=N".
//   tikora_ctl run TIMEOUT_MS COMMAND_LINE
//       starts COMMAND_LINE as Windows starts a Run value (CreateProcess
//       without an application name), waits until the process has its
//       dialog titled "Tikora", shown or not, and a second more; prints
//       "visible=0|1 pid=P" and leaves it running.
//   tikora_ctl message TIMEOUT_MS [ok|cancel]
//       waits for a message box titled "Tikora", prints "message: TEXT"
//       (ANSI) and closes it with the button (ok by default).
//   tikora_ctl about-check TIMEOUT_MS
//       opens the running Tikora's about box (or takes the one open), clicks
//       "检查更新" with the mouse, waits until the box says what the check
//       found and prints "about: TEXT" (ANSI); the box stays open.
//
// Exit code 0 on success, 1 when the window or process did not do what was
// waited for, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/main/resource.h"
#include "ui/settings/resource.h"

namespace {

constexpr int kReminderText = 1068;  // the reminder popup's text

struct Search {
    const char* title;
    DWORD pid;
    bool visibleOnly;
    HWND found;
};

BOOL CALLBACK Match(HWND hwnd, LPARAM data) {
    auto* s = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (s->pid && pid != s->pid) return TRUE;
    if (s->visibleOnly && !IsWindowVisible(hwnd)) return TRUE;
    char cls[64] = {}, text[256] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    GetWindowTextA(hwnd, text, sizeof text);
    if (std::strcmp(cls, "#32770") != 0 || std::strcmp(text, s->title) != 0) return TRUE;
    s->found = hwnd;
    return FALSE;
}

HWND Find(const char* title, DWORD pid, bool visibleOnly) {
    Search s{title, pid, visibleOnly, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

int Launch(int argc, char** argv) {
    if (argc < 5) return 2;
    const char* title = argv[2];
    const DWORD timeout = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));
    std::string command = std::string("\"") + argv[4] + "\"";
    for (int i = 5; i < argc; ++i) command += std::string(" ") + argv[i];
    std::string folder = argv[4];
    const auto slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);

    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(argv[4], command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &info)) {
        std::printf("cannot start %s (error %lu)\n", argv[4], GetLastError());
        return 1;
    }
    for (;;) {
        QueryPerformanceCounter(&now);
        const double ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
        if (Find(title, info.dwProcessId, true)) {
            std::printf("visible_ms=%.0f pid=%lu\n", ms, info.dwProcessId);
            std::fflush(stdout);
            return 0;
        }
        if (ms > timeout || WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0) {
            std::printf("no visible dialog \"%s\" after %.0f ms\n", title, ms);
            return 1;
        }
        Sleep(5);
    }
}

int RunCommand(int argc, char** argv) {
    if (argc < 4) return 2;
    const DWORD timeout = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
    std::string command = argv[3];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        std::printf("cannot start %s (error %lu)\n", argv[3], GetLastError());
        return 1;
    }
    const ULONGLONG start = GetTickCount64();
    HWND dialog = nullptr;
    while (!(dialog = Find("Tikora", info.dwProcessId, false))) {
        if (GetTickCount64() - start > timeout || WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0) {
            std::printf("no dialog \"Tikora\" after %llu ms\n", GetTickCount64() - start);
            return 1;
        }
        Sleep(20);
    }
    Sleep(1000);  // a start that shows its window has done so by now
    std::printf("visible=%d pid=%lu\n", Find("Tikora", info.dwProcessId, true) ? 1 : 0, info.dwProcessId);
    std::fflush(stdout);
    return 0;
}

int Exit(int argc, char** argv) {
    const DWORD timeout = argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 20000;
    HWND main = Find("Tikora", 0, false);
    if (!main) {
        std::printf("no Tikora running\n");
        return 1;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    const ULONGLONG start = GetTickCount64();
    PostMessageA(main, WM_COMMAND, 32775, 0);
    if (!process || WaitForSingleObject(process, timeout) != WAIT_OBJECT_0) {
        std::printf("still running after %lu ms\n", timeout);
        return 1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    std::printf("exit_ms=%llu code=%lu\n", GetTickCount64() - start, code);
    CloseHandle(process);
    return 0;
}

// A visible message box titled "Tikora": a dialog with the message text
// control 0xFFFF; the main dialog carries the same title.
BOOL CALLBACK MatchMessageBox(HWND hwnd, LPARAM data) {
    char cls[64] = {}, text[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    GetWindowTextA(hwnd, text, sizeof text);
    if (!IsWindowVisible(hwnd) || std::strcmp(cls, "#32770") != 0 || std::strcmp(text, "Tikora") != 0 ||
        !GetDlgItem(hwnd, 0xFFFF))
        return TRUE;
    *reinterpret_cast<HWND*>(data) = hwnd;
    return FALSE;
}

HWND FindMessageBox() {
    HWND found = nullptr;
    EnumWindows(MatchMessageBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

int TakeMessage(int argc, char** argv) {
    const DWORD timeout = argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 10000;
    const int button = argc > 3 && std::strcmp(argv[3], "cancel") == 0 ? IDCANCEL : IDOK;
    const ULONGLONG start = GetTickCount64();
    HWND box = nullptr;
    while (!(box = FindMessageBox())) {
        if (GetTickCount64() - start > timeout) {
            std::printf("no message after %lu ms\n", timeout);
            return 1;
        }
        Sleep(20);
    }
    char text[4096] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    std::printf("message: %s\n", text);
    std::fflush(stdout);
    PostMessageA(box, WM_COMMAND, button, 0);
    return 0;
}

// A visible window of process `pid` holding control `control`.
struct Holding {
    DWORD pid;
    int control;
    HWND found;
};

BOOL CALLBACK MatchHolding(HWND hwnd, LPARAM data) {
    auto* h = reinterpret_cast<Holding*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != h->pid || !IsWindowVisible(hwnd) || !GetDlgItem(hwnd, h->control)) return TRUE;
    h->found = hwnd;
    return FALSE;
}

HWND FindHolding(DWORD pid, int control) {
    Holding h{pid, control, nullptr};
    EnumWindows(MatchHolding, reinterpret_cast<LPARAM>(&h));
    return h.found;
}

// The running Tikora's main dialog and process; null when none runs (said).
HWND TikoraMain(DWORD& pid) {
    HWND main = Find("Tikora", 0, false);
    if (!main) {
        std::printf("no Tikora running\n");
        return nullptr;
    }
    GetWindowThreadProcessId(main, &pid);
    return main;
}

int WaitForPopup(int argc, char** argv) {
    const DWORD timeout = argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 20000;
    DWORD pid = 0;
    if (!TikoraMain(pid)) return 1;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < timeout) {
        if (FindHolding(pid, kReminderText)) {
            std::printf("popup_ms=%llu\n", GetTickCount64() - start);
            return 0;
        }
        Sleep(20);
    }
    std::printf("no popup after %lu ms\n", timeout);
    return 1;
}

std::string ItemText(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

int AboutCheck(int argc, char** argv) {
    const DWORD timeout = argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 60000;
    DWORD pid = 0;
    HWND main = TikoraMain(pid);
    if (!main) return 1;
    const ULONGLONG start = GetTickCount64();
    auto late = [&] { return GetTickCount64() - start > timeout; };
    // The about box is the dialog with "检查更新".
    HWND about = FindHolding(pid, IDC_ABOUT_CHECK);
    if (!about) PostMessageA(main, WM_COMMAND, IDM_ABOUT, 0);
    while (!about || !IsWindowEnabled(GetDlgItem(about, IDC_ABOUT_CHECK))) {
        if (late()) {
            std::printf("no about box ready after %lu ms\n", timeout);
            return 1;
        }
        Sleep(20);
        if (!about) about = FindHolding(pid, IDC_ABOUT_CHECK);
    }
    HWND button = GetDlgItem(about, IDC_ABOUT_CHECK);
    // A real click in the middle of the button, as the user gives it; the box
    // comes to the front first, so the click lands on it.
    SetForegroundWindow(about);
    RECT box{};
    GetWindowRect(button, &box);
    if (!SetCursorPos((box.left + box.right) / 2, (box.top + box.bottom) / 2)) return 1;
    INPUT clicks[2]{};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // The status is emptied first, so an answer the same as the last one is
    // still seen to come.
    SetDlgItemTextA(about, IDC_ABOUT_STATUS, "");
    if (SendInput(2, clicks, sizeof clicks[0]) != 2) return 1;
    while (!late() && IsWindow(about)) {
        const std::string said = ItemText(about, IDC_ABOUT_STATUS);
        if (IsWindowEnabled(button) && !said.empty() && said != "正在检查更新…") {
            std::printf("about: %s\n", said.c_str());
            return 0;
        }
        Sleep(20);
    }
    std::printf("no answer in the about box after %lu ms\n", timeout);
    return 1;
}

int PostToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND main = Find("Tikora", 0, false);
    if (!main) {
        std::printf("no Tikora running\n");
        return 1;
    }
    return PostMessageA(main, message, wParam, lParam) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string verb = argv[1];
    if (verb == "launch") return Launch(argc, argv);
    if (verb == "exit") return Exit(argc, argv);
    if (verb == "close" && argc > 2) {
        HWND window = Find(argv[2], 0, true);
        return window && PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (verb == "tray-menu") return PostToMain(WM_USER + 1, 128, WM_RBUTTONUP);
    if (verb == "show") return PostToMain(WM_USER + 1, 128, WM_LBUTTONUP);
    if (verb == "message") return TakeMessage(argc, argv);
    if (verb == "popup") return WaitForPopup(argc, argv);
    if (verb == "run") return RunCommand(argc, argv);
    if (verb == "about-check") return AboutCheck(argc, argv);
    return 2;
}
