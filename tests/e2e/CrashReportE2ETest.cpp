// A crash of the real program, as a user meets it: a thread of Orbqikey.exe
// that runs into an access violation (started in it from outside, so the
// program carries no trigger of its own) leaves one small dump and one line
// in crash\ beside the program; the next start says "Tikora 上次意外退出"
// once, and its log says what happened.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/driver/Driver.h"
#include "tests/driver/TempDir.h"

namespace {

// The crash notice of `pid` (a question with three buttons), or null.
HWND CrashNotice(DWORD pid) {
    for (HWND box : driver::FindWindows(driver::WindowQuery{"#32770", "Tikora", pid, true}))
        if (GetDlgItem(box, IDYES) && driver::ChildTexts(box).find("Tikora 上次意外退出") != std::string::npos)
            return box;
    return nullptr;
}
}  // namespace

TEST(CrashReportE2E, AnAccessViolationLeavesOneDumpAndOneLine_AndTheNextStartSaysSoOnce) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string crash = dir.File("crash");
    {
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        ASSERT_TRUE(app.WaitForMainDialog());
        // A thread that starts at an address nothing is mapped at.
        HANDLE thread = CreateRemoteThread(app.process().Handle(), nullptr, 0,
                                           reinterpret_cast<LPTHREAD_START_ROUTINE>(0x10), nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr) << GetLastError();
        CloseHandle(thread);
        DWORD code = 0;
        ASSERT_TRUE(app.process().WaitForExit(60000, &code));
        EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    }
    const std::vector<std::string> dumps = testsupport::FolderNames(crash, "*.dmp");
    const std::vector<std::string> lines = testsupport::FolderNames(crash, "*.txt");
    ASSERT_EQ(dumps.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    const std::string dump = dir.Read("crash\\" + dumps[0]);
    EXPECT_EQ(dump.substr(0, 4), "MDMP");
    EXPECT_LT(dump.size(), 8u * 1024 * 1024) << "a small dump, without the heap";
    const std::string line = dir.Read("crash\\" + lines[0]);
    EXPECT_EQ(testsupport::CountOf(line, "\r\n"), 1) << line;
    EXPECT_NE(line.find("Tikora 1.0.0.1: exception 0xC0000005"), std::string::npos) << line;
    EXPECT_NE(line.find(dumps[0] + " written"), std::string::npos) << line;

    {
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        HWND notice = nullptr;
        ASSERT_TRUE(driver::WaitUntil([&] { return (notice = CrashNotice(app.Pid())) != nullptr; }, 20000));
        EXPECT_NE(driver::ChildTexts(notice).find(crash), std::string::npos) << driver::ChildTexts(notice);
        driver::SaveScreenshot(driver::ScreenshotPath("crash-notice"));
        EXPECT_EQ(driver::Text(driver::Item(notice, IDYES)), "打开文件夹");
        EXPECT_EQ(driver::Text(driver::Item(notice, IDNO)), "附到意见反馈");
        EXPECT_EQ(driver::Text(driver::Item(notice, IDCANCEL)), "关闭");
        // The report is only attached: the dialog sends nothing before "提交".
        ASSERT_TRUE(driver::Click(notice, IDNO));
        HWND feedback = driver::WaitForWindow({"#32770", "意见反馈", app.Pid(), true});
        ASSERT_NE(feedback, nullptr);
        const std::string report = lines[0].substr(0, lines[0].size() - 4);
        EXPECT_NE(driver::ChildTexts(feedback).find(report), std::string::npos)
            << driver::ChildTexts(feedback);
        driver::SaveScreenshot(driver::ScreenshotPath("feedback-crash-report"));
        PostMessageA(feedback, WM_CLOSE, 0, 0);
        EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(feedback) && !IsWindow(notice); }));
        ASSERT_TRUE(app.WaitForMainDialog());
        EXPECT_TRUE(app.Exit());
    }
    {
        // Said once: the third start has nothing to say.
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        ASSERT_TRUE(app.WaitForMainDialog());
        EXPECT_TRUE(app.Exit());
    }
    EXPECT_EQ(testsupport::FolderNames(crash, "*.dmp").size(), 1u);
    const std::string log = dir.Read("Tikora.log");
    EXPECT_EQ(testsupport::CountOf(log, "start: Tikora 1.0.0.1"), 3) << log;
    EXPECT_EQ(testsupport::CountOf(log, "\r\n"), testsupport::CountOf(log, "\n")) << "CRLF lines";
    EXPECT_EQ(testsupport::CountOf(log, "the last run ended unexpectedly: " + line.substr(0, line.size() - 2)), 1) << log;
    EXPECT_EQ(testsupport::CountOf(log, " stop\r\n"), 2) << log;
}
