#pragma once
// The controller's shortcuts: the in-memory list kept in step with the
// store, the global hotkeys registered on the shortcut page's window, and
// the launch of a pressed shortcut. The shortcut page and its dialogs work
// through this part alone.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "controller/Contracts.h"
#include "core/Records.h"
#include "lists/ShortcutList.h"
#include "scheduling/HotkeyRegistry.h"
#include "scheduling/HotkeyRepeat.h"
#include "scheduling/Launcher.h"
#include "scheduling/ThreadTimer.h"

class IKeyboard;
struct ControlShared;

class ShortcutControl {
public:
    ShortcutControl(ControlShared& shared, IVokimoView* page, IKeyboard& keyboard);
    // Stops the retry timer before the registry it reads goes.
    ~ShortcutControl();
    ShortcutControl(const ShortcutControl&) = delete;
    ShortcutControl& operator=(const ShortcutControl&) = delete;

    // --- the list (main thread) ---
    // Every operation that writes the store returns 1, or 0 when the store
    // refused the write: the in-memory list and the rows then stay as they
    // were and the page's ReportStoreFailure says so.
    //
    // Every row added or rewritten on the page is followed by
    // ShowHotkeyState for that shortcut. The registrations are made here
    // (through RegisterHotkey) before AddRegisteredShortcutRow or
    // UpdateRegisteredShortcutRow is called; those two only show the row.
    int ListShortcuts(const std::string& category);
    int CreateShortcut(ShortcutRecord record);
    int EditShortcut(int row, ShortcutRecord record);
    // In memory only (and the hotkeys of the removed shortcuts).
    int RemoveShortcuts(const std::string& name);
    // A page's delete: the stored rows first, then the entries in memory.
    // When the store cannot delete, nothing changes, the page's
    // ReportStoreFailure says so, and 0 is returned. By row `id`, two names
    // that read alike in the ANSI code page are still two rows.
    int DeleteShortcut(const std::string& name);
    int DeleteShortcut(int id);
    // The in-memory entry of row `id`; an empty record when there is none.
    ShortcutRecord ShortcutById(int id) const;
    // Fills the in-memory list from the store, in the store's order, with
    // every hotkey released first. 0 when reading stopped early: the page's
    // ReportStoreFailure then says that its list may be incomplete.
    int LoadShortcutList();
    // The stored record of a name (empty when there is none), whether the
    // store holds a name, and the in-memory list.
    ShortcutRecord GetShortcut(const std::string& name) const;
    bool ShortcutExists(const std::string& name) const;
    const ShortcutList& List() const { return shortcuts_.Items(); }

    // --- launching ---
    // Runs, in list order, every shortcut whose hotkey this program holds
    // (see HotkeyStateOf) and whose Mod and VirtKey equal the pressed
    // combination. Mod is compared without the extended-key bit 8. A
    // WM_HOTKEY that only repeats a combination still held runs nothing
    // (CHotkeyRepeatFilter): the page calls this from its WM_HOTKEY handler.
    // A target that is refused or gone is told through the page's
    // ReportLaunchRefused, once per press, naming the shortcut and the path.
    int RunShortcutHotkey(unsigned modifiers, unsigned key);  // main thread
    int RunSystemOperation(const std::string& operation);     // either thread

    // --- hotkeys (main thread) ---
    // A combination is registered once, under HotkeyIdOf(Mod, VirtKey), on
    // the shortcut page's window, and stays registered while at least one
    // shortcut holds it (see CHotkeyRegistry).
    //
    // RegisterAllHotkeys: every shortcut takes its combination (switch on).
    // UnregisterAllHotkeys: every shortcut lets it go (switch off).
    // CreateShortcut and EditShortcut take the new record's combination
    // whatever the switch; RemoveShortcuts lets the removed ones go.
    int RegisterAllHotkeys();
    int UnregisterAllHotkeys();
    // Around the edit dialog of the shortcut of row `id`: SuspendHotkey
    // before it is shown (so the hotkey control can capture the
    // combination), then either ResumeHotkey on cancel, which takes the
    // unchanged combination again whatever the switch, or EditShortcut on
    // confirm. An EditShortcut that the store refuses resumes the old hotkey
    // itself. The forms by name act on every shortcut of that name.
    int SuspendHotkey(int id);
    int ResumeHotkey(int id);
    int SuspendHotkey(const std::string& name);
    int ResumeHotkey(const std::string& name);
    // While a hotkey box records a combination: every hotkey of the program
    // is let go, so pressing one that a shortcut holds is captured by the
    // box instead of running that shortcut, and nothing runs. Resume takes
    // them all again (one another program took meanwhile is marked held
    // elsewhere). Counted like CHotkeyRegistry::Suspend; a dialog calls
    // Resume once for each Suspend, on every way it closes.
    void SuspendAllHotkeys();
    void ResumeAllHotkeys();
    bool HotkeysSuspended() const { return hotkeys_.Suspended(); }
    // Registered: this program holds the combination for the shortcut.
    // HeldElsewhere: the shortcut wants it, but RegisterHotKey failed; another
    // program holds it. Inactive: it does not hold it (switch off, suspended,
    // unknown name, or no valid key). Each shortcut holds its combination by
    // its row id; by name, this is the first listed shortcut of the name.
    HotkeyState HotkeyStateOf(int id) const { return hotkeys_.StateOf(id); }
    HotkeyState HotkeyStateOf(const std::string& name) const;
    // A combination another program held is tried again: every
    // kHotkeyRetryInterval after StartHotkeyRetry (main thread, whose
    // message loop drives it), and at once by RetryHotkeys (resume, session
    // unlock). Rows of shortcuts that got theirs turn normal through
    // ShowHotkeyState. RetryHotkeys returns how many combinations it got.
    // The timer itself runs only while some combination is held elsewhere,
    // so an idle program with every hotkey its own is never woken by it;
    // HotkeyRetryTimerRunning says whether it runs now.
    static constexpr std::chrono::seconds kHotkeyRetryInterval{30};
    bool StartHotkeyRetry(std::chrono::milliseconds interval = kHotkeyRetryInterval);
    void StopHotkeyRetry();
    int RetryHotkeys();
    bool HotkeyRetryTimerRunning() const { return hotkeyRetry_.Running(); }
    // How many shortcuts want a combination another program holds.
    int HotkeysHeldElsewhere() const { return hotkeys_.HeldElsewhereCount(); }
    // Those shortcuts, in list order.
    std::vector<ShortcutRecord> ShortcutsHeldElsewhere() const;
    // "“记事本” 的 Ctrl + Alt + N 已被其他程序占用": one such shortcut named
    // with its combination, as its row's tip and the notice say it.
    static std::string HeldHotkeyText(const ShortcutRecord& shortcut);
    // The tray notice at start: each of `held` named (the first
    // kNamedInHeldNotice, then how many more), and that they are tried again.
    static constexpr std::size_t kNamedInHeldNotice = 3;
    static std::string HeldHotkeysNotice(const std::vector<ShortcutRecord>& held);
    // True when this program holds the combination (Mod, VirtKey).
    bool HoldsHotkey(unsigned mod, unsigned key) const { return hotkeys_.IsRegistered(HotkeyIdOf(mod, key)); }
    // The identifier of a stored Mod and VirtKey's combination (see
    // HotkeyCombination::Id), otherwise -1.
    static int HotkeyIdOf(unsigned mod, unsigned key) { return CHotkeyRegistry::IdOfStored(mod, key); }

private:
    std::string LaunchRefusedText(const ShortcutRecord& shortcut, LaunchStatus status);
    void ShowHotkeyStates();
    // Runs the retry timer exactly while a retry is wanted and something is
    // held elsewhere; false only when the system had no timer to give.
    bool KeepHotkeyRetryToHeld();
    // The row ids of the listed shortcuts called `name`.
    std::vector<int> ShortcutIdsOf(const std::string& name) const;
    void ShowShortcutRow(const ShortcutRecord& record);

    ControlShared& shared_;
    IVokimoView* page_;
    CShortcutList shortcuts_;
    CHotkeyRegistry hotkeys_;
    CHotkeyRepeatFilter hotkeyRepeats_;
    CThreadTimer hotkeyRetry_;
    // The interval StartHotkeyRetry asked for; zero while no retry is wanted.
    std::chrono::milliseconds hotkeyRetryInterval_{0};
};
