// The time keys and the five matchers, on moments set by hand.
#include <gtest/gtest.h>

#include <ctime>

#include "scheduling/TimeMatch.h"
#include "tests/driver/FakeClock.h"
#include "tests/driver/TimeTask.h"

using testsupport::FakeClock;
using testsupport::TimeTask;

namespace {

PassTime At(int year, int month, int day, int hour, int minute, int second) {
    FakeClock clock;
    return FormatPassTime(clock.ToLocal(FakeClock::Local(year, month, day, hour, minute, second)));
}

TimedTaskRecord Task(const char* timeType, std::string year, std::string month, std::string day, std::string week,
                     std::string exactTime) {
    return TimeTask(timeType, std::move(year), std::move(month), std::move(day), std::move(week), std::move(exactTime));
}

bool Due(const TimedTaskRecord& task, const PassTime& now) {
    std::string scratch;
    return IsDue(task, now, scratch);
}

}  // namespace

TEST(TimeMatch, FormatsEverySliceFromOneFormatting) {
    const PassTime now = At(2015, 10, 1, 12, 0, 5);
    EXPECT_EQ(now.Exact(), "2015-10-01-12-00-05");
    EXPECT_EQ(now.Yearly(), "10-01-12-00-05");
    EXPECT_EQ(now.Monthly(), "01-12-00-05");
    EXPECT_EQ(now.Daily(), "12-00-05");
    EXPECT_EQ(now.weekday, '4');  // a Thursday
}

TEST(TimeMatch, WeekdayNumbersRunFromMondayOneToSundaySeven) {
    // 2024-01-01 was a Monday.
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(At(2024, 1, day, 0, 0, 0).weekday, static_cast<char>('0' + day));
    }
}

TEST(TimeMatch, BuildsTheKeysOfTheWorkedExamples) {
    struct Case {
        TimedTaskRecord task;
        const char* key;
    } cases[] = {
        {Task(TimeType::Yearly, "", "05", "01", "", "07-05-00"), "05-01-07-05-00"},
        {Task(TimeType::Monthly, "", "", "15", "", "21-00-00"), "15-21-00-00"},
        {Task(TimeType::Weekly, "", "", "", "1`5", "09-30-00"), "1`5}09-30-00}"},
        {Task(TimeType::Exact, "2015", "10", "01", "", "12-00-00"), "2015-10-01-12-00-00"},
        {Task(TimeType::Daily, "1999", "12", "31", "7", "08-30-00"), "08-30-00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string key;
        EXPECT_NE(BuildTimeKey(c.task, key), nullptr);
        EXPECT_EQ(key, c.key);
    }
}

TEST(TimeMatch, MatchesOnlyTheDueSeconds) {
    const TimedTaskRecord daily = Task(TimeType::Daily, "", "", "", "", "08-30-00");
    const TimedTaskRecord leapDay = Task(TimeType::Yearly, "", "02", "29", "", "00-00-00");
    const TimedTaskRecord the31st = Task(TimeType::Monthly, "", "", "31", "", "12-00-00");
    const TimedTaskRecord monWedFri = Task(TimeType::Weekly, "", "", "", "1`3`5", "20-00-00");
    const TimedTaskRecord sundays = Task(TimeType::Weekly, "", "", "", "7", "10-00-00");
    const TimedTaskRecord noWeekday = Task(TimeType::Weekly, "", "", "", "", "10-00-00");
    const TimedTaskRecord exact = Task(TimeType::Exact, "2015", "10", "01", "", "12-00-00");
    const TimedTaskRecord damaged = Task("", "2015", "10", "01", "7", "12-00-00");
    const TimedTaskRecord unknownType = Task("每小时", "2015", "10", "01", "7", "12-00-00");
    const TimedTaskRecord badForm = Task(TimeType::Daily, "", "", "", "", "8-30-00");

    struct Case {
        const char* what;
        const TimedTaskRecord& task;
        PassTime now;
        bool due;
    } cases[] = {
        {"daily at its second", daily, At(2020, 6, 3, 8, 30, 0), true},
        {"daily on another day", daily, At(2031, 12, 31, 8, 30, 0), true},
        {"daily one second late", daily, At(2020, 6, 3, 8, 30, 1), false},
        {"daily an hour off", daily, At(2020, 6, 3, 9, 30, 0), false},
        {"29 February in a leap year", leapDay, At(2016, 2, 29, 0, 0, 0), true},
        {"29 February in 2000", leapDay, At(2000, 2, 29, 0, 0, 0), true},
        {"1 March after a common year's February", leapDay, At(2015, 3, 1, 0, 0, 0), false},
        {"28 February of a common year", leapDay, At(2015, 2, 28, 0, 0, 0), false},
        {"the 31st of January", the31st, At(2021, 1, 31, 12, 0, 0), true},
        {"the 31st of December", the31st, At(2021, 12, 31, 12, 0, 0), true},
        {"no 31st in April: 1 May", the31st, At(2021, 5, 1, 12, 0, 0), false},
        {"30 April", the31st, At(2021, 4, 30, 12, 0, 0), false},
        {"Monday 20:00", monWedFri, At(2024, 1, 1, 20, 0, 0), true},
        {"Wednesday 20:00", monWedFri, At(2024, 1, 3, 20, 0, 0), true},
        {"Friday 20:00", monWedFri, At(2024, 1, 5, 20, 0, 0), true},
        {"Tuesday 20:00", monWedFri, At(2024, 1, 2, 20, 0, 0), false},
        {"Sunday 20:00", monWedFri, At(2024, 1, 7, 20, 0, 0), false},
        {"Monday 20:01", monWedFri, At(2024, 1, 1, 20, 1, 0), false},
        {"Sunday for \"7\"", sundays, At(2024, 1, 7, 10, 0, 0), true},
        {"Saturday for \"7\"", sundays, At(2024, 1, 6, 10, 0, 0), false},
        {"empty Week on Sunday", noWeekday, At(2024, 1, 7, 10, 0, 0), false},
        {"empty Week on Monday", noWeekday, At(2024, 1, 1, 10, 0, 0), false},
        {"the exact moment", exact, At(2015, 10, 1, 12, 0, 0), true},
        {"the same moment a year later", exact, At(2016, 10, 1, 12, 0, 0), false},
        {"a second after the exact moment", exact, At(2015, 10, 1, 12, 0, 1), false},
        {"empty TimeType", damaged, At(2015, 10, 1, 12, 0, 0), false},
        {"unknown TimeType", unknownType, At(2015, 10, 1, 12, 0, 0), false},
        {"hour not zero-padded", badForm, At(2015, 10, 1, 8, 30, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Due(c.task, c.now), c.due) << "now " << c.now.Exact() << " weekday " << c.now.weekday;
    }
}

TEST(TimeMatch, WeeklyMatcherSplitsItsKeyAtTheBraceAndTheGraveAccent) {
    const PassTime friday = At(2024, 1, 5, 9, 30, 0);
    EXPECT_TRUE(MatchWeekly("5}09-30-00}", friday));
    EXPECT_TRUE(MatchWeekly("1`5}09-30-00}", friday));
    EXPECT_TRUE(MatchWeekly("1`2`3`4`5`6`7}09-30-00}", friday));
    EXPECT_FALSE(MatchWeekly("15}09-30-00}", friday));  // no grave accent: one item "15"
    EXPECT_FALSE(MatchWeekly("1`5", friday));           // no time part
    EXPECT_FALSE(MatchWeekly("1`5}09-31-00}", friday));
    EXPECT_FALSE(MatchWeekly("05}09-30-00}", friday));
}
