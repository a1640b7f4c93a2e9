#pragma once
// Which key combinations are registered on the shortcut page's window, and
// which shortcuts (by row id, so two of one name are two holders) hold each
// of them. Main thread only.
//
// A combination (Mod without the extended-key bit, VirtKey) is registered
// once, under its own identifier, and stays registered while any shortcut
// holds it. So shortcuts that share a combination share its registration,
// and letting one of them go never unregisters another's.
#include <windows.h>

#include <functional>
#include <map>
#include <set>

#include "core/Records.h"
#include "core/UniqueOwner.h"

// What the shortcut page shows about one shortcut's hotkey.
enum class HotkeyState {
    Registered,    // this program holds the combination
    HeldElsewhere, // another program holds it; the shortcut is kept but cannot fire
    Inactive,      // not registered because the hotkeys switch is off
};

// The window that global hotkeys are registered on (RegisterHotKey), so the
// registry knows nothing of which page that window is.
class IHotkeyWindow {
public:
    virtual bool RegisterHotkey(int id, unsigned modifiers, unsigned key) = 0;
    virtual bool UnregisterHotkey(int id) = 0;
    // A hotkey limited to one program was pressed in it: the window posts
    // itself the shortcut of row `id` to run, since the keyboard hook that
    // saw the press must return at once (see CProgramHotkeys). The default
    // runs nothing.
    virtual void PostProgramHotkey(int /*id*/) {}

protected:
    ~IHotkeyWindow() = default;
};

// A message-only window of its own that hotkeys are registered on, so they
// work from the first moment of a start, before any other window of the
// program is made; each WM_HOTKEY goes to `pressed` with the modifiers and
// the key it reports. Main thread only: the thread that made it gets its
// WM_HOTKEY.
class CHotkeyWindow final : public IHotkeyWindow {
public:
    using Pressed = std::function<void(unsigned modifiers, unsigned key)>;
    CHotkeyWindow() = default;
    CHotkeyWindow(const CHotkeyWindow&) = delete;
    CHotkeyWindow& operator=(const CHotkeyWindow&) = delete;

    // False when Windows gave no window; nothing registers then.
    bool Create(HINSTANCE instance, Pressed pressed);
    HWND hwnd() const { return window_.get(); }

    bool RegisterHotkey(int id, unsigned modifiers, unsigned key) override;
    bool UnregisterHotkey(int id) override;

    // Answers the presses that wait in the thread's queue now, and nothing
    // else of it: a start that is still making windows calls this between
    // its steps, so a hotkey pressed meanwhile is answered within a step.
    // While a message sent by another thread waits, it answers none (taking
    // one would deliver that message before the start is done).
    void AnswerWaitingPresses();

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Its registrations go with the window.
    struct WindowTraits {
        using Handle = HWND;
        static HWND none() { return nullptr; }
        static void free(HWND window) { DestroyWindow(window); }
    };
    UniqueOwner<WindowTraits> window_;
    Pressed pressed_;
};

class CHotkeyRegistry {
public:
    // `window` registers and unregisters; null registers nothing.
    explicit CHotkeyRegistry(IHotkeyWindow* window) : window_(window) {}
    CHotkeyRegistry(const CHotkeyRegistry&) = delete;
    CHotkeyRegistry& operator=(const CHotkeyRegistry&) = delete;

    // The identifier of the combination of a stored Mod and VirtKey, or of
    // what WM_HOTKEY reports (see HotkeyCombination::Id); -1 for none.
    static int IdOfStored(unsigned mod, unsigned key) { return HotkeyCombination::Stored(mod, key).Id(); }
    static int IdOfPressed(unsigned modifiers, unsigned key) { return HotkeyCombination::Pressed(modifiers, key).Id(); }

    // Shortcut `id` holds `combination` from now on (it lets go of another
    // one it held). The combination is registered unless it is already; a
    // failure means another program has it, and it is tried again whenever
    // a shortcut takes it.
    void Take(int id, HotkeyCombination combination);
    // Shortcut `id` lets go of its combination; the last holder unregisters it.
    void Release(int id);
    // Everything held goes.
    void ReleaseAll();

    // Tries again to register every combination that a shortcut holds but
    // another program had taken; returns how many this program holds now.
    int RetryHeldElsewhere();
    // How many shortcuts hold a combination that another program has.
    int HeldElsewhereCount() const;
    // Whether any combination a shortcut holds is another program's.
    bool AnyHeldElsewhere() const;

    // While a hotkey box records a combination, every combination this
    // program holds is let go with Windows (so the box, not a shortcut, gets
    // the keys) and kept as held; Resume takes them all again, and one that
    // another program took meanwhile turns HeldElsewhere. Counted: only the
    // last Resume of nested Suspends takes them again; an unmatched Resume
    // does nothing. Shortcuts that take a combination meanwhile are
    // registered at the Resume.
    void Suspend();
    void Resume();
    bool Suspended() const { return suspensions_ > 0; }

    // The state of shortcut `id`'s combination.
    HotkeyState StateOf(int id) const;
    // True when this program holds combination `combination`.
    bool IsRegistered(int combination) const;
    // The shortcut ids whose state changed since the last call.
    std::set<int> TakeChanged();

private:
    struct Combination {
        HotkeyCombination keys;
        int holders = 0;          // shortcuts holding it
        bool registered = false;  // RegisterHotKey succeeded (while suspended: is to be taken again)
    };

    IHotkeyWindow* window_;
    std::map<int, Combination> combinations_;
    std::map<int, int> holders_;  // shortcut id -> combination id
    std::set<int> changed_;
    int suspensions_ = 0;
};
