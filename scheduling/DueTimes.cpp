#include "scheduling/DueTimes.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

using namespace std::chrono;

std::optional<local_seconds> LocalSecondsOf(IClock& clock, sys_seconds t) {
    const std::tm tm = clock.ToLocal(t);
    const year_month_day date{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                              day{static_cast<unsigned>(tm.tm_mday)}};
    // An all-zero tm is the clock's "cannot convert".
    if (tm.tm_mday == 0 || !date.ok()) return std::nullopt;
    return local_days{date} + hours(tm.tm_hour) + minutes(tm.tm_min) + seconds(tm.tm_sec);
}

namespace {
std::tm CalendarOf(local_seconds local) {
    const local_days date = floor<days>(local);
    const year_month_day ymd{date};
    const hh_mm_ss<seconds> time{local - date};
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_hour = static_cast<int>(time.hours().count());
    tm.tm_min = static_cast<int>(time.minutes().count());
    tm.tm_sec = static_cast<int>(time.seconds().count());
    tm.tm_wday = static_cast<int>(weekday{date}.c_encoding());
    return tm;
}
}  // namespace

PassTime FormatPassTime(local_seconds local) { return FormatPassTime(CalendarOf(local)); }

std::string DueTimeText(local_seconds local) {
    const std::tm tm = CalendarOf(local);
    char text[32];
    if (tm.tm_sec == 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

namespace {
// Local time minus UTC at `t`.
std::optional<seconds> OffsetAt(IClock& clock, sys_seconds t) {
    const auto local = LocalSecondsOf(clock, t);
    if (!local) return std::nullopt;
    return local->time_since_epoch() - t.time_since_epoch();
}

void Append(std::vector<LocalTimeline::Window>& windows, sys_seconds from, sys_seconds to, seconds offset) {
    const local_seconds localFrom{from.time_since_epoch() + offset};
    const local_seconds localTo{to.time_since_epoch() + offset};
    if (!windows.empty()) {
        LocalTimeline::Window& last = windows.back();
        if (!last.gapSecond && last.offset == offset && last.localTo + seconds(1) == localFrom) {
            last.localTo = localTo;
            return;
        }
    }
    windows.push_back({localFrom, localTo, offset, std::nullopt});
}

// The local times skipped where the offset grows from `before` to `after`
// at second `at` (the first second of the new offset).
void AppendGap(std::vector<LocalTimeline::Window>& windows, sys_seconds at, seconds before, seconds after) {
    if (after <= before || after - before > LocalTimeline::kLongestGap) return;
    const local_seconds lastBefore{(at - seconds(1)).time_since_epoch() + before};
    const local_seconds firstAfter{at.time_since_epoch() + after};
    if (lastBefore + seconds(1) > firstAfter - seconds(1)) return;
    windows.push_back({lastBefore + seconds(1), firstAfter - seconds(1), seconds(0), at});
}
}  // namespace

LocalTimeline LocalTimeline::Of(IClock& clock, sys_seconds from, sys_seconds to) {
    LocalTimeline timeline;
    if (to < from) return timeline;
    std::vector<Window>& windows = timeline.windows_;

    std::optional<seconds> offA = OffsetAt(clock, from);
    if (const auto before = OffsetAt(clock, from - seconds(1)); before && offA) AppendGap(windows, from, *before, *offA);

    // The offset is read at every minute; between two equal readings it is
    // taken as constant (no zone changes its offset twice within a minute),
    // and between two different ones the change is searched for.
    constexpr seconds kStep{60};
    sys_seconds a = from;
    for (;;) {
        const sys_seconds b = std::min(a + kStep, to);
        if (b == a) {
            if (offA) Append(windows, a, a, *offA);
            break;
        }
        const std::optional<seconds> offB = OffsetAt(clock, b);
        if (offA && offB && *offA == *offB) {
            Append(windows, a, b - seconds(1), *offA);
        } else if (offA && offB) {
            sys_seconds lo = a, hi = b;
            std::optional<seconds> offHi = offB;
            while (hi - lo > seconds(1)) {
                const sys_seconds mid = lo + (hi - lo) / 2;
                const std::optional<seconds> offMid = OffsetAt(clock, mid);
                if (offMid && *offMid == *offA) {
                    lo = mid;
                } else {
                    hi = mid;
                    offHi = offMid;
                }
            }
            Append(windows, a, hi - seconds(1), *offA);
            if (offHi) {
                AppendGap(windows, hi, *offA, *offHi);
                if (hi < b) Append(windows, hi, b - seconds(1), *offHi);
            }
        }
        // Seconds the clock cannot convert (beyond the runtime's last year)
        // are never due.
        a = b;
        offA = offB;
    }
    return timeline;
}

namespace {
constexpr long long kDay = 86400;

long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

void AppendDueTimes(const TimedTaskRecord& task, std::size_t index, const LocalTimeline& timeline, std::string& key,
                    std::vector<DueTime>& due) {
    const TimeMatcher matcher = BuildTimeKey(task, key);
    if (!matcher) return;
    const DaySeconds seconds = KeyDaySeconds(task, key);
    if (seconds.Empty()) return;
    for (const LocalTimeline::Window& window : timeline.Windows()) {
        const long long from = window.localFrom.time_since_epoch().count();
        const long long to = window.localTo.time_since_epoch().count();
        for (long long day = FloorDiv(from, kDay) * kDay; day <= to; day += kDay) {
            // The task's seconds of this day that lie in the window.
            const long long lo = std::max<long long>(from - day, seconds.first);
            const long long hi = std::min<long long>(to - day, seconds.last);
            if (lo > hi) continue;
            long long second = seconds.first + (lo - seconds.first + seconds.step - 1) / seconds.step * seconds.step;
            for (; second <= hi; second += seconds.step) {
                const local_seconds at{std::chrono::seconds(day + second)};
                // A day that does not match at one of the seconds matches at none.
                if (!matcher(key, FormatPassTime(at))) break;
                if (window.gapSecond) {
                    // The local times a gap skips fall due once together,
                    // and not at all when the task falls due right after it.
                    const local_seconds after = window.localTo + std::chrono::seconds(1);
                    if (!matcher(key, FormatPassTime(after))) due.push_back({index, *window.gapSecond, at});
                    break;
                }
                due.push_back({index, sys_seconds{at.time_since_epoch() - window.offset}, at});
            }
        }
    }
}

std::vector<DueTime> FindDueTimes(const TimedTaskList& tasks, const LocalTimeline& timeline) {
    std::vector<DueTime> due;
    std::string key;
    for (std::size_t i = 0; i < tasks.size(); ++i) AppendDueTimes(tasks[i], i, timeline, key, due);
    std::sort(due.begin(), due.end(), [](const DueTime& l, const DueTime& r) {
        return std::tie(l.at, l.local, l.task) < std::tie(r.at, r.local, r.task);
    });
    return due;
}

namespace {
// Whether `local` counts as fired when `last` fired: the same local time,
// or (an interval task's earlier firings in an hour the clock repeats) one
// a little before it. A task of one second a day never has two due times
// so close, so for it this is the same local time alone.
bool FiredBy(local_seconds last, local_seconds local) {
    return local <= last && last - local < LocalTimeline::kLongestGap;
}
}  // namespace

bool FiringLedger::Claim(int task, local_seconds local) {
    const auto [entry, added] = last_.try_emplace(task, local);
    if (added) return true;
    if (FiredBy(entry->second, local)) return false;
    entry->second = local;
    return true;
}

bool FiringLedger::Fired(int task, local_seconds local) const {
    const auto entry = last_.find(task);
    return entry != last_.end() && FiredBy(entry->second, local);
}

void FiringLedger::Forget(int task) { last_.erase(task); }
