// The fields of interval tasks ("间隔") in their side table: written and
// removed with their task's row, made only when first needed, and a file
// that an older program writes or reads stays as that program knows it.
#include <gtest/gtest.h>

#include "core/Helpers.h"
#include "storage/ConfigStore.h"
#include "tests/driver/TempDir.h"
#include "tests/storage/StoreTestSupport.h"

using namespace storetest;
using testsupport::TempDir;
using Rowset = std::vector<std::vector<std::string>>;

namespace {

TimedTaskRecord WaterTask() {
    TimedTaskRecord task;
    task.Name = "喝水";
    task.Comments = "起来活动";
    task.Value = kNoParameters;
    task.Week = "1`2`3`4`5";
    task.ExactTime = "09-00-00";
    task.TimeType = TimeType::Interval;
    task.ModeType = ModeType::Pop;
    task.interval = {45, "18-00-00", false};
    return task;
}

Rowset Tables(CConfigStore& store) {
    return Rows(store.db, "select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name");
}

TimedTaskList Loaded(CConfigStore& store) {
    TimedTaskList tasks;
    EXPECT_EQ(store.LoadTimedTasks(tasks), 1) << store.LastFailure();
    return tasks;
}

}  // namespace

TEST(IntervalStore, TheFieldsGoWithTheirTasksRow_InATableMadeWhenTheFirstIsWritten) {
    TempDir dir{"tikora-interval-store"};
    CConfigStore store;
    store.Initialise(dir.Path());
    TimedTaskRecord daily = WaterTask();
    daily.Name = "早会";
    daily.TimeType = TimeType::Daily;
    daily.interval = {};
    ASSERT_EQ(store.AddTimedTask(daily), 1);
    EXPECT_EQ(Tables(store), (Rowset{{"config_info"}, {"config_version"}, {"timer_info"}})) << "no interval task yet";

    TimedTaskRecord water = WaterTask();
    ASSERT_EQ(store.AddTimedTask(water, &water.id), 1) << store.LastFailure();
    EXPECT_EQ(Rows(store.db, "select * from timer_interval"), (Rowset{{std::to_string(water.id), "45", "18-00-00", "0"}}));
    TimedTaskList tasks = Loaded(store);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[1], water);
    EXPECT_EQ(tasks[0].interval, TaskInterval{});

    // An edit of the interval alone leaves the columns; one to another type
    // leaves no interval behind.
    TimedTaskRecord workdays = water;
    workdays.interval = {30, "17-30-00", true};
    ASSERT_EQ(store.UpdateTimedTask(water, workdays), 1) << store.LastFailure();
    EXPECT_EQ(Loaded(store)[1], workdays);
    ASSERT_EQ(store.UpdateTimedTask(workdays), 1) << "the whole record, by id";
    TimedTaskRecord changed = workdays;
    changed.TimeType = TimeType::Daily;
    ASSERT_EQ(store.UpdateTimedTask(workdays, changed), 1) << store.LastFailure();
    EXPECT_EQ(Rows(store.db, "select * from timer_interval"), Rowset{});
    EXPECT_EQ(Loaded(store)[1].interval, TaskInterval{});

    // Deleting by id or by name takes the interval along.
    TimedTaskRecord second = WaterTask();
    ASSERT_EQ(store.AddTimedTask(second, &second.id), 1);
    TimedTaskRecord third = WaterTask();
    third.Name = "站起来";
    ASSERT_EQ(store.AddTimedTask(third, &third.id), 1);
    EXPECT_EQ(Rows(store.db, "select count(*) from timer_interval"), (Rowset{{"2"}}));
    ASSERT_EQ(store.DeleteTimedTask(second.id), 1);
    ASSERT_EQ(store.DeleteTimedTask(std::string("站起来")), 1);
    EXPECT_EQ(Rows(store.db, "select count(*) from timer_interval"), (Rowset{{"0"}}));
    TimedTaskRecord got;
    store.AddTimedTask(WaterTask());
    store.GetTimedTask("喝水", got);
    EXPECT_EQ(got.interval, WaterTask().interval);
}

TEST(IntervalStore, AFileOfAnOlderProgramOpens_AndAnIntervalTaskReadsThereAsItsColumnsSay) {
    TempDir dir{"tikora-interval-compat"};
    const std::string file = dir.File("config.db");
    {
        // As the older program makes and fills it: its three tables, and a
        // task of a type that program does not know.
        CppSQLite3DB db = OpenRaw(file);
        db.ExecuteStatement(kShortcutTable);
        db.ExecuteStatement(kTaskTable);
        db.ExecuteStatement(kVersionTable);
        db.ExecuteStatement("insert into config_version (version) values('2.5.0.17')");
        db.ExecuteStatement(
            "insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType,ModeType)"
            " values(?,'','','','','','','','1`3','08-00-00',?,'pop')",
            {AnsiToUtf8("无间隔字段"), AnsiToUtf8(TimeType::Interval)});
    }
    TimedTaskRecord water = WaterTask();
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        ASSERT_EQ(store.InitialiseError(), "");
        ASSERT_EQ(store.Guard(), CConfigStore::WriteGuard::Writable);
        TimedTaskList tasks = Loaded(store);
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0].TimeType, TimeType::Interval);
        EXPECT_EQ(tasks[0].Week, "1`3");
        EXPECT_EQ(tasks[0].interval, TaskInterval{}) << "without its fields it has no interval, so it never fires";
        ASSERT_EQ(store.AddTimedTask(water, &water.id), 1) << store.LastFailure();
    }
    {
        // Read back as the older program reads: "select *", the columns by
        // position, the id first.
        CppSQLite3DB db = OpenRaw(file);
        const Rowset rows = Rows(db, "select * from timer_info where id=" + std::to_string(water.id));
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].size(), 13u);
        std::vector<std::string> expected{std::to_string(water.id)};
        for (const auto& column : kTimedTaskFields) expected.push_back(AnsiToUtf8(water.*column.field));
        EXPECT_EQ(rows[0], expected);
        // It edits a task by name and deletes one by its name, as it does.
        db.ExecuteStatement("update timer_info set Comments='edited' where Name=?", {AnsiToUtf8("喝水")});
        db.ExecuteStatement("delete from timer_info where Name=?", {AnsiToUtf8("无间隔字段")});
        // An interval whose task the older program turned into a daily one
        // is not read for it.
        TimedTaskRecord daily = WaterTask();
        daily.Name = "改成每日";
        {
            CConfigStore store;
            store.Initialise(dir.Path());
            ASSERT_EQ(store.AddTimedTask(daily, &daily.id), 1);
        }
        db.ExecuteStatement("update timer_info set TimeType=? where id=" + std::to_string(daily.id),
                            {AnsiToUtf8(TimeType::Daily)});
    }
    CConfigStore store;
    store.Initialise(dir.Path());
    TimedTaskList tasks = Loaded(store);
    ASSERT_EQ(tasks.size(), 2u);
    water.Comments = "edited";
    EXPECT_EQ(tasks[0], water) << "the edit by name keeps the interval";
    EXPECT_EQ(tasks[1].TimeType, TimeType::Daily);
    EXPECT_EQ(tasks[1].interval, TaskInterval{});
}
