// "Orbqikey.exe -exit", as the installer, the uninstaller and the updater use
// it: the running copy ends as by its tray menu's "退出", the messenger opens
// no window, and its exit code says whether a copy still runs.
#include <gtest/gtest.h>

#include <string>

#include "tests/driver/Driver.h"
#include "tests/driver/StubbornCopy.h"

namespace {

struct ExitRun {
    bool ended = false;
    DWORD code = 99;
    ULONGLONG elapsedMs = 0;
    size_t windowsSeen = 0;  // top-level windows of the messenger, at any moment
};

// Starts `exe -exit` and watches it until it ends (at most `timeoutMs`).
ExitRun RunExitCommand(const std::string& exe, unsigned timeoutMs = 15000) {
    ExitRun run;
    const ULONGLONG start = GetTickCount64();
    driver::Process messenger = driver::Process::Launch(exe, "-exit");
    if (!messenger.ok()) return run;
    driver::WindowQuery mine;
    mine.pid = messenger.Pid();
    while (!messenger.WaitForExit(5, &run.code)) {
        const size_t now = driver::FindWindows(mine).size();
        if (now > run.windowsSeen) run.windowsSeen = now;
        if (GetTickCount64() - start > timeoutMs) return run;
    }
    run.ended = true;
    run.elapsedMs = GetTickCount64() - start;
    return run;
}

bool MutexExists() {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Vokimo_mutex");
    if (mutex) CloseHandle(mutex);
    return mutex != nullptr;
}

TEST(ExitCommand, EndsTheRunningCopyAsTrayExitDoes_AndExitsZero) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    driver::Tikora app(dir, "-s");
    ASSERT_TRUE(app.ok());
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::TrayIconExists(main); }));

    // The messenger comes from another folder, as the installer's does.
    driver::AppDir other;
    const ExitRun run = RunExitCommand(other.Exe());
    ASSERT_TRUE(run.ended) << "the exit command did not end";
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(run.windowsSeen, 0u) << "the exit command opened a window";
    DWORD code = 99;
    EXPECT_TRUE(app.process().WaitForExit(0, &code)) << "the running copy still runs";
    EXPECT_EQ(code, 0u) << "the copy's own end, as after the menu's exit";
    EXPECT_FALSE(MutexExists());
    // The messenger started nothing of its own in its folder.
    EXPECT_FALSE(other.Exists("config.db"));
    EXPECT_FALSE(other.Exists("config.ini"));
    EXPECT_FALSE(other.Exists("bak"));
}

TEST(ExitCommand, WithNoCopyRunning_ExitsZeroAtOnce_AndStartsNothing) {
    driver::ProgramLock lock;
    ASSERT_TRUE(lock.ok());
    ASSERT_FALSE(MutexExists());
    driver::AppDir dir;
    const ExitRun run = RunExitCommand(dir.Exe());
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(run.windowsSeen, 0u);
    EXPECT_LT(run.elapsedMs, 3000u);
    EXPECT_FALSE(dir.Exists("config.db"));
    EXPECT_FALSE(dir.Exists("config.ini"));
    EXPECT_FALSE(dir.Exists("bak"));
    EXPECT_FALSE(MutexExists());
}

// Asked the moment it was started, before its main dialog exists, the copy
// still ends: the messenger waits for its window.
TEST(ExitCommand, EndsACopyThatIsStillStarting) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(driver::WaitUntil(MutexExists, 10000, 1));
    driver::AppDir other;
    const ExitRun run = RunExitCommand(other.Exe());
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.code, 0u);
    EXPECT_TRUE(app.process().WaitForExit(0));
}

// The user may have left a dialog open: the installer still gets the copy
// to end, as "退出" from its tray menu does then.
TEST(ExitCommand, EndsTheCopy_WhileItShowsAModalDialog) {
    constexpr int kAbout = 32798, kSettings = 32796;
    for (int command : {kAbout, kSettings}) {
        SCOPED_TRACE(command == kAbout ? "about box" : "settings window");
        driver::AppDir dir;
        driver::Tikora app(dir);
        HWND main = app.WaitForMainDialog();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(driver::WaitUntil([&] { return driver::Visible(main); }));
        auto shown = [&] { return driver::FindWindows({"#32770", "", app.Pid(), true}).size(); };
        const size_t before = shown();
        ASSERT_TRUE(driver::Command(main, command));
        ASSERT_TRUE(driver::WaitUntil([&] { return shown() > before; })) << "the dialog did not open";

        driver::AppDir other;
        const ExitRun run = RunExitCommand(other.Exe());
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.code, 0u);
        EXPECT_TRUE(app.process().WaitForExit(0));
    }
}

// A copy that does not end: after 5 s the messenger gives up with 1 and
// leaves the copy alone.
TEST(ExitCommand, ExitsOne_WhenTheCopyStillRunsAfterFiveSeconds) {
    driver::ProgramLock lock;
    ASSERT_TRUE(lock.ok());
    driver::StubbornCopy stubborn;
    ASSERT_TRUE(stubborn.ok());

    driver::AppDir dir;
    const ExitRun run = RunExitCommand(dir.Exe());
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.code, 1u);
    EXPECT_GE(run.elapsedMs, 5000u);
    EXPECT_LT(run.elapsedMs, 9000u);
    EXPECT_EQ(run.windowsSeen, 0u);
    EXPECT_TRUE(stubborn.Running());

    EXPECT_TRUE(stubborn.Release());
}

// Only exactly "-exit" is the exit command; anything near it starts the
// program shown, as any command line but "-s" does.
TEST(ExitCommand, OnlyTheExactText_IsTheExitCommand) {
    for (const char* arguments : {"-EXIT", "/exit", "-exit ", "-exit2"}) {
        SCOPED_TRACE(std::string("arguments \"") + arguments + "\"");
        driver::AppDir dir;
        driver::Tikora app(dir, arguments);
        HWND main = app.WaitForMainDialog();
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(driver::WaitUntil([&] { return driver::Visible(main); }));
    }
}

}  // namespace
