// The calendars behind the workday and lunar time types: the embedded
// tables against the npm packages' own verdicts on every day they cover,
// the holiday-calendar (.ics) reader, and the matchers on the days that
// matter (a make-up Saturday, a holiday Monday, a 30th in a 29-day month, a
// leap month).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/Helpers.h"
#include "scheduling/DueTimes.h"
#include "scheduling/LunarCalendar.h"
#include "scheduling/TimeMatch.h"
#include "scheduling/WorkCalendar.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/Driver.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/driver/TempDir.h"
#include "tests/driver/TimeTask.h"

using namespace testsupport;
using namespace std::chrono;

namespace {

year_month_day Ymd(int y, int m, int d) {
    return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
}
// Splits the digits: 20410503 gives 20410503 / 10000 = 2041, 204105 % 100 = 5 and 20410503 % 100 =
// 3.
year_month_day FromNumber(int yyyymmdd) { return Ymd(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100); }

// A missing file gives an empty text rather than a failure, so each test using it also checks that
// it read a minimum of days or years.
std::string Oracle(const char* name) {
    std::ifstream in(driver::BuildFile(std::string("oracles\\") + name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process's calendar is shared: a test that installs one puts the
// embedded years back.
class InstalledCalendar {
public:
    // Being a destructor, this also runs when an ASSERT leaves the test early.
    ~InstalledCalendar() { InstallHolidayCalendar(std::make_shared<HolidayCalendar>(HolidayCalendar::BuiltIn())); }
};

TimedTaskRecord TaskOf(const char* type, std::string month, std::string day, std::string time) {
    return TimeTask(type, "", std::move(month), std::move(day), "", std::move(time));
}

// Asks IsDue about the given local minute at second 0, in the text form FormatPassTime makes. What
// IsDue writes to its last argument is of no interest here.
bool DueAt(const TimedTaskRecord& task, year_month_day date, int hour, int minute) {
    std::string scratch;
    return IsDue(task, FormatPassTime(local_seconds{local_days{date} + hours{hour} + minutes{minute}}), scratch);
}

}  // namespace

TEST(LunarCalendar, EveryDayFrom1901To2100IsTheDateLunarJavascriptGives) {
    std::istringstream lines(Oracle("lunar-dates.txt"));
    int solar = 0, lunarYear = 0, lunarMonth = 0, lunarDay = 0, days = 0, mismatches = 0;
    // Each line holds the solar date as yyyymmdd, then the lunar year, month and day; a negative
    // month marks a leap month, so -6 is expected as month 6 with leap set.
    while (lines >> solar >> lunarYear >> lunarMonth >> lunarDay) {
        ++days;
        const auto lunar = ToLunar(FromNumber(solar));
        const LunarDate expected{lunarYear, lunarMonth < 0 ? -lunarMonth : lunarMonth, lunarDay, lunarMonth < 0, 0};
        const bool same = lunar && lunar->year == expected.year && lunar->month == expected.month &&
                          lunar->day == expected.day && lunar->leap == expected.leap;
        // The count rises only on a mismatch, because && stops early otherwise. Only the first ten
        // are printed, but all of them reach the check at the end.
        if (!same && ++mismatches <= 10)
            ADD_FAILURE() << solar << ": oracle " << lunarYear << "/" << lunarMonth << "/" << lunarDay << ", ours "
                          << (lunar ? std::to_string(lunar->year) + "/" + (lunar->leap ? "-" : "") +
                                          std::to_string(lunar->month) + "/" + std::to_string(lunar->day)
                                    : std::string("none"));
        // The way back lands on the same day, the leap month apart.
        if (same && !lunar->leap) {
            // FromLunar has no way to ask for a leap month: 2025-08-08 is the 15th of leap month
            // 6, yet FromLunar(2025, 6, 15) gives 2025-07-09.
            const auto back = FromLunar(lunar->year, lunar->month, lunar->day);
            if (!back || *back != FromNumber(solar)) ADD_FAILURE() << solar << ": FromLunar gives another day";
        }
    }
    // 200 years of 365 days plus 49 leap days (1904 to 2096, with 2000 but not 2100) make 73049.
    // This also catches an empty or shortened oracle.
    EXPECT_EQ(days, 73049) << "every day of 1901-2100";
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(ToLunar(Ymd(1900, 1, 30))) << "before the table";
    EXPECT_FALSE(ToLunar(Ymd(2101, 2, 1))) << "after it";
}

TEST(LunarCalendar, TheMonthsLastDayStandsInForADayItLacksAndTheLeapMonthNeverMatches) {
    // Lunar 2026: the 2nd and the 12th month have 29 days; 2025 has a leap
    // 6th month (2025-07-25 .. 2025-08-22).
    EXPECT_EQ(FromLunar(2026, 2, 30), FromLunar(2026, 2, 29));
    // With the next line this pins the year's end: the new year starts on 6 February, so the 30th
    // asked for must fall back to the 29th, the day before.
    EXPECT_EQ(FromLunar(2026, 12, 30), Ymd(2027, 2, 5)) << "除夕 of a short 腊月";
    EXPECT_EQ(FromLunar(2027, 1, 1), Ymd(2027, 2, 6));
    EXPECT_EQ(FromLunar(2025, 6, 15), Ymd(2025, 7, 9)) << "the ordinary 6th month, not the leap one";
    // The leap month starts on 2025-07-25, so 8 August, 14 days later, is its 15th. Month and day
    // equal those of the ordinary date above; only the flag differs.
    const LunarDate leap = *ToLunar(Ymd(2025, 8, 8));
    EXPECT_TRUE(leap.leap);
    EXPECT_EQ(leap.month, 6);
    EXPECT_EQ(leap.day, 15);
    // Month and day agree, so only the leap flag can make this false.
    EXPECT_FALSE(LunarDayMatches(leap, 6, 15));

    const TimedTaskRecord thirtieth = TaskOf(TimeType::LunarYearly, "12", "30", "09-00-00");
    EXPECT_TRUE(DueAt(thirtieth, Ymd(2027, 2, 5), 9, 0)) << "the 29th, the month's last day";
    // This is the 28th: the fallback applies to the month's last day alone.
    EXPECT_FALSE(DueAt(thirtieth, Ymd(2027, 2, 4), 9, 0));
    EXPECT_FALSE(DueAt(thirtieth, Ymd(2027, 2, 5), 9, 1));
    // Both dates below are a 15th of a 6th month, and just the ordinary one may fire.
    const TimedTaskRecord sixth = TaskOf(TimeType::LunarYearly, "06", "15", "09-00-00");
    EXPECT_TRUE(DueAt(sixth, Ymd(2025, 7, 9), 9, 0));
    EXPECT_FALSE(DueAt(sixth, Ymd(2025, 8, 8), 9, 0)) << "a leap month does not repeat the task";
    // Day texts that must match nothing: out of range, a single digit, and empty. The date is the
    // one on which "30" is due, so a matcher that pulled 31 back to the month's last day would be
    // caught.
    for (const char* day : {"00", "31", "1", ""})
        EXPECT_FALSE(DueAt(TaskOf(TimeType::LunarYearly, "12", day, "09-00-00"), Ymd(2027, 2, 5), 9, 0)) << day;
}

TEST(WorkCalendar, TheEmbeddedYearsGiveChineseDaysVerdictOnEveryDay) {
    std::istringstream lines(Oracle("workdays.txt"));
    const HolidayCalendar calendar = HolidayCalendar::BuiltIn();
    int date = 0, works = 0, days = 0, mismatches = 0;
    // Each line is a yyyymmdd date and 1 for a workday.
    while (lines >> date >> works) {
        ++days;
        const auto verdict = calendar.Verdict(FromNumber(date));
        // A day without a verdict counts as a mismatch too, so the embedded years must cover every
        // date in the oracle.
        if ((!verdict || *verdict != (works == 1)) && ++mismatches <= 10)
            ADD_FAILURE() << date << ": chinese-days says " << works;
    }
    // A lower bound, so the oracle may grow by further years, while an empty file still fails.
    EXPECT_GE(days, 2 * 365) << "2025 and 2026 at least";
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(calendar.Knows(2025) && calendar.Knows(2026));
}

TEST(WorkCalendar, AMakeUpSaturdayWorksAHolidayMondayDoesNotAndAYearWithoutDataIsMondayToFriday) {
    const HolidayCalendar calendar = HolidayCalendar::BuiltIn();
    EXPECT_TRUE(calendar.IsWorkday(Ymd(2026, 2, 14))) << "Saturday, 调休 before 春节";
    EXPECT_FALSE(calendar.IsWorkday(Ymd(2026, 10, 5))) << "Monday of 国庆节";
    EXPECT_TRUE(calendar.IsWorkday(Ymd(2026, 10, 9))) << "an ordinary Friday";
    // The checks below need a year without data; should the embedded table ever reach 2040, the
    // test stops here instead of misleading.
    ASSERT_FALSE(calendar.Knows(2040));
    // Verdict is empty when the year is unknown, while IsWorkday falls back to the weekday.
    EXPECT_FALSE(calendar.Verdict(Ymd(2040, 1, 2)));
    EXPECT_TRUE(calendar.IsWorkday(Ymd(2040, 1, 2))) << "Monday";
    EXPECT_FALSE(calendar.IsWorkday(Ymd(2040, 1, 7))) << "Saturday";

    // The same dates once more, now through IsDue, to show that the task matcher follows the
    // calendar and not the weekday. The last check is a workday, one minute late.
    const TimedTaskRecord clockIn = TaskOf(TimeType::Workday, "", "", "09-00-00");
    EXPECT_TRUE(DueAt(clockIn, Ymd(2026, 2, 14), 9, 0));
    EXPECT_FALSE(DueAt(clockIn, Ymd(2026, 10, 5), 9, 0));
    EXPECT_FALSE(DueAt(clockIn, Ymd(2026, 10, 9), 9, 1));
}

TEST(WorkCalendar, TheHolidayCalendarChineseDaysShipsReadsAsItsOwnData) {
    const HolidayCalendar read = HolidayCalendar::FromICalendar(Oracle("holidays.ics"));
    const HolidayCalendar embedded = HolidayCalendar::BuiltIn();
    ASSERT_FALSE(read.Years().empty());
    // Walks only the years the .ics names; the embedded table may know more.
    for (const int y : read.Years()) {
        ASSERT_TRUE(embedded.Knows(y)) << y;
        // Steps in sys_days because year_month_day has no day arithmetic. Optionals are compared,
        // so a day without a verdict on one side alone also fails, and the ASSERT stops at the
        // first differing day.
        for (sys_days d = sys_days{Ymd(y, 1, 1)}; d < sys_days{Ymd(y + 1, 1, 1)}; d += days{1})
            ASSERT_EQ(read.Verdict(year_month_day{d}), embedded.Verdict(year_month_day{d}))
                << static_cast<int>(year_month_day{d}.year()) << "-" << static_cast<unsigned>(year_month_day{d}.month())
                << "-" << static_cast<unsigned>(year_month_day{d}.day());
    }
}

TEST(WorkCalendar, AnICalendarOfANewYearIsReadFoldedOrNotAndKeptBesideTheDatabase) {
    // 2041: a three-day holiday from Friday 3 May (DTEND is the day after),
    // a make-up Sunday 28 April marked only in the summary, a folded line,
    // LF line ends, and an event of neither kind.
    const std::string ics =
        "BEGIN:VCALENDAR\nVERSION:2.0\n"
        "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20410503\nDTEND;VALUE=DATE:20410506\nSUMMARY:劳动节(休)\n"
        "X-APPLE-SPECIAL-DAY:WORK-\n HOLIDAY\nEND:VEVENT\n"
        "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20410428\nSUMMARY:劳动节(班)\nEND:VEVENT\n"
        "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20410601\nSUMMARY:儿童节\nEND:VEVENT\n"
        "END:VCALENDAR\n";
    // The test's source is GB18030 in the program; the file is UTF-8.
    std::string utf8;
    {
        // Names code page 936 instead of the system's, so the result does not depend on the
        // machine. The text goes through UTF-16, and the first call of each pair only measures.
        // Lengths are passed explicitly, so no terminating NUL gets into the file.
        const int wide = MultiByteToWideChar(936, 0, ics.data(), static_cast<int>(ics.size()), nullptr, 0);
        std::wstring w(static_cast<std::size_t>(wide), L'\0');
        MultiByteToWideChar(936, 0, ics.data(), static_cast<int>(ics.size()), w.data(), wide);
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
        utf8.assign(static_cast<std::size_t>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, utf8.data(), bytes, nullptr, nullptr);
    }
    const HolidayCalendar read = HolidayCalendar::FromICalendar(utf8);
    EXPECT_EQ(read.Years(), std::vector<int>{2041});
    // Compared with false on purpose: EXPECT_FALSE on the optional would only ask whether there is
    // a verdict. The end date is exclusive, so 20410503 to 20410506 covers the 3rd, 4th and 5th,
    // and the 6th works again.
    EXPECT_EQ(read.Verdict(Ymd(2041, 5, 3)), false) << "Friday, holiday";
    EXPECT_EQ(read.Verdict(Ymd(2041, 5, 6)), true) << "Monday, after DTEND";
    // This event has no DTEND and so lasts a single day.
    EXPECT_EQ(read.Verdict(Ymd(2041, 4, 28)), true) << "make-up Sunday";
    // No event names this day; once a year is known, its other days get their verdict from the
    // weekday.
    EXPECT_EQ(read.Verdict(Ymd(2041, 6, 3)), true) << "an ordinary Monday";
    EXPECT_EQ(read.Verdict(Ymd(2041, 6, 1)), false) << "a Saturday, whatever its event";

    // Declared before the first import, so the embedded years return however the test ends.
    InstalledCalendar restore;
    TempDir source("tikora-ics"), data("tikora-data");
    ASSERT_TRUE(source.Write("cn.ics", utf8));
    ASSERT_TRUE(source.Write("empty.ics", "BEGIN:VCALENDAR\nEND:VCALENDAR\n"));
    // A readable file without events and a file that is not there are told apart, and neither may
    // change the installed calendar.
    EXPECT_EQ(ImportHolidayCalendar(source.File("empty.ics"), data.Path()), HolidayCalendarStatus::NoYears);
    EXPECT_EQ(ImportHolidayCalendar(source.File("missing.ics"), data.Path()), HolidayCalendarStatus::Unreadable);
    {
        // The failure lasts for this block only; the same import succeeds further down.
        InjectedFailure<&::CopyFileA> full("CopyFileA", ERROR_DISK_FULL);
        EXPECT_EQ(ImportHolidayCalendar(source.File("cn.ics"), data.Path()), HolidayCalendarStatus::NotSaved);
    }
    EXPECT_FALSE(CurrentHolidayCalendar()->Knows(2041)) << "nothing changed by a failed import";
    // A calendar kept already stays whole when the new one cannot be put in
    // its place.
    ASSERT_TRUE(data.Write("holidays.ics", "the calendar kept before"));
    {
        // Here the copy succeeds and the move into place fails. The import writes holidays.ics.new
        // first and moves it over the old file, so the old one must survive and the new one must
        // be removed.
        InjectedFailure<&::MoveFileExA> refused("MoveFileExA", ERROR_ACCESS_DENIED);
        EXPECT_EQ(ImportHolidayCalendar(source.File("cn.ics"), data.Path()), HolidayCalendarStatus::NotSaved);
    }
    EXPECT_EQ(ReadFileBytes(data.File("holidays.ics")), "the calendar kept before");
    EXPECT_FALSE(PathExists(data.File("holidays.ics.new"))) << "no half copy left beside it";

    // The same source and folder without an injected failure: the file kept before is replaced and
    // the calendar in use changes.
    EXPECT_EQ(ImportHolidayCalendar(source.File("cn.ics"), data.Path()), HolidayCalendarStatus::Ok);
    EXPECT_TRUE(CurrentHolidayCalendar()->Knows(2041));
    EXPECT_TRUE(CurrentHolidayCalendar()->Knows(2026)) << "the embedded years stay";
    // Friday 3 May would be due by weekday alone, so this shows that the matcher asks the
    // installed calendar.
    EXPECT_FALSE(DueAt(TaskOf(TimeType::Workday, "", "", "09-00-00"), Ymd(2041, 5, 3), 9, 0));

    // The next start reads the copy beside the database.
    InstallHolidayCalendar(std::make_shared<HolidayCalendar>(HolidayCalendar::BuiltIn()));
    // Going back to the embedded years first proves that 2041 comes from the saved copy and is not
    // left over from the import.
    EXPECT_EQ(LoadHolidayCalendar(data.Path()), HolidayCalendarStatus::Ok);
    // A Sunday, which can be a workday only through the file's make-up event.
    EXPECT_EQ(CurrentHolidayCalendar()->Verdict(Ymd(2041, 4, 28)), true);
    TempDir empty("tikora-data");
    // A folder without a saved calendar also drops the one loaded before: 2041 is gone and the
    // embedded years remain.
    EXPECT_EQ(LoadHolidayCalendar(empty.Path()), HolidayCalendarStatus::Unreadable);
    EXPECT_FALSE(CurrentHolidayCalendar()->Knows(2041));
    EXPECT_TRUE(CurrentHolidayCalendar()->Knows(2026));
}

TEST(WorkCalendar, TheSchedulersStartReadsTheCalendarKeptBesideTheDatabase) {
    InstalledCalendar restore;
    ControllerRig rig;
    // Must be written before StartScheduler, which is what reads it. Without a DTEND the holiday
    // is one day long.
    ASSERT_TRUE(rig.dir.Write(kHolidayCalendarFile,
                              "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20420101\r\n"
                              "X-APPLE-SPECIAL-DAY:WORK-HOLIDAY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    // Without this, a calendar left over from another test could satisfy the checks below.
    ASSERT_FALSE(CurrentHolidayCalendar()->Knows(2042));
    ASSERT_TRUE(rig.control.TimedTasks().StartScheduler());
    rig.control.TimedTasks().StopScheduler();
    // 1 January 2042 is a Wednesday, so false can only come from the file. The next day shows that
    // the holiday ends after one day and that the year is known, since an empty verdict would not
    // equal true.
    EXPECT_EQ(CurrentHolidayCalendar()->Verdict(Ymd(2042, 1, 1)), false);
    EXPECT_EQ(CurrentHolidayCalendar()->Verdict(Ymd(2042, 1, 2)), true);
}
