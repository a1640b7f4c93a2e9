#pragma once
// The scheduler: its thread, its clock, its stop and wake events. It sleeps
// until the next second at which a timed task can fall due (a minute at
// most), looks for the tasks due in the seconds since its previous pass and
// hands them, in order, to the runner. It remembers, through an optional
// memory, what it examined and showed, so that reminders missed while the
// program was stopped or the machine slept are shown once, and snoozed
// reminders come back.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "core/Records.h"
#include "core/ReminderMemory.h"
#include "core/StopEvent.h"
#include "core/WorkerThread.h"
#include "scheduling/DueTimes.h"

class IClock;
class CTimedTaskList;

class CScheduler {
public:
    // Runs one due task on the scheduler thread and returns when it has
    // been handled (a reminder: once the main thread has shown it).
    using Runner = std::function<void(const TimedTaskRecord& task)>;
    // What the scheduler shows without running a task: a snoozed reminder
    // coming back, and the reminders missed meanwhile (one list, oldest
    // first). Both on the scheduler thread, returning once shown.
    struct Views {
        std::function<void(const TimedTaskRecord& task)> showReminder;
        std::function<void(const DueReminderList& reminders)> showMissed;
    };

    CScheduler(IClock& clock, const CTimedTaskList& tasks, Runner run, Views views = {});
    // Stops and joins the thread before the list and the runner go.
    ~CScheduler() { Stop(); }
    CScheduler(const CScheduler&) = delete;
    CScheduler& operator=(const CScheduler&) = delete;

    // Before Start: where the scheduler's memory outlives the process (null:
    // nowhere), read at once. With `lookBackAtStart` the first pass looks
    // back on the seconds since the last examined one that memory holds.
    void UseMemory(IReminderMemory* memory, bool lookBackAtStart);

    // One pass: examines every second since the previous pass when that was
    // at most kWindowSeconds ago, else the current second only (a jump of
    // the clock, a sleep of the machine, the switch turned on again), so no
    // due second is skipped or examined twice. Each task fires once per
    // local due time, also when the clock passes that time again. After a
    // start, a resume or a forward jump, the seconds not examined (up to
    // kLookBackDays) are looked back on: their reminders are shown as
    // missed ones, once; their targets do not run late. Then it plans the
    // next pass (NextWake). Runs on the scheduler thread; tests and
    // benchmarks call it directly while no such thread runs.
    int CheckTimedTasks();
    // A wake-up that comes this late after the previous pass still catches
    // up; the thread sleeps at most kLongestSleepSeconds.
    static constexpr int kWindowSeconds = 2 * 60;
    static constexpr int kLongestSleepSeconds = 60;
    static constexpr int kLookBackDays = 7;
    // The last examined second is saved at least this often.
    static constexpr int kSaveEverySeconds = 10 * 60;
    // The second the last pass planned the next one for.
    std::chrono::sys_seconds NextWake() const;
    // The thread's body: a pass, a sleep until the next planned second or a
    // wake, until Stop.
    void SchedulerLoop();

    // Starts the thread (once; later calls do nothing). False when the
    // thread could not be started: no timed task fires.
    bool Start();
    // Asks the thread to end, wakes its sleep at once and joins it, then
    // saves the last examined second. A task in flight finishes first; a
    // reminder it waits for is answered by the joining thread.
    void Stop();
    // True once Stop was asked (until the next Start).
    bool Stopping() const { return stop_.IsSet(); }

    // Any thread: the next pass comes at once (the list or the clock
    // changed). NoticeResume also has it look back over the sleep.
    void Wake() { wake_.Set(); }
    void NoticeResume();
    // Any thread: saves the last examined second now (suspend, session end).
    void SaveLastExamined();

    // Main thread: the reminder of task `id` (its row id) comes back at
    // `until`, also after a restart; a second snooze replaces the first.
    // Forget drops what is kept for a deleted task.
    void Snooze(int id, std::chrono::sys_seconds until);
    static constexpr int kLongestSnoozeMinutes = 30;
    void Forget(int id);

    // The timed-tasks-enabled switch; on at start. Turning it wakes the
    // thread.
    void SetEnabled(bool on) {
        enabled_ = on;
        Wake();
    }
    bool Enabled() const { return enabled_.load(); }
    // The look-back for missed reminders; on unless the settings say "0".
    void SetLookBack(bool on) { lookBackEnabled_ = on; }

    // Test seam for the thread's start.
    void SetThreadStarter(CWorkerThread::Starter starter) { starter_ = std::move(starter); }

private:
    std::optional<std::chrono::sys_seconds> LastExamined() const;
    // The reminders shown, known to this process at once (so none shows
    // twice here) and written to the memory after they showed (emptied).
    void NoteShown(const IReminderMemory::Shown& shown);
    void RecordShown(IReminderMemory::Shown& shown);
    // Whether task `id`'s reminder due at `due` was shown already.
    bool ShownAlready(int id, std::chrono::sys_seconds due, std::chrono::sys_seconds now) const;

    IClock& clock_;
    const CTimedTaskList& tasks_;
    Runner run_;
    Views views_;
    IReminderMemory* memory_ = nullptr;
    std::atomic<bool> enabled_{true};
    std::atomic<bool> lookBackEnabled_{true};
    std::atomic<bool> lookBackPending_{false};  // a start or a resume: look back on the next pass

    // Scheduler thread only. Tasks are known by their row id, never by
    // name: two tasks may share one.
    bool resumeWithoutBacklog_ = false;  // the switch was off
    FiringLedger ledger_;                // the local due time each task last fired
    std::map<int, std::chrono::sys_seconds> lastShown_;  // due second of the last reminder shown
    std::optional<std::chrono::sys_seconds> lastSaved_;

    // Shared with the main thread, each under its mutex.
    mutable std::mutex examinedMutex_;
    std::optional<std::chrono::sys_seconds> lastExamined_;  // last second a pass examined
    std::chrono::sys_seconds nextWake_{};
    std::mutex snoozeMutex_;
    std::map<int, std::chrono::sys_seconds> snoozes_;

    StopEvent stop_;
    StopEvent wake_;  // set: the next sleep ends at once
    CWorkerThread::Starter starter_;
    CWorkerThread thread_;  // last: joined before the rest goes
};
