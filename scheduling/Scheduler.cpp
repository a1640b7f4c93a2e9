#include "scheduling/Scheduler.h"

#include <chrono>
#include <vector>

#include "core/Clock.h"
#include "core/TimedTaskList.h"
#include "scheduling/TimeMatch.h"

CScheduler::CScheduler(IClock& clock, const CTimedTaskList& tasks, Runner run)
    : clock_(clock), tasks_(tasks), run_(std::move(run)) {}

int CScheduler::CheckTimedTasks() {
    using namespace std::chrono;
    const std::time_t now = system_clock::to_time_t(floor<seconds>(clock_.Now()));
    const bool backlogAllowed = !resumeWithoutBacklog_;
    resumeWithoutBacklog_ = false;

    std::time_t first = now;
    if (lastExamined_) {
        const std::time_t last = *lastExamined_;
        // Already examined, or the clock stepped back a little: wait for the
        // clock to pass the last examined second, so nothing fires twice.
        if (now <= last && last - now <= kWindowSeconds) return 1;
        // A pass that came late catches up; a longer gap is a jump of the
        // clock, and its seconds are not fired as a backlog.
        if (now > last && now - last <= kWindowSeconds && backlogAllowed) first = last + 1;
    }
    lastExamined_ = now;

    std::vector<PassTime> passSeconds;
    passSeconds.reserve(static_cast<std::size_t>(now - first + 1));
    for (std::time_t t = first; t <= now; ++t) passSeconds.push_back(FormatPassTime(clock_.ToLocal(t)));

    // The due tasks are copied under the list's mutex, which is released
    // before any of them runs: a reminder waits for the main thread, which
    // may itself be waiting for the mutex to change the list.
    std::vector<TimedTaskRecord> due;
    std::string key;
    for (const PassTime& second : passSeconds) {
        std::vector<TimedTaskRecord> dueNow =
            tasks_.CopyIf([&](const TimedTaskRecord& task) { return IsDue(task, second, key); });
        due.insert(due.end(), std::make_move_iterator(dueNow.begin()), std::make_move_iterator(dueNow.end()));
    }
    // In order of the second, then of the list; each waits for the one
    // before it. A stop ends the pass between two tasks.
    for (const TimedTaskRecord& task : due) {
        if (stop_.IsSet()) break;
        run_(task);
    }
    return 1;
}

void CScheduler::SchedulerLoop() {
    using namespace std::chrono;
    while (!stop_.IsSet()) {
        if (enabled_.load())
            CheckTimedTasks();
        else
            resumeWithoutBacklog_ = true;  // seconds passed while off never fire
        // Sleep to the start of the next second, so every second gets a pass
        // however long this one took. An early wake-up finds its second
        // examined already and sleeps again; a stop wakes it at once.
        clock_.SleepUntil(floor<seconds>(clock_.Now()) + seconds(1), stop_);
    }
}

bool CScheduler::Start() {
    if (thread_.Started()) return true;
    stop_.Reset();
    return thread_.Start([this] { SchedulerLoop(); }, true, starter_);
}

void CScheduler::Stop() {
    stop_.Set();
    thread_.Join();
}
