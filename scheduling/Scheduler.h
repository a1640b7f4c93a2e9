#pragma once
// The scheduler: its thread, its clock and its stop event. Once at the
// start of every second it looks for the timed tasks due in the seconds
// since its previous pass and hands them, in order, to the runner.
#include <atomic>
#include <ctime>
#include <functional>
#include <optional>

#include "core/Records.h"
#include "core/StopEvent.h"
#include "core/WorkerThread.h"

class IClock;
class CTimedTaskList;

class CScheduler {
public:
    // Runs one due task on the scheduler thread and returns when it has
    // been handled (a reminder: once the main thread has shown it).
    using Runner = std::function<void(const TimedTaskRecord& task)>;

    CScheduler(IClock& clock, const CTimedTaskList& tasks, Runner run);
    // Stops and joins the thread before the list and the runner go.
    ~CScheduler() { Stop(); }
    CScheduler(const CScheduler&) = delete;
    CScheduler& operator=(const CScheduler&) = delete;

    // One pass: examines the current second and, when the previous pass was
    // less than kWindowSeconds ago, every second since it, so no due second
    // is skipped or examined twice. A longer gap (a jump of the clock, a
    // resume from sleep) or a switch turned on again examines the current
    // second only: no backlog fires. Runs on the scheduler thread; tests
    // and benchmarks call it directly while no such thread runs.
    int CheckTimedTasks();
    static constexpr int kWindowSeconds = 60;
    // The thread's body: a pass at each second of the clock until Stop.
    void SchedulerLoop();

    // Starts the thread (once; later calls do nothing). False when the
    // thread could not be started: no timed task fires.
    bool Start();
    // Asks the thread to end, wakes its sleep at once and joins it. A task
    // in flight finishes first; a reminder it waits for is answered by the
    // joining thread.
    void Stop();
    // True once Stop was asked (until the next Start).
    bool Stopping() const { return stop_.IsSet(); }

    // The timed-tasks-enabled switch; on at start.
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_.load(); }

    // Test seam for the thread's start.
    void SetThreadStarter(CWorkerThread::Starter starter) { starter_ = std::move(starter); }

private:
    IClock& clock_;
    const CTimedTaskList& tasks_;
    Runner run_;
    std::atomic<bool> enabled_{true};
    // Scheduler thread only.
    std::optional<std::time_t> lastExamined_;  // last second a pass examined
    bool resumeWithoutBacklog_ = false;         // the switch was off
    StopEvent stop_;
    CWorkerThread::Starter starter_;
    CWorkerThread thread_;  // last: joined before the rest goes
};
