// The rules of the timed-task dialogs that need no window: the stored time
// fields, the date a stored task shows, and what each mode requires.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>

#include "tests/driver/TimeTask.h"
#include "ui/timers/TimerFields.h"

using namespace TimerFields;

namespace {

// Turns weekday numbers into boxes: number n ticks index n - 1, so 1 is Monday at index 0 and 7 is
// Sunday at index 6. The numbers must lie within 1 to 7, the size of the array.
WeekBoxes Days(std::initializer_list<int> numbers) {
    WeekBoxes boxes{};
    for (int n : numbers) boxes[n - 1] = true;
    return boxes;
}

// Fills only the type and the date, as the texts the store holds; the other fields keep the
// record's defaults.
TimedTaskRecord Task(const char* timeType, const char* year, const char* month, const char* day) {
    TimedTaskRecord t;
    t.TimeType = timeType;
    t.Year = year;
    t.Month = month;
    t.Day = day;
    return t;
}

TEST(WeekField, TickedDaysAreJoinedAscendingByGraveAccents) {
    EXPECT_EQ(JoinWeek(Days({})), "");
    EXPECT_EQ(JoinWeek(Days({7})), "7");
    // The order 5, 1, 3 is already lost in the boxes, which JoinWeek walks from Monday on.
    EXPECT_EQ(JoinWeek(Days({5, 1, 3})), "1`3`5");
    EXPECT_EQ(JoinWeek(Days({1, 2, 3, 4, 5, 6, 7})), "1`2`3`4`5`6`7");
}

TEST(WeekField, EveryCombinationOfBoxesSurvivesStoringAndOpening) {
    // Seven boxes give 2^7 = 128 combinations, and bit i stands for box i. For bits = 5, boxes 0
    // and 2 are ticked, the text is "1`3" and reading it must tick the same two. The first round
    // covers the empty week.
    for (int bits = 0; bits < 128; ++bits) {
        WeekBoxes boxes{};
        for (int i = 0; i < 7; ++i) boxes[i] = (bits >> i) & 1;
        EXPECT_EQ(WeekBoxesOf(JoinWeek(boxes)), boxes) << JoinWeek(boxes);
    }
}

TEST(WeekField, UntickingMondayRemovesItsNumberOnly) {
    WeekBoxes boxes = WeekBoxesOf("1`5");
    boxes[0] = false;
    EXPECT_EQ(JoinWeek(boxes), "5");
}

TEST(ExactTimeField, IsBuiltWithZeroSecondsAndSplitBackIntoTheLists) {
    EXPECT_EQ(BuildExactTime("08", "30"), "08-30-00");
    std::string hour, minute;
    ASSERT_TRUE(SplitExactTime("23-59-00", hour, minute));
    EXPECT_EQ(hour, "23");
    EXPECT_EQ(minute, "59");
    // No "-": nothing to split, the lists keep no selection.
    hour = minute = "x";
    // A refused text must leave both outputs as they were, which the "x" set before the call
    // shows.
    EXPECT_FALSE(SplitExactTime("", hour, minute));
    EXPECT_EQ(hour, "x");
}

// One stored task, the day it is opened on, and the date the picker should get. today only matters
// for types that store no year or month; shown is compared only when valid is true.
struct DateCase {
    const char* what;
    TimedTaskRecord task;
    Date today;
    bool valid;
    Date shown;
};

TEST(StoredDate, RebuildsThePickerDateForEachTimeType) {
    const Date april2025{2025, 4, 10};
    // Missing parts are taken from today, and a day that does not exist there moves to a period
    // that has it: the 31st seen in April 2025 shows as 31 January 2025, and 29 February seen in
    // 2025 shows in 2028, seen in 2038 in 2040. An exact date has nothing to fill in, so 30
    // February fails.
    const DateCase cases[] = {
        {"monthly day in this month", Task(TimeType::Monthly, "", "", "15"), april2025, true, {2025, 4, 15}},
        {"monthly 31st in a 30-day month keeps its day", Task(TimeType::Monthly, "", "", "31"), april2025, true, {2025, 1, 31}},
        {"yearly date this year", Task(TimeType::Yearly, "", "12", "25"), april2025, true, {2025, 12, 25}},
        {"yearly 29 February in a common year", Task(TimeType::Yearly, "", "02", "29"), april2025, true, {2028, 2, 29}},
        {"exact moment", Task(TimeType::Exact, "2015", "10", "01"), april2025, true, {2015, 10, 1}},
        {"exact 30 February is no date", Task(TimeType::Exact, "2015", "02", "30"), april2025, false, {}},
        {"exact leap day of 2024", Task(TimeType::Exact, "2024", "02", "29"), april2025, true, {2024, 2, 29}},
        {"exact moment after 2038", Task(TimeType::Exact, "2040", "02", "29"), april2025, true, {2040, 2, 29}},
        {"yearly 29 February seen from 2038", Task(TimeType::Yearly, "", "02", "29"), {2038, 4, 10}, true, {2040, 2, 29}},
        {"month 13 is no date", Task(TimeType::Yearly, "", "13", "01"), april2025, false, {}},
        {"empty day", Task(TimeType::Monthly, "", "", ""), april2025, false, {}},
        {"text that is no number", Task(TimeType::Monthly, "", "", "1x"), april2025, false, {}},
        {"daily tasks show no date", Task(TimeType::Daily, "2015", "10", "01"), april2025, false, {}},
        {"weekly tasks show no date", Task(TimeType::Weekly, "2015", "10", "01"), april2025, false, {}},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker date that no case expects, so a write on the failure path would show.
        Date shown{1, 1, 1};
        EXPECT_EQ(StoredDate(c.task, c.today, shown), c.valid);
        if (c.valid) EXPECT_EQ(shown, c.shown);
        else EXPECT_EQ(shown, (Date{1, 1, 1})) << "an invalid date leaves the picker alone";
    }
}

TEST(ApplyDate, WritesOnlyTheFieldsTheTimeTypeUses) {
    // Single digits on purpose: month 3 and day 7 must be stored as "03" and "07". The text "old"
    // marks the fields that the type must leave untouched.
    const Date picked{2026, 3, 7};
    struct Case { const char* type; const char* year; const char* month; const char* day; } cases[] = {
        {TimeType::Monthly, "old", "old", "07"},
        {TimeType::Yearly, "old", "03", "07"},
        {TimeType::Exact, "2026", "03", "07"},
        {TimeType::Daily, "old", "old", "old"},
        {TimeType::Weekly, "old", "old", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TimedTaskRecord t = Task(c.type, "old", "old", "old");
        ApplyDate(t, picked);
        EXPECT_EQ(t.Year, c.year);
        EXPECT_EQ(t.Month, c.month);
        EXPECT_EQ(t.Day, c.day);
    }
}

TEST(RequiredFields, EachModeNeedsItsOwnFields) {
    TimedTaskRecord full;
    full.Name = "n";
    full.Execute = "e";
    full.Value = "v";
    full.Type = "t";
    full.Comments = "c";
    // The member pointer names the one field that is emptied for the case; required says whether
    // that alone must make the check fail.
    struct Case { const char* mode; std::string TimedTaskRecord::*field; bool required; } cases[] = {
        {ModeType::Execute, &TimedTaskRecord::Name, true},
        {ModeType::Execute, &TimedTaskRecord::Execute, true},
        {ModeType::Execute, &TimedTaskRecord::Value, true},
        {ModeType::Execute, &TimedTaskRecord::Type, true},
        {ModeType::Execute, &TimedTaskRecord::Comments, false},
        {ModeType::Pop, &TimedTaskRecord::Name, true},
        {ModeType::Pop, &TimedTaskRecord::Comments, true},
        {ModeType::Pop, &TimedTaskRecord::Execute, false},
        {ModeType::Pop, &TimedTaskRecord::Type, false},
        {ModeType::ExecutePop, &TimedTaskRecord::Name, true},
        {ModeType::ExecutePop, &TimedTaskRecord::Execute, true},
        {ModeType::ExecutePop, &TimedTaskRecord::Value, true},
        {ModeType::ExecutePop, &TimedTaskRecord::Type, true},
        {ModeType::ExecutePop, &TimedTaskRecord::Comments, true},
        {"", &TimedTaskRecord::Name, false},  // no mode radio: nothing is required
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that emptied fields do not add up. The complete record
        // has to pass first, otherwise the refusal below could have another cause.
        TimedTaskRecord t = full;
        t.ModeType = c.mode;
        EXPECT_TRUE(HasRequiredFields(t)) << c.mode;
        t.*c.field = "";
        EXPECT_EQ(HasRequiredFields(t), !c.required) << c.mode;
    }
}

// Name, time type and mode are set, but the target, its parameters and its type are left as a new
// record has them, and execute mode needs those.
TEST(RequiredFields, AFreshAddDialogWithoutTargetIsRefused) {
    TimedTaskRecord t;
    t.Name = "n";
    t.TimeType = TimeType::Daily;
    t.ModeType = ModeType::Execute;
    EXPECT_FALSE(HasRequiredFields(t));
}

TEST(Targets, EachButtonStoresItsTypeAndParameters) {
    // Only custom and system targets keep the parameters they are given; a file drops "ignored"
    // and stores "无". Empty custom parameters become "无" as well, so the stored value is not empty
    // in any of these cases.
    struct Case { Target target; const char* link; const char* params; const char* value; const char* type; } cases[] = {
        {Target::File, "C:\\a.txt", "ignored", "无", "文件"},
        {Target::Folder, "C:\\dir", "", "无", "文件夹"},
        {Target::Web, "http://x", "", "无", "网址"},
        {Target::Custom, "C:\\p.exe", "", "无", "自定义"},
        {Target::Custom, "C:\\p.exe", "-a b", "-a b", "自定义"},
        {Target::System, "Explorer.exe", "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}",
         "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", "系统"},
        {Target::System, "CMD命令", "无", "无", "系统"},
    };
    for (const Case& c : cases) {
        TimedTaskRecord t;
        ApplyTarget(t, c.target, c.link, c.params);
        EXPECT_EQ(t.Execute, c.link);
        EXPECT_EQ(t.Value, c.value);
        EXPECT_EQ(t.Type, c.type);
    }
}

TEST(Radios, StoreTheDesignedTextsAndFindThemAgain) {
    const char* stored[] = {"每日", "每周", "每月", "每年", "精确时间", "工作日", "农历每年", "间隔"};
    // Ties the table to the number of radios: adding a radio without its stored text here stops
    // the build.
    static_assert(std::size(stored) == kTimeTypeRadios);
    for (int i = 0; i < kTimeTypeRadios; ++i) {
        EXPECT_STREQ(TimeTypeOfRadio(i), stored[i]);
        EXPECT_EQ(RadioOfTimeType(stored[i]), i);
    }
    const char* modes[] = {"execute", "pop", "executepop"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ModeOfRadio(i), modes[i]);
        EXPECT_EQ(RadioOfMode(modes[i]), i);
    }
    // Texts that no radio stands for give -1, and -1 gives the empty mode back, so "nothing
    // chosen" has a counterpart in both directions.
    EXPECT_EQ(RadioOfMode("popup"), -1);
    EXPECT_EQ(RadioOfTimeType("每天"), -1);  // the radio's label is not what is stored
    EXPECT_EQ(ModeOfRadio(-1), "");
}

TEST(LunarDate, ListsNameEveryMonthAndDayInChinese) {
    // A null month marks numbers above 12, for which only the day name is checked.
    const struct { int number; const char *month, *day; } names[] = {
        {1, "正月", "初一"}, {2, "二月", "初二"}, {10, "十月", "初十"}, {11, "冬月", "十一"},
        {12, "腊月", "十二"}, {20, nullptr, "二十"}, {21, nullptr, "廿一"}, {30, nullptr, "三十"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.number);
        if (n.month) {
            EXPECT_STREQ(LunarMonthName(n.number), n.month);
        }
        EXPECT_STREQ(LunarDayName(n.number), n.day);
    }
    EXPECT_EQ(LunarMonthName(0), nullptr);
    EXPECT_EQ(LunarMonthName(13), nullptr);
    EXPECT_EQ(LunarDayName(31), nullptr);
}

TEST(LunarDate, EveryMonthAndDaySurvivesStoringAndOpening) {
    for (int month = 1; month <= kLunarMonths; ++month)
        for (int day = 1; day <= kLunarDays; ++day) {
            TimedTaskRecord t = Task(TimeType::LunarYearly, "2015", "", "");
            ApplyLunarDate(t, month, day);
            EXPECT_EQ(t.Year, "2015") << "the year is not the lunar task's";
            // Zero is no valid month or day, so values left unset cannot pass for a round trip.
            int m = 0, d = 0;
            ASSERT_TRUE(StoredLunarDate(t, m, d)) << t.Month << "-" << t.Day;
            EXPECT_EQ(m, month);
            EXPECT_EQ(d, day);
        }
    TimedTaskRecord t = Task(TimeType::LunarYearly, "", "08", "15");
    int m = 0, d = 0;
    ASSERT_TRUE(StoredLunarDate(t, m, d));
    // Packs both numbers into one comparison: month 8 and day 15 give 815. The same trick below
    // checks that a refused date leaves 7 and 7, that is 707.
    EXPECT_EQ(m * 100 + d, 815);
    // Fields that name no lunar date leave the lists' choice alone.
    for (const auto& [month, day] : {std::pair{"13", "01"}, {"01", "31"}, {"", "01"}, {"1a", "01"}}) {
        m = d = 7;
        EXPECT_FALSE(StoredLunarDate(Task(TimeType::LunarYearly, "", month, day), m, d)) << month << "-" << day;
        EXPECT_EQ(m * 100 + d, 707);
    }
}

// "间隔" from the dialog's fields and back: the first time is the task's
// ExactTime, and the columns an older program lists say what they can.
TEST(IntervalFields, MakeTheIntervalTaskAndComeBackFromIt) {
    // What the dialog holds, the interval it has to become, and the weekday text beside it: "45",
    // "18" and "00" turn into 45 minutes until "18-00-00".
    const struct {
        IntervalFields fields;
        TaskInterval interval;
        const char* week;
    } cases[] = {
        {{"45", "18", "00", Days({1, 3, 5}), false}, {45, "18-00-00", false}, "1`3`5"},
        {{"720", "23", "59", Days({7}), false}, {720, "23-59-00", false}, "7"},
        // Working days stand for Monday to Friday where only the columns are read.
        {{"1", "09", "30", Days({}), true}, {1, "09-30-00", true}, "1`2`3`4`5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.week);
        // Begins as a daily task with a full date, so that the change of type has something to
        // clear, while the first time, "09-00-00", has to survive.
        TimedTaskRecord t = Task(TimeType::Daily, "2026", "03", "07");
        t.ExactTime = "09-00-00";
        ApplyInterval(t, c.fields);
        EXPECT_EQ(t.TimeType, "间隔");
        EXPECT_EQ(t.interval, c.interval);
        EXPECT_EQ(t.ExactTime, "09-00-00");
        EXPECT_EQ(t.Week, c.week);
        EXPECT_EQ(t.Year + t.Month + t.Day, "") << "no date of another type stays";
        IntervalFields expected = c.fields;
        if (c.fields.workdays) expected.week = Days({1, 2, 3, 4, 5});  // the boxes show the summary
        EXPECT_EQ(StoredInterval(t), expected);
    }
    // What no number is gives 0 minutes, which the check refuses.
    for (const char* minutes : {"", "4a", "-5", "12345"}) {
        TimedTaskRecord t = Task(TimeType::Interval, "", "", "");
        t.ExactTime = "09-00-00";
        ApplyInterval(t, {minutes, "18", "00", Days({1}), false});
        // "12345" is a number, yet it gives 0 like the texts that are none.
        EXPECT_EQ(t.interval.minutes, 0) << minutes;
    }
}

TEST(IntervalFields, ATaskOfAnotherTypeStartsEveryThirtyMinutesUntilTheDaysEndOnItsWeekdays) {
    // A weekly task has no interval yet, so the fields come from defaults, 30 minutes until 23:59,
    // while its weekdays are carried over.
    TimedTaskRecord weekly = Task(TimeType::Weekly, "", "", "");
    weekly.Week = "2`4";
    EXPECT_EQ(StoredInterval(weekly), (IntervalFields{"30", "23", "59", Days({2, 4}), false}));
    EXPECT_EQ(StoredInterval(TimedTaskRecord{}), (IntervalFields{"30", "23", "59", Days({}), false}));
    // A stored interval the check would refuse shows as stored, for the
    // user to correct.
    TimedTaskRecord broken = Task(TimeType::Interval, "", "", "");
    // Zero minutes and an empty last time come back as empty fields, not as the defaults of a new
    // interval.
    broken.interval = {0, "", false};
    EXPECT_EQ(StoredInterval(broken), (IntervalFields{"", "", "", Days({}), false}));
}

TEST(IntervalFields, EachVerdictOfTheCheckIsSaidPlainly) {
    using Check = TimedTaskControl::IntervalCheck;
    TimedTaskRecord t = Task(TimeType::Interval, "", "", "");
    t.ExactTime = "18-30-00";
    // The same task serves each verdict, because the text follows the verdict handed in and not a
    // check of its own. Only the order message uses the task, turning "09-00-00" and "18-30-00"
    // into 09:00 and 18:30.
    t.interval = {45, "09-00-00", false};
    EXPECT_EQ(IntervalCheckText(Check::Ok, t), "");
    EXPECT_EQ(IntervalCheckText(Check::Minutes, t), "间隔须是 1 到 720 之间的分钟数。");
    EXPECT_EQ(IntervalCheckText(Check::Time, t), "请选择开始时间和结束时间。");
    EXPECT_EQ(IntervalCheckText(Check::LastBeforeFirst, t), "结束时间 09:00 早于开始时间 18:30，请重新选择。");
    EXPECT_EQ(IntervalCheckText(Check::NoDay, t), "请至少勾选一天，或选择“工作日”。");
}

}  // namespace

// The time of a task as its row reads it, for every type, and the stored
// type alone where its fields say nothing the program can read.
TEST(ScheduleText, SaysWhenEachTypeFallsDue_AsAPersonReadsIt) {
    // Takes the time straight after the type, as each case needs it, and hands the parts on in the
    // order TimeTask wants, with the time last.
    auto task = [](const char* type, std::string time, std::string year = "", std::string month = "",
                   std::string day = "", std::string week = "") {
        return testsupport::TimeTask(type, std::move(year), std::move(month), std::move(day), std::move(week),
                                     std::move(time));
    };
    // The first time goes into the task's own time field, and the interval holds only the minutes,
    // the last time and the workday flag.
    auto interval = [&](std::string first, TaskInterval every, std::string week) {
        TimedTaskRecord t = task(TimeType::Interval, std::move(first), "", "", "", std::move(week));
        t.interval = std::move(every);
        return t;
    };
    // Seconds appear only when they are not zero, as in 09:30:15. Weekdays are sorted and repeated
    // ones dropped, so "5`1`3`3" reads 一、三、五. Leading zeros go in monthly and yearly dates ("08"
    // becomes 8日) but stay in an exact one. A type the program does not know is given back as
    // stored.
    const struct {
        TimedTaskRecord task;
        const char* text;
    } cases[] = {
        {task(TimeType::Daily, "09-30-00"), "每日 09:30"},
        {task(TimeType::Daily, "09-30-15"), "每日 09:30:15"},
        {task(TimeType::Weekly, "09-30-00", "", "", "", "5`1`3`3"), "每周 一、三、五 09:30"},
        {task(TimeType::Weekly, "09-30-00", "", "", "", "7"), "每周 日 09:30"},
        {task(TimeType::Monthly, "18-00-00", "", "", "08"), "每月 8日 18:00"},
        {task(TimeType::Yearly, "08-00-00", "", "12", "18"), "每年 12月18日 08:00"},
        {task(TimeType::Exact, "10-20-00", "2027", "03", "04"), "精确时间 2027-03-04 10:20"},
        {task(TimeType::Workday, "09-00-00"), "工作日 09:00"},
        {task(TimeType::LunarYearly, "09-00-00", "", "08", "15"), "农历每年 八月十五 09:00"},
        {interval("09-00-00", {45, "18-00-00", false}, "1`3`5"), "间隔 一、三、五 09:00至18:00 每45分钟"},
        {interval("09-00-00", {45, "18-00-00", true}, "1`2`3`4`5"), "间隔 工作日 09:00至18:00 每45分钟"},
        {interval("08-00-30", {720, "20-00-30", false}, "7"), "间隔 日 08:00:30至20:00:30 每720分钟"},
        // Fields the check refuses never fire: the type alone.
        {interval("09-00-00", {0, "18-00-00", false}, "1"), "间隔"},
        {interval("09-00-00", {45, "08-00-00", false}, "1"), "间隔"},
        {interval("09-00-00", {45, "18-00-00", false}, ""), "间隔"},
        {task(TimeType::Weekly, "09-30-00", "", "", "", "x"), "每周"},
        {task(TimeType::Monthly, "18-00-00", "", "", "32"), "每月"},
        {task(TimeType::Daily, "9:30"), "每日"},
        {task("每隔一天", "08-00-00"), "每隔一天"},
    };
    for (const auto& c : cases) EXPECT_EQ(TimerFields::ScheduleText(c.task), c.text) << c.text;
}
