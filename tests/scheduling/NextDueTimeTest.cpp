// The next due second of every time type, across the day, week, month and
// year boundaries, 29 February, the holidays and make-up days, lunar years,
// and a zone with daylight saving.
#include <gtest/gtest.h>

#include "scheduling/DueTimes.h"
#include "scheduling/NextDueTime.h"
#include "tests/driver/FakeClock.h"
#include "tests/driver/RuntimeZone.h"
#include "tests/driver/TimeTask.h"

using namespace testsupport;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// The time of day first: most cases set nothing else.
TimedTaskRecord Task(const char* type, std::string time, std::string year = "", std::string month = "",
                     std::string day = "", std::string week = "") {
    // Only the order of the arguments changes here; the texts go on as given. They have to be in
    // the stored form, as in "08-30-00", since a time written "9-00-00" never falls due.
    return TimeTask(type, std::move(year), std::move(month), std::move(day), std::move(week), std::move(time));
}

// The UTC count is read as local time, which holds only under a UTC clock; the daylight saving
// test below compares seconds directly.
std::string Text(std::optional<sys_seconds> at) {
    return at ? DueTimeText(local_seconds{at->time_since_epoch()}) : std::string("none");
}

}  // namespace

// The search is strictly after the given second, so a task asked at its own due second gets the
// following one. A day that a month lacks is skipped, not moved: the 31st goes from January to
// March, and 29 February goes from 2096 to 2104 because 2100 is no leap year. Lunar dates differ:
// the 30th of a twelfth month with 29 days falls on the 29th, here 2027-02-05, the day before the
// new year.
TEST(NextDueTime, EachTypeAcrossDayWeekMonthAndYearBoundaries) {
    FakeClock clock;  // UTC
    // Weekdays count from 1 for Monday to 7 for Sunday. From Friday at 10:00, that day's 09:30 has
    // passed, so Monday is next.
    const std::string mondayAndFriday = "1`5";
    struct Case {
        const char* what;
        TimedTaskRecord task;
        sys_seconds after;
        const char* expected;
    } cases[] = {
        {"daily, later today", Task(TimeType::Daily, "08-30-00"), FakeClock::Local(2026, 12, 31, 8, 29, 59),
         "2026-12-31 08:30"},
        {"daily, at its second: the next day", Task(TimeType::Daily, "08-30-00"),
         FakeClock::Local(2026, 12, 31, 8, 30), "2027-01-01 08:30"},
        {"daily, a second with seconds", Task(TimeType::Daily, "23-59-59"), FakeClock::Local(2026, 2, 28, 23, 59, 59),
         "2026-03-01 23:59:59"},
        {"weekly, Friday evening to Monday", Task(TimeType::Weekly, "09-30-00", "", "", "", mondayAndFriday),
         FakeClock::Local(2026, 1, 2, 10), "2026-01-05 09:30"},
        {"weekly, Sunday alone", Task(TimeType::Weekly, "20-00-00", "", "", "", "7"), FakeClock::Local(2026, 1, 1),
         "2026-01-04 20:00"},
        {"weekly, no weekday", Task(TimeType::Weekly, "20-00-00"), FakeClock::Local(2026, 1, 1), "none"},
        {"monthly 31st skips the short months", Task(TimeType::Monthly, "12-00-00", "", "", "31"),
         FakeClock::Local(2026, 1, 31, 13), "2026-03-31 12:00"},
        {"monthly across the year", Task(TimeType::Monthly, "00-00-00", "", "", "01"),
         FakeClock::Local(2026, 12, 1, 0, 0, 1), "2027-01-01 00:00"},
        {"monthly 30th: never in February", Task(TimeType::Monthly, "07-00-00", "", "", "30"),
         FakeClock::Local(2028, 1, 30, 8), "2028-03-30 07:00"},
        {"yearly 29 February, next leap year", Task(TimeType::Yearly, "07-05-00", "", "02", "29"),
         FakeClock::Local(2024, 2, 29, 7, 5), "2028-02-29 07:05"},
        {"yearly 29 February, eight years over 2100", Task(TimeType::Yearly, "07-05-00", "", "02", "29"),
         FakeClock::Local(2096, 3, 1), "2104-02-29 07:05"},
        {"yearly 30 February never", Task(TimeType::Yearly, "07-05-00", "", "02", "30"), FakeClock::Local(2026, 1, 1),
         "none"},
        {"exact, ahead", Task(TimeType::Exact, "12-00-00", "2040", "10", "01"), FakeClock::Local(2026, 1, 1),
         "2040-10-01 12:00"},
        {"exact, past", Task(TimeType::Exact, "12-00-00", "2015", "10", "01"), FakeClock::Local(2026, 1, 1), "none"},
        {"workday: the make-up Saturday", Task(TimeType::Workday, "09-00-00"), FakeClock::Local(2026, 2, 13, 18),
         "2026-02-14 09:00"},
        {"workday: over 春节", Task(TimeType::Workday, "09-00-00"), FakeClock::Local(2026, 2, 14, 18),
         "2026-02-24 09:00"},
        {"workday: over 国庆节", Task(TimeType::Workday, "09-00-00"), FakeClock::Local(2026, 9, 30, 10),
         "2026-10-08 09:00"},
        {"workday: into a year without data, Monday to Friday", Task(TimeType::Workday, "09-00-00"),
         FakeClock::Local(2026, 12, 31, 10), "2027-01-01 09:00"},
        {"lunar 正月初一", Task(TimeType::LunarYearly, "09-00-00", "", "01", "01"), FakeClock::Local(2026, 3, 1),
         "2027-02-06 09:00"},
        {"lunar 腊月三十 in a 29-day month", Task(TimeType::LunarYearly, "09-00-00", "", "12", "30"),
         FakeClock::Local(2026, 3, 1), "2027-02-05 09:00"},
        {"lunar: the leap 6th month of 2025 does not repeat", Task(TimeType::LunarYearly, "09-00-00", "", "06", "15"),
         FakeClock::Local(2025, 7, 10), "2026-07-28 09:00"},
        {"unknown type", Task("间隔", "09-00-00"), FakeClock::Local(2026, 1, 1), "none"},
        {"empty type", Task("", "09-00-00"), FakeClock::Local(2026, 1, 1), "none"},
        {"a time of day not in its stored form", Task(TimeType::Daily, "9-00-00"), FakeClock::Local(2026, 1, 1),
         "none"},
    };
    for (const Case& c : cases) {
        const auto next = NextDueTime(clock, c.task, c.after);
        EXPECT_EQ(Text(next), c.expected) << c.what;
        // A task that never falls due gives no end for the window searched below.
        if (!next) continue;
        // The scheduler's own search over the seconds in between agrees.
        const LocalTimeline timeline = LocalTimeline::Of(clock, c.after + 1s, *next);
        // The window begins one second after the start and includes the due second, so the search
        // over a timeline has to find that same second.
        EXPECT_EQ(NextDueTime(c.task, c.after, timeline), next) << c.what;
        if (*next - c.after < days{3}) {
            // The same window, cut one second short, must hold nothing. When the due second
            // follows the start directly, as with 08:29:59 and 08:30, this window ends before it
            // begins and still has to give no result.
            const LocalTimeline before = LocalTimeline::Of(clock, c.after + 1s, *next - 1s);
            EXPECT_EQ(NextDueTime(c.task, c.after, before), std::nullopt) << c.what << ": nothing earlier";
        }
    }
}

// The start and expected values are UTC, although the helper is called Local. Offsets are five
// hours in EST and four in EDT, so 02:30 EDT is 06:30 and 08:00 EST is 13:00.
TEST(NextDueTime, ASkippedHourFallsDueAfterTheGapAndARepeatedOneOnlyAtItsFirstSecond) {
    RuntimeZone zone("EST5EDT");
    FakeClock clock;
    // The fake clock follows the zone set above only with this flag; otherwise it would keep to
    // UTC and there would be no gap to test.
    clock.useRuntimeZone = true;
    // 2026: clocks go forward on 8 March at 02:00 EST (07:00 UTC) and back
    // on 1 November at 02:00 EDT (06:00 UTC).
    const TimedTaskRecord inGap = Task(TimeType::Daily, "02-30-00");
    EXPECT_EQ(NextDueTime(clock, inGap, FakeClock::Local(2026, 3, 7, 8)), FakeClock::Local(2026, 3, 8, 7))
        << "03:00 EDT, the first second after the gap";
    // The shift to the gap's end lasts for that one day. Asking from the shifted second must not
    // give 02:30 again on the same date.
    EXPECT_EQ(NextDueTime(clock, inGap, FakeClock::Local(2026, 3, 8, 7)), FakeClock::Local(2026, 3, 9, 6, 30))
        << "the next day at 02:30 EDT";

    const TimedTaskRecord repeated = Task(TimeType::Daily, "01-30-00");
    // The search starts at 20:00 EDT on the evening before, so both passes of 01:30 lie ahead and
    // the earlier one has to be chosen.
    EXPECT_EQ(NextDueTime(clock, repeated, FakeClock::Local(2026, 11, 1)), FakeClock::Local(2026, 11, 1, 5, 30))
        << "01:30 EDT";
    // By now the clocks are back on EST, so 01:30 on 2 November is 06:30 UTC, 25 hours after the
    // firing before it.
    EXPECT_EQ(NextDueTime(clock, repeated, FakeClock::Local(2026, 11, 1, 5, 30)), FakeClock::Local(2026, 11, 2, 6, 30))
        << "not 01:30 EST an hour later: the local time came already";

    const TimedTaskRecord lunar = Task(TimeType::LunarYearly, "08-00-00", "", "01", "01");
    // The search starts in winter time and passes through a whole summer, so the offset has to be
    // the one in force on the day found, not on the day of asking.
    EXPECT_EQ(NextDueTime(clock, lunar, FakeClock::Local(2026, 3, 1)), FakeClock::Local(2027, 2, 6, 13))
        << "08:00 EST";
    const TimedTaskRecord workday = Task(TimeType::Workday, "09-00-00");
    // The start lies inside the holiday, and 8 October is still in summer time, hence 13:00 UTC
    // for 09:00.
    EXPECT_EQ(NextDueTime(clock, workday, FakeClock::Local(2026, 10, 2)), FakeClock::Local(2026, 10, 8, 13))
        << "09:00 EDT after 国庆节";
}
