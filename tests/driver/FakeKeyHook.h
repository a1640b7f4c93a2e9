#pragma once
// A low-level keyboard hook that never reaches the session's keyboard: while
// one of these lives, os::SetWindowsHookExA only keeps the procedure it is
// given (or refuses, when told to), os::SendInput only records the keys, and
// Press/Release call that procedure as the system would, with what it
// answers. Main thread only.
#include <windows.h>

#include <string>
#include <vector>

#include "core/OsCalls.h"

namespace testsupport {

class FakeKeyHook {
public:
    FakeKeyHook() {
        current_ = this;
        os::SetSystemCall("SetWindowsHookExA", reinterpret_cast<os::SystemCallPointer>(&Set));
        os::SetSystemCall("UnhookWindowsHookEx", reinterpret_cast<os::SystemCallPointer>(&Unhook));
        os::SetSystemCall("SendInput", reinterpret_cast<os::SystemCallPointer>(&Inject));
    }
    ~FakeKeyHook() {
        os::SetSystemCall("SetWindowsHookExA", nullptr);
        os::SetSystemCall("UnhookWindowsHookEx", nullptr);
        os::SetSystemCall("SendInput", nullptr);
        current_ = nullptr;
    }
    FakeKeyHook(const FakeKeyHook&) = delete;
    FakeKeyHook& operator=(const FakeKeyHook&) = delete;

    bool refuse = false;  // SetWindowsHookExA fails
    int installs = 0;     // hooks set so far
    DWORD thread = 0;     // the thread that set the last one
    // The keys SendInput was given: "232 down", "232 up".
    std::vector<std::string> injected;

    bool Installed() const { return procedure_ != nullptr; }
    // One key event through the hook: true when the hook swallowed it.
    // Without a hook in, every key goes on.
    bool Key(unsigned virtualKey, bool down) {
        if (!procedure_) return false;
        KBDLLHOOKSTRUCT event{};
        event.vkCode = virtualKey;
        return procedure_(HC_ACTION, down ? WM_KEYDOWN : WM_KEYUP, reinterpret_cast<LPARAM>(&event)) != 0;
    }
    bool Press(unsigned virtualKey) { return Key(virtualKey, true); }
    bool Release(unsigned virtualKey) { return Key(virtualKey, false); }

private:
    static HHOOK WINAPI Set(int kind, HOOKPROC procedure, HINSTANCE, DWORD thread) {
        if (!current_ || current_->refuse || kind != WH_KEYBOARD_LL || thread != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        current_->procedure_ = procedure;
        current_->thread = GetCurrentThreadId();
        ++current_->installs;
        return reinterpret_cast<HHOOK>(static_cast<UINT_PTR>(0x7A27));
    }
    static UINT WINAPI Inject(UINT count, LPINPUT inputs, int) {
        for (UINT i = 0; i < count && current_; ++i)
            current_->injected.push_back(std::to_string(inputs[i].ki.wVk) +
                                         ((inputs[i].ki.dwFlags & KEYEVENTF_KEYUP) ? " up" : " down"));
        return count;
    }
    static BOOL WINAPI Unhook(HHOOK) {
        if (current_) current_->procedure_ = nullptr;
        return TRUE;
    }

    static inline FakeKeyHook* current_ = nullptr;
    HOOKPROC procedure_ = nullptr;
};

}  // namespace testsupport
