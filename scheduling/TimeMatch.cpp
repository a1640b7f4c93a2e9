#include "scheduling/TimeMatch.h"

#include <chrono>
#include <cstdio>

#include "scheduling/LunarCalendar.h"
#include "scheduling/WorkCalendar.h"

PassTime FormatPassTime(const std::tm& local) {
    PassTime pass;
    // One formatting per examined second; every matcher reads a slice of it.
    std::snprintf(pass.exact, sizeof pass.exact, "%04d-%02d-%02d-%02d-%02d-%02d",
                  (local.tm_year + 1900) % 10000, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    // tm_wday counts from Sunday = 0; the stored weekdays count Sunday as 7.
    pass.weekday = static_cast<char>('0' + (local.tm_wday == 0 ? 7 : local.tm_wday));
    return pass;
}

bool MatchYearly(std::string_view key, const PassTime& now) { return key == now.Yearly(); }
bool MatchMonthly(std::string_view key, const PassTime& now) { return key == now.Monthly(); }
bool MatchDaily(std::string_view key, const PassTime& now) { return key == now.Daily(); }
bool MatchExact(std::string_view key, const PassTime& now) { return key == now.Exact(); }

namespace {
// The two digits at `at` of `text` as a number; -1 when they are not two digits.
int TwoDigits(std::string_view text, std::size_t at) {
    if (text.size() < at + 2) return -1;
    const char hi = text[at], lo = text[at + 1];
    if (hi < '0' || hi > '9' || lo < '0' || lo > '9') return -1;
    return (hi - '0') * 10 + (lo - '0');
}

std::chrono::year_month_day DateOf(const PassTime& now) {
    const std::string_view exact = now.Exact();
    const int year = TwoDigits(exact, 0) * 100 + TwoDigits(exact, 2);
    return {std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(TwoDigits(exact, 5))},
            std::chrono::day{static_cast<unsigned>(TwoDigits(exact, 8))}};
}
}  // namespace

bool MatchWorkday(std::string_view key, const PassTime& now) {
    return key == now.Daily() && CurrentHolidayCalendar()->IsWorkday(DateOf(now));
}

bool MatchLunarYearly(std::string_view key, const PassTime& now) {
    // "MM-DD-" then the time of day.
    if (key.size() != 14 || key[2] != '-' || key[5] != '-' || key.substr(6) != now.Daily()) return false;
    const int month = TwoDigits(key, 0), day = TwoDigits(key, 3);
    if (month < 1 || month > 12 || day < 1 || day > 30) return false;
    const auto lunar = ToLunar(DateOf(now));
    return lunar && LunarDayMatches(*lunar, month, day);
}

namespace {
// The second of the day "HH-MM-SS" names, or -1 when it names none (then
// no formatted time can ever equal it).
int SecondOfDay(std::string_view time) {
    if (time.size() != 8 || time[2] != '-' || time[5] != '-') return -1;
    const int h = TwoDigits(time, 0), m = TwoDigits(time, 3), s = TwoDigits(time, 6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
    return h * 3600 + m * 60 + s;
}

// The fields of a key joined by '}'; field `n`, empty past the end.
std::string_view KeyField(std::string_view key, int n) {
    for (; n > 0; --n) {
        const auto close = key.find('}');
        if (close == std::string_view::npos) return {};
        key = key.substr(close + 1);
    }
    return key.substr(0, key.find('}'));
}

// Whether the weekday part of a key ("1`3`5") names the weekday of `now`:
// the whole part equal to the weekday is the single-item case of the items
// split at the grave accent.
bool NamesWeekday(std::string_view days, const PassTime& now) {
    std::size_t start = 0;
    for (;;) {
        const auto end = days.find('`', start);
        const std::string_view item = days.substr(start, end == std::string_view::npos ? end : end - start);
        if (item.size() == 1 && item[0] == now.weekday) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

int IntervalMinutes(std::string_view text) {
    int minutes = 0;
    if (text.empty() || text.size() > 3) return -1;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        minutes = minutes * 10 + (c - '0');
    }
    return minutes >= TaskInterval::kShortest && minutes <= TaskInterval::kLongest ? minutes : -1;
}

DaySeconds IntervalSeconds(std::string_view key) {
    const int first = SecondOfDay(KeyField(key, 1)), last = SecondOfDay(KeyField(key, 2));
    const int minutes = IntervalMinutes(KeyField(key, 3));
    if (first < 0 || last < first || minutes < 0) return {};
    return {first, minutes * 60, last};
}
}  // namespace

bool MatchWeekly(std::string_view key, const PassTime& now) {
    // Field 0 up to the first '}' is the weekday part, field 1 the time.
    if (KeyField(key, 1) != now.Daily()) return false;
    return NamesWeekday(KeyField(key, 0), now);
}

bool MatchInterval(std::string_view key, const PassTime& now) {
    const DaySeconds seconds = IntervalSeconds(key);
    const int second = SecondOfDay(now.Daily());
    if (seconds.Empty() || second < seconds.first || second > seconds.last ||
        (second - seconds.first) % seconds.step != 0)
        return false;
    const std::string_view days = KeyField(key, 0);
    return days == "W" ? CurrentHolidayCalendar()->IsWorkday(DateOf(now)) : NamesWeekday(days, now);
}

namespace {
void Join(std::string& key, std::initializer_list<const std::string*> fields, char separator) {
    key.clear();
    bool first = true;
    for (const std::string* field : fields) {
        if (!first) key += separator;
        key += *field;
        first = false;
    }
}
}  // namespace

TimeMatcher BuildTimeKey(const TimedTaskRecord& task, std::string& key) {
    const std::string& type = task.TimeType;
    if (type == TimeType::Yearly) {
        Join(key, {&task.Month, &task.Day, &task.ExactTime}, '-');
        return MatchYearly;
    }
    if (type == TimeType::Monthly) {
        Join(key, {&task.Day, &task.ExactTime}, '-');
        return MatchMonthly;
    }
    if (type == TimeType::Daily) {
        key = task.ExactTime;
        return MatchDaily;
    }
    if (type == TimeType::Weekly) {
        key.clear();
        key += task.Week;
        key += '}';
        key += task.ExactTime;
        key += '}';
        return MatchWeekly;
    }
    if (type == TimeType::Exact) {
        Join(key, {&task.Year, &task.Month, &task.Day, &task.ExactTime}, '-');
        return MatchExact;
    }
    if (type == TimeType::Workday) {
        key = task.ExactTime;
        return MatchWorkday;
    }
    if (type == TimeType::LunarYearly) {
        Join(key, {&task.Month, &task.Day, &task.ExactTime}, '-');
        return MatchLunarYearly;
    }
    if (type == TimeType::Interval) {
        key.clear();
        key += task.interval.workdays ? std::string_view("W") : std::string_view(task.Week);
        key += '}';
        key += task.ExactTime;
        key += '}';
        key += task.interval.lastTime;
        key += '}';
        key += std::to_string(task.interval.minutes);
        return MatchInterval;
    }
    return nullptr;
}

int TimeOfDaySecond(std::string_view time) { return SecondOfDay(time); }

DaySeconds KeyDaySeconds(const TimedTaskRecord& task, std::string_view key) {
    if (task.TimeType == TimeType::Interval) return IntervalSeconds(key);
    int second = -1;
    if (task.TimeType == TimeType::Weekly) {
        if (key.find('}') != std::string_view::npos) second = SecondOfDay(KeyField(key, 1));
    } else if (key.size() >= 8) {
        second = SecondOfDay(key.substr(key.size() - 8));
    }
    return {second, 86400, second};
}

bool IsDue(const TimedTaskRecord& task, const PassTime& now, std::string& scratch) {
    const TimeMatcher matcher = BuildTimeKey(task, scratch);
    return matcher != nullptr && matcher(scratch, now);
}
