// Interval tasks ("间隔"): every N minutes from a first to a last time of the
// day, on weekdays or working days; their due seconds, across a day's end and
// daylight saving, and how the scheduler fires and sleeps for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "scheduling/DueTimes.h"
#include "scheduling/NextDueTime.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/FakeClock.h"
#include "tests/driver/RuntimeZone.h"
#include "tests/driver/TimeTask.h"

using namespace testsupport;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// The first time travels in TimeTask's ordinary time-of-day slot, while the minutes, the last time
// and the working-day flag go into the record's interval part. Weekdays are digits parted by
// backquotes, and the default names all seven. A case that passes an empty week without setting
// workdays therefore has no day to fire on.
TimedTaskRecord Interval(int minutes, std::string first, std::string last, std::string week = "1`2`3`4`5`6`7",
                         bool workdays = false) {
    TimedTaskRecord task = TimeTask(TimeType::Interval, "", "", "", std::move(week), std::move(first));
    task.interval.minutes = minutes;
    task.interval.lastTime = std::move(last);
    task.interval.workdays = workdays;
    return task;
}

// The UTC count is relabelled as local time without any conversion, so the text is right only for
// a clock whose zone is UTC. The daylight saving test compares raw seconds instead. An empty
// result becomes "none", and seconds appear in the text only when they are not zero.
std::string Text(std::optional<sys_seconds> at) {
    return at ? DueTimeText(local_seconds{at->time_since_epoch()}) : std::string("none");
}

// The due seconds from `from` to `to` as NextDueTime gives them one after
// the other.
std::vector<sys_seconds> Chain(IClock& clock, const TimedTaskRecord& task, sys_seconds from, sys_seconds to) {
    // Both ends are included. NextDueTime looks strictly after the second it is given, so the walk
    // starts one second before `from`, and each answer is then fed back as the next starting
    // point. It stops at the first empty answer or the first one past `to`.
    std::vector<sys_seconds> chain;
    for (auto at = NextDueTime(clock, task, from - 1s); at && *at <= to; at = NextDueTime(clock, task, *at))
        chain.push_back(*at);
    return chain;
}

// The seconds the scheduler fires at in [from, to]: every due time the
// timeline holds, less those its ledger has seen fire.
std::vector<sys_seconds> Fired(IClock& clock, const TimedTaskRecord& task, sys_seconds from, sys_seconds to) {
    // The ledger tells tasks apart by id, so a copy is given one and the caller's record stays as
    // it was.
    TimedTaskRecord withId = task;
    withId.id = 1;
    FiringLedger ledger;
    std::vector<sys_seconds> fired;
    // Claims are made on the local time, while the UTC second is what gets collected. A local time
    // that comes round twice in autumn, such as 01:30 at 05:30 and again at 06:30 UTC, thus counts
    // as one firing.
    for (const DueTime& due : FindDueTimes({withId}, LocalTimeline::Of(clock, from, to)))
        if (ledger.Claim(withId.id, due.local)) fired.push_back(due.at);
    return fired;
}

}  // namespace

// Counting restarts from the first time on each day. With 7 minutes from 23:00 the eighth step is
// 23:56, and the ninth would be 00:03, past the last time, so 23:00 of the next day follows. With
// 720 minutes from 00:00 the day holds 00:00 and 12:00 only. The cases also fix the accepted range
// of minutes: 1 and 720 work, 0 and 721 give nothing.
TEST(IntervalDueTime, FirstAndLastFiringsOfADayAndTheDayBoundary) {
    FakeClock clock;  // UTC
    // Nine hours are exactly twelve steps of 45 minutes, so 17:15 is followed by 18:00 itself.
    // Ending one second earlier, at 17:59:59, makes 17:15 the last firing.
    const TimedTaskRecord office = Interval(45, "09-00-00", "18-00-00", "1`2`3`4`5");
    struct Case {
        const char* what;
        TimedTaskRecord task;
        sys_seconds after;
        const char* expected;
    } cases[] = {
        // 2026-01-05 is a Monday.
        {"the first of the day", office, FakeClock::Local(2026, 1, 5, 8, 59, 59), "2026-01-05 09:00"},
        {"the second", office, FakeClock::Local(2026, 1, 5, 9), "2026-01-05 09:45"},
        {"the last one is the last time itself", office, FakeClock::Local(2026, 1, 5, 17, 15), "2026-01-05 18:00"},
        {"after the last: the next day's first", office, FakeClock::Local(2026, 1, 5, 18), "2026-01-06 09:00"},
        {"Friday's last to Monday's first", office, FakeClock::Local(2026, 1, 9, 18), "2026-01-12 09:00"},
        {"a last time between two counts", Interval(45, "09-00-00", "17-59-59", "1`2`3`4`5"),
         FakeClock::Local(2026, 1, 5, 17, 14, 59), "2026-01-05 17:15"},
        {"the count starts again each day, not across midnight", Interval(7, "23-00-00", "23-59-59"),
         FakeClock::Local(2026, 1, 5, 23, 56), "2026-01-06 23:00"},
        {"twelve hours from midnight", Interval(720, "00-00-00", "23-59-59"), FakeClock::Local(2026, 1, 5, 0),
         "2026-01-05 12:00"},
        {"noon to midnight", Interval(720, "00-00-00", "23-59-59"), FakeClock::Local(2026, 1, 5, 12),
         "2026-01-06 00:00"},
        {"seconds are kept", Interval(1, "10-00-30", "10-02-30"), FakeClock::Local(2026, 1, 5, 10, 0, 30),
         "2026-01-05 10:01:30"},
        {"working days skip 国庆节", Interval(30, "09-00-00", "10-00-00", "", true),
         FakeClock::Local(2026, 10, 1), "2026-10-08 09:00"},
        {"no weekday: never", Interval(30, "09-00-00", "10-00-00", ""), FakeClock::Local(2026, 1, 5), "none"},
        {"last before first: never", Interval(30, "10-00-00", "09-00-00"), FakeClock::Local(2026, 1, 5), "none"},
        {"0 minutes: never", Interval(0, "09-00-00", "10-00-00"), FakeClock::Local(2026, 1, 5), "none"},
        {"721 minutes: never", Interval(721, "09-00-00", "23-00-00"), FakeClock::Local(2026, 1, 5), "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(NextDueTime(clock, c.task, c.after)), c.expected);
    }
    // A whole week of the office task: 13 a day, Monday to Friday, the
    // scheduler's search and NextDueTime alike.
    const sys_seconds monday = FakeClock::Local(2026, 1, 5), sunday = FakeClock::Local(2026, 1, 11, 23, 59, 59);
    // Sunday's last second closes the window, so a firing wrongly placed on the weekend would show
    // up in the count.
    const std::vector<sys_seconds> fired = Fired(clock, office, monday, sunday);
    EXPECT_EQ(fired.size(), 5u * 13u);
    EXPECT_EQ(Chain(clock, office, monday, sunday), fired);
}

// A local time inside the spring gap moves to the gap's end, and one that repeats in autumn counts
// only the first time. With 40 minutes from 01:20, both 02:00 and 02:40 land on 07:00 UTC and fire
// once, then 03:20 EDT follows at 07:20. In autumn 01:30 EDT is 05:30 UTC, and the next firing is
// 02:00 EST at 07:00.
TEST(IntervalDueTime, DaylightSavingInAnotherZoneFiresEachLocalTimeOnce) {
    RuntimeZone zone("EST5EDT");
    FakeClock clock;
    // Without this flag the clock stays on UTC, where no hour is skipped or repeated.
    clock.useRuntimeZone = true;
    // 2026: forward on 8 March at 02:00 EST (07:00 UTC), back on 1 November
    // at 02:00 EDT (06:00 UTC). The times below are UTC.
    struct Case {
        const char* what;
        TimedTaskRecord task;
        sys_seconds from, to;
        std::vector<sys_seconds> expected;
    } cases[] = {
        {"spring: the skipped 02:00 and 02:30 are dropped, 03:00 EDT fires once",
         Interval(30, "00-00-00", "04-00-00"), FakeClock::Local(2026, 3, 8, 5), FakeClock::Local(2026, 3, 8, 9),
         {FakeClock::Local(2026, 3, 8, 5), FakeClock::Local(2026, 3, 8, 5, 30), FakeClock::Local(2026, 3, 8, 6),
          FakeClock::Local(2026, 3, 8, 6, 30), FakeClock::Local(2026, 3, 8, 7), FakeClock::Local(2026, 3, 8, 7, 30),
          FakeClock::Local(2026, 3, 8, 8)}},
        {"spring: the skipped 02:00 and 02:40 fire once, at the gap's end",
         Interval(40, "01-20-00", "04-00-00"), FakeClock::Local(2026, 3, 8, 5), FakeClock::Local(2026, 3, 8, 9),
         {FakeClock::Local(2026, 3, 8, 6, 20), FakeClock::Local(2026, 3, 8, 7), FakeClock::Local(2026, 3, 8, 7, 20),
          FakeClock::Local(2026, 3, 8, 8)}},
        {"autumn: the repeated 01:00 and 01:30 fire in EDT only",
         Interval(30, "00-00-00", "03-00-00"), FakeClock::Local(2026, 11, 1, 4), FakeClock::Local(2026, 11, 1, 9),
         {FakeClock::Local(2026, 11, 1, 4), FakeClock::Local(2026, 11, 1, 4, 30), FakeClock::Local(2026, 11, 1, 5),
          FakeClock::Local(2026, 11, 1, 5, 30), FakeClock::Local(2026, 11, 1, 7), FakeClock::Local(2026, 11, 1, 7, 30),
          FakeClock::Local(2026, 11, 1, 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Fired(clock, c.task, c.from, c.to), c.expected);
        EXPECT_EQ(Chain(clock, c.task, c.from, c.to), c.expected);
    }
}

TEST(IntervalScheduler, FiresEachCountAtItsSecondAndWakesOncePerInterval) {
    ControllerRig rig;
    std::vector<sys_seconds> shown;
    // Each reminder is stamped with the fake clock's present second, so a firing that comes late
    // is seen as well as one that is missing.
    rig.timerPage.onReminder = [&](const TimedTaskRecord&) { shown.push_back(NowSeconds(rig.clock)); };
    TimedTaskRecord water = Interval(1, "08-00-30", "09-00-30");
    water.Name = "喝水";
    water.ModeType = ModeType::Pop;
    rig.SeedTimedTasks({water});
    rig.clock.SetLocal(2024, 1, 1, 7, 59, 50);
    int passes = 0;
    // This plays the scheduler's thread: check, ask when to wake, then jump the clock straight
    // there. A count is seen only if a wake lands on it, and the loop ends only because each wake
    // moves time forward.
    for (;;) {
        rig.control.TimedTasks().CheckTimedTasks();
        ++passes;
        const sys_seconds next = rig.control.TimedTasks().NextSchedulerWake();
        // The limit lies ten seconds after the last count at 09:00:30, so a wake for that count is
        // still followed.
        if (next > FakeClock::Local(2024, 1, 1, 9, 0, 40)) break;
        rig.clock.Set(next);
    }
    std::vector<sys_seconds> expected;
    // Sixty steps of one minute from 08:00:30 reach 09:00:30, and both ends fire, which makes 61.
    for (int i = 0; i <= 60; ++i) expected.push_back(FakeClock::Local(2024, 1, 1, 8, 0, 30) + minutes(i));
    EXPECT_EQ(shown, expected);
    // The first pass, one at each of the 61 counts, one after the last.
    EXPECT_LE(passes, 63);
}
