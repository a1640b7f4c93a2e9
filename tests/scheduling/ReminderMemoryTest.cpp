// What the scheduler remembers across a stop, a crash and a sleep of the
// machine: reminders missed meanwhile are shown once, in one list, with
// their due times; "execute" targets do not run late; a snoozed reminder
// comes back, also after a restart.
#include <gtest/gtest.h>

#include "storage/ReminderJournal.h"
#include "storage/Settings.h"
#include "tests/driver/ControllerRig.h"

using namespace testsupport;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// One run of the program over a data directory that outlives it.
struct ProgramRun {
    ProgramRun(const TempDir& dir, FakeClock& clock, TimedTaskList tasks)
        : control(&store, nullptr, &shortcutPage, nullptr, nullptr, &timerPage, nullptr, nullptr, nullptr, nullptr,
                  system, clock, dir.Path()) {
        // The first run stores the tasks; later ones find them stored.
        TimedTaskList stored;
        store.LoadTimedTasks(stored);
        if (stored.empty())
            for (const TimedTaskRecord& task : tasks) store.AddTimedTask(task);
        control.LoadTimedTaskList();
    }
    CConfigStore store;
    FakeSystemCalls system;
    FakeShortcutView shortcutPage;
    FakeTimerView timerPage;
    VokimoControl control;
};

TimedTaskRecord Daily(std::string name, std::string exactTime, std::string mode) {
    return MakeTask(name, std::move(exactTime), std::move(mode), LinkType::File, "C:\\" + name);
}

// What the missed-reminder lists named: task and due time, list by list.
std::vector<std::vector<std::string>> MissedOf(const FakeTimerView& view) {
    std::vector<std::vector<std::string>> lists;
    for (const DueReminderList& list : view.Missed()) {
        lists.emplace_back();
        for (const DueReminder& reminder : list) lists.back().push_back(reminder.task.Name + " " + reminder.dueText);
    }
    return lists;
}

TimedTaskList SampleTasks() {
    return {Daily("remind", "08-30-00", ModeType::Pop), Daily("click", "08-31-00", ModeType::ExecutePop),
            Daily("run", "08-30-00", ModeType::Execute), Daily("later", "09-00-00", ModeType::Pop)};
}

using Lists = std::vector<std::vector<std::string>>;

}  // namespace

TEST(MissedReminders, AReminderDueWhileStoppedIsShownOnceAtTheNextStartAndNoTargetRunsLate) {
    TempDir dir{"missed"};
    FakeClock clock;
    {
        ProgramRun first(dir, clock, SampleTasks());
        clock.SetLocal(2024, 1, 1, 8, 25, 0);
        first.control.CheckTimedTasks();
    }  // stopped over 08:30 and 08:31
    {
        ProgramRun second(dir, clock, SampleTasks());
        clock.SetLocal(2024, 1, 1, 8, 35, 0);
        second.control.CheckTimedTasks();
        EXPECT_EQ(MissedOf(second.timerPage), (Lists{{"remind 2024-01-01 08:30", "click 2024-01-01 08:31"}}));
        EXPECT_EQ(second.timerPage.Missed().at(0).at(0).due, FakeClock::Local(2024, 1, 1, 8, 30).time_since_epoch().count());
        EXPECT_TRUE(second.system.Calls().empty()) << "an execute target ran late";
        EXPECT_TRUE(second.timerPage.Reminders().empty());
        clock.SetLocal(2024, 1, 1, 8, 36, 0);
        second.control.CheckTimedTasks();
        EXPECT_EQ(second.timerPage.Missed().size(), 1u);
    }
    ProgramRun third(dir, clock, SampleTasks());
    clock.SetLocal(2024, 1, 1, 8, 40, 0);
    third.control.CheckTimedTasks();
    EXPECT_TRUE(third.timerPage.Missed().empty());
}

TEST(MissedReminders, AReminderShownBeforeACrashIsNotShownAgain) {
    TempDir dir{"crash"};
    FakeClock clock;
    {
        ProgramRun first(dir, clock, SampleTasks());
        clock.SetLocal(2024, 1, 1, 8, 29, 0);
        first.control.CheckTimedTasks();
        clock.SetLocal(2024, 1, 1, 8, 30, 0);
        first.control.CheckTimedTasks();
        ASSERT_EQ(first.timerPage.Reminders(), std::vector<std::string>{"remind"});
    }
    // A crash leaves the second saved last, up to ten minutes old.
    CReminderJournal journal;
    ASSERT_TRUE(journal.Open(dir.File("config.db")));
    ASSERT_TRUE(journal.SaveLastExamined(FakeClock::Local(2024, 1, 1, 8, 29).time_since_epoch().count()));
    journal.Close();

    ProgramRun second(dir, clock, SampleTasks());
    clock.SetLocal(2024, 1, 1, 8, 30, 0);  // even within the same second
    second.control.CheckTimedTasks();
    clock.SetLocal(2024, 1, 1, 8, 45, 0);
    second.control.CheckTimedTasks();
    EXPECT_EQ(MissedOf(second.timerPage), (Lists{{"click 2024-01-01 08:31"}}));
    EXPECT_TRUE(second.timerPage.Reminders().empty());
}

TEST(MissedReminders, LooksBackSevenDaysAtMostShowsEachTasksLatestTimeAndASettingTurnsItOff) {
    struct Case {
        const char* what;
        const char* setting;  // "missedpop" in config.ini; null: none
        sys_seconds stopped, started;
        Lists shown;
    } cases[] = {
        {"stopped ten days: the last seven days", nullptr, FakeClock::Local(2024, 1, 1, 12), FakeClock::Local(2024, 1, 11, 12),
         {{"six days ago 2024-01-05 09:00", "daily 2024-01-11 08:30"}}},
        {"the setting off", "0", FakeClock::Local(2024, 1, 1, 12), FakeClock::Local(2024, 1, 11, 12), {}},
        {"any other setting keeps it on", "1", FakeClock::Local(2024, 1, 11, 8), FakeClock::Local(2024, 1, 11, 12),
         {{"daily 2024-01-11 08:30"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir{"lookback"};
        FakeClock clock;
        auto exact = [](std::string name, std::string day) {
            TimedTaskRecord task = Daily(std::move(name), "09-00-00", ModeType::Pop);
            task.TimeType = TimeType::Exact;
            task.Year = "2024";
            task.Month = "01";
            task.Day = std::move(day);
            return task;
        };
        const TimedTaskList tasks = {Daily("daily", "08-30-00", ModeType::Pop), exact("eight days ago", "03"),
                                     exact("six days ago", "05")};
        if (c.setting) {
            ASSERT_TRUE(WriteSetting(dir.File("config.ini"), kMissedRemindersKey, c.setting));
        }
        {
            ProgramRun first(dir, clock, tasks);
            clock.Set(c.stopped);
            first.control.CheckTimedTasks();
        }
        ProgramRun second(dir, clock, tasks);
        clock.Set(c.started);
        second.control.CheckTimedTasks();
        EXPECT_EQ(MissedOf(second.timerPage), c.shown);
    }
}

TEST(MissedReminders, ASuspendAndResumeAcrossAReminderShowsItOnce) {
    TempDir dir{"resume"};
    FakeClock clock;
    ProgramRun run(dir, clock, SampleTasks());
    clock.SetLocal(2024, 1, 1, 8, 29, 50);
    run.control.CheckTimedTasks();
    run.control.NoticeSuspend();
    // A sleep of the machine that the journal survives: what was saved at
    // suspend is what a start after a power loss would read.
    {
        CReminderJournal journal;
        ASSERT_TRUE(journal.Open(dir.File("config.db")));
        EXPECT_EQ(journal.LastExamined(), FakeClock::Local(2024, 1, 1, 8, 29, 50).time_since_epoch().count());
    }
    clock.SetLocal(2024, 1, 1, 8, 30, 40);  // asleep for under a minute
    run.control.NoticeResume();
    run.control.CheckTimedTasks();
    EXPECT_EQ(MissedOf(run.timerPage), (Lists{{"remind 2024-01-01 08:30"}}));
    EXPECT_TRUE(run.system.Calls().empty()) << "an execute target ran late";
    clock.SetLocal(2024, 1, 1, 8, 31, 0);
    run.control.NoticeResume();  // a second resume message
    run.control.CheckTimedTasks();
    EXPECT_EQ(MissedOf(run.timerPage), (Lists{{"remind 2024-01-01 08:30"}}));
    EXPECT_EQ(run.timerPage.Reminders(), std::vector<std::string>{"click"});  // due in this very second
}

TEST(MissedReminders, TheLastExaminedSecondIsSavedEveryTenMinutesAndAtSessionEnd) {
    TempDir dir{"saves"};
    FakeClock clock;
    ProgramRun run(dir, clock, {});
    CReminderJournal journal;
    ASSERT_TRUE(journal.Open(dir.File("config.db")));
    auto saved = [&] { return journal.LastExamined().value_or(0); };
    const sys_seconds start = FakeClock::Local(2024, 1, 1, 8);
    for (sys_seconds t = start; t <= start + 21min; t += 1min) {
        clock.Set(t);
        run.control.CheckTimedTasks();
    }
    EXPECT_EQ(saved(), (start + 20min).time_since_epoch().count());
    clock.Set(start + 21min + 30s);
    run.control.CheckTimedTasks();
    run.control.NoticeSessionEnd();
    EXPECT_EQ(saved(), (start + 21min + 30s).time_since_epoch().count());
}

TEST(Snooze, ASnoozedReminderComesBackAfterItsMinutesAlsoAcrossARestart) {
    struct Case {
        const char* what;
        int minutes;
        bool restart;
        sys_seconds restartedAt;
    } cases[] = {
        {"5 minutes", 5, false, {}},
        {"10 minutes", 10, false, {}},
        {"30 minutes, across a restart", 30, true, FakeClock::Local(2024, 1, 1, 8, 40)},
        {"5 minutes, the program started again after them", 5, true, FakeClock::Local(2024, 1, 1, 9, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir{"snooze"};
        FakeClock clock;
        const TimedTaskList tasks = {Daily("remind", "08-30-00", ModeType::Pop)};
        auto run = std::make_unique<ProgramRun>(dir, clock, tasks);
        clock.SetLocal(2024, 1, 1, 8, 30, 0);
        run->control.CheckTimedTasks();
        ASSERT_EQ(run->timerPage.Reminders().size(), 1u);
        ASSERT_EQ(run->control.SnoozeReminder(tasks[0], c.minutes), 1);
        const sys_seconds back = FakeClock::Local(2024, 1, 1, 8, 30) + minutes(c.minutes);
        if (c.restart) {
            run.reset();
            run = std::make_unique<ProgramRun>(dir, clock, tasks);
            clock.Set(c.restartedAt);
            run->control.CheckTimedTasks();
        }
        if (c.restartedAt <= back) {
            clock.Set(back - 1s);
            run->control.CheckTimedTasks();
            EXPECT_TRUE(run->timerPage.Reminders().size() == (c.restart ? 0u : 1u));
            EXPECT_EQ(run->control.NextSchedulerWake(), back);
            clock.Set(back);
            run->control.CheckTimedTasks();
        }
        EXPECT_EQ(run->timerPage.Reminders().back(), "remind");
        const std::size_t shown = run->timerPage.Reminders().size();
        clock.Set(back + 1h);
        run->control.CheckTimedTasks();
        EXPECT_EQ(run->timerPage.Reminders().size(), shown) << "it came back twice";
        EXPECT_TRUE(run->timerPage.Missed().empty()) << "a snooze is not a missed reminder";
    }
}

TEST(Snooze, RefusesOtherMinutesAndUnknownTasksAndGoesWithADeletedTask) {
    TempDir dir{"snooze_refused"};
    FakeClock clock;
    const TimedTaskList tasks = {Daily("remind", "08-30-00", ModeType::Pop)};
    ProgramRun run(dir, clock, tasks);
    clock.SetLocal(2024, 1, 1, 8, 30, 0);
    run.control.CheckTimedTasks();
    EXPECT_EQ(run.control.SnoozeReminder(tasks[0], 7), 0);
    EXPECT_EQ(run.control.SnoozeReminder(Daily("unknown", "08-30-00", ModeType::Pop), 5), 0);
    ASSERT_EQ(run.control.SnoozeReminder(tasks[0], 5), 1);
    run.control.RemoveTimedTasks("remind");
    clock.SetLocal(2024, 1, 1, 8, 36, 0);
    run.control.CheckTimedTasks();
    EXPECT_EQ(run.timerPage.Reminders().size(), 1u);
}

TEST(MissedReminders, AClockSetForwardPastAReminderShowsItAsMissedAndRunsNoTarget) {
    TempDir dir{"jump"};
    FakeClock clock;
    ProgramRun run(dir, clock, SampleTasks());
    clock.SetLocal(2024, 1, 1, 8, 0, 0);
    run.control.CheckTimedTasks();
    clock.SetLocal(2024, 1, 1, 8, 45, 0);  // set forward; no resume message
    run.control.NoticeTimeChange();
    run.control.CheckTimedTasks();
    EXPECT_EQ(MissedOf(run.timerPage), (Lists{{"remind 2024-01-01 08:30", "click 2024-01-01 08:31"}}));
    EXPECT_TRUE(run.system.Calls().empty()) << "a skipped execute target ran";
    EXPECT_TRUE(run.timerPage.Reminders().empty());
}
