// What the scheduler remembers across a stop, a crash and a sleep of the
// machine: reminders missed meanwhile are shown once, in one list, with
// their due times; "execute" targets do not run late; a snoozed reminder
// comes back, also after a restart.
#include <gtest/gtest.h>

#include <optional>

#include "core/Helpers.h"
#include "storage/CppSQLite3.h"
#include "storage/ReminderJournal.h"
#include "storage/Settings.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/Tools.h"

using namespace testsupport;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// One run of the program over a data directory that outlives it.
struct ProgramRun {
    ProgramRun(const TempDir& dir, FakeClock& clock, TimedTaskList tasks)
        : control(&store, {.shortcutPage = &shortcutPage, .timerPage = &timerPage, .setBasic = &setBasic},
                  // A restore's stop and new start are the test's own.
                  {.system = &system, .clock = &clock, .appDirectory = dir.Path(), .relaunch = [] {}}) {
        // The first run stores the tasks; later ones find them stored.
        TimedTaskList stored;
        store.LoadTimedTasks(stored);
        if (stored.empty())
            for (const TimedTaskRecord& task : tasks) store.AddTimedTask(task);
        control.TimedTasks().LoadTimedTaskList();
    }
    CConfigStore store;
    FakeSystemCalls system;
    FakeShortcutView shortcutPage;
    FakeTimerView timerPage;
    FakeSetBasic setBasic;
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
        first.control.TimedTasks().CheckTimedTasks();
    }  // stopped over 08:30 and 08:31
    {
        ProgramRun second(dir, clock, SampleTasks());
        clock.SetLocal(2024, 1, 1, 8, 35, 0);
        second.control.TimedTasks().CheckTimedTasks();
        EXPECT_EQ(MissedOf(second.timerPage), (Lists{{"remind 2024-01-01 08:30", "click 2024-01-01 08:31"}}));
        EXPECT_EQ(second.timerPage.Missed().at(0).at(0).due, FakeClock::Local(2024, 1, 1, 8, 30).time_since_epoch().count());
        EXPECT_TRUE(second.system.Calls().empty()) << "an execute target ran late";
        EXPECT_TRUE(second.timerPage.Reminders().empty());
        clock.SetLocal(2024, 1, 1, 8, 36, 0);
        second.control.TimedTasks().CheckTimedTasks();
        EXPECT_EQ(second.timerPage.Missed().size(), 1u);
    }
    ProgramRun third(dir, clock, SampleTasks());
    clock.SetLocal(2024, 1, 1, 8, 40, 0);
    third.control.TimedTasks().CheckTimedTasks();
    EXPECT_TRUE(third.timerPage.Missed().empty());
}

TEST(MissedReminders, AReminderShownBeforeACrashIsNotShownAgain) {
    TempDir dir{"crash"};
    FakeClock clock;
    {
        ProgramRun first(dir, clock, SampleTasks());
        clock.SetLocal(2024, 1, 1, 8, 29, 0);
        first.control.TimedTasks().CheckTimedTasks();
        clock.SetLocal(2024, 1, 1, 8, 30, 0);
        first.control.TimedTasks().CheckTimedTasks();
        ASSERT_EQ(first.timerPage.Reminders(), std::vector<std::string>{"remind"});
    }
    // A crash leaves the second saved last, up to ten minutes old.
    CReminderJournal journal;
    ASSERT_TRUE(journal.Open(dir.File("config.db")));
    ASSERT_TRUE(journal.SaveLastExamined(FakeClock::Local(2024, 1, 1, 8, 29).time_since_epoch().count()));
    journal.Close();

    ProgramRun second(dir, clock, SampleTasks());
    clock.SetLocal(2024, 1, 1, 8, 30, 0);  // even within the same second
    second.control.TimedTasks().CheckTimedTasks();
    clock.SetLocal(2024, 1, 1, 8, 45, 0);
    second.control.TimedTasks().CheckTimedTasks();
    EXPECT_EQ(MissedOf(second.timerPage), (Lists{{"click 2024-01-01 08:31"}}));
    EXPECT_TRUE(second.timerPage.Reminders().empty());
}

TEST(MissedReminders, TheRemindersOfASecondShowBeforeTheirCommitAndAreKeptOnceShown) {
    // The journal's commit waits for the disk: a reminder waiting for it
    // would show late. What the file holds is read as each one shows.
    TempDir dir{"showfirst"};
    FakeClock clock;
    ProgramRun run(dir, clock, {Daily("first", "08-30-00", ModeType::Pop), Daily("second", "08-30-00", ModeType::Pop)});
    CReminderJournal reader;
    ASSERT_TRUE(reader.Open(dir.File("config.db")));
    const auto shownInFile = [&] {
        int count = 0;
        for (const auto& [id, state] : reader.TaskStates()) count += state.lastShown ? 1 : 0;
        return count;
    };
    std::vector<int> keptWhileShowing;
    run.timerPage.onReminder = [&](const TimedTaskRecord&) { keptWhileShowing.push_back(shownInFile()); };
    clock.SetLocal(2024, 1, 1, 8, 29, 59);
    run.control.TimedTasks().CheckTimedTasks();
    clock.SetLocal(2024, 1, 1, 8, 30, 0);
    run.control.TimedTasks().CheckTimedTasks();
    EXPECT_EQ(run.timerPage.Reminders(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(keptWhileShowing, (std::vector<int>{0, 0}));
    EXPECT_EQ(shownInFile(), 2) << "the reminders shown are kept for the next start";
    reader.Close();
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
            first.control.TimedTasks().CheckTimedTasks();
        }
        ProgramRun second(dir, clock, tasks);
        clock.Set(c.started);
        second.control.TimedTasks().CheckTimedTasks();
        EXPECT_EQ(MissedOf(second.timerPage), c.shown);
    }
}

TEST(MissedReminders, ASuspendAndResumeAcrossAReminderShowsItOnce) {
    TempDir dir{"resume"};
    FakeClock clock;
    ProgramRun run(dir, clock, SampleTasks());
    clock.SetLocal(2024, 1, 1, 8, 29, 50);
    run.control.TimedTasks().CheckTimedTasks();
    run.control.TimedTasks().NoticeSuspend();
    // A sleep of the machine that the journal survives: what was saved at
    // suspend is what a start after a power loss would read.
    {
        CReminderJournal journal;
        ASSERT_TRUE(journal.Open(dir.File("config.db")));
        EXPECT_EQ(journal.LastExamined(), FakeClock::Local(2024, 1, 1, 8, 29, 50).time_since_epoch().count());
    }
    clock.SetLocal(2024, 1, 1, 8, 30, 40);  // asleep for under a minute
    run.control.TimedTasks().NoticeResume();
    run.control.TimedTasks().CheckTimedTasks();
    EXPECT_EQ(MissedOf(run.timerPage), (Lists{{"remind 2024-01-01 08:30"}}));
    EXPECT_TRUE(run.system.Calls().empty()) << "an execute target ran late";
    clock.SetLocal(2024, 1, 1, 8, 31, 0);
    run.control.TimedTasks().NoticeResume();  // a second resume message
    run.control.TimedTasks().CheckTimedTasks();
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
        run.control.TimedTasks().CheckTimedTasks();
    }
    EXPECT_EQ(saved(), (start + 20min).time_since_epoch().count());
    clock.Set(start + 21min + 30s);
    run.control.TimedTasks().CheckTimedTasks();
    run.control.TimedTasks().NoticeSessionEnd();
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
        run->control.TimedTasks().CheckTimedTasks();
        ASSERT_EQ(run->timerPage.Reminders().size(), 1u);
        ASSERT_EQ(run->control.TimedTasks().SnoozeReminder(tasks[0], c.minutes), 1);
        const sys_seconds back = FakeClock::Local(2024, 1, 1, 8, 30) + minutes(c.minutes);
        if (c.restart) {
            run.reset();
            run = std::make_unique<ProgramRun>(dir, clock, tasks);
            clock.Set(c.restartedAt);
            run->control.TimedTasks().CheckTimedTasks();
        }
        if (c.restartedAt <= back) {
            clock.Set(back - 1s);
            run->control.TimedTasks().CheckTimedTasks();
            EXPECT_TRUE(run->timerPage.Reminders().size() == (c.restart ? 0u : 1u));
            EXPECT_EQ(run->control.TimedTasks().NextSchedulerWake(), back);
            clock.Set(back);
            run->control.TimedTasks().CheckTimedTasks();
        }
        EXPECT_EQ(run->timerPage.Reminders().back(), "remind");
        const std::size_t shown = run->timerPage.Reminders().size();
        clock.Set(back + 1h);
        run->control.TimedTasks().CheckTimedTasks();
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
    run.control.TimedTasks().CheckTimedTasks();
    EXPECT_EQ(run.control.TimedTasks().SnoozeReminder(tasks[0], 7), 0);
    EXPECT_EQ(run.control.TimedTasks().SnoozeReminder(Daily("unknown", "08-30-00", ModeType::Pop), 5), 0);
    ASSERT_EQ(run.control.TimedTasks().SnoozeReminder(tasks[0], 5), 1);
    run.control.TimedTasks().RemoveTimedTasks("remind");
    clock.SetLocal(2024, 1, 1, 8, 36, 0);
    run.control.TimedTasks().CheckTimedTasks();
    EXPECT_EQ(run.timerPage.Reminders().size(), 1u);
}

TEST(MissedReminders, AClockSetForwardPastAReminderShowsItAsMissedAndRunsNoTarget) {
    TempDir dir{"jump"};
    FakeClock clock;
    ProgramRun run(dir, clock, SampleTasks());
    clock.SetLocal(2024, 1, 1, 8, 0, 0);
    run.control.TimedTasks().CheckTimedTasks();
    clock.SetLocal(2024, 1, 1, 8, 45, 0);  // set forward; no resume message
    run.control.TimedTasks().NoticeTimeChange();
    run.control.TimedTasks().CheckTimedTasks();
    EXPECT_EQ(MissedOf(run.timerPage), (Lists{{"remind 2024-01-01 08:30", "click 2024-01-01 08:31"}}));
    EXPECT_TRUE(run.system.Calls().empty()) << "a skipped execute target ran";
    EXPECT_TRUE(run.timerPage.Reminders().empty());
}

namespace {
std::int64_t CountAt(sys_seconds t) { return t.time_since_epoch().count(); }

// Stores `tasks` in `dir`'s config.db, each under the UTF-8 name of
// `names` at its position (texts the ANSI code page cannot hold), and
// returns their row ids.
std::vector<int> StoreTasks(const TempDir& dir, const TimedTaskList& tasks, const std::vector<std::string>& names = {}) {
    CConfigStore store;
    store.Initialise(dir.Path());
    std::vector<int> ids;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        int id = 0;
        EXPECT_EQ(store.AddTimedTask(tasks[i], &id), 1);
        if (i < names.size())
            store.db.ExecuteStatement("update timer_info set Name = ? where id = ?", {names[i], std::to_string(id)});
        ids.push_back(id);
    }
    return ids;
}

}  // namespace

TEST(TasksOfOneName, AllFireInTheirSecondAndEachIsRememberedApart) {
    struct Case {
        const char* what;
        std::vector<std::string> names;  // UTF-8, as stored; empty: the tasks' own
    } cases[] = {
        {"one name twice", {}},
        {"names that are one in code page 936",
         {Utf8Bytes(u8"任务😀"), Utf8Bytes(u8"任务😁"), Utf8Bytes(u8"任务😂"), Utf8Bytes(u8"任务😃"),
          Utf8Bytes(u8"任务😄"), Utf8Bytes(u8"任务😅")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir{"twins"};
        FakeClock clock;
        StoreTasks(dir, {Daily("twin", "08-30-00", ModeType::Execute), Daily("twin", "08-30-00", ModeType::Execute),
                         Daily("twin", "08-30-00", ModeType::Pop), Daily("twin", "08-30-00", ModeType::Pop),
                         Daily("twin", "08-40-00", ModeType::Pop), Daily("twin", "08-40-00", ModeType::Pop)},
                   c.names);
        {
            ProgramRun first(dir, clock, {});
            const TimedTaskList loaded = first.control.TimedTasks().List();
            ASSERT_EQ(loaded.size(), 6u);
            ASSERT_EQ(loaded[0].Name, loaded[1].Name) << "the names read alike";
            clock.SetLocal(2024, 1, 1, 8, 29, 59);
            first.control.TimedTasks().CheckTimedTasks();
            clock.SetLocal(2024, 1, 1, 8, 30, 0);
            first.control.TimedTasks().CheckTimedTasks();
            EXPECT_EQ(first.system.OpenedFiles().size(), 2u) << "both execute tasks run";
            EXPECT_EQ(first.timerPage.Reminders().size(), 2u) << "both reminders show";
            clock.SetLocal(2024, 1, 1, 8, 35, 0);
            first.control.TimedTasks().CheckTimedTasks();
        }  // stopped over 08:40
        ProgramRun second(dir, clock, {});
        clock.SetLocal(2024, 1, 1, 8, 45, 0);
        second.control.TimedTasks().CheckTimedTasks();
        const std::vector<DueReminderList> missed = second.timerPage.Missed();
        ASSERT_EQ(missed.size(), 1u);
        EXPECT_EQ(missed[0].size(), 2u) << "each missed reminder is listed";
        for (const DueReminder& reminder : missed[0]) EXPECT_EQ(reminder.dueText, "2024-01-01 08:40");
    }
}

TEST(ReminderJournalMigration, AnEarlierTimerStateByNameMovesToRowIdsWhereTheNameIsOneTasks) {
    TempDir dir{"by_name"};
    FakeClock clock;
    const std::vector<int> ids = StoreTasks(dir, {Daily("once", "08-30-00", ModeType::Pop),
                                                  Daily("twin", "08-30-00", ModeType::Pop),
                                                  Daily("twin", "08-30-00", ModeType::Pop)});
    const std::string shown = std::to_string(CountAt(FakeClock::Local(2024, 1, 1, 8, 30)));
    {
        // As earlier versions left it: the three were shown, then a crash
        // kept the second saved before them.
        Corvane::Kernel::DB::CppSQLite3DB db;
        db.Open(AnsiToUtf8(dir.File("config.db")));
        db.ExecuteStatement("create table scheduler_state (id INTEGER PRIMARY KEY, LastExamined varchar(50))");
        db.ExecuteStatement("insert into scheduler_state values (1, ?)",
                            {std::to_string(CountAt(FakeClock::Local(2024, 1, 1, 8)))});
        db.ExecuteStatement(
            "create table timer_state (Name varchar(255) PRIMARY KEY, LastShown varchar(50), SnoozeUntil varchar(50))");
        for (const char* name : {"once", "twin"})
            db.ExecuteStatement("insert into timer_state values (?, ?, '')", {name, shown});
    }
    clock.SetLocal(2024, 1, 1, 8, 45, 0);
    ProgramRun run(dir, clock, {});
    run.control.TimedTasks().CheckTimedTasks();
    ASSERT_EQ(run.timerPage.Missed().size(), 1u);
    EXPECT_EQ(MissedOf(run.timerPage), (Lists{{"twin 2024-01-01 08:30", "twin 2024-01-01 08:30"}}))
        << "a name two tasks bore tells neither's memory";

    CReminderJournal journal;
    ASSERT_TRUE(journal.Open(dir.File("config.db")));
    EXPECT_FALSE(journal.ForeignTables().Any());
    const auto states = journal.TaskStates();
    ASSERT_EQ(states.count(ids[0]), 1u);
    EXPECT_EQ(states.at(ids[0]).lastShown, CountAt(FakeClock::Local(2024, 1, 1, 8, 30)));
    EXPECT_EQ(states.at(ids[1]).lastShown, CountAt(FakeClock::Local(2024, 1, 1, 8, 30))) << "shown now, kept by id";
}

TEST(ClockAhead, ASecondRecordedLaterThanNowCountsAsUnknown) {
    struct Case {
        const char* what;
        sys_seconds lastExamined;
        std::optional<sys_seconds> lastShown;  // of the daily reminder
        sys_seconds start;
        Lists missed;
        std::vector<std::string> shown;  // reminders shown in their second
        std::size_t ran;                 // execute targets run
    } cases[] = {
        {"a reminder shown a year ahead: today's shows", FakeClock::Local(2024, 1, 1, 8, 0),
         FakeClock::Local(2025, 1, 1, 8, 30), FakeClock::Local(2024, 1, 1, 8, 29, 59), {}, {"daily"}, 1},
        {"a reminder shown a year ahead: today's missed one shows", FakeClock::Local(2024, 1, 1, 8, 0),
         FakeClock::Local(2025, 1, 1, 8, 30), FakeClock::Local(2024, 1, 1, 8, 45),
         {{"daily 2024-01-01 08:30"}}, {}, 0},
        {"a last examined second a minute ahead: the tasks of that minute fire", FakeClock::Local(2024, 1, 1, 8, 31),
         std::nullopt, FakeClock::Local(2024, 1, 1, 8, 29, 59), {}, {"daily"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir{"ahead"};
        FakeClock clock;
        const std::vector<int> ids =
            StoreTasks(dir, {Daily("daily", "08-30-00", ModeType::Pop), Daily("run", "08-30-00", ModeType::Execute)});
        {
            CReminderJournal journal;
            ASSERT_TRUE(journal.Open(dir.File("config.db")));
            ASSERT_TRUE(journal.SaveLastExamined(CountAt(c.lastExamined)));
            if (c.lastShown) {
                ASSERT_TRUE(journal.SaveShown({{ids[0], CountAt(*c.lastShown)}}));
            }
        }
        clock.Set(c.start);
        ProgramRun run(dir, clock, {});
        run.control.TimedTasks().CheckTimedTasks();
        if (const sys_seconds due = FakeClock::Local(2024, 1, 1, 8, 30); c.start < due) {
            clock.Set(due);
            run.control.TimedTasks().CheckTimedTasks();
        }
        EXPECT_EQ(MissedOf(run.timerPage), c.missed);
        EXPECT_EQ(run.timerPage.Reminders(), c.shown);
        EXPECT_EQ(run.system.OpenedFiles().size(), c.ran);
    }
}

TEST(ClockAhead, ASnoozeGivenWhileTheClockWasAheadComesBackAtOnce) {
    TempDir dir{"snooze_ahead"};
    FakeClock clock;
    const std::vector<int> ids = StoreTasks(dir, {Daily("remind", "08-30-00", ModeType::Pop)});
    {
        CReminderJournal journal;
        ASSERT_TRUE(journal.Open(dir.File("config.db")));
        ASSERT_TRUE(journal.SaveSnooze(ids[0], CountAt(FakeClock::Local(2025, 1, 1, 8, 35))));
    }
    clock.SetLocal(2024, 1, 1, 9, 0, 0);
    ProgramRun run(dir, clock, {});
    run.control.TimedTasks().CheckTimedTasks();
    EXPECT_EQ(run.timerPage.Reminders(), std::vector<std::string>{"remind"});
}

TEST(RestoreCarryOver, ARestoredDatabaseShowsNoReminderThisCopyShowedAndLooksBackOnlyOnTheHandOver) {
    struct Case {
        const char* what;
        bool fromElsewhere;  // another copy's database, last used three days ago
    } cases[] = {{"this copy's backup, taken before the reminder showed", false},
                 {"another copy's database", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir{"carry"};
        TempDir elsewhere{"carry_other"};
        FakeClock clock;
        const TimedTaskList tasks = {Daily("remind", "08-30-00", ModeType::Pop),
                                     Daily("later", "09-00-00", ModeType::Pop)};
        std::string chosen = dir.File("morning.obbak");
        if (c.fromElsewhere) {
            ProgramRun other(elsewhere, clock, tasks);
            clock.SetLocal(2023, 12, 29, 8, 0, 0);
            other.control.TimedTasks().CheckTimedTasks();
            other.control.TimedTasks().NoticeSessionEnd();
            chosen = elsewhere.File("config.db");
        }
        {
            ProgramRun first(dir, clock, tasks);
            clock.SetLocal(2024, 1, 1, 8, 0, 0);
            first.control.TimedTasks().CheckTimedTasks();
            first.control.TimedTasks().NoticeSessionEnd();  // the backup keeps this copy's memory of 08:00
            std::string why;
            if (!c.fromElsewhere) {
                ASSERT_TRUE(first.control.Settings().BackupToFile(chosen, &why)) << why;
            }
            for (const sys_seconds t : {FakeClock::Local(2024, 1, 1, 8, 29, 59), FakeClock::Local(2024, 1, 1, 8, 30),
                                        FakeClock::Local(2024, 1, 1, 8, 50)}) {
                clock.Set(t);
                first.control.TimedTasks().CheckTimedTasks();
            }
            ASSERT_EQ(first.timerPage.Reminders(), std::vector<std::string>{"remind"});
            ASSERT_EQ(first.control.Settings().RestoreFromFile(chosen, &why), SettingsControl::RestoreRelaunched) << why;
        }
        // The new copy starts on the restored file, after a hand-over that
        // took past 09:00.
        clock.SetLocal(2024, 1, 1, 9, 1, 0);
        ProgramRun second(dir, clock, {});
        ASSERT_TRUE(second.store.RestoredDatabase());
        second.control.TimedTasks().CheckTimedTasks();
        EXPECT_EQ(MissedOf(second.timerPage), (Lists{{"later 2024-01-01 09:00"}}));
        EXPECT_TRUE(second.timerPage.Reminders().empty());
    }
}

TEST(ReminderJournalForeignTables, AStateTableWithOtherColumnsIsNeitherReadNorWrittenAndTheLookBackIsOff) {
    struct Case {
        const char* what;
        const char* table;  // made before the program starts, with a row that names 08:00
        const char* row;
        bool schedulerState, timerState;
    } cases[] = {
        {"scheduler_state with a column more",
         "create table scheduler_state (id INTEGER PRIMARY KEY, LastExamined varchar(50), Owner text)",
         "insert into scheduler_state values (1, ?, 'another program')", true, false},
        {"scheduler_state of other columns", "create table scheduler_state (key text, value text)",
         "insert into scheduler_state values ('LastExamined', ?)", true, false},
        {"timer_state of other columns", "create table timer_state (Task text, Shown text)",
         "insert into timer_state values ('remind', ?)", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir{"foreign_state"};
        FakeClock clock;
        StoreTasks(dir, {Daily("remind", "08-30-00", ModeType::Pop)});
        auto dump = [&](const char* table) {
            std::string rows;
            Corvane::Kernel::DB::CppSQLite3DB db;
            db.Open(AnsiToUtf8(dir.File("config.db")));
            if (!db.TableExists(table)) return std::string("<none>");
            for (auto query = db.ExecuteQuery(std::string("select * from ") + table); !query.IsEof(); query.NextRow())
                for (int field = 0; field < query.FieldCount(); ++field)
                    rows += std::string(query.FieldValue(field) ? query.FieldValue(field) : "NULL") + "|";
            return rows;
        };
        {
            Corvane::Kernel::DB::CppSQLite3DB db;
            db.Open(AnsiToUtf8(dir.File("config.db")));
            db.ExecuteStatement(c.table);
            // Its row names a second this program would look back from.
            db.ExecuteStatement(c.row, {std::to_string(CountAt(FakeClock::Local(2024, 1, 1, 8)))});
        }
        const std::string foreign = c.schedulerState ? "scheduler_state" : "timer_state";
        const std::string before = dump(foreign.c_str());

        CReminderJournal journal;
        ASSERT_TRUE(journal.Open(dir.File("config.db")));
        EXPECT_EQ(journal.ForeignTables().schedulerState, c.schedulerState);
        EXPECT_EQ(journal.ForeignTables().timerState, c.timerState);
        journal.Close();

        clock.SetLocal(2024, 1, 1, 8, 45, 0);
        {
            ProgramRun run(dir, clock, {});
            run.control.TimedTasks().CheckTimedTasks();
            if (c.schedulerState) {
                EXPECT_TRUE(run.timerPage.Missed().empty()) << "no second to look back from";
            }
            run.control.TimedTasks().NoticeSessionEnd();
            clock.SetLocal(2024, 1, 1, 9, 0, 0);
            run.control.TimedTasks().CheckTimedTasks();
        }
        EXPECT_EQ(dump(foreign.c_str()), before) << "written into a table it does not know";
    }
}

TEST(ReminderJournalMigration, AnEarlierTimerStateThatCannotBeMovedIsLeftAsItIsUnreadAndNotToldAsForeign) {
    TempDir dir{"by_name_kept"};
    const std::string path = dir.File("config.db");
    auto rows = [&] {
        Corvane::Kernel::DB::CppSQLite3DB db;
        db.Open(AnsiToUtf8(path));
        std::string text;
        for (auto query = db.ExecuteQuery("select * from timer_state"); !query.IsEof(); query.NextRow())
            for (int field = 0; field < query.FieldCount(); ++field)
                text += std::string(query.FieldValue(field) ? query.FieldValue(field) : "NULL") + "|";
        return text;
    };
    {
        // No timer_info to find the rows' tasks in, so the move fails.
        Corvane::Kernel::DB::CppSQLite3DB db;
        db.Open(AnsiToUtf8(path));
        db.ExecuteStatement(
            "create table timer_state (Name varchar(255) PRIMARY KEY, LastShown varchar(50), SnoozeUntil varchar(50))");
        db.ExecuteStatement("insert into timer_state values ('once', '1704097800', '')");
    }
    const std::string before = rows();
    CReminderJournal journal;
    ASSERT_TRUE(journal.Open(path));
    EXPECT_FALSE(journal.ForeignTables().Any()) << "an earlier version's table is ours";
    EXPECT_TRUE(journal.TaskStates().empty());
    EXPECT_FALSE(journal.SaveShown({{1, 1704097800}}));
    EXPECT_FALSE(journal.SaveSnooze(1, 1704098100));
    journal.Close();
    EXPECT_EQ(rows(), before);
}
