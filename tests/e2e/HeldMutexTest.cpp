// A start that finds the single-instance mutex "Vokimo_mutex" held by
// something that is not a running Tikora: it says so and exits non-zero,
// instead of ending in silence.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/RunningCopy.h"
#include "tests/driver/Driver.h"
#include "tests/driver/StubbornCopy.h"

namespace {

// The process of the window the mapping "Vokimo_Info" names now; 0 when none.
DWORD MappedWindowPid() {
    DWORD pid = 0;
    if (HWND window = PublishedWindow()) GetWindowThreadProcessId(window, &pid);
    return pid;
}

TEST(HeldMutex, AForeignHolder_TheStartSaysSoInAMessage_AndExitsNonZero) {
    struct Case {
        const char* tool;
        const char* named;  // what the message names the holder by
    } cases[] = {
        // Only the mutex: Windows does not say who holds it.
        {"hold_instance_mutex", "另一个程序"},
        // The mutex and a mapping with a window that is not ours.
        {"stubborn_copy", "stubborn_copy.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        driver::ProgramLock lock;
        ASSERT_TRUE(lock.ok());
        driver::StubbornCopy holder(c.tool);
        ASSERT_TRUE(holder.ok());

        driver::AppDir dir;
        driver::Process start = driver::Process::Launch(dir.Exe(), "");
        ASSERT_TRUE(start.ok());
        HWND box = nullptr;
        ASSERT_TRUE(driver::WaitUntil(
            [&] {
                const auto boxes = driver::MessageBoxes(start.Pid());
                box = boxes.empty() ? nullptr : boxes.front();
                return box != nullptr || !start.Running();
            },
            30000));
        ASSERT_NE(box, nullptr) << "the start ended without a word";
        const std::string text = driver::ChildTexts(box);
        EXPECT_EQ(driver::Text(box), "Tikora");
        EXPECT_NE(text.find("“Vokimo_mutex”"), std::string::npos) << text;
        EXPECT_NE(text.find("Tikora 无法启动"), std::string::npos) << text;
        // A program's window that a test elsewhere publishes meanwhile would
        // be named instead; the holder is named when the mapping names it.
        if (c.tool == std::string("hold_instance_mutex") || MappedWindowPid() == holder.Pid()) {
            EXPECT_NE(text.find(c.named), std::string::npos) << text;
        }
        if (c.tool == std::string("stubborn_copy") && MappedWindowPid() == holder.Pid()) {
            EXPECT_NE(text.find("进程 " + std::to_string(holder.Pid())), std::string::npos) << text;
        }
        Sleep(300);  // for the screenshot only: let the box finish painting
        EXPECT_TRUE(driver::SaveScreenshot(driver::ScreenshotPath(std::string("held-mutex-") + c.tool)));
        EXPECT_TRUE(driver::FindWindows({"#32770", "Tikora", start.Pid(), false}).size() == 1u)
            << "only the message, no main dialog";

        ASSERT_TRUE(driver::Click(box, IDOK));
        DWORD code = 0;
        ASSERT_TRUE(start.WaitForExit(10000, &code)) << "still running after the message";
        EXPECT_NE(code, 0u);
        EXPECT_FALSE(dir.Exists("config.db")) << "it must not have started";
        EXPECT_TRUE(holder.Running()) << "the holder is left alone";
        EXPECT_TRUE(holder.Release());
    }
}

// A copy that is still starting holds the mutex before its main dialog
// exists: a second start waits for that window, brings it forward (out of
// the tray, for a hidden start) and ends with 0, without a word.
TEST(HeldMutex, ByACopyThatIsStillStarting_ASecondStartWaitsForItsWindow_AndEndsSilently) {
    driver::AppDir dir;
    driver::Tikora app(dir, "-s");
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(driver::WaitUntil(RunningCopyExists, 10000, 1));
    driver::AppDir other;
    driver::Process second = driver::Process::Launch(other.Exe(), "");
    ASSERT_TRUE(second.ok());
    DWORD code = 99;
    ASSERT_TRUE(second.WaitForExit(20000, &code)) << "the second start kept running";
    EXPECT_EQ(code, 0u);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Visible(main) && driver::Visible(app.Skin()); }))
        << "the hidden copy was not brought forward";
    EXPECT_TRUE(app.process().Running());
    EXPECT_FALSE(other.Exists("config.db")) << "the second start must not open a database";
}

}  // namespace
