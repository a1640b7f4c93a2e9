// The timed-task part's operations for interval tasks ("间隔") and for the
// quick timers of the tray's "稍后提醒我…".
#include <gtest/gtest.h>

#include "tests/driver/ControllerRig.h"

using namespace testsupport;
using namespace std::chrono;
using namespace std::chrono_literals;
using Check = TimedTaskControl::IntervalCheck;

namespace {

// Drives the timed-task control against a rig with a settable clock and compares its list with a
// fresh load from the store. Interval records come from one helper that builds them with
// MakeInterval, so the field checks see the same kind of record that is later created and edited.
// The quick timer test sets the clock first, because due times and removal are both reckoned from
// it.
TimedTaskRecord IntervalTask(int minutes, const std::string& first, const std::string& last,
                             const std::string& week = "1`2`3`4`5", bool workdays = false) {
    TimedTaskRecord task = MakeTask("喝水", "", ModeType::Pop);
    task.Year = "2026";  // left over from another type: cleared
    TimedTaskControl::MakeInterval(task, {minutes, last, workdays}, first, week);
    return task;
}

// Loads the table anew, so a comparison covers what was stored and not just the control's own
// list.
TimedTaskList Stored(ControllerRig& rig) {
    TimedTaskList tasks;
    EXPECT_EQ(rig.store.LoadTimedTasks(tasks), 1);
    return tasks;
}

}  // namespace

TEST(IntervalControl, ChecksTheFields_StoresOnlyAWholeTask_AndAnEditWithoutTheIntervalKeepsIt) {
    // Each refused case has one bad field, so the expected answer does not hang on the order of
    // the checks. The pairs mark the limits: 1 and 720 minutes pass, 0 and 721 do not. A last time
    // equal to the first passes, and a week with no day from 1 to 7 counts as no day.
    struct Case {
        TimedTaskRecord task;
        Check expected;
    } cases[] = {
        {IntervalTask(45, "09-00-00", "18-00-00"), Check::Ok},
        {IntervalTask(1, "00-00-00", "23-59-59", "7"), Check::Ok},
        {IntervalTask(720, "09-00-00", "09-00-00", "", true), Check::Ok},
        {IntervalTask(0, "09-00-00", "18-00-00"), Check::Minutes},
        {IntervalTask(721, "09-00-00", "18-00-00"), Check::Minutes},
        {IntervalTask(45, "9-00-00", "18-00-00"), Check::Time},
        {IntervalTask(45, "09-00-00", "24-00-00"), Check::Time},
        {IntervalTask(45, "18-00-00", "09-00-00"), Check::LastBeforeFirst},
        {IntervalTask(45, "09-00-00", "18-00-00", ""), Check::NoDay},
        {IntervalTask(45, "09-00-00", "18-00-00", "8`0"), Check::NoDay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task.ExactTime + " " + c.task.interval.lastTime + " " + std::to_string(c.task.interval.minutes) +
                     " [" + c.task.Week + "]");
        EXPECT_EQ(TimedTaskControl::CheckInterval(c.task), c.expected);
    }

    // The week is passed empty here; with the workday flag set, MakeInterval fills in the five
    // weekdays itself.
    const TimedTaskRecord workdays = IntervalTask(30, "09-00-00", "17-30-00", "", true);
    EXPECT_EQ(workdays.TimeType, TimeType::Interval);
    EXPECT_EQ(workdays.Week, "1`2`3`4`5") << "what an older program can list";
    EXPECT_EQ(workdays.ExactTime, "09-00-00");
    EXPECT_EQ(workdays.Year, "");

    ControllerRig rig;
    // The create runs the field check too: a last time before the first gives 0 and leaves no row.
    EXPECT_EQ(rig.control.TimedTasks().CreateTimedTask(IntervalTask(45, "18-00-00", "09-00-00")), 0);
    EXPECT_TRUE(Stored(rig).empty());
    ASSERT_EQ(rig.control.TimedTasks().CreateTimedTask(workdays), 1);
    TimedTaskRecord listed = rig.control.TimedTasks().List().at(0);
    EXPECT_EQ(listed.interval, workdays.interval);
    EXPECT_EQ(Stored(rig), (TimedTaskList{listed}));

    // A dialog that copies the columns alone: the interval stays; one that
    // sets a wrong interval is refused.
    TimedTaskRecord columnsOnly = listed;
    columnsOnly.interval = {};
    columnsOnly.Comments = "起来活动";
    // The second argument is the task's place in the list counted from 1, so list[0] is edited as
    // 1 and list[1] below as 2.
    ASSERT_EQ(rig.control.TimedTasks().EditTimedTask(columnsOnly, 1), 1);
    EXPECT_EQ(Stored(rig).at(0).interval, workdays.interval);
    EXPECT_EQ(Stored(rig).at(0).Comments, "起来活动");
    TimedTaskRecord wrong = Stored(rig).at(0);
    // 1000 is above the 720 minute limit. Unlike the empty interval before, a filled one is
    // checked, and the refusal leaves the stored row as it was.
    wrong.interval.minutes = 1000;
    EXPECT_EQ(rig.control.TimedTasks().EditTimedTask(wrong, 1), 0);
    EXPECT_EQ(Stored(rig).at(0).interval, workdays.interval);
}

TEST(QuickTimer, AOneTimeReminderAtTheWholeMinute_RemovedADayAfterUnlessEdited) {
    ControllerRig rig;
    rig.clock.SetLocal(2026, 1, 5, 10, 3, 40);
    TimedTaskControl& tasks = rig.control.TimedTasks();
    // Zero, negative and one past the longest are refused before anything is added, which the list
    // size of 2 below confirms.
    for (int minutes : {0, -5, TimedTaskControl::kLongestQuickTimer + 1}) EXPECT_EQ(tasks.CreateQuickTimer(minutes), 0);
    ASSERT_EQ(tasks.CreateQuickTimer(25), 1);
    ASSERT_EQ(tasks.CreateQuickTimer(5), 1);
    TimedTaskList list = tasks.List();
    ASSERT_EQ(list.size(), 2u);
    // A reference into the local list, so it must not be used after list is assigned again further
    // down.
    const TimedTaskRecord& quick = list[0];
    EXPECT_EQ(quick.Name, "25 分钟后提醒");
    EXPECT_EQ(quick.Comments, "25 分钟后提醒");
    EXPECT_EQ(quick.TimeType, TimeType::Exact);
    EXPECT_EQ(quick.ModeType, ModeType::Pop);
    // 10:03:40 plus 25 minutes is 10:28:40, which is rounded up, not down, so the reminder never
    // comes early.
    EXPECT_EQ(quick.Year + "-" + quick.Month + "-" + quick.Day + " " + quick.ExactTime, "2026-01-05 10-29-00")
        << "10:28:40 up to the whole minute";
    EXPECT_TRUE(quick.quickTimer);
    EXPECT_EQ(Stored(rig), list) << "stored with its mark";

    // The user edits the 5-minute one: it is theirs from now on.
    TimedTaskRecord edited = list[1];
    edited.Comments = "开会";
    // The edited copy is passed with its mark untouched; it is the edit that clears it.
    ASSERT_EQ(tasks.EditTimedTask(edited, 2), 1);
    EXPECT_FALSE(tasks.List()[1].quickTimer);

    // A day after the 25-minute one fell due, not a second sooner.
    rig.clock.SetLocal(2026, 1, 6, 10, 29, 0);
    // Exactly 24 hours after 10:29:00 the 25-minute timer still stays. The 5-minute one fell due
    // twenty minutes earlier, so its day is already over, and the result 0 shows that the cleared
    // mark protects it.
    EXPECT_EQ(tasks.RemoveSpentQuickTimers(), 0);
    rig.clock.SetLocal(2026, 1, 6, 10, 29, 1);
    // Loading the list does the removal by itself, one second past the day, and the store loses
    // the row as well.
    tasks.LoadTimedTaskList();  // a start
    list = tasks.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Comments, "开会");
    EXPECT_EQ(Stored(rig), list);
}
