#include "scheduling/Scheduler.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "core/Clock.h"
#include "core/ReminderMemory.h"
#include "lists/TimedTaskList.h"
#include "scheduling/NextDueTime.h"

using namespace std::chrono;

namespace {
bool IsReminder(const TimedTaskRecord& task) {
    return task.ModeType == ModeType::Pop || task.ModeType == ModeType::ExecutePop;
}

struct DueTask {
    TimedTaskRecord task;
    DueTime when;
};

struct Snoozed {
    int id;
    sys_seconds until;
    std::optional<TimedTaskRecord> task;  // none: the task is gone
};

sys_seconds SecondOf(std::int64_t count) { return sys_seconds{seconds(count)}; }
std::int64_t CountOf(sys_seconds second) { return second.time_since_epoch().count(); }
}  // namespace

CScheduler::CScheduler(IClock& clock, const CTimedTaskList& tasks, Runner run, Views views)
    : clock_(clock), tasks_(tasks), run_(std::move(run)), views_(std::move(views)) {}

void CScheduler::UseMemory(IReminderMemory* memory, bool lookBackAtStart) {
    memory_ = memory;
    if (!memory_) return;
    // A second recorded later than now was recorded while the clock was
    // ahead: it tells nothing about what this clock has passed, and taken
    // as known it would silence every reminder until the clock got there.
    const sys_seconds now = NowSeconds(clock_);
    if (const auto last = memory_->LastExamined(); last && SecondOf(*last) <= now) {
        std::lock_guard<std::mutex> lock(examinedMutex_);
        lastExamined_ = SecondOf(*last);
        lookBackPending_ = lookBackAtStart;
    }
    std::lock_guard<std::mutex> lock(snoozeMutex_);
    for (const auto& [id, state] : memory_->TaskStates()) {
        if (state.lastShown) {
            const sys_seconds shown = SecondOf(*state.lastShown);
            if (shown <= now) lastShown_[id] = shown;
            // The local time itself did fire: a clock set back a little
            // across the restart does not show it twice.
            if (const auto local = LocalSecondsOf(clock_, shown)) ledger_.Claim(id, *local);
        }
        // No snooze reaches further than the longest one from now: one that
        // does was given while the clock was ahead, and comes back at once
        // rather than when the clock gets there.
        if (state.snoozeUntil) {
            const sys_seconds until = SecondOf(*state.snoozeUntil);
            snoozes_[id] = until <= now + minutes(kLongestSnoozeMinutes) ? until : now;
        }
    }
}

bool CScheduler::ShownAlready(int task, sys_seconds due, sys_seconds now) const {
    const auto shown = lastShown_.find(task);
    // Later than now: shown while the clock was ahead, so unknown.
    return shown != lastShown_.end() && shown->second <= now && due <= shown->second;
}

std::optional<sys_seconds> CScheduler::LastExamined() const {
    std::lock_guard<std::mutex> lock(examinedMutex_);
    return lastExamined_;
}

sys_seconds CScheduler::NextWake() const {
    std::lock_guard<std::mutex> lock(examinedMutex_);
    return nextWake_;
}

void CScheduler::SaveLastExamined() {
    const auto last = LastExamined();
    if (memory_ && last) memory_->SaveLastExamined(CountOf(*last));
}

void CScheduler::NoteShown(const IReminderMemory::Shown& shown) {
    for (const auto& [task, due] : shown) lastShown_[task] = SecondOf(due);
}

void CScheduler::RecordShown(IReminderMemory::Shown& shown) {
    // Written once the reminders are on the screen: the journal's commit
    // waits for the disk (up to a second on a busy machine), and a reminder
    // must show within its second. Only a power cut or a kill during that
    // commit can show one of them again at the next start.
    if (memory_ && !shown.empty()) memory_->SaveShown(shown);
    shown.clear();
}

int CScheduler::CheckTimedTasks() {
    const sys_seconds now = NowSeconds(clock_);
    const bool backlogAllowed = !resumeWithoutBacklog_;
    resumeWithoutBacklog_ = false;
    const bool lookBack = lookBackPending_.exchange(false);
    const std::optional<sys_seconds> last = LastExamined();
    const seconds window{kWindowSeconds};

    // This pass fires in the seconds [*first, now]; none when the clock
    // stepped back a little and only has to pass the last examined second
    // again. It looks back on [*missedFrom, now) for missed reminders.
    std::optional<sys_seconds> first = now;
    std::optional<sys_seconds> missedFrom;
    if (!last) {
        // The very first pass: the current second only.
    } else if (now <= *last) {
        if (*last - now <= window) first.reset();
    } else if (!backlogAllowed) {
        // Seconds that passed while the switch was off never fire.
    } else if (lookBack || now - *last > window) {
        missedFrom = std::max(*last + seconds(1), now - days(kLookBackDays));
    } else {
        first = *last + seconds(1);
    }
    // The latest second examined once this pass is done.
    const sys_seconds examinedTo = first ? now : *last;

    // The minute ahead is searched with the seconds examined, so the thread
    // can sleep until the first due time in it.
    const sys_seconds scanFrom = first ? *first : examinedTo + seconds(1);
    const sys_seconds horizon = examinedTo + seconds(kLongestSleepSeconds);
    const LocalTimeline ahead = LocalTimeline::Of(clock_, scanFrom, horizon);
    const bool lookingBack = missedFrom && lookBackEnabled_.load();
    const LocalTimeline behind =
        lookingBack ? LocalTimeline::Of(clock_, *missedFrom, now - seconds(1)) : LocalTimeline();

    std::map<int, sys_seconds> snoozes;
    {
        std::lock_guard<std::mutex> lock(snoozeMutex_);
        snoozes = snoozes_;
    }
    // Copied under the list's mutex, which is released before any task runs:
    // a reminder waits for the main thread, which may itself be waiting for
    // the mutex to change the list.
    std::vector<DueTask> due, missed;
    std::vector<Snoozed> snoozed;
    std::optional<sys_seconds> nextDue;
    tasks_.Read([&](const TimedTaskList& tasks) {
        if (first)
            for (const DueTime& time : FindDueTimes(tasks, ahead))
                if (time.at <= now) due.push_back({tasks[time.task], time});
        for (const TimedTaskRecord& task : tasks)
            if (const auto at = NextDueTime(task, now, ahead); at && (!nextDue || *at < *nextDue)) nextDue = at;
        if (lookingBack)
            for (const DueTime& time : FindDueTimes(tasks, behind))
                if (IsReminder(tasks[time.task])) missed.push_back({tasks[time.task], time});
        for (const auto& [id, until] : snoozes) {
            if (until > now) continue;
            const auto task =
                std::find_if(tasks.begin(), tasks.end(), [&](const TimedTaskRecord& t) { return t.id == id; });
            snoozed.push_back({id, until, std::nullopt});
            if (task != tasks.end()) snoozed.back().task = *task;
        }
    });
    for (const auto& [id, until] : snoozes)
        if (until > now && (!nextDue || until < *nextDue)) nextDue = until;
    {
        std::lock_guard<std::mutex> lock(examinedMutex_);
        lastExamined_ = examinedTo;
        // Never more than a minute of the clock as it stands now, also when
        // it stepped back behind the last examined second.
        const sys_seconds latest = std::min(horizon, now + seconds(kLongestSleepSeconds));
        nextWake_ = nextDue && *nextDue < latest ? *nextDue : latest;
    }

    // Missed reminders: each task's latest due time not shown yet, in one
    // list, oldest first.
    if (!missed.empty()) {
        std::map<int, const DueTask*> latest;
        for (const DueTask& entry : missed) {
            if (ShownAlready(entry.task.id, entry.when.at, now)) continue;
            if (ledger_.Fired(entry.task.id, entry.when.local)) continue;
            latest[entry.task.id] = &entry;  // in time order, so the latest stays
        }
        std::vector<const DueTask*> order;
        for (const auto& [id, entry] : latest) order.push_back(entry);
        std::sort(order.begin(), order.end(), [](const DueTask* l, const DueTask* r) {
            return std::tie(l->when.at, l->when.task) < std::tie(r->when.at, r->when.task);
        });
        DueReminderList reminders;
        IReminderMemory::Shown shown;
        for (const DueTask* entry : order) {
            shown.emplace_back(entry->task.id, CountOf(entry->when.at));
            ledger_.Claim(entry->task.id, entry->when.local);
            reminders.push_back({entry->task, CountOf(entry->when.at), DueTimeText(entry->when.local)});
        }
        NoteShown(shown);
        if (!reminders.empty() && views_.showMissed && !stop_.IsSet()) views_.showMissed(reminders);
        RecordShown(shown);
    }

    // Snoozed reminders come back as reminders, whatever the task's target.
    for (const Snoozed& entry : snoozed) {
        {
            // A snooze given again meanwhile stays.
            std::lock_guard<std::mutex> lock(snoozeMutex_);
            const auto pending = snoozes_.find(entry.id);
            if (pending == snoozes_.end() || pending->second != entry.until) continue;
            snoozes_.erase(pending);
        }
        // Cleared once it is back on the screen, for the reason above.
        if (entry.task && views_.showReminder && !stop_.IsSet()) views_.showReminder(*entry.task);
        if (memory_) memory_->SaveSnooze(entry.id, std::nullopt);
    }

    // In order of the second, then of the list; each waits for the one
    // before it. A local due time fires once, however often the clock
    // passes it. A stop ends the pass between two tasks. The reminders of
    // one second are written in one commit after the last of them shows,
    // or before a target runs, which may take its time.
    IReminderMemory::Shown shown;
    for (const DueTask& entry : due) {
        if (stop_.IsSet()) break;
        if (!ledger_.Claim(entry.task.id, entry.when.local)) continue;
        if (IsReminder(entry.task)) {
            if (ShownAlready(entry.task.id, entry.when.at, now)) continue;
            shown.emplace_back(entry.task.id, CountOf(entry.when.at));
            NoteShown({shown.back()});
        } else {
            RecordShown(shown);
        }
        run_(entry.task);
    }
    RecordShown(shown);

    // Counted from the first pass; the stop, a suspend and the session's
    // end save it too.
    if (!lastSaved_ || now < *lastSaved_) lastSaved_ = now;
    if (first && now - *lastSaved_ >= seconds(kSaveEverySeconds)) {
        lastSaved_ = now;
        SaveLastExamined();
    }
    return 1;
}

void CScheduler::SchedulerLoop() {
    while (!stop_.IsSet()) {
        // A wake that comes during the pass is kept for the sleep after it.
        wake_.Reset();
        sys_seconds wake;
        if (enabled_.load()) {
            CheckTimedTasks();
            wake = NextWake();
        } else {
            resumeWithoutBacklog_ = true;  // seconds passed while off never fire
            wake = NowSeconds(clock_) + seconds(kLongestSleepSeconds);
        }
        if (stop_.IsSet()) break;
        clock_.SleepUntil(wake, wake_);
    }
}

bool CScheduler::Start() {
    if (thread_.Started()) return true;
    stop_.Reset();
    return thread_.Start([this] { SchedulerLoop(); }, true, starter_);
}

void CScheduler::Stop() {
    stop_.Set();
    wake_.Set();
    thread_.Join();
    SaveLastExamined();
}

void CScheduler::NoticeResume() {
    lookBackPending_ = true;
    Wake();
}

void CScheduler::Snooze(int task, sys_seconds until) {
    {
        std::lock_guard<std::mutex> lock(snoozeMutex_);
        snoozes_[task] = until;
    }
    if (memory_) memory_->SaveSnooze(task, CountOf(until));
    Wake();
}

void CScheduler::Forget(int task) {
    {
        std::lock_guard<std::mutex> lock(snoozeMutex_);
        snoozes_.erase(task);
    }
    if (memory_) memory_->Forget(task);
    Wake();
}
