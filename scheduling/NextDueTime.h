#pragma once
// The next second at which a timed task falls due, for every time type:
// the scheduler sleeps until the earliest of them, and the task list shows
// it. The due seconds are those the scheduler fires at (DueTimes.h): a local
// time the clock skips falls due at the first second after the gap, and one
// it repeats is due at its first second (the scheduler's minute ahead also
// sees the second, which its ledger keeps from firing).
#include <chrono>
#include <optional>

#include "core/Clock.h"
#include "core/Records.h"
#include "scheduling/DueTimes.h"

// The first second after `after` at which `task` falls due; none for a
// moment that is past (an exact time), a key that never matches, or a type
// the program does not know.
std::optional<std::chrono::sys_seconds> NextDueTime(IClock& clock, const TimedTaskRecord& task,
                                                    std::chrono::sys_seconds after);
// The same within the seconds of `timeline` only (the scheduler's minute
// ahead, already converted).
std::optional<std::chrono::sys_seconds> NextDueTime(const TimedTaskRecord& task, std::chrono::sys_seconds after,
                                                    const LocalTimeline& timeline);
