#pragma once
// The controller's timed tasks: the in-memory list kept in step with the
// store, the scheduler that fires them, the reminders it hands to the
// timed-task page, snoozes, and the notices of the machine's state that
// wake or save the scheduler. The timed-task page, its dialogs and the
// reminder popup work through this part alone.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/Contracts.h"
#include "core/Records.h"
#include "core/WorkerThread.h"
#include "lists/TimedTaskList.h"
#include "scheduling/Launcher.h"
#include "scheduling/Scheduler.h"
#include "scheduling/WorkCalendar.h"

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

    // --- the schedule as the page shows it (main thread) ---
    // When a task falls due next, after the present second of the
    // controller's clock: the second (none when it never falls due again)
    // and its text for the list's "下次" column and the dialogs,
    // "YYYY-MM-DD HH:MM", empty for none. A workday task whose next due year
    // has no holiday data (Monday to Friday stand in) says so after the time:
    // "（无 YYYY 年节假日数据）".
    struct NextDue {
        std::optional<std::chrono::sys_seconds> at;
        std::string text;
    };
    NextDue NextDueOf(const TimedTaskRecord& task) const;
    std::chrono::sys_seconds PresentSecond() const;

    // "导出为日历 (.ics)": every task that falls due again, written to `path`
    // as an iCalendar file (UTF-8). `error` is the Win32 error of the write
    // (0: written, replacing any file there; else no file is left);
    // `unused` names the tasks left out since they never fall due again.
    struct CalendarFile {
        unsigned long error = 0;
        int events = 0;
        std::vector<std::string> unused;
    };
    CalendarFile ExportCalendarTo(const std::string& path) const;

    // "导入节假日日历": reads the holiday calendar `source`, and only when it
    // holds days off or make-up working days keeps it beside config.db
    // (replacing the one there) and schedules by it from now on; the page's
    // "下次" texts follow. `years` are the years the file holds.
    struct HolidayImport {
        HolidayCalendarStatus status = HolidayCalendarStatus::Unreadable;
        std::vector<int> years;
    };
    HolidayImport ImportHolidayCalendar(const std::string& source);

    // --- interval tasks ("间隔") ---
    // What is wrong with an interval task's fields; CreateTimedTask and
    // EditTimedTask store none that is not Ok (and return 0).
    enum class IntervalCheck { Ok, Minutes, Time, LastBeforeFirst, NoDay };
    static IntervalCheck CheckInterval(const TimedTaskRecord& task);
    // Makes `task` an interval task: every `interval.minutes` from
    // `firstTime` ("HH-MM-SS") to interval.lastTime, on `week` ("1`3`5") or
    // on working days. The columns an older program lists say the same as
    // far as they can: ExactTime the first time, Week the weekdays (Monday
    // to Friday for working days); the date columns are emptied.
    static void MakeInterval(TimedTaskRecord& task, const TaskInterval& interval, const std::string& firstTime,
                             const std::string& week);

    // --- quick timers (the tray's "稍后提醒我…") ---
    static constexpr int kQuickTimerChoices[] = {5, 10, 25, 60};
    static constexpr int kLongestQuickTimer = 24 * 60;  // minutes, for the custom choice
    // "25 分钟后提醒": the name and the reminder text of such a task.
    static std::string QuickTimerName(int minutes);
    // Adds a one-time reminder ("精确时间", "pop") at the whole minute at
    // least `minutes` (1..kLongestQuickTimer) from now, listed and edited
    // like any other. 1 when stored; 0 for another number of minutes or a
    // refused write (said by the page's ReportStoreFailure).
    int CreateQuickTimer(int minutes);
    // Deletes the quick timers that fell due more than a day ago and were
    // not edited since (an edit keeps one); the number deleted.
    int RemoveSpentQuickTimers();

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
    // WM_TIMECHANGE: the next pass runs at once, on the new time, and the
    // page's next due times are read on it.
    void NoticeTimeChange();
    // PBT_APMSUSPEND and WM_ENDSESSION: the last examined second is saved
    // before the machine sleeps or the session ends.
    void NoticeSuspend() { scheduler_.SaveLastExamined(); }
    void NoticeSessionEnd() { scheduler_.SaveLastExamined(); }
    // PBT_APMRESUMEAUTOMATIC / PBT_APMRESUMESUSPEND: the next pass runs at
    // once and looks back over the sleep for missed reminders.
    // The page's next due times are read again too: its timer slept with the machine.
    void NoticeResume();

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
