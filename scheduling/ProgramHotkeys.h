#pragma once
// Hotkeys limited to one program: such a shortcut acts only while a window
// of that program (by the executable name of its process, in any letter
// case) is in the foreground, and otherwise its keys go on unchanged to
// whoever would have had them. RegisterHotKey takes a combination away from
// every program, so these combinations are read by a low-level keyboard
// hook instead, held only while at least one shortcut has a limit. Every
// other combination stays RegisterHotKey's (CHotkeyRegistry), so a press in
// another program reaches an unlimited shortcut of the same combination.
//
// The hook is installed on a thread of its own, which does nothing but
// handle it: a hook whose thread is busy holds up every key of the session,
// and one that is late too often is removed by Windows without a word, so
// it never waits on the main thread's work (a starting target, a full
// listing). The procedure looks the pressed combination up in the prepared
// table (under a lock the main thread holds only to change it), asks for the
// foreground program only when the combination is in it, and posts each
// shortcut to run to the hotkey window (IHotkeyWindow::PostProgramHotkey),
// whose thread runs it. Every method but the hook procedure's is the main
// thread's.
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/Records.h"
#include "core/UniqueOwner.h"
#include "core/WorkerThread.h"
#include "scheduling/HotkeyRegistry.h"

class ISystemCalls;

class CProgramHotkeys {
public:
    // `window` is told of the presses to run (null: nobody); `system` names
    // the foreground program.
    CProgramHotkeys(IHotkeyWindow* window, ISystemCalls& system) : window_(window), system_(system) {}
    ~CProgramHotkeys() { RemoveHook(); }
    CProgramHotkeys(const CProgramHotkeys&) = delete;
    CProgramHotkeys& operator=(const CProgramHotkeys&) = delete;

    // A program's name as it is compared: without the blanks around it, in
    // lower case.
    static std::string Folded(const std::string& program);

    // Shortcut `id` holds `combination` in `program` from now on (it lets go
    // of what it held); the hook goes in with the first holder. A
    // combination without a key is held by nobody.
    void Take(int id, HotkeyCombination combination, const std::string& program);
    // Shortcut `id` lets go; the hook goes with the last holder.
    void Release(int id);
    void ReleaseAll();
    // Registered while the hook is in (or only suspended), Inactive for a
    // shortcut that holds nothing here or when the system refused the hook.
    HotkeyState StateOf(int id) const;
    // The shortcut ids whose state changed since the last call.
    std::set<int> TakeChanged();

    // While a hotkey box records: the hook is out, so nothing here runs.
    // Counted like CHotkeyRegistry::Suspend.
    void Suspend();
    void Resume();

    bool HookInstalled() const { return hookThread_.Started(); }

    // The shortcuts that one press of `pressed` runs while `foreground`
    // (folded) is the foreground program, in the order they took it; none:
    // the key goes on.
    std::vector<int> Decide(HotkeyCombination pressed, const std::string& foreground) const;

    // One key event of the hook (on its thread), down or up (KBDLLHOOKSTRUCT's vkCode):
    // true when it is swallowed. A combination's key that runs shortcuts is
    // swallowed down, repeated and up; what it runs is posted at the first
    // down only. Modifiers always go on; when Alt or the Windows key is among
    // them, kMaskKey is pressed once through SendInput after the swallowed
    // key, so that the program sees a key between that modifier's press and
    // release and opens no menu (Alt: the window's, Win: the Start menu).
    static constexpr unsigned kMaskKey = 0xE8;  // assigned to nothing
    bool OnKey(unsigned virtualKey, bool down);

    // The hook procedure itself (installed through os::SetWindowsHookExA).
    static LRESULT CALLBACK HookProcedure(int code, WPARAM wParam, LPARAM lParam);

private:
    struct HookTraits {
        using Handle = HHOOK;
        static HHOOK none() { return nullptr; }
        static void free(HHOOK hook);
    };
    struct Holder {
        int id;
        std::string program;  // folded
    };

    void KeepHookToHolders();
    // Starts the hook's thread and waits until it has the hook in; false
    // (no thread left) when the system refused it.
    bool InstallHook();
    void RemoveHook();
    void Changed();
    bool InTable(int combination) const;

    IHotkeyWindow* window_;
    ISystemCalls& system_;
    // Combination id -> its holders in the order they took it: the table the
    // hook reads, changed only by the main thread, under tableLock_.
    mutable std::mutex tableLock_;
    std::map<int, std::vector<Holder>> table_;
    std::map<int, int> holders_;  // shortcut id -> combination id
    std::set<int> changed_;
    CWorkerThread hookThread_;
    std::atomic<DWORD> hookThreadId_{0};
    bool refused_ = false;  // the last try to put the hook in failed
    int suspensions_ = 0;
    // The hook thread's own.
    unsigned held_ = 0;             // the modifiers down, as registered (MOD_*)
    std::set<unsigned> swallowed_;  // keys whose down was swallowed, until their up
};
