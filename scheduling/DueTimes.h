#pragma once
// When timed tasks fall due, as whole seconds of the clock. The scheduler
// asks for the due times in the seconds it examines and in the minute ahead
// (so it can sleep until the first of them), and at a start or a resume for
// the reminders of the days it was not running.
//
// Local time is read through the clock's own conversion, so daylight saving
// counts as the machine counts it: a local time that the clock skips (spring
// forward) falls due at the first second after the gap, and one that it
// repeats (fall back) is found twice; FiringLedger keeps the second from
// firing.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Clock.h"
#include "core/Records.h"
#include "scheduling/TimeMatch.h"

// The local calendar time of `t` as a count of local seconds; none when the
// clock cannot convert it.
std::optional<std::chrono::local_seconds> LocalSecondsOf(IClock& clock, std::chrono::sys_seconds t);
// A local time formatted for the matchers.
PassTime FormatPassTime(std::chrono::local_seconds local);
// "2026-12-18 09:30" as a reminder's due time is shown (seconds only when
// they are not 00).
std::string DueTimeText(std::chrono::local_seconds local);

// A stretch of UTC seconds with the local time of each, read with one
// conversion per minute and a search where the offset changes.
class LocalTimeline {
public:
    // The seconds [from, to]. The step into `from` counts too, so a pass
    // that begins right after a skipped hour still sees the hour.
    static LocalTimeline Of(IClock& clock, std::chrono::sys_seconds from, std::chrono::sys_seconds to);

    // Local seconds [localFrom, localTo] that fall due at utc = local - offset,
    // or, for the local times skipped by a gap, all at `gapSecond`.
    struct Window {
        std::chrono::local_seconds localFrom, localTo;
        std::chrono::seconds offset{0};
        std::optional<std::chrono::sys_seconds> gapSecond;
    };
    const std::vector<Window>& Windows() const { return windows_; }

    // Longest forward step of the local clock taken as a skipped stretch of
    // local time; a longer one (a change of the time zone) skips nothing.
    static constexpr std::chrono::seconds kLongestGap{3 * 3600};

private:
    std::vector<Window> windows_;
};

// One due time of one task.
struct DueTime {
    std::size_t task = 0;                 // position in the list searched
    std::chrono::sys_seconds at{};        // the second at which it falls due
    std::chrono::local_seconds local{};   // the local time its key names
    bool operator==(const DueTime&) const = default;
};

// Every due time of `tasks` within `timeline`, ordered by the second, then
// by the local time, then by list position.
std::vector<DueTime> FindDueTimes(const TimedTaskList& tasks, const LocalTimeline& timeline);
// The due times of `task` alone, appended to `due` unordered with position
// `index`; `key` is a buffer the caller reuses.
void AppendDueTimes(const TimedTaskRecord& task, std::size_t index, const LocalTimeline& timeline, std::string& key,
                    std::vector<DueTime>& due);

// The local due time that last fired for each task (by its row id, so two
// tasks of one name both fire), so that a local time the clock passes again
// (a fall-back hour, a clock set back) never fires the same task twice.
class FiringLedger {
public:
    // True, and remembered, unless `local` already fired for `task`: it is
    // the local time that fired last, or (an interval task in a repeated
    // hour) less than kLongestGap before it.
    bool Claim(int task, std::chrono::local_seconds local);
    bool Fired(int task, std::chrono::local_seconds local) const;
    void Forget(int task);

private:
    std::unordered_map<int, std::chrono::local_seconds> last_;
};
