// hold_hotkey MOD VK EVENT: another program that holds a key combination.
// Registers MOD (Alt 1, Ctrl 2, Shift 4) + VK (decimal) on a window of its
// own, sets the named event EVENT.held once it holds it, and keeps it until
// the named event EVENT is set; then it exits, which lets the combination go.
// Exit code 0 after holding it, 1 when it could not be registered, 2 on bad
// arguments.
#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const UINT mod = static_cast<UINT>(std::strtoul(argv[1], nullptr, 10));
    const UINT key = static_cast<UINT>(std::strtoul(argv[2], nullptr, 10));
    const std::string name = argv[3];
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, (name + ".held").c_str());
    if (!release || !held || key == 0) return 2;
    HWND window = CreateWindowExA(0, "STATIC", "hold_hotkey", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window || !RegisterHotKey(window, 1, mod, key)) return 1;
    SetEvent(held);
    // Handles its messages (a WM_HOTKEY may come) until it is told to go.
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &release, FALSE, 60000, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1) break;  // released, or a minute passed
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    UnregisterHotKey(window, 1);
    DestroyWindow(window);
    return 0;
}
