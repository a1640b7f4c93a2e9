// bare_hotkey MOD VK TARGET PARAMETERS: the smallest global-hotkey program,
// the baseline of the first-hotkey benchmark. Registers MOD (Alt 1, Ctrl 2,
// Shift 4) + VK (decimal) on a message window of its own at once; the
// first press opens TARGET with PARAMETERS as the program opens a
// shortcut's target (ShellExecuteA "open", shown), and the program ends. Exits 0 then, 1 when the combination could not be registered, 2 on
// bad arguments.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc < 5) return 2;
    const UINT mod = static_cast<UINT>(std::strtoul(__argv[1], nullptr, 10));
    const UINT key = static_cast<UINT>(std::strtoul(__argv[2], nullptr, 10));
    HWND window = CreateWindowExA(0, "STATIC", "bare_hotkey", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window || !RegisterHotKey(window, 1, mod | MOD_NOREPEAT, key)) return 1;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_HOTKEY) {
            ShellExecuteA(nullptr, "open", __argv[3], __argv[4], "", SW_SHOW);
            break;
        }
        DispatchMessageA(&msg);
    }
    return 0;
}
