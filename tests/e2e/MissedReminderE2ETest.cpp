// Reminders missed while the program was not running, on the real
// Orbqikey.exe: the journal in its config.db says when it last looked, as a
// stop five minutes ago would have left it, and the program starts now.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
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

class MissedReminderE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        CConfigStore store;
        store.Initialise(dir_.Path());
        // Due two minutes ago, while the program was stopped.
        const std::string due = testsupport::ExactTimeMinutesAgo(2);
        for (const char* mode : {"pop", "execute"}) {
            const std::string name = std::string("错过的") + mode;
            const TimedTaskRecord task =
                testsupport::MarkerTask(name, mode, due, name + "的提醒", dir_.File("marks.txt"), mode);
            ASSERT_EQ(store.AddTimedTask(task, &ids_[name]), 1);
        }
        stopped_ = NowSeconds(RealClock()) - minutes(5);
        ASSERT_TRUE(journal_.Open(dir_.File("config.db")));
        ASSERT_TRUE(journal_.SaveLastExamined(stopped_.time_since_epoch().count()));
    }

    // The due second recorded as shown for `task`, 0 when none.
    std::int64_t Shown(const std::string& task) {
        const auto states = journal_.TaskStates();
        const auto state = states.find(ids_[task]);
        return state == states.end() ? 0 : state->second.lastShown.value_or(0);
    }

    // The visible "错过的提醒" popup of process `pid`, or null.
    static HWND MissedPopup(DWORD pid) {
        for (HWND w : driver::FindWindows({"#32770", "错过的提醒", pid, true}))
            if (driver::Item(w, IDC_REMINDER_TEXT)) return w;
        return nullptr;
    }

    driver::AppDir dir_;
    CReminderJournal journal_;
    std::map<std::string, int> ids_;  // row id by task name
    sys_seconds stopped_;
};

TEST_F(MissedReminderE2E, AStartAfterAMissedReminderShowsItOnceRunsNoTargetLateAndExitSavesTheSecond) {
    std::int64_t shown = 0;
    {
        driver::Tikora app(dir_, "-s");
        ASSERT_TRUE(app.ok());
        ASSERT_NE(app.WaitForMainDialog(), nullptr);
        ASSERT_TRUE(driver::WaitUntil([&] { return (shown = Shown("错过的pop")) != 0; }, 15000))
            << "the missed reminder was never handed to the page";
        HWND popup = nullptr;
        ASSERT_TRUE(driver::WaitUntil([&] { return (popup = MissedPopup(app.Pid())) != nullptr; }, 10000))
            << "no \"错过的提醒\"";
        const std::string text = driver::Text(driver::Item(popup, IDC_REMINDER_TEXT));
        EXPECT_NE(text.find("错过的pop的提醒"), std::string::npos) << text;
        EXPECT_EQ(text.find("错过的execute"), std::string::npos) << "an execute task is no reminder: " << text;
        driver::SaveScreenshot(driver::ScreenshotPath("missed_reminders"));
        const sys_seconds dueMinute = floor<minutes>(NowSeconds(RealClock())) - minutes(2);
        EXPECT_LE(std::abs(shown - dueMinute.time_since_epoch().count()), 60) << "not the reminder's own due time";
        Sleep(1500);
        EXPECT_FALSE(dir_.Exists("marks.txt")) << "a target ran late: " << dir_.Read("marks.txt");
        EXPECT_EQ(Shown("错过的execute"), 0);
        ASSERT_TRUE(app.Exit());
    }
    // The exit saved the last examined second: a start now has nothing to
    // look back on, and the reminder is not handed over again.
    const auto saved = journal_.LastExamined();
    ASSERT_TRUE(saved);
    EXPECT_GE(*saved, stopped_.time_since_epoch().count() + 5 * 60 - 2);
    ASSERT_TRUE(journal_.SaveLastExamined(stopped_.time_since_epoch().count()));  // even as if stopped before it
    {
        driver::Tikora app(dir_, "-s");
        ASSERT_TRUE(app.ok());
        ASSERT_NE(app.WaitForMainDialog(), nullptr);
        Sleep(2500);
        EXPECT_FALSE(MissedPopup(app.Pid())) << "the missed reminder showed again";
        EXPECT_EQ(Shown("错过的pop"), shown);
        EXPECT_FALSE(dir_.Exists("marks.txt"));
        ASSERT_TRUE(app.Exit());
    }
}

}  // namespace
