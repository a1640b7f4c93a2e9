// The reminder popups of the real Orbqikey.exe as a user meets them at a
// start after a stop: "错过的提醒" lists what fell due meanwhile, a long
// reminder reads to its last line, and "稍后提醒" keeps a snooze in config.db.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "core/Clock.h"
#include "storage/ConfigStore.h"
#include "storage/ReminderJournal.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"
#include "ui/timers/resource.h"

namespace {

using namespace std::chrono;

std::string ThirtyLines() {
    std::string text;
    for (int line = 1; line <= 30; ++line) text += (line > 1 ? "\r\n" : "") + ("第" + std::to_string(line) + "行");
    return text;
}

class ReminderPopupE2E : public ::testing::Test {
protected:
    // A pop task due two minutes ago, and a journal saying the program last
    // looked five minutes ago, as a stop then would have left it.
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        CConfigStore store;
        store.Initialise(dir_.Path());
        TimedTaskRecord task;
        task.Name = "长提醒";
        task.Comments = ThirtyLines();
        task.Execute = "";
        task.Value = "无";
        task.Type = "";
        task.ExactTime = testsupport::ExactTimeMinutesAgo(2);
        task.TimeType = "每日";
        task.ModeType = "pop";
        ASSERT_EQ(store.AddTimedTask(task, &taskId_), 1);
        ASSERT_TRUE(journal_.Open(dir_.File("config.db")));
        ASSERT_TRUE(journal_.SaveLastExamined((NowSeconds(RealClock()) - minutes(5)).time_since_epoch().count()));
    }

    HWND MissedPopup(DWORD pid, unsigned timeoutMs) {
        return driver::WaitForWindow({"#32770", "错过的提醒", pid, true}, timeoutMs);
    }

    driver::AppDir dir_;
    CReminderJournal journal_;
    int taskId_ = 0;  // the row of "长提醒"
};

TEST_F(ReminderPopupE2E, AMissedLongReminderShowsWholeAtStart_ItsSnoozeIsKept_AndTheNextStartShowsItNoMore) {
    {
        driver::Tikora app(dir_, "-s");
        ASSERT_TRUE(app.ok());
        ASSERT_NE(app.WaitForMainDialog(), nullptr);
        HWND popup = MissedPopup(app.Pid(), 15000);
        ASSERT_TRUE(popup) << "no \"错过的提醒\"";
        HWND text = driver::Item(popup, IDC_REMINDER_TEXT);
        EXPECT_EQ(driver::Text(text), ThirtyLines());
        EXPECT_TRUE(GetWindowLongA(popup, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
        EXPECT_NE(GetForegroundWindow(), popup) << "the popup took the front";
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        const RECT box = driver::WindowRectOf(popup);
        EXPECT_EQ(box.right, work.right);
        EXPECT_EQ(box.bottom, work.bottom);
        EXPECT_TRUE(GetWindowLongA(text, GWL_STYLE) & WS_VSCROLL) << "thirty lines scroll";
        Sleep(300);
        driver::SaveScreenshot(driver::ScreenshotPath("missed_popup_long_top"));

        // Its scroll bar's end shows the last line.
        driver::Send(text, WM_VSCROLL, SB_BOTTOM, 0);
        SCROLLINFO info{sizeof info, SIF_ALL};
        if (GetScrollInfo(text, SB_VERT, &info)) {
            EXPECT_GT(info.nPos, 0);
            EXPECT_GE(info.nPos + static_cast<int>(info.nPage), info.nMax) << "scrolled to the end";
        }
        Sleep(300);
        driver::SaveScreenshot(driver::ScreenshotPath("missed_popup_long_end"));

        // "稍后提醒" 5 minutes: the popup closes and config.db keeps the snooze.
        const std::int64_t clicked = NowSeconds(RealClock()).time_since_epoch().count();
        HWND five = driver::Item(popup, IDC_REMINDER_SNOOZE_5);
        driver::Post(five, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        driver::Post(five, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        EXPECT_TRUE(driver::WaitUntil([&] { return !driver::Visible(popup); }));
        std::int64_t until = 0;
        EXPECT_TRUE(driver::WaitUntil([&] {
            const auto states = journal_.TaskStates();
            const auto state = states.find(taskId_);
            until = state == states.end() ? 0 : state->second.snoozeUntil.value_or(0);
            return until != 0;
        }));
        EXPECT_GE(until, clicked + 5 * 60 - 2);
        EXPECT_LE(until, clicked + 5 * 60 + 5);
        ASSERT_TRUE(app.Exit());
    }
    {
        driver::Tikora app(dir_, "-s");
        ASSERT_TRUE(app.ok());
        ASSERT_NE(app.WaitForMainDialog(), nullptr);
        EXPECT_EQ(MissedPopup(app.Pid(), 3000), nullptr) << "shown once, never again";
        ASSERT_TRUE(app.Exit());
    }
}

}  // namespace
