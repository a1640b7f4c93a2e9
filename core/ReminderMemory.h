#pragma once
// What the scheduler keeps across a restart: the last second it examined
// and, per task (by its row id in timer_info, so two tasks that share a name
// keep two memories), the due second of the last reminder shown and a
// pending snooze. Seconds are UTC seconds since 1970 (64-bit). The store's
// journal keeps them in config.db; the scheduler works without (nothing is
// remembered then).
//
// Called from the scheduler thread and the main thread; an implementation
// guards itself. A failed write returns false and costs at most a reminder
// shown twice.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class IReminderMemory {
public:
    struct TaskState {
        std::optional<std::int64_t> lastShown;
        std::optional<std::int64_t> snoozeUntil;
    };

    virtual ~IReminderMemory() = default;
    virtual std::optional<std::int64_t> LastExamined() = 0;
    virtual bool SaveLastExamined(std::int64_t second) = 0;
    virtual std::map<int, TaskState> TaskStates() = 0;
    // The due seconds of reminders shown, per task id, kept in one write.
    using Shown = std::vector<std::pair<int, std::int64_t>>;
    virtual bool SaveShown(const Shown& shown) = 0;
    virtual bool SaveSnooze(int task, std::optional<std::int64_t> until) = 0;
    virtual bool Forget(int task) = 0;
};
