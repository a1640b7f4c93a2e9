// The timed-task page's "下次" column on the real Orbqikey.exe and the real
// clock: a "农历每年" task added through the dialog at 正月初一 09:00 lists
// the next lunar new year, and a "工作日" task in a year the program has no
// holiday data for lists the next Monday to Friday, saying so.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scheduling/WorkCalendar.h"
#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "ui/timers/resource.h"

namespace {

void SetText(HWND window, const std::string& text) {
    driver::Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string Minute(const SYSTEMTIME& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return text;
}

ULONGLONG Ticks(const SYSTEMTIME& t) {
    FILETIME f{};
    SystemTimeToFileTime(&t, &f);
    return ULARGE_INTEGER{{f.dwLowDateTime, f.dwHighDateTime}}.QuadPart;
}

// The first lunar new year's day at 09:00 after `now`, from the published
// dates (not from the program's own table).
std::string NextLunarNewYear(const SYSTEMTIME& now) {
    const WORD days[][3] = {{2026, 2, 17}, {2027, 2, 6},  {2028, 1, 26}, {2029, 2, 13},
                            {2030, 2, 3},  {2031, 1, 23}, {2032, 2, 11}, {2033, 1, 31}};
    for (const auto& d : days) {
        SYSTEMTIME at{d[0], d[1], 0, d[2], 9, 0, 0, 0};
        if (Ticks(at) > Ticks(now)) return Minute(at);
    }
    return "beyond the table";
}

// The next 09:00 of Monday to Friday after `now`.
SYSTEMTIME NextWeekdayNine(const SYSTEMTIME& now) {
    SYSTEMTIME day = now;
    day.wHour = 9;
    day.wMinute = day.wSecond = day.wMilliseconds = 0;
    for (int i = 0; i < 8; ++i) {
        FILETIME f{};
        SystemTimeToFileTime(&day, &f);
        SYSTEMTIME normal{};
        FileTimeToSystemTime(&f, &normal);  // fills the weekday
        if (normal.wDayOfWeek >= 1 && normal.wDayOfWeek <= 5 && Ticks(normal) > Ticks(now)) return normal;
        ULARGE_INTEGER next{{f.dwLowDateTime, f.dwHighDateTime}};
        next.QuadPart += 24ull * 3600ull * 10000000ull;
        f = {next.LowPart, next.HighPart};
        FileTimeToSystemTime(&f, &day);
    }
    return day;
}

}  // namespace

TEST(NextDueE2E, ALunarNewYearTaskAndAWorkdayTaskListWhenTheyFallDueNext) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    {
        TimedTaskRecord workday;
        workday.Name = "打卡";
        workday.Comments = "上班打卡";
        workday.ExactTime = "09-00-00";
        workday.TimeType = "工作日";
        workday.ModeType = "pop";
        CConfigStore store;
        store.Initialise(dir.Path());
        ASSERT_EQ(store.AddTimedTask(workday), 1);
    }
    driver::Tikora app(dir, "-s");
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    HWND page = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (page = app.Page(IDC_TIMER_LIST)) != nullptr; }));
    HWND list = driver::Item(page, IDC_TIMER_LIST);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListCount(list) == 1; }));

    driver::Command(page, IDC_TIMER_ADD);
    HWND dialog = driver::WaitForWindow({"#32770", "添加任务", app.Pid(), true}, 10000);
    ASSERT_TRUE(dialog);
    SetText(driver::Item(dialog, IDC_TADD_NAME), "春节");
    driver::Send(driver::Item(dialog, IDC_TADD_MODE_POP), BM_CLICK);
    SetText(driver::Item(dialog, IDC_TADD_COMMENTS), "过年好");
    driver::Send(driver::Item(dialog, IDC_TADD_LUNAR_YEARLY), BM_CLICK);
    driver::Send(driver::Item(dialog, IDC_TADD_LUNAR_MONTH), CB_SETCURSEL, 0);  // 正月
    driver::Send(driver::Item(dialog, IDC_TADD_LUNAR_DAY), CB_SETCURSEL, 0);    // 初一
    driver::Send(driver::Item(dialog, IDC_TADD_HOUR), CB_SETCURSEL, 9);
    driver::Send(driver::Item(dialog, IDC_TADD_MINUTE), CB_SETCURSEL, 0);
    driver::Click(dialog, IDC_TADD_CONFIRM);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); })) << "the lunar task was refused";
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListCount(list) == 2; }));

    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::vector<std::vector<std::string>> rows = driver::ListRows(list, 6);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "春节");
    EXPECT_EQ(rows[1][3], "农历每年");
    EXPECT_EQ(rows[1][5], NextLunarNewYear(now));
    // In a year without holiday data a workday is Monday to Friday, and the
    // row says that its year has none.
    const SYSTEMTIME workday = NextWeekdayNine(now);
    if (HolidayCalendar::BuiltIn().Knows(workday.wYear)) {
        EXPECT_EQ(rows[0][5].find("节假日数据"), std::string::npos) << rows[0][5];
    } else {
        EXPECT_EQ(rows[0][5], Minute(workday) + "（无 " + std::to_string(workday.wYear) + " 年节假日数据）");
    }
}
