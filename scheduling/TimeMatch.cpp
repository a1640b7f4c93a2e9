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

bool MatchWeekly(std::string_view key, const PassTime& now) {
    // Field 0 up to the first '}' is the weekday part, field 1 the time.
    const auto close = key.find('}');
    const std::string_view days = key.substr(0, close);
    std::string_view time;
    if (close != std::string_view::npos) {
        time = key.substr(close + 1);
        time = time.substr(0, time.find('}'));
    }
    if (time != now.Daily()) return false;
    // The whole part equal to the weekday is the single-item case of the
    // items split at the grave accent.
    std::size_t start = 0;
    for (;;) {
        const auto end = days.find('`', start);
        const std::string_view item = days.substr(start, end == std::string_view::npos ? end : end - start);
        if (item.size() == 1 && item[0] == now.weekday) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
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
    return nullptr;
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
}  // namespace

int KeySecondOfDay(const TimedTaskRecord& task, std::string_view key) {
    if (task.TimeType == TimeType::Weekly) {
        const auto close = key.find('}');
        if (close == std::string_view::npos) return -1;
        const std::string_view time = key.substr(close + 1);
        return SecondOfDay(time.substr(0, time.find('}')));
    }
    if (key.size() < 8) return -1;
    return SecondOfDay(key.substr(key.size() - 8));
}

bool IsDue(const TimedTaskRecord& task, const PassTime& now, std::string& scratch) {
    const TimeMatcher matcher = BuildTimeKey(task, scratch);
    return matcher != nullptr && matcher(scratch, now);
}
