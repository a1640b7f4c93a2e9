// What the timed-task part tells the page of the schedule: each task's next
// due time for the list's "下次" column, the calendar export to a file, and
// the holiday calendar taken from the settings page.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "core/DataPlaces.h"
#include "scheduling/WorkCalendar.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/InjectedFailure.h"

namespace {

using testsupport::ControllerRig;
using testsupport::MakeTask;

// Starts from MakeTask's record and overwrites the type and the four date parts. A part the type
// has no use for stays an empty string. The time is written hour-minute-second with dashes, so
// "07-30-00" is half past seven.
TimedTaskRecord Typed(std::string name, const char* timeType, std::string exactTime, std::string year = "",
                      std::string month = "", std::string day = "", std::string week = "") {
    TimedTaskRecord t = MakeTask(std::move(name), std::move(exactTime));
    t.TimeType = timeType;
    t.Year = std::move(year);
    t.Month = std::move(month);
    t.Day = std::move(day);
    t.Week = std::move(week);
    return t;
}

// Binary mode keeps each CR LF pair as stored, so the result can be compared byte for byte. A file
// that does not open gives an empty string, which shows up as a failed comparison.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder counts as existing too, and any failure to read the attributes counts as absent.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The process's holiday calendar is put back to the embedded years.
struct EmbeddedCalendarAfter {
    // The installed calendar is shared by the whole process, so a change left behind would alter
    // later tests. Tests declare this object before the rig: locals are destroyed in reverse
    // order, so the calendar goes back after the rig is gone, also when an ASSERT leaves the test
    // early.
    ~EmbeddedCalendarAfter() { InstallHolidayCalendar(std::make_shared<HolidayCalendar>(HolidayCalendar::BuiltIn())); }
};

// A holiday calendar of 2027 as published: New Year's Day off on Friday 1
// January, and a make-up working Saturday 2 January (UTF-8 bytes).
const char kCalendar2027[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
    "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:\xE5\x85\x83\xE6\x97\xA6(\xE4\xBC\x91)\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270102\r\nSUMMARY:\xE5\x85\x83\xE6\x97\xA6(\xE7\x8F\xAD)\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// Monday 5 January 2015, 07:00: the list's texts for every type.
TEST(NextDueText, NamesTheMinuteEachTypeFallsDueNext_AndNothingForAPastOrUnknownOne) {
    ControllerRig rig;
    rig.clock.SetLocal(2015, 1, 5, 7, 0, 0);
    // At 07:00 the daily 07:30 is still ahead, while 06:59 moves to the next day. The yearly 4
    // January was yesterday, so it moves to 2016, and the workday task's 06:00 has passed, which
    // gives Tuesday the 6th. An empty text stands for a task with no next due time.
    const struct {
        TimedTaskRecord task;
        const char* text;
    } cases[] = {
        {Typed("每日", TimeType::Daily, "07-30-00"), "2015-01-05 07:30"},
        {Typed("每日已过", TimeType::Daily, "06-59-00"), "2015-01-06 06:59"},
        {Typed("每周三", TimeType::Weekly, "09-00-00", "", "", "", "3"), "2015-01-07 09:00"},
        {Typed("每月", TimeType::Monthly, "08-00-00", "", "", "31"), "2015-01-31 08:00"},
        {Typed("每年", TimeType::Yearly, "08-00-00", "", "01", "04"), "2016-01-04 08:00"},
        {Typed("将来", TimeType::Exact, "10-00-00", "2015", "03", "01"), "2015-03-01 10:00"},
        {Typed("过去", TimeType::Exact, "10-00-00", "2014", "03", "01"), ""},
        // 2015's lunar new year and mid-autumn festival.
        {Typed("春节", TimeType::LunarYearly, "09-00-00", "", "01", "01"), "2015-02-19 09:00"},
        {Typed("中秋", TimeType::LunarYearly, "20-00-00", "", "08", "15"), "2015-09-27 20:00"},
        {Typed("工作日", TimeType::Workday, "06-00-00"), "2015-01-06 06:00"},
        {Typed("未知", "每十年", "06-00-00"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task.Name);
        const TimedTaskControl::NextDue next = rig.control.TimedTasks().NextDueOf(c.task);
        EXPECT_EQ(next.text, c.text);
        // Ties the two halves of the answer together: a time is present exactly when a text is
        // expected.
        EXPECT_EQ(next.at.has_value(), *c.text != '\0');
    }
}

// 2015 is one of the embedded years; 1 January 2015 was a day off.
TEST(NextDueText, AWorkdayTaskSkipsADayOffAndSaysWhenItsYearHasNoHolidayData) {
    EmbeddedCalendarAfter restore;
    ControllerRig rig;
    const TimedTaskRecord workday = Typed("打卡", TimeType::Workday, "09-00-00");
    // On Wednesday at 10:00 the 09:00 of that day has passed, so the search goes on into 2015 and
    // must use the holiday data of the new year, not that of the year it started in.
    rig.clock.SetLocal(2014, 12, 31, 10, 0, 0);
    EXPECT_EQ(rig.control.TimedTasks().NextDueOf(workday).text, "2015-01-04 09:00")
        << "1-3 January 2015 were days off, Sunday 4 January a make-up working day";

    // No year of the program's holiday data reaches 2090: Monday to Friday.
    rig.clock.SetLocal(2090, 1, 6, 10, 0, 0);  // a Friday
    // Friday's 09:00 has passed and the 7th and 8th are a weekend, so Monday the 9th is next. The
    // note names the year of the due date that has no data.
    EXPECT_EQ(rig.control.TimedTasks().NextDueOf(workday).text, "2090-01-09 09:00（无 2090 年节假日数据）");
    // Other types never say so.
    EXPECT_EQ(rig.control.TimedTasks().NextDueOf(Typed("每日", TimeType::Daily, "09-00-00")).text,
              "2090-01-07 09:00");
}

TEST(CalendarExportFile, WritesEveryTaskThatFallsDueAgain_NamingTheOthers) {
    ControllerRig rig;
    rig.clock.SetLocal(2015, 1, 5, 7, 0, 0);
    // The middle task lies in the past, so three tasks should give two events and one name in the
    // unused list.
    rig.SeedTimedTasks({Typed("春节", TimeType::LunarYearly, "09-00-00", "", "01", "01"),
                        Typed("过去", TimeType::Exact, "10-00-00", "2014", "03", "01"),
                        Typed("每日", TimeType::Daily, "07-30-00")});
    const std::string path = rig.dir.Path() + "\\日程.ics";
    const TimedTaskControl::CalendarFile result = rig.control.TimedTasks().ExportCalendarTo(path);
    EXPECT_EQ(result.error, 0u);
    EXPECT_EQ(result.events, 2);
    EXPECT_EQ(result.unused, (std::vector<std::string>{"过去"}));
    const std::string text = ReadAll(path);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix: nothing may precede the calendar header.
    EXPECT_EQ(text.rfind("BEGIN:VCALENDAR\r\n", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("RDATE"), std::string::npos) << "the lunar task lists its dates";
    // The text is UTF-8 as written: the daily task's name "每日".
    EXPECT_NE(text.find("\xE6\xAF\x8F\xE6\x97\xA5"), std::string::npos);
}

TEST(CalendarExportFile, AFailedWriteSaysWhyAndLeavesNoHalfFile) {
    ControllerRig rig;
    rig.clock.SetLocal(2015, 1, 5, 7, 0, 0);
    rig.SeedTimedTasks({Typed("每日", TimeType::Daily, "07-30-00")});
    const std::string path = rig.dir.Path() + "\\full.ics";
    // Declared outside the block so that the checks below run after the injected failure has
    // ended.
    TimedTaskControl::CalendarFile result;
    {
        // Failing the write rather than the opening is what could leave a partly written file at
        // the path.
        testsupport::InjectedFailure<&::WriteFile> full("WriteFile", ERROR_DISK_FULL);
        result = rig.control.TimedTasks().ExportCalendarTo(path);
    }
    EXPECT_EQ(result.error, static_cast<unsigned long>(ERROR_DISK_FULL));
    EXPECT_FALSE(Exists(path));
    // A folder that does not exist: nothing is made.
    result = rig.control.TimedTasks().ExportCalendarTo(rig.dir.Path() + "\\no such folder\\a.ics");
    // Here the file cannot even be created. Any non-zero code will do, as the test does not fix
    // which one Windows gives.
    EXPECT_NE(result.error, 0u);
}

TEST(HolidayImport, ACalendarThatReadsIsKeptBesideTheDatabaseAndCountsAtOnce) {
    EmbeddedCalendarAfter restore;
    ControllerRig rig;
    rig.clock.SetLocal(2026, 12, 31, 10, 0, 0);
    const TimedTaskRecord workday = Typed("打卡", TimeType::Workday, "09-00-00");
    // Proves the starting point: 2027 has no data yet, so Friday 1 January counts as an ordinary
    // working day. Without this the change checked at the end would show nothing.
    ASSERT_EQ(rig.control.TimedTasks().NextDueOf(workday).text, "2027-01-01 09:00（无 2027 年节假日数据）");

    // The source lies in a directory of its own, so the copy found in the data directory can only
    // come from the import.
    testsupport::TempDir source{"ics"};
    ASSERT_TRUE(source.Write("holidays-2027.ics", kCalendar2027));
    // Taken just before the import, so the later check counts the refreshes of the import alone.
    const int refreshes = rig.timerPage.nextDueRefreshes;
    const TimedTaskControl::HolidayImport result =
        rig.control.Settings().ImportHolidayCalendar(source.Path() + "\\holidays-2027.ics");
    EXPECT_EQ(result.status, HolidayCalendarStatus::Ok);
    EXPECT_EQ(result.years, (std::vector<int>{2027}));
    EXPECT_EQ(ReadAll(DataPlaces{rig.dir.Path()}.HolidayCalendar()), kCalendar2027);
    EXPECT_EQ(rig.timerPage.nextDueRefreshes, refreshes + 1) << "the page shows the next times afresh";
    // The note about missing data is gone too, since 2027 now has its own entries.
    EXPECT_EQ(rig.control.TimedTasks().NextDueOf(workday).text, "2027-01-02 09:00")
        << "New Year's Day is off, the Saturday after it a make-up working day";
}

TEST(HolidayImport, AFileWithoutHolidaysOrThatCannotBeReadKeepsTheCalendarThere) {
    EmbeddedCalendarAfter restore;
    ControllerRig rig;
    // Puts a calendar in place directly, without an import, as the one that both refused imports
    // must leave untouched.
    ASSERT_TRUE(rig.dir.Write(kHolidayCalendarFileName, kCalendar2027));
    testsupport::TempDir source{"ics"};
    // A well-formed calendar whose event carries neither of the bracketed marks seen in
    // kCalendar2027, so it reads without error but yields no holiday year.
    ASSERT_TRUE(source.Write("birthdays.ics",
                             "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270601\r\nSUMMARY:birthday\r\n"
                             "END:VEVENT\r\nEND:VCALENDAR\r\n"));
    const struct {
        std::string file;
        HolidayCalendarStatus status;
    } cases[] = {{source.Path() + "\\birthdays.ics", HolidayCalendarStatus::NoYears},
                 {source.Path() + "\\missing.ics", HolidayCalendarStatus::Unreadable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(rig.control.Settings().ImportHolidayCalendar(c.file).status, c.status);
        EXPECT_EQ(ReadAll(DataPlaces{rig.dir.Path()}.HolidayCalendar()), kCalendar2027);
        // Both cases run on one rig, so the count staying at 0 shows that neither refused import
        // refreshed the page.
        EXPECT_EQ(rig.timerPage.nextDueRefreshes, 0);
    }
}

TEST(NextDueText, TheClockSetOrAResumeShowsThePagesNextTimesAfresh) {
    ControllerRig rig;
    rig.control.TimedTasks().NoticeTimeChange();
    EXPECT_EQ(rig.timerPage.nextDueRefreshes, 1);
    rig.control.TimedTasks().NoticeResume();
    // The count adds up over both notices, so 2 means one refresh for the resume.
    EXPECT_EQ(rig.timerPage.nextDueRefreshes, 2);
}

}  // namespace
