#pragma once
// The controller: the one place between the store and the windows. It writes
// every change to the store, keeps the in-memory lists in step and tells the
// windows what to show through their contracts. It names no window class.
//
// It is a façade: the lists, the hotkey registry, the scheduler and the
// update service each own their state, and the controller owns them. The
// windows reach the data only through the operations below.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "controller/Contracts.h"
#include "core/Records.h"
#include "lists/ShortcutList.h"
#include "lists/TimedTaskList.h"
#include "core/WorkerThread.h"
#include "scheduling/HotkeyRegistry.h"
#include "scheduling/HotkeyRepeat.h"
#include "scheduling/Scheduler.h"
#include "scheduling/ThreadTimer.h"
#include "scheduling/WorkCalendar.h"
#include "storage/ReminderJournal.h"
#include "update/UpdateService.h"

class CConfigStore;
class CRotatingLog;
struct AutoBackupOutcome;
struct AutorunTarget;
class ISystemCalls;
class IClock;

class VokimoControl {
public:
    VokimoControl(CConfigStore* store, IMainWnd* mainWnd, IVokimoView* shortcutPage,
                  ITaskAdd* taskAdd, ITaskEdit* taskEdit, ICorvaneTimerView* timerPage,
                  ITimerAdd* timerAdd, ITimerEdit* timerEdit, ISetView* setView,
                  ISetBasic* setBasic);
    // Tests hand in their own system seam and clock; the application uses
    // the real ones.
    VokimoControl(CConfigStore* store, IMainWnd* mainWnd, IVokimoView* shortcutPage,
                  ITaskAdd* taskAdd, ITaskEdit* taskEdit, ICorvaneTimerView* timerPage,
                  ITimerAdd* timerAdd, ITimerEdit* timerEdit, ISetView* setView,
                  ISetBasic* setBasic, ISystemCalls& system, IClock& clock);
    // As above, with the application directory in which the store opens
    // "config.db" and the backup directory "bak" is made. Tests that run in
    // parallel give each controller a directory of its own.
    VokimoControl(CConfigStore* store, IMainWnd* mainWnd, IVokimoView* shortcutPage,
                  ITaskAdd* taskAdd, ITaskEdit* taskEdit, ICorvaneTimerView* timerPage,
                  ITimerAdd* timerAdd, ITimerEdit* timerEdit, ISetView* setView,
                  ISetBasic* setBasic, ISystemCalls& system, IClock& clock,
                  const std::string& appDirectory);
    // Stops every thread before the lists they read go.
    ~VokimoControl();
    VokimoControl(const VokimoControl&) = delete;
    VokimoControl& operator=(const VokimoControl&) = delete;

    // Ends the scheduler and the update service and joins their threads
    // (main thread; a reminder on its way is answered meanwhile). From here
    // no task fires and no reminder is published.
    void Stop();

    // --- lists (main thread) ---
    // Every operation that writes the store returns 1, or 0 when the store
    // refused the write: the in-memory list and the rows then stay as they
    // were and the page's ReportStoreFailure says so.
    //
    // Every row the controller adds or rewrites on the shortcut page is
    // followed by ShowHotkeyState for that shortcut. The controller makes
    // the registrations itself (through RegisterHotkey) before it calls
    // RegisterAndAddShortcutRow or RegisterAndUpdateShortcutRow; those two
    // only show the row and must not register again.
    int ListShortcuts(const std::string& category);
    int ListTimedTasks(const std::string& category);
    int CreateShortcut(ShortcutRecord record);
    int CreateTimedTask(TimedTaskRecord record);
    int EditShortcut(int row, ShortcutRecord record);
    int EditTimedTask(TimedTaskRecord record, int row);
    // In memory only (and the hotkeys of the removed shortcuts).
    int RemoveShortcuts(const std::string& name);
    int RemoveTimedTasks(const std::string& name);
    // A page's delete: the stored rows first, then the entries in memory.
    // When the store cannot delete, nothing changes, the page's
    // ReportStoreFailure says so, and 0 is returned.
    int DeleteShortcut(const std::string& name);
    int DeleteTimedTask(const std::string& name);
    // The same for the row `id` (a record's id from the list): two names
    // that read alike in the ANSI code page are still two rows.
    int DeleteShortcut(int id);
    int DeleteTimedTask(int id);
    // The in-memory entry of row `id`; an empty record when there is none.
    ShortcutRecord ShortcutById(int id) const;
    TimedTaskRecord TimedTaskById(int id) const;

    // Fill the in-memory lists from the store, in the store's order, for a
    // page as it initialises (the shortcut list with every hotkey released
    // first). 0 when reading stopped early: the page's ReportStoreFailure
    // then says that its list may be incomplete.
    int LoadShortcutList();
    int LoadTimedTaskList();

    // Reads for the windows (main thread): the stored record of a name
    // (empty when there is none), whether the store holds a name, and the
    // in-memory lists.
    ShortcutRecord GetShortcut(const std::string& name) const;
    bool ShortcutExists(const std::string& name) const;
    TimedTaskRecord GetTimedTask(const std::string& name) const;
    bool TimedTaskExists(const std::string& name) const;
    const ShortcutList& Shortcuts() const { return shortcuts_.Items(); }
    TimedTaskList TimedTasks() const { return timedTasks_.Snapshot(); }
    // True when `task` is an exact time ("精确时间") before the present
    // second of the controller's clock: it would be stored and never fire.
    bool ExactTimeHasPassed(const TimedTaskRecord& task) const;

    // --- launching ---
    // Runs, in list order, every shortcut whose hotkey the controller holds
    // (see HotkeyStateOf) and whose Mod and VirtKey equal the pressed
    // combination. Mod is compared without the extended-key bit 8. A
    // WM_HOTKEY that only repeats a combination still held runs nothing
    // (CHotkeyRepeatFilter): the page calls this from its WM_HOTKEY handler.
    int RunShortcutHotkey(unsigned modifiers, unsigned key);  // main thread
    // The keyboard the repeat filter reads (default: the real one).
    void SetKeyboard(IKeyboard& keyboard) { hotkeyRepeats_.UseKeyboard(keyboard); }
    int RunTimedTask(const TimedTaskRecord& task);            // scheduler thread
    int RunSystemOperation(const std::string& operation);     // either thread
    // A click on a reminder's text: opens the target of an "executepop" task.
    int OpenReminderTarget(const TimedTaskRecord& task);
    // The reminder the scheduler is showing, for the page's WM_USER+1: a
    // copy of it when `sent` is the address the controller handed to
    // ShowReminder for it, else nothing (the message came from elsewhere or
    // too late). Main thread.
    bool TakeReminder(const void* sent, TimedTaskRecord& task);
    // As above, with the local minute at which the scheduler handed it over,
    // as a missed reminder's due time is written ("2026-12-18 09:30"): a
    // reminder is handed over the second it falls due, so this is its due time.
    bool TakeReminder(const void* sent, TimedTaskRecord& task, std::string& dueText);
    // A reminder popped up: plays the system's notification sound unless
    // "config.ini" turns it off ("popsound" = "0"). 1 when it played.
    int PlayReminderSound();

    // --- scheduler ---
    // The thread's body and one pass (see CScheduler).
    void SchedulerLoop() { scheduler_.SchedulerLoop(); }
    int CheckTimedTasks() { return scheduler_.CheckTimedTasks(); }
    static constexpr int kSchedulerWindowSeconds = CScheduler::kWindowSeconds;
    // The second the last pass planned the next one for.
    std::chrono::sys_seconds NextSchedulerWake() const { return scheduler_.NextWake(); }
    // Starts the scheduler thread (main thread, once; later calls do
    // nothing). False when the thread could not be started: no timed task
    // fires, and the caller should tell the user. The holiday calendar
    // kept beside config.db is read first (without one, the embedded years).
    bool StartScheduler() {
        LoadHolidayCalendar(DataDirectory());
        return scheduler_.Start();
    }
    // Ends the scheduler thread: its sleep wakes at once, and it is joined;
    // the last examined second is saved.
    void StopScheduler() { scheduler_.Stop(); }
    void SetSchedulerThreadStarter(CWorkerThread::Starter starter) {
        scheduler_.SetThreadStarter(std::move(starter));
    }
    // The timed-tasks-enabled switch as it stands, and the switch alone
    // (without the marks or the settings file, which the settings paths
    // keep in step). Setting it wakes the scheduler.
    bool TimedTasksEnabled() const { return scheduler_.Enabled(); }
    void SetTimedTasksEnabled(bool on) { scheduler_.SetEnabled(on); }

    // --- reminders and the machine's state (main thread) ---
    // The popup's "稍后提醒": the reminder of `task` comes back `minutes`
    // (5, 10 or 30) from now, through ShowReminder, also after a restart. 1
    // when kept; 0 for another number of minutes or a task not in the list.
    int SnoozeReminder(const TimedTaskRecord& task, int minutes);
    // WM_TIMECHANGE: the next pass runs at once, on the new time.
    void NoticeTimeChange() { scheduler_.Wake(); }
    // PBT_APMSUSPEND and WM_ENDSESSION: the last examined second is saved
    // before the machine sleeps or the session ends.
    void NoticeSuspend() { scheduler_.SaveLastExamined(); }
    void NoticeSessionEnd() { scheduler_.SaveLastExamined(); }
    // PBT_APMRESUMEAUTOMATIC / PBT_APMRESUMESUSPEND: the next pass runs at
    // once and looks back over the sleep for missed reminders.
    void NoticeResume() { scheduler_.NoticeResume(); }
    // The missed reminders the scheduler is showing, for the page's message
    // (as TakeReminder): a copy when `sent` is the address handed to
    // ShowMissedReminders, else nothing. Main thread.
    bool TakeMissedReminders(const void* sent, DueReminderList& reminders);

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
    // Registered: this program holds the combination for `name`.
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
    // How many shortcuts want a combination another program holds, and the
    // tray notice LoadSettings gives at start when there are any.
    int HotkeysHeldElsewhere() const { return hotkeys_.HeldElsewhereCount(); }
    // Those shortcuts, in list order.
    std::vector<ShortcutRecord> ShortcutsHeldElsewhere() const;
    // "“记事本” 的 Ctrl + Alt + N 已被其他程序占用": one such shortcut named
    // with its combination, as its row's tip and the notice say it.
    static std::string HeldHotkeyText(const ShortcutRecord& shortcut);
    // The notice: each of `held` named (the first kNamedInHeldNotice, then
    // how many more), and that they are tried again.
    static constexpr std::size_t kNamedInHeldNotice = 3;
    static std::string HeldHotkeysNotice(const std::vector<ShortcutRecord>& held);
    // What LoadSettings adds to that notice when the scheduler's state
    // tables in config.db have columns this program does not know: the
    // program goes on without that memory and leaves the tables alone.
    static std::string ForeignMemoryNotice(const CReminderJournal::Foreign& foreign);
    // True when this program holds the combination (Mod, VirtKey).
    bool HoldsHotkey(unsigned mod, unsigned key) const { return hotkeys_.IsRegistered(HotkeyIdOf(mod, key)); }
    // ((Mod & 7) << 8) | VirtKey for keys 1..254, otherwise -1.
    static int HotkeyIdOf(unsigned mod, unsigned key) { return CHotkeyRegistry::IdOf(mod, key); }

    // --- settings and backup (main thread) ---
    // At start: applies the stored switches, starts the hotkey retry and
    // says (ShowTrayNotice) how many stored hotkeys another program holds.
    int LoadSettings();
    int ApplySettings();
    int ToggleHotkeys();
    int ToggleTimedTasks();
    int ToggleAutorun();
    int AutoBackup();

    // --- backup, restore, import and export from the settings page (main
    // thread). The page asks for the file; these do the work. ---
    // Copies "config.db" to `path`, replacing a file there; false with a
    // reason in `why` when no good copy was written.
    bool BackupToFile(const std::string& path, std::string* why);
    // Restore and import. Checks that `path` is one of our databases before
    // anything changes; refuses anything else (returns RestoreRefused, `why`
    // says why, nothing touched). Before anything changes it asks the
    // settings page's ConfirmRestore, naming what the chosen file and the
    // current data hold; RestoreCancelled when the answer is no. Otherwise
    // it stages the file as "config.obbak" and asks the application to stop
    // and start again (the restart hook), which it does as every exit does:
    // threads joined, state saved, database closed, mutex released, and
    // then a new visible copy started, whose start applies the restore.
    // RestoreRelaunched without a restart hook means only that the file is
    // staged for the next start.
    enum RestoreResult { RestoreRefused = 0, RestoreRelaunched = 1, RestoreCancelled = 3 };
    int RestoreFromFile(const std::string& path, std::string* why);
    // Set by the application: ends its loop, and starts the program again
    // once everything has stopped.
    void SetRestartHook(std::function<void()> restart) { restart_ = std::move(restart); }

    // A damaged or foreign database found at start (the store only reads
    // it): sets it aside and starts with an empty one, the journal opened
    // on that. Before the lists are loaded and the scheduler started. 1 when
    // done; 0 with the store's reason in `why`, everything as it was.
    int StartEmptyDatabase(std::string* why);
    // The directory of the data files (config.db, config.ini, bak): the
    // store's directory, else the application directory.
    std::string DataDirectory() const;
    // The autorun value's name, and the executable it names (empty: the
    // running one). Tests use their own so they never meet each other.
    void SetAutorunTarget(std::string valueName, std::string exePath) {
        autorunValueName_ = std::move(valueName);
        autorunExePath_ = std::move(exePath);
    }

    // --- update and reporting ---
    int CheckForUpdates();  // the update thread's body, on the calling thread
    bool StartUpdateCheck();
    int ReportUsage(const std::string& action, const std::string& data);
    // The "feedback" report, waited for: `done` hears on the report's thread
    // whether the statistics program sent or kept it. False when no report
    // thread could start (then `done` is never called).
    bool SendFeedback(const std::string& text, std::function<void(ReportOutcome)> done);
    int ShowVersion();
    int OpenWebsite();
    // Opens `folder` in the shell's file window (a crash report's folder).
    int OpenFolder(const std::string& folder);

    // --- the program log (any thread) ---
    // The log the application keeps beside the program; without one nothing
    // is logged. Set before Start.
    void UseLog(CRotatingLog* log) { log_ = log; }
    // One line of ANSI text into the log.
    void Log(const std::string& text);
    // Whether reminders' texts and targets may go into the log: only when
    // "config.ini" asks for it ("logtexts" = "1"), read as the controller
    // is made. Names of tasks are logged either way.
    bool LogsTexts() const { return logTexts_; }

    // The user hid the main window (its close button, Escape, Alt+F4): the
    // first time ever, a tray notice says that the program runs on there
    // and how to quit, and "config.ini" remembers that it was said.
    void NoticeHiddenToTray();
    static const char* const kHiddenToTrayNotice;

private:
    // Every failure the controller tells the user of passes here, so that
    // the log says what the user was told.
    template <class View>
    void Tell(View* view, void (View::*report)(const std::string&), const std::string& text) {
        if (!view) return;
        Log("told: " + text);
        (view->*report)(text);
    }
    void ShowHotkeyStates();
    // Runs the retry timer exactly while a retry is wanted and something is
    // held elsewhere; false only when the system had no timer to give.
    bool KeepHotkeyRetryToHeld();
    // The row ids of the listed shortcuts called `name`.
    std::vector<int> ShortcutIdsOf(const std::string& name) const;
    void ShowShortcutRow(const ShortcutRecord& record);
    // The four switches, each kept in step on the settings page, in the
    // main menu and in its effect.
    bool BringAutorunTo(bool wanted);
    AutoBackupOutcome BackUpToday(bool atStart);
    void ShowAutorun(bool on);
    void ShowHotkeys(bool on);
    void ApplyHotkeys(bool on);
    void ShowTimedTasks(bool on);
    void ApplyTimedTasks(bool on);
    AutorunTarget AutorunTargetOf() const;
    // The switches that one settings path could not write, and why.
    struct SettingWrites {
        std::string names;
        std::string why;
    };
    bool StoreSwitch(const std::string& ini, const char* key, bool on, SettingWrites& unsaved);
    void TellUnsaved(const std::string& ini, const SettingWrites& unsaved);
    void OpenJournal();
    // Whether what goes wrong in reading the store was told at start.
    bool ToldAtStart() const;
    void ForgetTimedTasks(const std::vector<TimedTaskRecord>& removed);
    void ShowReminderOnPage(const TimedTaskRecord& task);
    void ShowMissedOnPage(const DueReminderList& reminders);
    void LogUpdateCheck(int result);

    CConfigStore* store_;
    IMainWnd* mainWnd_;
    IVokimoView* shortcutPage_;
    ITaskAdd* taskAdd_;
    ITaskEdit* taskEdit_;
    ICorvaneTimerView* timerPage_;
    ITimerAdd* timerAdd_;
    ITimerEdit* timerEdit_;
    ISetView* setView_;
    ISetBasic* setBasic_;
    ISystemCalls& system_;
    IClock& clock_;
    std::string appDirectory_;

    std::function<void()> restart_;
    std::string autorunValueName_ = "Orbqikey";
    std::string autorunExePath_;
    CRotatingLog* log_ = nullptr;
    bool logTexts_ = false;

    // The reminder being shown: the address handed to the page, under its
    // mutex (written on the scheduler thread, taken on the main thread).
    std::mutex reminderMutex_;
    const TimedTaskRecord* publishedReminder_ = nullptr;
    std::string publishedDueText_;
    const DueReminderList* publishedMissed_ = nullptr;

    // The services, in the order they depend on each other; destroyed in
    // reverse, so the threads (scheduler, update) end before the lists.
    CShortcutList shortcuts_;
    CTimedTaskList timedTasks_;
    CHotkeyRegistry hotkeys_;
    CHotkeyRepeatFilter hotkeyRepeats_;
    CThreadTimer hotkeyRetry_;
    // The interval StartHotkeyRetry asked for; zero while no retry is wanted.
    std::chrono::milliseconds hotkeyRetryInterval_{0};
    CUpdateService update_;
    // Where the scheduler's memory outlives the process (null without a
    // store); before the scheduler, which saves into it as it stops.
    std::unique_ptr<CReminderJournal> journal_;
    CScheduler scheduler_;
};
