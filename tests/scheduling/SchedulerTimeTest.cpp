// The scheduler in time: past the end of 32-bit time, across daylight-saving
// changes and a clock set back, and how it sleeps until something can be
// due and wakes when something changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include "scheduling/DueTimes.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/RuntimeZone.h"

using namespace testsupport;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

template <class Predicate>
bool WaitFor(Predicate done, milliseconds timeout = 5s) {
    const auto end = steady_clock::now() + timeout;
    while (!done()) {
        if (steady_clock::now() > end) return done();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// The program names its zone before any test runs (see RuntimeZone).
class ProgramZone : public ::testing::Environment {
public:
    void SetUp() override {
        // The runtime reads TZ when _tzset runs, so the variable has to be set first.
        _putenv("TZ=UTC0");
        _tzset();
    }
};
// Registered while globals are initialised, hence before the tests start. googletest owns the
// object and deletes it.
const auto* const programZone = ::testing::AddGlobalTestEnvironment(new ProgramZone);

// A task whose time fields name local time `local`.
TimedTaskRecord TaskAt(const std::string& name, local_seconds local, const char* timeType,
                       const char* mode = ModeType::Pop) {
    const PassTime pass = FormatPassTime(local);
    const std::string exact(pass.Exact());  // YYYY-MM-DD-HH-MM-SS
    // The fields are cut from fixed places: in 2038-01-19-03-14-00 the time 03-14-00 starts at 11,
    // the month at 5 and the day at 8.
    TimedTaskRecord task = MakeTask(name, exact.substr(11), mode, LinkType::File, "C:\\" + name);
    task.TimeType = timeType;
    task.Year = exact.substr(0, 4);
    task.Month = exact.substr(5, 2);
    task.Day = exact.substr(8, 2);
    return task;
}

// Which reminder showed at which second of the clock.
struct Shown {
    std::string name;
    sys_seconds at;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << shown.name << " @" << shown.at.time_since_epoch().count();
}

// Runs passes as the scheduler thread would: one, then the clock moves to
// the second it planned the next for, until that is later than `end`.
// Returns the number of passes.
int LiveUntil(ControllerRig& rig, sys_seconds end) {
    int passes = 0;
    for (;;) {
        rig.control.TimedTasks().CheckTimedTasks();
        ++passes;
        const sys_seconds next = rig.control.TimedTasks().NextSchedulerWake();
        // A pass planned for exactly end still runs, and the clock stays at the last pass
        // afterwards. The loop relies on each planned second lying after the present one. With
        // nothing due from 08:00:00 to 09:00:00 the plan moves on a minute at a time, which makes
        // 61 passes.
        if (next > end) return passes;
        rig.clock.Set(next);
    }
}

void RecordShown(ControllerRig& rig, std::vector<Shown>& shown) {
    // Records the second the pass ran in, not the one the task was due in, so a late or repeated
    // firing shows up in the comparison. Both references must stay valid as long as reminders can
    // come. Tasks in Execute mode do not pass through here; they end in the rig's opened files.
    rig.timerPage.onReminder = [&rig, &shown](const TimedTaskRecord& task) {
        shown.push_back({task.Name, NowSeconds(rig.clock)});
    };
}

// The first second in [from, to) at which the clock's offset from UTC
// differs from the offset at `from`.
sys_seconds OffsetChange(IClock& clock, sys_seconds from, sys_seconds to) {
    auto offset = [&](sys_seconds t) { return LocalSecondsOf(clock, t)->time_since_epoch() - t.time_since_epoch(); };
    const auto start = offset(from);
    // Halves the range, keeping the offset at from equal to start and the offset at to different,
    // until the two are one second apart. That takes about 24 steps for half a year. The range has
    // to contain exactly one change: with none, from closes in on the end and the original to
    // comes back as if it were one.
    while (to - from > 1s) {
        const sys_seconds mid = from + (to - from) / 2;
        if (offset(mid) == start)
            from = mid;
        else
            to = mid;
    }
    return to;
}

}  // namespace

TEST(SchedulerTime, TasksOnEitherSideOfTheEndOf32BitTimeAndAfter2038FireOnce) {
    for (bool runtimeZone : {false, true}) {
        SCOPED_TRACE(runtimeZone ? "the runtime's conversion, TZ=UTC0" : "the fake clock's UTC");
        RuntimeZone zone("UTC0");
        ControllerRig rig;
        rig.clock.useRuntimeZone = runtimeZone;
        std::vector<Shown> shown;
        RecordShown(rig, shown);
        const sys_seconds last32 = FakeClock::Local(2038, 1, 19, 3, 14, 7);  // 2^31 - 1
        ASSERT_EQ(last32.time_since_epoch().count(), 2147483647LL);
        auto local = [](sys_seconds t) { return local_seconds(t.time_since_epoch()); };
        // The last 32-bit second is 03:14:07, so the first three tasks are due on whole minutes:
        // 03:14:00, 03:15:00 and 03:16:00. The first comes before the limit and the other two
        // after it.
        rig.SeedTimedTasks({TaskAt("before", local(last32 - 7s), TimeType::Exact),
                                  TaskAt("after", local(last32 + 53s), TimeType::Exact),
                                  TaskAt("daily", local(last32 + 113s), TimeType::Daily),
                                  TaskAt("2040", local(FakeClock::Local(2040, 2, 29, 12)), TimeType::Exact),
                            TaskAt("2100", local(FakeClock::Local(2100, 1, 1)), TimeType::Yearly)});
        rig.clock.Set(last32 - 65s);
        EXPECT_NO_THROW(LiveUntil(rig, last32 + 10min));
        // A jump over two years is no late pass, so "daily" does not fire for the days between. It
        // is due at 03:16, which the window from 11:59 to 12:01 leaves out as well.
        rig.clock.Set(FakeClock::Local(2040, 2, 29, 11, 59));
        EXPECT_NO_THROW(LiveUntil(rig, FakeClock::Local(2040, 2, 29, 12, 1)));
        rig.clock.Set(FakeClock::Local(2099, 12, 31, 23, 59));
        EXPECT_NO_THROW(LiveUntil(rig, FakeClock::Local(2100, 1, 1, 0, 1)));
        EXPECT_EQ(shown, (std::vector<Shown>{{"before", last32 - 7s},
                                             {"after", last32 + 53s},
                                             {"daily", last32 + 113s},
                                             {"2040", FakeClock::Local(2040, 2, 29, 12)},
                                             {"2100", FakeClock::Local(2100, 1, 1)}}));
    }
}

TEST(SchedulerTime, EachTaskFiresOncePerLocalDueTimeAcrossDaylightSavingChanges) {
    RuntimeZone zone("EST5EDT");
    FakeClock probe;
    probe.useRuntimeZone = true;
    const sys_seconds spring = OffsetChange(probe, FakeClock::Local(2026, 1, 1), FakeClock::Local(2026, 7, 1));
    const sys_seconds autumn = OffsetChange(probe, FakeClock::Local(2026, 7, 1), FakeClock::Local(2027, 1, 1));
    const local_seconds beforeSpring = *LocalSecondsOf(probe, spring - 1s);  // 01:59:59 EST
    const local_seconds afterSpring = *LocalSecondsOf(probe, spring);        // 03:00:00 EDT
    const local_seconds autumnLocal = *LocalSecondsOf(probe, autumn);         // 01:00:00 EST, again
    // 03:00:00 minus 01:59:59 is 3601 s, where an ordinary second would give 1. In autumn 01:59:59
    // is followed by 01:00:00, hence 3599 s. These checks stop the test if the runtime's rules do
    // not match the table below.
    ASSERT_EQ(afterSpring - beforeSpring, 3601s) << "EST5EDT springs forward one hour";
    ASSERT_EQ(*LocalSecondsOf(probe, autumn - 1s) - autumnLocal, 3599s) << "and falls back one hour";

    // beforeSpring plus 1801 s is 02:30:00, a time the clock skips that day; it fires at 03:00:00
    // instead. Tasks brought to that same second come out by local due time, so 02:00:00 precedes
    // 02:30:00 although it is listed later. In autumn, autumnLocal plus 1800 s is 01:30:00, which
    // comes 1800 s before the change and again 1800 s after it; only the first is expected.
    struct Case {
        const char* what;
        sys_seconds from, to;
        std::vector<TimedTaskRecord> tasks;
        std::vector<Shown> shown;
    } cases[] = {
        {"spring forward: a time in the skipped hour fires at the first second after it",
         spring - 2h,
         spring + 2h,
         {TaskAt("daily in the gap", beforeSpring + 1801s, TimeType::Daily),
          TaskAt("exact in the gap", beforeSpring + 1801s, TimeType::Exact),
          TaskAt("at the gap's first second", beforeSpring + 1s, TimeType::Daily),
          TaskAt("right after the gap", afterSpring, TimeType::Daily),
          TaskAt("before the gap", beforeSpring - 59s, TimeType::Daily)},
         {{"before the gap", spring - 60s},
          {"at the gap's first second", spring},
          {"daily in the gap", spring},
          {"exact in the gap", spring},
          {"right after the gap", spring}}},
        {"fall back: a time in the repeated hour fires the first time only",
         autumn - 2h,
         autumn + 2h,
         {TaskAt("daily in the repeated hour", autumnLocal + 1800s, TimeType::Daily),
          TaskAt("exact in the repeated hour", autumnLocal + 1800s, TimeType::Exact),
          TaskAt("after the repeated hour", autumnLocal + 3600s, TimeType::Daily)},
         {{"daily in the repeated hour", autumn - 1800s},
          {"exact in the repeated hour", autumn - 1800s},
          {"after the repeated hour", autumn + 3600s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        // Without this the clock converts by its own UTC, which has no daylight-saving changes.
        rig.clock.useRuntimeZone = true;
        std::vector<Shown> shown;
        RecordShown(rig, shown);
        rig.SeedTimedTasks(c.tasks);
        rig.clock.Set(c.from);
        LiveUntil(rig, c.to);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(SchedulerTime, AClockSetBackAnHourFiresNoDueTimeTwice) {
    ControllerRig rig;
    std::vector<Shown> shown;
    RecordShown(rig, shown);
    rig.SeedTimedTasks({TaskAt("daily", local_days(2024y / 1 / 1) + 8h + 30min, TimeType::Daily),
                              TaskAt("exact", local_days(2024y / 1 / 1) + 8h + 40min, TimeType::Exact),
                              TaskAt("execute", local_days(2024y / 1 / 1) + 8h + 30min, TimeType::Daily,
                                     ModeType::Execute)});
    rig.clock.SetLocal(2024, 1, 1, 8, 0);
    LiveUntil(rig, FakeClock::Local(2024, 1, 1, 9, 0));
    // After a step this large passes run from the new time, so 08:30 and 08:40 are examined again.
    // It is the memory of due times already fired that must keep the tasks quiet.
    rig.clock.SetLocal(2024, 1, 1, 8, 0);  // set back one hour
    LiveUntil(rig, FakeClock::Local(2024, 1, 1, 9, 0));
    rig.clock.SetLocal(2024, 1, 1, 8, 29, 30);  // and back by 90 s after the next firing
    LiveUntil(rig, FakeClock::Local(2024, 1, 1, 8, 31));
    EXPECT_EQ(shown, (std::vector<Shown>{{"daily", FakeClock::Local(2024, 1, 1, 8, 30)},
                                         {"exact", FakeClock::Local(2024, 1, 1, 8, 40)}}));
    EXPECT_EQ(rig.system.OpenedFiles(), std::vector<std::string>{"C:\\execute"});
    // The next day's time is a new one.
    rig.clock.SetLocal(2024, 1, 2, 8, 29);
    LiveUntil(rig, FakeClock::Local(2024, 1, 2, 8, 31));
    EXPECT_EQ(shown.size(), 3u);
}

TEST(SchedulerTime, PlansTheNextPassForTheFirstDueSecondWithinAMinute) {
    struct Case {
        const char* what;
        std::vector<TimedTaskRecord> tasks;
        sys_seconds wake;
    } cases[] = {
        {"nothing due: a minute on", {}, FakeClock::Local(2024, 1, 1, 8, 1, 10)},
        {"due in 50 s", {MakeTask("a", "08-01-00")}, FakeClock::Local(2024, 1, 1, 8, 1, 0)},
        {"the first of two", {MakeTask("b", "08-00-40"), MakeTask("a", "08-00-20")},
         FakeClock::Local(2024, 1, 1, 8, 0, 20)},
        {"due in 61 s: a minute on", {MakeTask("a", "08-01-11")}, FakeClock::Local(2024, 1, 1, 8, 1, 10)},
        {"due today at another time, or another day at this time", [] {
             TimedTaskRecord weekly = MakeTask("tuesday", "08-00-30");
             // A weekly task whose time lies within the minute but whose day does not match must
             // not shorten the sleep.
             weekly.TimeType = TimeType::Weekly;
             weekly.Week = "2";  // 2024-01-01 is a Monday
             return std::vector<TimedTaskRecord>{MakeTask("later", "09-00-00"), weekly};
         }(),
         FakeClock::Local(2024, 1, 1, 8, 1, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        rig.SeedTimedTasks(c.tasks);
        rig.clock.SetLocal(2024, 1, 1, 8, 0, 10);
        // The plan is read after a pass, as in LiveUntil. From 08:00:10 it reaches to 08:01:10: a
        // task at 08:00:20 pulls it forward, while one at 08:01:11 lies a second beyond and is
        // left to the next pass.
        rig.control.TimedTasks().CheckTimedTasks();
        EXPECT_EQ(rig.control.TimedTasks().NextSchedulerWake(), c.wake);
    }
}

TEST(SchedulerSleep, SleepsAtMostAMinuteAlsoAfterTheClockStepsBackALittle) {
    ControllerRig rig;
    rig.SeedTimedTasks({MakeTask("later", "09-00-00")});
    rig.clock.SetLocal(2024, 1, 1, 8, 0, 0);
    rig.control.TimedTasks().CheckTimedTasks();
    rig.clock.SetLocal(2024, 1, 1, 7, 58, 20);  // back 100 s: it waits for 08:00:01 to come again
    rig.control.TimedTasks().CheckTimedTasks();
    // 08:00:01 is 101 s away from 07:58:20, but the sleep is cut at 60 s counted from the present
    // clock, so a clock that is put right again is noticed within the minute.
    EXPECT_EQ(rig.control.TimedTasks().NextSchedulerWake(), FakeClock::Local(2024, 1, 1, 7, 59, 20));
}

TEST(SchedulerSleep, AnIdleHourWith1000TasksWakesAtMost61Times) {
    ControllerRig rig;
    TimedTaskList tasks;
    for (int i = 0; i < 1000; ++i) {
        // Due every minute of the day, but in 2015.
        TimedTaskRecord task = MakeTask("t" + std::to_string(i), "00-00-00");
        char time[16];
        // The times run through the day minute by minute: 0 gives 00-00-00 and 999 gives 16-39-00.
        // Numbers 480 to 540 lie in the tested hour, 08:00 to 09:00, so only their date in 2015
        // keeps them from firing.
        std::snprintf(time, sizeof time, "%02d-%02d-00", (i / 60) % 24, i % 60);
        task.ExactTime = time;
        task.TimeType = TimeType::Exact;
        task.Year = "2015";
        task.Month = "01";
        task.Day = "01";
        tasks.push_back(task);
    }
    rig.store.db.ExecuteStatement("begin");
    rig.SeedTimedTasks(tasks);
    rig.store.db.ExecuteStatement("commit");
    rig.control.TimedTasks().LoadTimedTaskList();
    const sys_seconds start = FakeClock::Local(2024, 1, 1, 8, 0, 0);
    rig.clock.Set(start, 300ms);
    rig.clock.sleep = FakeClock::Sleep::Advance;
    // Sleeps move the clock on instead of waiting in real time. The limit keeps the thread from
    // running on beyond 09:00 and counting more sleeps before the test looks.
    rig.clock.AdvanceNoFurtherThan(start + 1h);
    ASSERT_TRUE(rig.control.TimedTasks().StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return rig.clock.Now() >= time_point<system_clock>(start + 1h); }));
    std::this_thread::sleep_for(50ms);  // it sleeps at the limit now
    const long wakeUps = rig.clock.sleeps.load();
    rig.control.TimedTasks().StopScheduler();
    // Sixty sleeps of a minute bring the clock from 08:00 to 09:00, and a sixty-first may be
    // waiting at the limit.
    EXPECT_LE(wakeUps, 61);
    EXPECT_GE(wakeUps, 60);  // the minute-long sleeps notice a changed clock
    EXPECT_TRUE(rig.system.Calls().empty());
}

TEST(SchedulerSleep, WakesAtOnceForAChangedListSwitchOrClock) {
    struct Case {
        const char* what;
        sys_seconds sleepsFrom;  // nothing is due in the minute from here
        std::function<void(ControllerRig&)> change;
        sys_seconds dueAt;  // the clock is moved here after the change
    } cases[] = {
        {"a task added", FakeClock::Local(2024, 1, 1, 8, 29, 59),
         [](ControllerRig& rig) { ASSERT_EQ(rig.control.TimedTasks().CreateTimedTask(MakeTask("new", "08-30-00")), 1); },
         FakeClock::Local(2024, 1, 1, 8, 30, 0)},
        {"a task edited", FakeClock::Local(2024, 1, 1, 8, 29, 59),
         [](ControllerRig& rig) { ASSERT_EQ(rig.control.TimedTasks().EditTimedTask(MakeTask("edited", "08-30-00"), 1), 1); },
         FakeClock::Local(2024, 1, 1, 8, 30, 0)},
        {"the clock set back", FakeClock::Local(2024, 1, 1, 8, 0, 0),
         [](ControllerRig& rig) {
             rig.clock.SetLocal(2024, 1, 1, 6, 59, 59);
             // A clock moved back does not reach the end of the sleep in progress, so it takes
             // this call to wake the thread.
             rig.control.TimedTasks().NoticeTimeChange();
         },
         FakeClock::Local(2024, 1, 1, 7, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        ASSERT_EQ(rig.control.TimedTasks().CreateTimedTask(MakeTask("edited", "23-00-00")), 1);
        ASSERT_EQ(rig.control.TimedTasks().CreateTimedTask(MakeTask("at seven", "07-00-00")), 1);
        rig.clock.Set(c.sleepsFrom, 500ms);
        rig.clock.sleep = FakeClock::Sleep::Block;  // no sleep ends unless the clock gets there or it is woken
        ASSERT_TRUE(rig.control.TimedTasks().StartScheduler());
        // The change must meet a sleeping thread; made earlier, it could be picked up by the first
        // pass and prove nothing about waking.
        ASSERT_TRUE(WaitFor([&] { return rig.clock.sleeps.load() >= 1; }));
        const long sleeps = rig.clock.sleeps.load();
        c.change(rig);
        // A further sleep shows that the thread woke and planned again before the clock moves. A
        // task added at 08:29:59 is due at 08:30:00, while the old sleep would last to 08:30:59;
        // without a new plan, setting the clock to 08:30:00 would end no sleep and no call would
        // come.
        ASSERT_TRUE(WaitFor([&] { return rig.clock.sleeps.load() > sleeps; }));
        rig.clock.Set(c.dueAt, 20ms);
        EXPECT_TRUE(rig.system.WaitForCalls(1));
        rig.control.TimedTasks().StopScheduler();
    }
}

TEST(SchedulerSleep, TheSwitchTurnedOnWakesTheThreadAtOnce) {
    ControllerRig rig;
    ASSERT_EQ(rig.control.TimedTasks().CreateTimedTask(MakeTask("due", "08-30-00")), 1);
    rig.control.TimedTasks().SetTimedTasksEnabled(false);
    rig.clock.SetLocal(2024, 1, 1, 8, 29, 59);
    rig.clock.sleep = FakeClock::Sleep::Block;
    ASSERT_TRUE(rig.control.TimedTasks().StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return rig.clock.sleeps.load() >= 1; }));
    rig.control.TimedTasks().SetTimedTasksEnabled(true);
    // The clock has not moved, so a second sleep shows that the switch ended the first. The pass
    // at 08:29:59 has then run, and the clock may go on to 08:30:00.
    ASSERT_TRUE(WaitFor([&] { return rig.clock.sleeps.load() >= 2; }));
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    EXPECT_TRUE(rig.system.WaitForCalls(1));
    rig.control.TimedTasks().StopScheduler();
}
