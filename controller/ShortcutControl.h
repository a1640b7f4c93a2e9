#pragma once
// The controller's shortcuts: the in-memory list kept in step with the
// store, the global hotkeys registered on the shortcut page's window, and
// the launch of a pressed shortcut. The shortcut page and its dialogs work
// through this part alone.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controller/Contracts.h"
#include "core/Records.h"
#include "lists/ShortcutFilter.h"
#include "lists/ShortcutList.h"
#include "scheduling/HotkeyRegistry.h"
#include "scheduling/HotkeyRepeat.h"
#include "scheduling/ProgramHotkeys.h"
#include "scheduling/Launcher.h"
#include "scheduling/ThreadTimer.h"

class IKeyboard;
struct ControlShared;

// The launcher box, which the launcher hotkey opens (main thread).
class ILauncherBox {
public:
    virtual void OpenLauncher() = 0;

protected:
    ~ILauncherBox() = default;
};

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
    // The listed shortcuts whose combination is `combination`.
    std::vector<const ShortcutRecord*> WithCombination(HotkeyCombination combination) const {
        return shortcuts_.WithCombination(combination);
    }

    // --- launching ---
    // Runs, in list order, every shortcut whose hotkey this program holds
    // (see HotkeyStateOf) and whose Mod and VirtKey equal the pressed
    // combination. Mod is compared without the extended-key bit 8. A
    // WM_HOTKEY that only repeats a combination still held runs nothing
    // (CHotkeyRepeatFilter): the page calls this from its WM_HOTKEY handler.
    // A target that is refused or gone is told through the page's
    // ReportLaunchRefused, once per press, naming the shortcut and the path.
    int RunShortcutHotkey(unsigned modifiers, unsigned key);  // main thread
    // A shortcut limited to one program was pressed in that program (the
    // page's own message, posted by the keyboard hook through
    // IHotkeyWindow::PostProgramHotkey): runs the shortcut of row `id` if it
    // is still so limited and no hotkey box records.
    int RunProgramHotkey(int id);  // main thread
    int RunSystemOperation(const std::string& operation);     // either thread
    // Starts the shortcut of row `id` as its hotkey would, whatever its
    // hotkey's state (the launcher box's Enter). 0 when there is no such
    // shortcut or its target was refused (the page says why).
    int StartShortcut(int id);
    // How often each shortcut was started (row id -> times), by its hotkey
    // or from the launcher box, as the store keeps it; loaded with the list.
    const std::unordered_map<int, unsigned>& Uses() const { return uses_; }

    // --- the launcher box's hotkey (main thread) ---
    // Registered on the shortcut page's window under kLauncherHotkeyId,
    // which no combination's identifier (at most 0xFFE) can be; it comes in
    // as any WM_HOTKEY does and opens `box` instead of running shortcuts.
    static constexpr int kLauncherHotkeyId = 0xB000;
    void UseLauncherBox(ILauncherBox* box) { launcherBox_ = box; }
    // Takes `combination` (no key: none) for the box, letting go of the one
    // it had. False when RegisterHotKey refused it (another program holds
    // it); the box then has no hotkey. While the hotkeys are suspended it is
    // only tried, and taken at the Resume.
    bool SetLauncherHotkey(HotkeyCombination combination);
    HotkeyCombination LauncherHotkey() const { return launcherKeys_; }
    bool HoldsLauncherHotkey() const { return launcherRegistered_; }

    // --- the launcher box's search (main thread) ---
    // BeginLauncherSearch takes a copy of every shortcut as it is now and
    // builds the finder over it, once per opening of the box; the rows the
    // box shows stay those of the copy even if the list changes while it is
    // open. FindForLauncher gives positions in that copy (most used first),
    // LauncherRow the copy's record at a position (null outside it).
    void BeginLauncherSearch();
    std::vector<std::size_t> FindForLauncher(std::string_view query) const;
    const ShortcutRecord* LauncherRow(std::size_t position) const;
    void EndLauncherSearch();

    // --- hotkeys (main thread) ---
    // A combination is registered once, under HotkeyIdOf(Mod, VirtKey), on
    // the shortcut page's window, and stays registered while at least one
    // shortcut holds it (see CHotkeyRegistry). A shortcut limited to one
    // program (ShortcutRecord::program) registers nothing: the keyboard
    // hook of CProgramHotkeys reads its combination, and it is Registered
    // while that hook is in.
    //
    // RegisterAllHotkeys: every shortcut takes its combination (switch on).
    // UnregisterAllHotkeys: every shortcut lets it go (switch off).
    // CreateShortcut and EditShortcut take the new record's combination
    // whatever the switch; RemoveShortcuts lets the removed ones go.
    int RegisterAllHotkeys();
    int UnregisterAllHotkeys();
    // The program's stop: every combination is let go as by
    // UnregisterAllHotkeys, but no row is told, since the page goes with the
    // program (the page redraws for each row told: at ten thousand
    // shortcuts, half a second of the exit).
    void ReleaseHotkeysAtStop();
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
    HotkeyState HotkeyStateOf(int id) const;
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
    // The entry at `position` of the list takes the combination the list read
    // for it when it came in, registered or, limited to a program, hooked.
    void TakeCombinationOfEntry(std::size_t position);
    // Shortcut `id` lets go of its combination, either kind.
    void ReleaseCombination(int id);
    std::string LaunchRefusedText(const ShortcutRecord& shortcut, LaunchStatus status);
    void ShowHotkeyStates();
    // Runs the retry timer exactly while a retry is wanted and something is
    // held elsewhere; false only when the system had no timer to give.
    bool KeepHotkeyRetryToHeld();
    // The row ids of the listed shortcuts called `name`.
    std::vector<int> ShortcutIdsOf(const std::string& name) const;
    void ShowShortcutRow(const ShortcutRecord& record);
    // Runs `shortcut`'s target and counts the start; false when refused.
    bool Launch(const ShortcutRecord& shortcut);
    // A "文本" shortcut's text into the program in front, pasted or typed
    // as config.ini says.
    LaunchStatus PutText(const ShortcutRecord& shortcut);
    void RegisterLauncherHotkey();
    void UnregisterLauncherHotkey();

    ControlShared& shared_;
    IVokimoView* page_;
    IKeyboard& keyboard_;
    CShortcutList shortcuts_;
    CHotkeyRegistry hotkeys_;
    CProgramHotkeys programHotkeys_;
    CHotkeyRepeatFilter hotkeyRepeats_;
    CThreadTimer hotkeyRetry_;
    // The interval StartHotkeyRetry asked for; zero while no retry is wanted.
    std::chrono::milliseconds hotkeyRetryInterval_{0};
    std::unordered_map<int, unsigned> uses_;
    ILauncherBox* launcherBox_ = nullptr;
    HotkeyCombination launcherKeys_;
    bool launcherRegistered_ = false;
    ShortcutList launcherRows_;
    std::unique_ptr<CShortcutFilter> launcherFilter_;
};
