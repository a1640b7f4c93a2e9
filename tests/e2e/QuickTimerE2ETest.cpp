// A quick timer from the tray ("稍后提醒我…") on the real Orbqikey.exe and the
// real clock: the custom choice of one minute (the fixed choices are 5 to
// 60 minutes, longer than a test may hold the program lock) lists a
// one-time reminder that shows once, at the first second of its minute.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "ui/main/resource.h"
#include "ui/timers/resource.h"

namespace {

HWND Popup(DWORD pid) {
    for (HWND w : driver::FindWindows({"#32770", "", pid, true}))
        if (driver::Item(w, IDC_REMINDER_TEXT)) return w;
    return nullptr;
}

}  // namespace

TEST(QuickTimerE2E, TheTraysCustomChoiceOfAMinuteRemindsOnceAtItsMinute) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    // The timer falls due at the whole minute at least a minute away: take
    // the lock late in a minute, so it is held for little more than one.
    const std::unique_ptr<driver::ProgramLock> lock = driver::ProgramLockAtSecond(40, 48);
    ASSERT_TRUE(lock) << "the program lock was never free at a usable second";

    driver::Tikora app(dir, "-s");  // hidden in the tray
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    HWND page = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (page = app.Page(IDC_TIMER_LIST)) != nullptr; }));

    driver::Command(app.MainDialog(), IDM_QUICK_TIMER_CUSTOM);
    const HWND ask = driver::WaitForWindow({"#32770", "稍后提醒我", app.Pid(), true}, 10000);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(driver::Text(driver::Item(ask, IDC_QUICK_TIMER_MINUTES)), "25");
    driver::Send(driver::Item(ask, IDC_QUICK_TIMER_MINUTES), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1"));
    driver::SaveScreenshot(driver::ScreenshotPath("quick_timer_minutes"));
    driver::Click(ask, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(ask); }));
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListCount(driver::Item(page, IDC_TIMER_LIST)) == 1; }));

    // The stored task says its minute.
    TimedTaskList stored;
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        ASSERT_EQ(store.LoadTimedTasks(stored), 1);
    }
    ASSERT_EQ(stored.size(), 1u);
    const TimedTaskRecord& quick = stored[0];
    EXPECT_EQ(quick.Name, "1 分钟后提醒");
    EXPECT_EQ(quick.TimeType, "精确时间");
    EXPECT_TRUE(quick.quickTimer);
    ASSERT_EQ(quick.ExactTime.size(), 8u);
    EXPECT_EQ(quick.ExactTime.substr(5), "-00") << "a whole minute";
    const int hour = std::stoi(quick.ExactTime.substr(0, 2)), minute = std::stoi(quick.ExactTime.substr(3, 2));
    ASSERT_FALSE(Popup(app.Pid())) << "shown before its minute";

    SYSTEMTIME seen{};
    ASSERT_TRUE(driver::WaitUntil(
        [&] {
            if (!Popup(app.Pid())) return false;
            GetLocalTime(&seen);
            return true;
        },
        135000, 20))
        << "no reminder by " << quick.ExactTime;
    std::printf("quick timer shown at %02u:%02u:%02u.%03u for %s\n", seen.wHour, seen.wMinute, seen.wSecond,
                seen.wMilliseconds, quick.ExactTime.c_str());
    EXPECT_EQ(seen.wHour, hour);
    EXPECT_EQ(seen.wMinute, minute);
    EXPECT_LE(seen.wSecond, 1) << "the reminder came late";
    HWND popup = Popup(app.Pid());
    EXPECT_EQ(driver::Text(driver::Item(popup, IDC_REMINDER_TEXT)), "1 分钟后提醒") << "once, not twice";

    // Closed, it does not come back within its minute, and the task stays
    // listed (it goes a day later).
    driver::Click(popup, IDC_REMINDER_CLOSE);
    ASSERT_TRUE(driver::WaitUntil([&] { return !driver::Visible(popup); }));
    driver::WaitUntil([&] { return Popup(app.Pid()) != nullptr; }, 2000);
    EXPECT_EQ(Popup(app.Pid()), nullptr);
    EXPECT_EQ(driver::ListCount(driver::Item(page, IDC_TIMER_LIST)), 1);
}
