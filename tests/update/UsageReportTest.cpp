// The usage report's command line as the statistics program receives it,
// the version label, the website link and the server settings.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/update/UpdateTestSupport.h"
#include "core/Helpers.h"
#include "controller/VokimoControl.h"
#include "storage/ConfigStore.h"
#include "tests/driver/FakeClock.h"
#include "tests/driver/FakeViews.h"
#include "tests/driver/Tools.h"
#include "update/ServerSettings.h"
#include "update/UsageReport.h"

using namespace update_test;
using testsupport::SystemCall;

namespace {

// The arguments CommandLineToArgvW finds after the program name, back in
// the ANSI code page.
std::vector<std::string> SplitLikeWindows(const std::string& parameters) {
    const std::string line = "prog.exe " + parameters;
    std::wstring wide(line.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, wide.data(), static_cast<int>(wide.size())) - 1);
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(wide.c_str(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) {
        char buffer[4096];
        const int n = WideCharToMultiByte(CP_ACP, 0, args[i], -1, buffer, sizeof buffer, nullptr, nullptr);
        result.emplace_back(buffer, n - 1);
    }
    LocalFree(args);
    return result;
}

using testsupport::FakeMainWnd;

}  // namespace

TEST(UsageCommandLine, OpenEndsInABlank_AndPlainFeedbackIsUnchanged) {
    EXPECT_EQ(UsageCommandLine("OrbqikeyStat", "open", ""), "OrbqikeyStat open ");
    EXPECT_EQ(UsageCommandLine("OrbqikeyStat", "feedback", "建议+123"), "OrbqikeyStat feedback 建议+123");
}

// Whatever the user types reaches the statistics program as exactly one
// argument, byte for byte.
TEST(UsageCommandLine, FeedbackTextIsOneArgument_WhateverTheUserTyped) {
    const std::string texts[] = {
        "很好用 谢谢+qq 123",
        "a\tb",
        "say \"hi\" +me",
        "\" open extra",
        "ends with backslash\\",
        "back\\\\\" quote",
        "C:\\path with blanks\\",
        "line one\r\nline two",
        "\\\\server\\share",
        // 0x815C: a double-byte character whose trail byte is a backslash.
        "\x81\x5C\" and \x81\x5C",
        "trail \x81\x5C",
    };
    for (const std::string& text : texts) {
        const std::string line = UsageCommandLine("OrbqikeyStat", "feedback", text);
        EXPECT_EQ(SplitLikeWindows(line), (std::vector<std::string>{"OrbqikeyStat", "feedback", text}))
            << "command line: " << line;
    }
}

TEST(SendUsageReport, StartsTheStatisticsProgramHidden_WhenPresent) {
    TempDir dir;
    const std::string program = dir.File("Orbstatistics.exe");
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ToolPath("fake_statistics"), program));
    ShellingSystemCalls system;

    SendUsageReport(system, dir.Path(), "OrbqikeyStat", "open", "");
    SendUsageReport(system, dir.Path(), "OrbqikeyStat", "feedback", "有 \"空格\" 的建议+123");

    EXPECT_EQ(system.Calls(), (std::vector<SystemCall>{
                                  {"ShellExecute", {"open", program, "OrbqikeyStat open ", "", "0"}},
                                  {"ShellExecute",
                                   {"open", program, "OrbqikeyStat feedback \"有 \\\"空格\\\" 的建议+123\"", "",
                                    "0"}}}));
    ASSERT_TRUE(WaitForStarts(program, 2));
    auto starts = RecordedStarts(program);
    ASSERT_EQ(starts.size(), 2u);
    // The two reports may start in either order.
    if (starts[0].args.size() > 1 && starts[0].args[1] == "feedback") std::swap(starts[0], starts[1]);
    EXPECT_EQ(starts[0].args, (std::vector<std::string>{"OrbqikeyStat", "open"}));
    EXPECT_EQ(starts[0].commandLine.substr(starts[0].commandLine.size() - 6), " open ") << starts[0].commandLine;
    EXPECT_EQ(starts[1].args, (std::vector<std::string>{"OrbqikeyStat", "feedback", "有 \"空格\" 的建议+123"}));
    for (const auto& start : starts) EXPECT_EQ(start.show, SW_HIDE);
}

TEST(SendUsageReport, DoesNothing_WhenTheStatisticsProgramIsMissing) {
    TempDir dir;
    testsupport::FakeSystemCalls system;
    SendUsageReport(system, dir.Path(), "OrbqikeyStat", "open", "");
    SendUsageReport(system, "", "OrbqikeyStat", "open", "");
    EXPECT_TRUE(system.Calls().empty());
}

TEST(DeliverUsageReport, WaitsForTheStatisticsProgram_AndTellsWhatBecameOfTheReport) {
    TempDir dir;
    const std::string program = dir.File("Orbstatistics.exe");
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ToolPath("fake_statistics"), program));
    const struct {
        long exitCode;
        ReportOutcome outcome;
    } cases[] = {
        {kReportSent, ReportOutcome::Sent},
        {kReportQueued, ReportOutcome::Queued},
        {kReportRefused, ReportOutcome::Refused},
        {kReportLost, ReportOutcome::Lost},
        {99, ReportOutcome::Lost},
        {ISystemCalls::kRunNotStarted, ReportOutcome::NotStarted},
        {ISystemCalls::kRunStopped, ReportOutcome::Stopped},
    };
    for (const auto& c : cases) {
        testsupport::FakeSystemCalls system;
        system.runExitCode = c.exitCode;
        EXPECT_EQ(DeliverUsageReport(system, dir.Path(), "OrbqikeyStat", "feedback", "a b+1", nullptr), c.outcome)
            << c.exitCode;
        EXPECT_EQ(system.Calls(), (std::vector<SystemCall>{
                                      {"RunAndWait", {program, "OrbqikeyStat feedback \"a b+1\"", "0"}}}));
    }
}

TEST(DeliverUsageReport, WithoutTheStatisticsProgram_SaysSo_AndStartsNothing) {
    TempDir dir;
    testsupport::FakeSystemCalls system;
    EXPECT_EQ(DeliverUsageReport(system, dir.Path(), "OrbqikeyStat", "feedback", "x", nullptr), ReportOutcome::NoProgram);
    EXPECT_EQ(DeliverUsageReport(system, "", "OrbqikeyStat", "feedback", "x", nullptr), ReportOutcome::NoProgram);
    EXPECT_TRUE(system.Calls().empty());
}

TEST(OpenWebAddress, OpensTheAddressItselfInTheDefaultBrowser_NeverABrowserByName) {
    const std::string address = WebsiteAddress("https://www.tikora.net", "1.0 b");
    EXPECT_EQ(address, "https://www.tikora.net/goto.php?ver=1.0 b&action=officialweb");

    testsupport::FakeSystemCalls system;
    OpenWebAddress(system, address);
    EXPECT_EQ(system.Calls(), (std::vector<SystemCall>{{"ShellExecute", {"open", address, "", "", "5"}}}));
}

// The label and the website link name the version of the program in the
// controller's own folder, whatever another store read last. Neither folder
// holds a "config.ini".
TEST(Controller, ShowsTheVersionLabelAndOpensTheWebsiteWithTheVersionOfItsProgram) {
    TempDir withProgram, without;
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ToolPath("versioned"), withProgram.File("Orbqikey.exe")));
    struct Case {
        const char* what;
        std::string directory;
        const char* label;
        const char* version;
        CConfigStore store;
        FakeMainWnd mainWnd;
        testsupport::FakeSystemCalls system;
        testsupport::FakeClock clock;
        std::unique_ptr<VokimoControl> control;
    } cases[2] = {
        {"program in its folder", withProgram.Path(), "版本:2.5.0.17", "2.5.0.17"},
        {"no program in its folder", without.Path(), "版本:", ""},
    };
    // Both are made first, so the second store has read its version last.
    for (auto& c : cases)
        c.control = std::make_unique<VokimoControl>(
            &c.store, ControlViews{.mainWnd = &c.mainWnd},
            ControlSeams{.system = &c.system, .clock = &c.clock, .appDirectory = c.directory});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The link first: it must not depend on the label having been shown.
        c.control->OpenWebsite();
        EXPECT_EQ(c.system.OpenedFiles(),
                  std::vector<std::string>{std::string(kDefaultWebsiteServer) + "/goto.php?ver=" + c.version +
                                           "&action=officialweb"});
        EXPECT_EQ(c.system.Calls()[0].args[2], "") << "no parameters";
        EXPECT_EQ(c.control->ShowVersion(), 1);
        EXPECT_EQ(c.mainWnd.versionTexts, std::vector<std::string>{c.label});
    }
}

TEST(ServerSettings, TakeConfigIniValues_AndBuiltInDefaultsForMissingOrEmptyOnes) {
    TempDir dir;
    const std::string ini = dir.File("config.ini");

    const ServerSettings defaults = LoadServerSettings(ini);
    EXPECT_EQ(defaults.updateServer, "https://update.tikora.net");
    EXPECT_EQ(defaults.websiteServer, "https://www.tikora.net");
    EXPECT_EQ(defaults.passPhrase, "OrbqikeyStat");
    EXPECT_EQ(defaults.caFile, "") << "the system's root store";
    EXPECT_EQ(std::string(kDefaultPassPhrase).size(), 12u);

    WriteWhole(ini, "[basic]\r\nautorun=1\r\nupdate=ignored\r\n"
                    "[server]\r\nupdate=http://127.0.0.1:8080/\r\nwebsite=\r\ncafile=C:\\roots\\test ca.pem\r\n"
                    "[report]\r\npassphrase=Abcdefghijkl\r\n");
    const ServerSettings set = LoadServerSettings(ini);
    EXPECT_EQ(set.updateServer, "http://127.0.0.1:8080");
    EXPECT_EQ(set.websiteServer, "https://www.tikora.net");
    EXPECT_EQ(set.passPhrase, "Abcdefghijkl");
    EXPECT_EQ(set.caFile, "C:\\roots\\test ca.pem");
}
