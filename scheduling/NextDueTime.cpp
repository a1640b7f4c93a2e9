#include "scheduling/NextDueTime.h"

#include <string>
#include <vector>

#include "core/TimeFields.h"
#include "scheduling/TimeMatch.h"

using namespace std::chrono;

std::optional<sys_seconds> NextDueTime(const TimedTaskRecord& task, sys_seconds after, const LocalTimeline& timeline) {
    std::string key;
    std::vector<DueTime> due;
    AppendDueTimes(task, 0, timeline, key, due);
    std::optional<sys_seconds> next;
    for (const DueTime& time : due)
        if (time.at > after && (!next || time.at < *next)) next = time.at;
    return next;
}

namespace {
constexpr auto Digits = StoredDigits;

// The local days on which `task` can fall due, from `first` on, in order:
// a single day for an exact time, one a year or a month where the type
// names the day, else every day for as long as any such type can go
// without falling due (a lunar date comes back within 385 days, a working
// day within a fortnight).
std::vector<local_days> CandidateDays(const TimedTaskRecord& task, local_days first) {
    std::vector<local_days> days;
    const year_month_day start{first};
    auto add = [&](int y, int m, int d) {
        const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
        if (date.ok() && local_days{date} >= first) days.push_back(local_days{date});
    };
    const int startYear = static_cast<int>(start.year());
    const int startMonth = static_cast<int>(static_cast<unsigned>(start.month()));
    const std::string& type = task.TimeType;
    if (type == TimeType::Exact) {
        const int y = Digits(task.Year, 4), m = Digits(task.Month, 2), d = Digits(task.Day, 2);
        if (y >= 0 && m >= 0 && d >= 0) add(y, m, d);
    } else if (type == TimeType::Yearly) {
        // 29 February comes back after eight years at most (2096, 2104).
        const int m = Digits(task.Month, 2), d = Digits(task.Day, 2);
        if (m >= 0 && d >= 0)
            for (int y = startYear; y <= startYear + 8; ++y) add(y, m, d);
    } else if (type == TimeType::Monthly) {
        const int d = Digits(task.Day, 2);
        if (d >= 0)
            for (int i = 0; i < 13; ++i) {
                const int months = startMonth - 1 + i;
                add(startYear + months / 12, months % 12 + 1, d);
            }
    } else {
        for (int i = 0; i < 400; ++i) days.push_back(first + std::chrono::days{i});
    }
    return days;
}
}  // namespace

std::optional<sys_seconds> NextDueTime(IClock& clock, const TimedTaskRecord& task, sys_seconds after) {
    std::string key;
    const TimeMatcher matcher = BuildTimeKey(task, key);
    if (!matcher) return std::nullopt;
    const DaySeconds seconds = KeyDaySeconds(task, key);
    if (seconds.Empty()) return std::nullopt;
    const auto afterLocal = LocalSecondsOf(clock, after);
    if (!afterLocal) return std::nullopt;
    const auto offset = [&](sys_seconds t) -> std::optional<std::chrono::seconds> {
        const auto l = LocalSecondsOf(clock, t);
        if (!l) return std::nullopt;
        return l->time_since_epoch() - t.time_since_epoch();
    };
    // The second at which the local time `local` first falls due, when that
    // is after `after`.
    const auto resolve = [&](local_seconds local) -> std::optional<sys_seconds> {
        // Where the offset is the same some hours either side, the local
        // time has one second; else the stretch is read as the scheduler
        // reads it, gap and repeat included.
        const sys_seconds guess{local.time_since_epoch()};
        const auto approximate = offset(guess);
        if (!approximate) return std::nullopt;
        const sys_seconds utc = guess - *approximate;
        const std::chrono::seconds reach = LocalTimeline::kLongestGap + hours{1};
        const auto before = offset(utc - reach), at = offset(utc), later = offset(utc + reach);
        if (before && at && later && *before == *at && *at == *later) {
            if (LocalSecondsOf(clock, utc) == local && utc > after) return utc;
            return std::nullopt;
        }
        // A local time the clock repeats fires at its first second only (the
        // scheduler's ledger keeps the second from firing).
        std::vector<DueTime> due;
        AppendDueTimes(task, 0, LocalTimeline::Of(clock, utc - reach, utc + reach), key, due);
        std::optional<sys_seconds> found;
        for (const DueTime& time : due)
            if (time.local == local && (!found || time.at < *found)) found = time.at;
        if (found && *found > after) return found;
        return std::nullopt;
    };
    // From the day before: a repeated hour can put a later second on an
    // earlier local day. A local time more than the longest gap and an hour
    // before `after` cannot fall due after it (only a change of the time
    // zone moves the clock further), so an interval's earlier counts are
    // not converted.
    const local_days first = floor<days>(*afterLocal) - days{1};
    const local_seconds earliest = *afterLocal - LocalTimeline::kLongestGap - hours{1};
    for (const local_days day : CandidateDays(task, first)) {
        if (!matcher(key, FormatPassTime(day + std::chrono::seconds{seconds.first}))) continue;
        long long second = seconds.first;
        if (const long long skip = (earliest - day).count() - seconds.first; skip > 0)
            second += (skip + seconds.step - 1) / seconds.step * seconds.step;
        for (; second <= seconds.last; second += seconds.step)
            if (const auto due = resolve(day + std::chrono::seconds{second})) return due;
    }
    return std::nullopt;
}
