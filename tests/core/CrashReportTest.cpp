// The crash handler in a process of its own (tools/crash_tool.exe, which
// installs it and runs into an access violation): the folder keeps the
// newest five reports, and the next start is told once.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CrashReport.h"
#include "tests/driver/Driver.h"
#include "tests/driver/TempDir.h"

using testsupport::TempDir;

namespace {
// Runs the tool on `folder` and gives back its exit code. A launch that fails or a tool still
// running after 60 seconds gives 0, which cannot pass for the access violation the caller expects.
DWORD CrashIn(const std::string& folder) {
    // The quotes keep a temp path with blanks in it as one argument.
    driver::Process tool = driver::Process::Launch(driver::BuildFile("tools\\crash_tool.exe"), "\"" + folder + "\"");
    DWORD code = 0;
    if (!tool.ok() || !tool.WaitForExit(60000, &code)) return 0;
    return code;
}
}  // namespace

TEST(CrashReport, KeepsTheNewestFiveReports_AndTellsOneStartOfTheNewest) {
    TempDir dir{"crash"};
    const std::string folder = CrashFolderIn(dir.Path());
    EXPECT_EQ(folder, dir.File("crash"));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // Six reports of earlier crashes, oldest first.
    for (int i = 1; i <= 6; ++i) {
        // The date runs from 20200101 to 20200106, so sorting by name is also sorting by age.
        const std::string base = "crash\\Tikora-2020010" + std::to_string(i) + "-120000-000-7";
        ASSERT_TRUE(dir.Write(base + ".dmp", "MDMP"));
        ASSERT_TRUE(dir.Write(base + ".txt", "an old crash\r\n"));
    }
    // A process ended by an unhandled exception exits with the exception's code. The tool is given
    // the parent folder, not the "crash" folder in it.
    ASSERT_EQ(CrashIn(dir.Path()), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));

    const std::vector<std::string> dumps = testsupport::FolderNames(folder, "*.dmp");
    const std::vector<std::string> lines = testsupport::FolderNames(folder, "*.txt");
    // Six old reports and the new one make seven; with five kept, 20200101 and 20200102 go and
    // 20200103 comes first.
    ASSERT_EQ(dumps.size(), 5u);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(dumps.front(), "Tikora-20200103-120000-000-7.dmp") << "the two oldest go";
    EXPECT_EQ(lines.front(), "Tikora-20200103-120000-000-7.txt");
    // Without the four characters of ".dmp" this is the name the dump and its text share.
    const std::string newest = dumps.back().substr(0, dumps.back().size() - 4);
    EXPECT_EQ(lines.back(), newest + ".txt");
    EXPECT_EQ(dir.Read("crash\\" + dumps.back()).substr(0, 4), "MDMP");

    const std::string told = TakeUnannouncedCrash(dir.Path());
    EXPECT_NE(told.find("Tikora 0.0.0.0: exception 0xC0000005"), std::string::npos) << told;
    EXPECT_NE(told.find("(crash_tool.exe+0x"), std::string::npos) << told;
    EXPECT_NE(told.find(newest + ".dmp written"), std::string::npos) << told;
    EXPECT_EQ(told.find('\n'), std::string::npos);
    // The call above used the news up, so these two calls cannot change places.
    EXPECT_EQ(TakeUnannouncedCrash(dir.Path()), "") << "told twice";
}

TEST(CrashReport, WithoutACrashThereIsNothingToTell) {
    TempDir dir{"crash"};
    EXPECT_EQ(TakeUnannouncedCrash(dir.Path()), "");
    ASSERT_TRUE(CreateDirectoryA(CrashFolderIn(dir.Path()).c_str(), nullptr));
    // A report's text alone is no news, or every start would tell of it again.
    ASSERT_TRUE(dir.Write("crash\\Tikora-20200101-120000-000-7.txt", "an old crash, already told\r\n"));
    EXPECT_EQ(TakeUnannouncedCrash(dir.Path()), "");
}
