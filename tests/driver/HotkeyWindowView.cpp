#include "tests/driver/HotkeyWindowView.h"

#include <windows.h>

#include "controller/ShortcutControl.h"

namespace testsupport {

namespace {
constexpr char kClassName[] = "TikoraTestHotkeyWindow";

LRESULT CALLBACK HotkeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY) {
        auto* view = reinterpret_cast<HotkeyWindowView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // lParam packs the combination: 0x00540003 gives modifiers 3 (Alt+Ctrl) and key 0x54 (T).
        if (view) view->HandleHotkey(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterClassOnce() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HotkeyWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    // A second registration fails with ERROR_CLASS_ALREADY_EXISTS, which is fine.
    RegisterClassA(&windowClass);
}
}  // namespace

HotkeyWindowView::HotkeyWindowView() {
    RegisterClassOnce();
    // A hidden top-level window, as the shortcut page is while the program
    // sits in the notification area.
    HWND window = CreateWindowExA(0, kClassName, "Tikora hotkey test", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    // Messages sent during creation come before this line, so the procedure must cope with a null
    // view.
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;
}

HotkeyWindowView::~HotkeyWindowView() {
    if (!window_) return;
    // Calls the API directly, because the member UnregisterHotkey erases from the map being
    // iterated.
    for (const auto& [id, combination] : registered) ::UnregisterHotKey(static_cast<HWND>(window_), id);
    DestroyWindow(static_cast<HWND>(window_));
}

bool HotkeyWindowView::RegisterHotkey(int id, unsigned modifiers, unsigned key) {
    hotkeyCalls.push_back("register " + std::to_string(id) + " " + std::to_string(modifiers) + " " +
                          std::to_string(key));
    // As the real page registers: repeats are not wanted (which not every
    // system honours).
    if (!::RegisterHotKey(static_cast<HWND>(window_), id, modifiers | MOD_NOREPEAT, key)) return false;
    // Kept without MOD_NOREPEAT, and only after the system accepted it; the call log above also
    // records refused attempts.
    registered[id] = {modifiers, key};
    return true;
}

bool HotkeyWindowView::UnregisterHotkey(int id) {
    hotkeyCalls.push_back("unregister " + std::to_string(id));
    // The entry goes even if the system then refuses.
    registered.erase(id);
    return ::UnregisterHotKey(static_cast<HWND>(window_), id) != FALSE;
}

void HotkeyWindowView::HandleHotkey(int id, unsigned modifiers, unsigned key) {
    presses.push_back({id, modifiers, key});
    if (control) control->RunShortcutHotkey(modifiers, key);
}

bool HotkeyWindowView::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return done();
        // Sleeps until new input or the remaining time runs out. The queue is drained completely
        // below, since messages already seen by a peek would not end this wait.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

}  // namespace testsupport
