// The real system seam, with the calls that are harmless to make on this
// machine: starting a helper program, the shell's open, the platform check
// and the shutdown privilege of our own token. The power, session, monitor
// and recycle-bin calls are never made by a test (under Wine the recycle
// bin is the desktop user's real trash).
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <chrono>
#include <thread>

#include "core/Helpers.h"
#include "core/SystemCalls.h"
#include "tests/driver/TempDir.h"
#include "tests/driver/Tools.h"

using namespace testsupport;

namespace {

// Waits for the processes this test program started that still run to end
// by themselves; how many there were. One left behind keeps the test's
// output open (a program of the console also through the console host
// Wine gives it, which outlives a terminated program), and the test
// runner then waits for it long after the test itself has ended.
int WaitForOurChildren() {
    int waited = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId()) continue;
        if (const HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            if (WaitForSingleObject(child, 10000) == WAIT_OBJECT_0) ++waited;
            CloseHandle(child);
        }
    }
    CloseHandle(snapshot);
    return waited;
}

}  // namespace

TEST(RealSystemCalls, StartProcessWaitsForTheProcessToEndWhenAsked) {
    TempDir dir("proc");
    const std::string mark = dir.File("mark.txt");
    const std::string command = "\"" + ToolPath("mark_after") + "\" 300 \"" + mark + "\"";
    ASSERT_TRUE(RealSystemCalls().StartProcess(command, false, 0, true));
    EXPECT_EQ(ReadFileBytes(mark), "done") << "returned before the process had ended";
}

TEST(RealSystemCalls, StartProcessReportsAProgramThatCannotStart) {
    EXPECT_FALSE(RealSystemCalls().StartProcess("Z:\\no\\such\\program.exe", false, 0, true));
}

TEST(RealSystemCalls, RunAndWait_GivesTheExitCodeOnceTheProcessEnded) {
    TempDir dir("run");
    const std::string mark = dir.File("mark.txt");
    EXPECT_EQ(RealSystemCalls().RunAndWait(ToolPath("mark_after"), "300 \"" + mark + "\"", SW_HIDE, nullptr), 0);
    EXPECT_EQ(ReadFileBytes(mark), "done") << "returned before the process had ended";
    EXPECT_EQ(RealSystemCalls().RunAndWait(ToolPath("mark_after"), "", SW_HIDE, nullptr), 2) << "bad arguments";
    EXPECT_EQ(RealSystemCalls().RunAndWait("Z:\\no\\such\\program.exe", "", SW_HIDE, nullptr),
              ISystemCalls::kRunNotStarted);
}

TEST(RealSystemCalls, RunAndWait_StopsWaitingWhenTheStopIsSet) {
    TempDir dir("run");
    HANDLE stop = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(RealSystemCalls().RunAndWait(ToolPath("mark_after"), "1000 \"" + dir.File("late.txt") + "\"",
                                           SW_HIDE, stop),
              ISystemCalls::kRunStopped);
    EXPECT_EQ(ReadFileBytes(dir.File("late.txt")), "") << "it waited for the program";
    EXPECT_EQ(WaitForOurChildren(), 1) << "the program it stopped waiting for runs on, and ends by itself";
    EXPECT_EQ(ReadFileBytes(dir.File("late.txt")), "done");
    CloseHandle(stop);
}

TEST(RealSystemCalls, ShellExecuteOpensTheFileWithItsParameters) {
    TempDir dir("shell");
    const std::string mark = dir.File("opened.txt");
    const std::intptr_t result =
        RealSystemCalls().ShellExecute("open", ToolPath("mark_after"), "0 \"" + mark + "\"", "", SW_SHOW);
    EXPECT_GT(result, 32);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadFileBytes(mark) != "done" && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFileBytes(mark), "done");
}

TEST(RealSystemCalls, ShellExecuteOfAMissingFileFailsQuietly) {
    EXPECT_LE(RealSystemCalls().ShellExecute("open", "Z:\\no\\such\\file.txt", "", "", SW_SHOW), 32);
}

namespace {

bool ShutdownPrivilegeEnabled() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    PRIVILEGE_SET wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Control = PRIVILEGE_SET_ALL_NECESSARY;
    BOOL enabled = FALSE;
    const bool checked = LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &wanted.Privilege[0].Luid) &&
                         PrivilegeCheck(token, &wanted, &enabled);
    CloseHandle(token);
    return checked && enabled;
}

void DisableShutdownPrivilege() {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    ASSERT_TRUE(LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid));
    privileges.Privileges[0].Attributes = 0;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

}  // namespace

TEST(RealSystemCalls, ReportsTheNtFamilyAndEnablesTheShutdownPrivilege) {
    EXPECT_TRUE(RealSystemCalls().IsNtPlatform());
    DisableShutdownPrivilege();
    ASSERT_FALSE(ShutdownPrivilegeEnabled()) << "could not start from a disabled privilege";
    RealSystemCalls().EnableShutdownPrivilege();
    EXPECT_TRUE(ShutdownPrivilegeEnabled());
}

TEST(RealSystemCalls, PathMissing_OnlyForWhatIsNotThere) {
    TempDir dir("gone");
    ASSERT_TRUE(dir.Write("here.txt", "x"));
    EXPECT_FALSE(RealSystemCalls().PathMissing(dir.File("here.txt")));
    EXPECT_FALSE(RealSystemCalls().PathMissing(dir.Path()));
    EXPECT_TRUE(RealSystemCalls().PathMissing(dir.File("gone.txt")));
    EXPECT_TRUE(RealSystemCalls().PathMissing(dir.File("gone\\inside.txt")));
}
