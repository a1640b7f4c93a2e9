// A reminder that fell due while the program ran, on the real Orbqikey.exe:
// once its popup was on the screen and it was kept as shown, the program is
// killed (no exit saves anything), and the next start does not show it
// again among the missed ones.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/Clock.h"
#include "storage/ConfigStore.h"
#include "storage/ReminderJournal.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"
#include "ui/timers/resource.h"

namespace {

using namespace std::chrono;

// A visible reminder popup of process `pid` with the title `title`, or null.
HWND PopupOf(DWORD pid, const std::string& title) {
    for (HWND w : driver::FindWindows({"#32770", title, pid, true}))
        if (driver::Item(w, IDC_REMINDER_TEXT)) return w;
    return nullptr;
}

TEST(ShownReminderE2E, AReminderKeptAsShownIsNotShownAgainAfterAKill) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    // Due a few seconds from now, as a daily task.
    const sys_seconds due = NowSeconds(RealClock()) + seconds(5);
    const std::tm local = RealClock().ToLocal(due);
    char at[16];
    std::snprintf(at, sizeof at, "%02d-%02d-%02d", local.tm_hour, local.tm_min, local.tm_sec);
    int id = 0;
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        const TimedTaskRecord task = testsupport::MarkerTask("到点提醒", "pop", at, "到点提醒的内容",
                                                             dir.File("marks.txt"), "pop");
        ASSERT_EQ(store.AddTimedTask(task, &id), 1);
    }
    // Last looked a minute ago: a start after the kill looks back over the
    // due second, so only what was kept keeps the reminder from showing again.
    CReminderJournal journal;
    ASSERT_TRUE(journal.Open(dir.File("config.db")));
    ASSERT_TRUE(journal.SaveLastExamined((due - minutes(1)).time_since_epoch().count()));
    const auto keptShown = [&] {
        const auto states = journal.TaskStates();
        const auto state = states.find(id);
        return state == states.end() ? 0 : state->second.lastShown.value_or(0);
    };
    {
        driver::Tikora app(dir, "-s");
        ASSERT_TRUE(app.ok());
        ASSERT_NE(app.WaitForMainDialog(), nullptr);
        ASSERT_TRUE(driver::WaitUntil([&] { return PopupOf(app.Pid(), "") != nullptr; }, 30000, 5))
            << "the reminder did not pop up";
        ASSERT_TRUE(driver::WaitUntil([&] { return keptShown() != 0; }, 10000, 5))
            << "the reminder shown was not kept";
        app.process().Kill();
    }
    EXPECT_EQ(keptShown(), due.time_since_epoch().count());
    {
        driver::Tikora app(dir, "-s");
        ASSERT_TRUE(app.ok());
        ASSERT_NE(app.WaitForMainDialog(), nullptr);
        // The look-back is the scheduler's first pass, just after the start.
        Sleep(2500);
        EXPECT_FALSE(PopupOf(app.Pid(), "错过的提醒")) << "the reminder shown before the kill showed again";
        EXPECT_FALSE(PopupOf(app.Pid(), "")) << "the reminder showed again";
        ASSERT_TRUE(app.Exit());
    }
    journal.Close();
}

}  // namespace
