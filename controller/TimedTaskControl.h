#pragma once
// The controller's timed tasks: the in-memory list kept in step with the
// store, the scheduler that fires them, the reminders it hands to the
// timed-task page, snoozes, and the notices of the machine's state that
// wake or save the scheduler. The timed-task page, its dialogs and the
// reminder popup work through this part alone.
#include <chrono>
#include <memory>
#include <string>

#include "controller/Contracts.h"
#include "core/Records.h"
#include "core/WorkerThread.h"
#include "lists/TimedTaskList.h"
#include "scheduling/Launcher.h"
#include "scheduling/Scheduler.h"

class CReminderJournal;
struct ControlShared;

class TimedTaskControl {
public:
    // `mainWnd` (may be null) shows the tray notices of tasks that failed.
    TimedTaskControl(ControlShared& shared, ICorvaneTimerView* page, IMainWnd* mainWnd,
                     CWorkerThread::Starter schedulerThreadStarter);
    // The scheduler stops (as it goes) before the journal and the list it reads.
    ~TimedTaskControl();
    TimedTaskControl(const TimedTaskControl&) = delete;
    TimedTaskControl& operator=(const TimedTaskControl&) = delete;

    // --- the list (main thread) ---
    // As the shortcuts' (see ShortcutControl): 1, or 0 when the store
    // refused the write and the page's ReportStoreFailure said so.
    int ListTimedTasks(const std::string& category);
    int CreateTimedTask(TimedTaskRecord record);
    int EditTimedTask(TimedTaskRecord record, int row);
    // In memory only.
    int RemoveTimedTasks(const std::string& name);
    // The stored rows first, then the entries in memory (by name, or by row id).
    int DeleteTimedTask(const std::string& name);
    int DeleteTimedTask(int id);
    // The in-memory entry of row `id`; an empty record when there is none.
    TimedTaskRecord TimedTaskById(int id) const;
    // Fills the in-memory list from the store; 0 when reading stopped early
    // (the page's ReportStoreFailure then says its list may be incomplete).
    int LoadTimedTaskList();
    TimedTaskRecord GetTimedTask(const std::string& name) const;
    bool TimedTaskExists(const std::string& name) const;
    TimedTaskList List() const { return timedTasks_.Snapshot(); }
    // True when `task` is an exact time ("精确时间") before the present
    // second of the controller's clock: it would be stored and never fire.
    bool ExactTimeHasPassed(const TimedTaskRecord& task) const;

    // --- running ---
    // A task whose target is refused or gone is told through the page's
    // ReportTaskFailure; an "executepop" reminder whose target is gone says
    // so under its text.
    int RunTimedTask(const TimedTaskRecord& task);  // scheduler thread
    // The tray notice of a failed task, once the page brought it to the
    // main thread.
    void TellTaskFailure(const std::string& why);
    // A click on a reminder's text: opens the target of an "executepop"
    // task; 0 when nothing was opened (none, or gone).
    int OpenReminderTarget(const TimedTaskRecord& task);
    // A reminder popped up: plays the system's notification sound unless
    // "config.ini" turns it off ("popsound" = "0"). 1 when it played.
    int PlayReminderSound();
    // Once the program is stopping, no reminder that reaches the page is
    // shown any more (one on its way is answered, not shown).
    bool RemindersClosed() const { return scheduler_.Stopping(); }

    // --- scheduler ---
    // One pass (see CScheduler).
    int CheckTimedTasks() { return scheduler_.CheckTimedTasks(); }
    // The second the last pass planned the next one for.
    std::chrono::sys_seconds NextSchedulerWake() const { return scheduler_.NextWake(); }
    // Starts the scheduler thread (main thread, once; later calls do
    // nothing). False when the thread could not be started: no timed task
    // fires, and the caller should tell the user. The holiday calendar
    // kept beside config.db is read first (without one, the embedded years).
    bool StartScheduler();
    // Ends the scheduler thread: its sleep wakes at once, and it is joined
    // (a reminder on its way is answered meanwhile); the last examined
    // second is saved. From here no task fires and no reminder is shown.
    void StopScheduler() { scheduler_.Stop(); }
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

private:
    // The controller opens the memory as it is made; the settings' paths
    // apply the switches, open the memory again on an empty database and
    // hand it over at a restore.
    friend class SettingsControl;
    friend class VokimoControl;
    // Opens the scheduler's memory in config.db (none for a damaged or
    // foreign file) and reads the switches it starts with.
    void OpenJournal();
    void LookBack(bool on) { scheduler_.SetLookBack(on); }
    // What the start tells when the state tables in config.db have columns
    // this program does not know; empty when they are its own.
    std::string ForeignMemoryNotice() const;
    // A restore: the scheduler ends, and what it examined and showed goes
    // into the staged file.
    void HandOverInto(const std::string& stagedFile);

    std::string TaskRefusedText(const TimedTaskRecord& task, LaunchStatus status) const;
    void ForgetTimedTasks(const std::vector<TimedTaskRecord>& removed);
    void ShowReminderOnPage(const TimedTaskRecord& task);
    // `task`, with a line under its text when it is an "executepop" whose
    // target is gone.
    TimedTaskRecord NotingAMissingTarget(const TimedTaskRecord& task) const;
    void ShowMissedOnPage(const DueReminderList& reminders);

    ControlShared& shared_;
    ICorvaneTimerView* page_;
    IMainWnd* mainWnd_;
    CTimedTaskList timedTasks_;
    // Where the scheduler's memory outlives the process (null without a
    // store); before the scheduler, which saves into it as it stops.
    std::unique_ptr<CReminderJournal> journal_;
    CScheduler scheduler_;
};
