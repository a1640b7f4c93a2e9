#include "scheduling/HotkeyRegistry.h"

namespace {
constexpr const char* kHotkeyWindowClass = "TikoraHotkeys";
}  // namespace

bool CHotkeyWindow::Create(HINSTANCE instance, Pressed pressed) {
    if (window_) return true;
    pressed_ = std::move(pressed);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHotkeyWindowClass;
    // A second registration of the class (a restart within the process) is refused and harmless.
    RegisterClassA(&windowClass);
    window_.reset(CreateWindowExA(0, kHotkeyWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this));
    return static_cast<bool>(window_);
}

bool CHotkeyWindow::RegisterHotkey(int id, unsigned modifiers, unsigned key) {
    // A held combination fires once (Windows 7 and later); the controller
    // drops the repeats of systems that post them anyway.
    return window_ && ::RegisterHotKey(hwnd(), id, modifiers | MOD_NOREPEAT, key) != FALSE;
}

bool CHotkeyWindow::UnregisterHotkey(int id) { return window_ && ::UnregisterHotKey(hwnd(), id) != FALSE; }

void CHotkeyWindow::AnswerWaitingPresses() {
    if (!window_) return;
    // Taking any message from the queue first delivers what other threads
    // or programs send, whatever the filter. Those must wait for the loop,
    // as they did before a start answered hotkeys, rather than reach a
    // window or a part the start has not finished: while one waits, the
    // presses wait with it.
    const auto sentWaiting = [] { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; };
    MSG msg;
    while (!sentWaiting() && PeekMessageA(&msg, hwnd(), WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) DispatchMessageA(&msg);
}

LRESULT CALLBACK CHotkeyWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    } else if (message == WM_HOTKEY) {
        auto* self = reinterpret_cast<CHotkeyWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self && self->pressed_) self->pressed_(LOWORD(lParam), HIWORD(lParam));
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HotkeyState CHotkeyRegistry::StateOf(int id) const {
    const auto holder = holders_.find(id);
    if (holder == holders_.end()) return HotkeyState::Inactive;
    return IsRegistered(holder->second) ? HotkeyState::Registered : HotkeyState::HeldElsewhere;
}

bool CHotkeyRegistry::IsRegistered(int id) const {
    const auto combination = combinations_.find(id);
    return combination != combinations_.end() && combination->second.registered;
}

void CHotkeyRegistry::Take(int shortcut, HotkeyCombination keys) {
    const int id = keys.Id();
    const auto held = holders_.find(shortcut);
    if (held != holders_.end() && held->second != id) Release(shortcut);
    changed_.insert(shortcut);
    if (id < 0) return;  // no key that could be registered

    Combination& combination = combinations_[id];
    if (holders_.emplace(shortcut, id).second) ++combination.holders;
    if (combination.registered) return;
    combination.keys = keys;
    if (Suspended()) {
        // Tried at the Resume, with everything else.
        combination.registered = true;
        return;
    }
    // Not held by this window, so a failure means another program has it.
    combination.registered = window_ && window_->RegisterHotkey(id, keys.modifiers, keys.key);
    if (!combination.registered) return;
    // Its other holders were waiting for it too.
    for (const auto& [holder, heldId] : holders_)
        if (heldId == id) changed_.insert(holder);
}

void CHotkeyRegistry::Suspend() {
    if (suspensions_++ > 0) return;
    // Unregistering fails only when the window has gone, and the
    // registration with it.
    for (const auto& [id, combination] : combinations_)
        if (combination.registered && window_) window_->UnregisterHotkey(id);
}

void CHotkeyRegistry::Resume() {
    if (suspensions_ == 0 || --suspensions_ > 0) return;
    for (auto& [id, combination] : combinations_) {
        if (combination.holders <= 0) continue;
        const bool registered = window_ && window_->RegisterHotkey(id, combination.keys.modifiers, combination.keys.key);
        if (registered == combination.registered) continue;
        combination.registered = registered;
        for (const auto& [holder, heldId] : holders_)
            if (heldId == id) changed_.insert(holder);
    }
}

int CHotkeyRegistry::RetryHeldElsewhere() {
    // The Resume tries them all anyway.
    if (Suspended()) return 0;
    int gained = 0;
    for (auto& [id, combination] : combinations_) {
        if (combination.registered || combination.holders <= 0 || !window_) continue;
        combination.registered = window_->RegisterHotkey(id, combination.keys.modifiers, combination.keys.key);
        if (!combination.registered) continue;
        ++gained;
        for (const auto& [holder, heldId] : holders_)
            if (heldId == id) changed_.insert(holder);
    }
    return gained;
}

int CHotkeyRegistry::HeldElsewhereCount() const {
    int held = 0;
    for (const auto& [holder, id] : holders_)
        if (!IsRegistered(id)) ++held;
    return held;
}

bool CHotkeyRegistry::AnyHeldElsewhere() const {
    for (const auto& [id, combination] : combinations_)
        if (combination.holders > 0 && !combination.registered) return true;
    return false;
}

void CHotkeyRegistry::Release(int holder) {
    const auto held = holders_.find(holder);
    if (held == holders_.end()) return;
    const int id = held->second;
    holders_.erase(held);
    changed_.insert(holder);
    const auto combination = combinations_.find(id);
    if (combination == combinations_.end() || --combination->second.holders > 0) return;
    // Unregistering can only fail when the window has gone, and with it the
    // registration, so its result changes nothing here.
    if (combination->second.registered && !Suspended() && window_) window_->UnregisterHotkey(id);
    combinations_.erase(combination);
}

void CHotkeyRegistry::ReleaseAll() {
    while (!holders_.empty()) Release(holders_.begin()->first);
}

std::set<int> CHotkeyRegistry::TakeChanged() {
    std::set<int> changed;
    changed.swap(changed_);
    return changed;
}
