#pragma once
// Time keys of timed tasks and their matchers. A task's time fields are
// joined into a key in a shape chosen by its TimeType; the examined second
// is formatted once into the same shapes, and the two are compared exactly.
#include <ctime>
#include <string>
#include <string_view>

#include "core/Records.h"

// One examined second, formatted once for every matcher of a pass.
struct PassTime {
    char exact[20] = {};  // "%Y-%m-%d-%H-%M-%S"
    char weekday = '0';   // '1' Monday .. '7' Sunday

    std::string_view Exact() const { return std::string_view(exact, 19); }
    std::string_view Yearly() const { return Exact().substr(5); }   // "%m-%d-%H-%M-%S"
    std::string_view Monthly() const { return Exact().substr(8); }  // "%d-%H-%M-%S"
    std::string_view Daily() const { return Exact().substr(11); }   // "%H-%M-%S"
};

// Formats a local calendar time (years 0..9999).
PassTime FormatPassTime(const std::tm& local);

// Each returns true when `key` matches the formatted second.
bool MatchYearly(std::string_view key, const PassTime& now);   // Month-Day-ExactTime
bool MatchMonthly(std::string_view key, const PassTime& now);  // Day-ExactTime
bool MatchDaily(std::string_view key, const PassTime& now);    // ExactTime
// Week "}" ExactTime "}": Week holds weekday numbers joined by '`'.
bool MatchWeekly(std::string_view key, const PassTime& now);
bool MatchExact(std::string_view key, const PassTime& now);    // Year-Month-Day-ExactTime
// ExactTime, on a working day of the process's holiday calendar.
bool MatchWorkday(std::string_view key, const PassTime& now);
// Month-Day-ExactTime, Month and Day a lunar date ("01"-"12", "01"-"30"):
// on that date of the ordinary (not the leap) month, or on the month's last
// day when it is shorter.
bool MatchLunarYearly(std::string_view key, const PassTime& now);
// Week "}" first "}" last "}" minutes: every so many minutes from the first
// time of the day to the last, on the weekdays of Week, or on working days
// when Week is "W".
bool MatchInterval(std::string_view key, const PassTime& now);

using TimeMatcher = bool (*)(std::string_view key, const PassTime& now);

// Builds the time key of `task` into `key` (a buffer the caller reuses, so
// a pass allocates nothing per task) and returns its matcher, or null for a
// TimeType that is none of those above.
TimeMatcher BuildTimeKey(const TimedTaskRecord& task, std::string& key);

// The seconds of the day at which a task can fall due: `first`, then every
// `step` seconds up to `last`. Every type but the interval names one second
// (its key ends in the "%H-%M-%S" of it; the weekly key holds it between
// its two "}"). Whether a day matches does not depend on which of these
// seconds is asked, so one reading decides the whole day.
struct DaySeconds {
    int first = -1;  // -1: the key names no second at all
    int step = 86400;
    int last = -1;
    bool Empty() const { return first < 0 || last < first; }
};
DaySeconds KeyDaySeconds(const TimedTaskRecord& task, std::string_view key);
// The second of the day a time field "HH-MM-SS" names; -1 when none.
int TimeOfDaySecond(std::string_view time);

// The key and matcher of `task` applied to `now`.
bool IsDue(const TimedTaskRecord& task, const PassTime& now, std::string& scratch);
