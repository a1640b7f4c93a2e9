// Tasks are known by their row, not their name, on the real Orbqikey.exe:
// tasks that share a name, and tasks whose names are one in code page 936
// (their characters outside it read alike), all fire when they fall due in
// the same second. The execute tasks run the marker tool, each with a word
// of its own; the reminders are read off the popup.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"
#include "ui/timers/resource.h"

namespace {

using namespace std::chrono;

// The visible reminder popup of process `pid`, or null.
HWND ReminderPopup(DWORD pid) {
    for (HWND w : driver::FindWindows({"#32770", "", pid, true}))
        if (driver::Item(w, IDC_REMINDER_TEXT)) return w;
    return nullptr;
}

}  // namespace

TEST(TaskIdentityE2E, TasksOfOneNameAndOfNamesOneInCodePage936AllFireInTheirSecond) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    // A second just ahead, with time enough for the program to start before
    // it even on a loaded machine (a start takes about a second).
    constexpr int kAhead = 15;
    const sys_seconds dueAt = NowSeconds(RealClock()) + seconds(kAhead);
    const std::string due = testsupport::ExactTimeOf(dueAt);
    const std::string marks = dir.File("marks.txt");
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        for (const char* word : {"twin-1", "twin-2"})
            ASSERT_EQ(store.AddTimedTask(testsupport::MarkerTask("twin", "execute", due, word, marks, word)), 1);
        // Stored as UTF-8 beyond code page 936: both read as "任务?".
        const std::pair<std::string, const char*> alike[] = {{testsupport::Utf8Bytes(u8"任务😀"), "emoji-grin"},
                                                             {testsupport::Utf8Bytes(u8"任务😁"), "emoji-beam"}};
        for (const auto& [name, word] : alike) {
            int id = 0;
            ASSERT_EQ(store.AddTimedTask(testsupport::MarkerTask("任务", "execute", due, word, marks, word), &id), 1);
            store.db.ExecuteStatement("update timer_info set Name = ? where id = ?", {name, std::to_string(id)});
        }
        for (const char* text : {"第一个同名提醒", "第二个同名提醒"})
            ASSERT_EQ(store.AddTimedTask(testsupport::MarkerTask("提醒", "pop", due, text, marks, text)), 1);
    }
    driver::Tikora app(dir, "-s");
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    ASSERT_LT(NowSeconds(RealClock()), dueAt) << "the start took until the tasks' second " << due;

    const unsigned wait = static_cast<unsigned>((kAhead + 30) * 1000);
    std::vector<std::string> words;
    EXPECT_TRUE(driver::WaitUntil(
        [&] {
            words = testsupport::MarkerWords(dir.Exists("marks.txt") ? dir.Read("marks.txt") : std::string());
            return words.size() >= 4;
        },
        wait))
        << "ran: " << testing::PrintToString(words);
    std::sort(words.begin(), words.end());
    ASSERT_EQ(words.size(), 4u) << testing::PrintToString(words);
    EXPECT_EQ(words, (std::vector<std::string>{"emoji-beam", "emoji-grin", "twin-1", "twin-2"}));

    HWND popup = nullptr;
    std::string text;
    EXPECT_TRUE(driver::WaitUntil(
        [&] {
            popup = ReminderPopup(app.Pid());
            text = popup ? driver::Text(driver::Item(popup, IDC_REMINDER_TEXT)) : std::string();
            return text.find("第一个同名提醒") != std::string::npos && text.find("第二个同名提醒") != std::string::npos;
        },
        15000))
        << "the popup shows: " << text;
    driver::SaveScreenshot(driver::ScreenshotPath("reminders_of_one_name"));
    ASSERT_TRUE(app.Exit());
}
