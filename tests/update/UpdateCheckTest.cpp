// The update check end to end: a loopback update server, a real updater
// program (tests/tools/fake_updater, version 1.0.2.5) that records how it
// was started, signed for the test release key (fake_updater_signed, and a
// second signed file of it, fake_updater_signed2), and the digest and
// signature checks between download and start.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/OsCalls.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/driver/LoopbackServer.h"
#include "tests/driver/Tools.h"
#include "tests/update/UpdateTestSupport.h"

using namespace update_test;

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Tool(const char* name) { return ReadWhole(testsupport::ToolPath(name)); }
// The installed updater, and the signed one the server offers in its place.
std::string SignedOld() { return Tool("fake_updater_signed"); }
std::string SignedNew() { return Tool("fake_updater_signed2"); }
// A working updater without a signature, different from both.
std::string Unsigned() { return Tool("fake_updater") + "a newer build"; }

enum class Before { NoUpdater, OldUpdater, UnsignedUpdater };
enum class After { NoUpdater, OldUpdater, NewUpdater, UnsignedUpdater };
// What the server offers as the new updater.
enum class Offered { Signed, Unsigned };

struct FlowCase {
    const char* what;
    Before before;
    // The answer; "{url}" becomes the new updater's address and "{md5}" its
    // digest. An empty answer with `serverPresent` false: nobody listens.
    std::string answer;
    bool serverPresent;
    const char* expectVersion;
    bool expectDownload;
    int expectResult;
    bool expectStarted;
    After after;
    Offered offered = Offered::Signed;
};

void PrintTo(const FlowCase& c, std::ostream* out) { *out << c.what; }

class UpdateFlow : public testing::TestWithParam<FlowCase> {};

}  // namespace

TEST_P(UpdateFlow, StartsOnlyAVerifiedUpdater) {
    const FlowCase& c = GetParam();
    const std::string oldUpdater = SignedOld(), unsignedUpdater = Unsigned();
    ASSERT_FALSE(oldUpdater.empty()) << "tools/fake_updater_signed.exe is made by a build with the test key";
    // The same program, signed again: only the file differs.
    const std::string newUpdater = c.offered == Offered::Signed ? SignedNew() : unsignedUpdater;
    ASSERT_FALSE(newUpdater == oldUpdater);
    const std::string newDigest = CryptoApiMd5(newUpdater);
    ASSERT_EQ(newDigest.size(), 32u);

    LoopbackServer server;
    LoopbackResource file;
    file.body = newUpdater;
    server.Serve("/files/OrbUpdate.exe", file);
    std::string answer = c.answer;
    for (auto [key, value] : {std::pair<std::string, std::string>{"{url}", server.Url("/files/OrbUpdate.exe")},
                              {"{md5}", newDigest},
                              {"{MD5}", Upper(newDigest)}}) {
        if (const auto at = answer.find(key); at != std::string::npos) answer.replace(at, key.size(), value);
    }
    LoopbackResource text;
    text.body = answer;
    server.Serve("/goto.php", text);
    const std::string address = c.serverPresent
                                    ? "http://127.0.0.1:" + std::to_string(server.Port())
                                    : "http://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort());

    TempDir dir;
    const std::string updater = dir.File("OrbUpdate.exe");
    if (c.before == Before::OldUpdater) WriteWhole(updater, oldUpdater);
    if (c.before == Before::UnsignedUpdater) WriteWhole(updater, unsignedUpdater);

    ShellingSystemCalls system;
    testing::internal::CaptureStdout();  // a failed download reports there
    const int result = CheckThroughService(system, dir.Path(), address);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, c.expectResult);
    if (c.serverPresent) {
        const auto requests = server.Requests("GET");
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].target, std::string("/goto.php?ver=") + c.expectVersion + "&action=downupdate");
        EXPECT_EQ(requests.size() > 1, c.expectDownload);
    }
    switch (c.after) {
    case After::NoUpdater: EXPECT_FALSE(Exists(updater)); break;
    case After::OldUpdater: EXPECT_TRUE(ReadWhole(updater) == oldUpdater); break;
    case After::NewUpdater: EXPECT_TRUE(ReadWhole(updater) == newUpdater); break;
    case After::UnsignedUpdater: EXPECT_TRUE(ReadWhole(updater) == unsignedUpdater); break;
    }
    // Neither a refused download nor the replaced updater is left behind.
    EXPECT_FALSE(Exists(updater + ".new"));
    EXPECT_FALSE(Exists(updater + ".old"));

    const auto calls = system.Calls("ShellExecute");
    if (!c.expectStarted) {
        EXPECT_TRUE(calls.empty()) << calls[0];
        return;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (testsupport::SystemCall{"ShellExecute", {"open", updater, "-s", "", "5"}}));
    ASSERT_TRUE(WaitForStarts(updater, 1)) << "the updater did not record its start";
    const auto starts = RecordedStarts(updater);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, std::vector<std::string>{"-s"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateFlow,
    testing::Values(
        FlowCase{"NoUpdaterAndNoUpdate", Before::NoUpdater, "ok}0}", true, "0", false, 0, false, After::NoUpdater},
        FlowCase{"UpdaterPresentAndNoUpdate", Before::OldUpdater, "ok}0}", true, "1.0.2.5", false, 0, true,
                 After::OldUpdater},
        FlowCase{"GoodUpdateReplacesTheUpdater", Before::OldUpdater, "ok}1}{url}}{md5}", true, "1.0.2.5", true, 1,
                 true, After::NewUpdater},
        FlowCase{"GoodUpdateWithoutEarlierUpdater_WithTrailingSeparator", Before::NoUpdater,
                 "\xE6\x9C\x89\xE6\x9B\xB4\xE6\x96\xB0}1}{url}}{md5}}", true, "0", true, 1, true,
                 After::NewUpdater},
        FlowCase{"UpperCaseDigestMatches", Before::OldUpdater, "ok}1}{url}}{MD5}", true, "1.0.2.5", true, 1, true,
                 After::NewUpdater},
        // A download that does not match its digest never touches the
        // installed, signed updater.
        FlowCase{"WrongDigestKeepsTheSignedUpdater", Before::OldUpdater,
                 "ok}1}{url}}0123456789abcdef0123456789abcdef", true, "1.0.2.5", true, 0, true, After::OldUpdater},
        // The digest comes in the same unsigned answer: a matching one makes
        // no program ours.
        FlowCase{"UnsignedUpdateWithAMatchingDigest_IsRefusedAndTheSignedUpdaterStays", Before::OldUpdater,
                 "ok}1}{url}}{md5}", true, "1.0.2.5", true, 0, true, After::OldUpdater, Offered::Unsigned},
        FlowCase{"UnsignedUpdateWithAMatchingDigest_WithoutEarlierUpdater_StartsNothing", Before::NoUpdater,
                 "ok}1}{url}}{md5}", true, "0", true, 0, false, After::NoUpdater, Offered::Unsigned},
        // An updater without a signature counts as none: it is asked for as
        // version 0, never started, and a signed one replaces it.
        FlowCase{"UnsignedInstalledUpdaterIsNotStarted", Before::UnsignedUpdater, "ok}0}", true, "0", false, 0,
                 false, After::UnsignedUpdater},
        FlowCase{"SignedUpdateReplacesAnUnsignedUpdater", Before::UnsignedUpdater, "ok}1}{url}}{md5}", true, "0",
                 true, 1, true, After::NewUpdater},
        FlowCase{"UnreachableServerStillStartsTheUpdater", Before::OldUpdater, "", false, "", false, 0, true,
                 After::OldUpdater},
        FlowCase{"LeadingBlankIsNoUpdate", Before::OldUpdater, "ok} 1}{url}}{md5}", true, "1.0.2.5", false, 0, true,
                 After::OldUpdater},
        FlowCase{"TrailingBlankIsNoUpdate", Before::OldUpdater, "ok}1 }{url}}{md5}", true, "1.0.2.5", false, 0,
                 true, After::OldUpdater},
        // A download that fails at once leaves the installed updater as it
        // was, and it is started.
        FlowCase{"FailedDownloadKeepsTheSignedUpdater", Before::OldUpdater, "ok}1}}{md5}", true, "1.0.2.5", false,
                 0, true, After::OldUpdater},
        // A missing file has no digest; it must not "match" an answer that
        // announces none.
        FlowCase{"NoDigestAnnouncedAndNothingDownloaded", Before::NoUpdater, "ok}1}", true, "0", false, 0, false,
                 After::NoUpdater}),
    [](const testing::TestParamInfo<FlowCase>& tested) { return std::string(tested.param.what); });

TEST(UpdateCheck, ResumesAFailedDownloadAtTheNextStart_AndRejectsAServerThatIgnoredTheRange) {
    const std::string newUpdater = SignedNew();
    LoopbackServer server;
    LoopbackResource text;
    text.body = "ok}1}" + server.Url("/OrbUpdate.exe") + "}" + CryptoApiMd5(newUpdater);
    server.Serve("/goto.php", text);
    TempDir dir;
    const std::string updater = dir.File("OrbUpdate.exe");
    // The download goes to a file of its own beside the updater.
    const std::string partial = updater + ".new.dl";
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port());
    testsupport::FakeSystemCalls system;

    LoopbackResource file;
    file.body = newUpdater;
    file.get = LoopbackResource::Get::BreakOff;
    file.breakOffAfter = 4096;
    server.Serve("/OrbUpdate.exe", file);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CheckThroughService(system, dir.Path(), address), 0);
    EXPECT_TRUE(ReadWhole(partial) == newUpdater.substr(0, 4096));

    file.get = LoopbackResource::Get::Answer;
    file.range = LoopbackResource::Range::Ignore;
    server.Serve("/OrbUpdate.exe", file);
    EXPECT_EQ(CheckThroughService(system, dir.Path(), address), 0) << "partial data + whole file";
    EXPECT_FALSE(Exists(updater));
    EXPECT_FALSE(Exists(partial));
    EXPECT_FALSE(Exists(updater + ".new"));

    file.breakOffAfter = 5000;
    file.get = LoopbackResource::Get::BreakOff;
    server.Serve("/OrbUpdate.exe", file);
    EXPECT_EQ(CheckThroughService(system, dir.Path(), address), 0);
    file.get = LoopbackResource::Get::Answer;
    file.range = LoopbackResource::Range::Honour;
    server.Serve("/OrbUpdate.exe", file);
    EXPECT_EQ(CheckThroughService(system, dir.Path(), address), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(server.Requests("GET").back().range, "bytes=5000-" + std::to_string(newUpdater.size()));
    EXPECT_TRUE(ReadWhole(updater) == newUpdater);
    EXPECT_EQ(system.Calls("ShellExecute").size(), 1u) << "started only after the verified download";
}

// An answer counts only when it arrived whole with a success status: an
// error page or a redirect that announces an update, or an announcement cut
// off by the text limit, downloads and starts nothing.
TEST(UpdateCheck, ActsOnNoAnswerThatFailed_EvenWhenItsBodyAnnouncesAnUpdate) {
    const std::string newUpdater = SignedNew();
    struct Case { const char* what; int status; std::size_t padding; } cases[] = {
        {"404", 404, 0}, {"500", 500, 0}, {"302", 302, 0}, {"beyond the text limit", 200, 70 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        LoopbackResource file;
        file.body = newUpdater;
        server.Serve("/OrbUpdate.exe", file);
        LoopbackResource text;
        text.body = "ok}1}" + server.Url("/OrbUpdate.exe") + "}" + CryptoApiMd5(newUpdater) + "}" +
                    std::string(c.padding, ' ');
        text.status = c.status;
        text.location = "/elsewhere";
        server.Serve("/goto.php", text);
        TempDir dir;
            testsupport::FakeSystemCalls system;
        EXPECT_EQ(CheckThroughService(system, dir.Path(), "http://127.0.0.1:" + std::to_string(server.Port())), 0);
        EXPECT_EQ(server.Requests("GET").size(), 1u) << "nothing downloaded";
        EXPECT_FALSE(Exists(dir.File("OrbUpdate.exe")));
        EXPECT_FALSE(Exists(dir.File("OrbUpdate.exe.new")));
        EXPECT_TRUE(system.Calls("ShellExecute").empty());
    }
}

TEST(UpdateCheck, AnEndlessDownloadStartsNothing_AndLeavesNoPartialFile) {
    LoopbackServer server;
    LoopbackResource file;
    file.body = Pattern(65536, 2);
    file.get = LoopbackResource::Get::Endless;
    server.Serve("/OrbUpdate.exe", file);
    LoopbackResource text;
    text.body = "ok}1}" + server.Url("/OrbUpdate.exe") + "}0123456789abcdef0123456789abcdef";
    server.Serve("/goto.php", text);
    TempDir dir;
    testsupport::FakeSystemCalls system;
    testing::internal::CaptureStdout();
    EXPECT_EQ(CheckThroughService(system, dir.Path(), "http://127.0.0.1:" + std::to_string(server.Port())), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Maximum file size exceeded");
    EXPECT_FALSE(Exists(dir.File("OrbUpdate.exe")));
    EXPECT_FALSE(Exists(dir.File("OrbUpdate.exe.new")));
    EXPECT_FALSE(Exists(dir.File("OrbUpdate.exe.new.dl")));
    EXPECT_TRUE(system.Calls("ShellExecute").empty());
}

// A verified download that cannot take the installed updater's place,
// because the updater cannot be moved aside (another program holds it) or the
// download cannot be moved in (the previous updater is then put back): the
// installed updater stays as it was and is started; the download goes.
TEST(UpdateCheck, AReplacementThatCannotBeMade_KeepsTheInstalledUpdater) {
    enum class Obstacle { UpdaterHeld, DownloadStuck };
    for (const Obstacle obstacle : {Obstacle::UpdaterHeld, Obstacle::DownloadStuck}) {
        SCOPED_TRACE(obstacle == Obstacle::UpdaterHeld ? "updater held" : "download stuck");
        const std::string oldUpdater = SignedOld(), newUpdater = SignedNew();
        LoopbackServer server;
        AnnounceUpdater(server, Updater(newUpdater), CryptoApiMd5(newUpdater));
        TempDir dir;
        const std::string updater = dir.File("OrbUpdate.exe");
        const std::string fresh = updater + ".new";
        WriteWhole(updater, oldUpdater);

            testsupport::FakeSystemCalls system;
        int result = -1;
        if (obstacle == Obstacle::UpdaterHeld) {
            // Held open without FILE_SHARE_DELETE: it cannot be moved aside.
            const HANDLE held =
                CreateFileA(updater.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            ASSERT_FALSE(MoveFileA(updater.c_str(), dir.File("aside.exe").c_str())) << "the hold must keep it";
            result = CheckThroughService(system, dir.Path(), "http://127.0.0.1:" + std::to_string(server.Port()));
            CloseHandle(held);
        } else {
            testsupport::InjectedFailure<&::MoveFileExA> stuck(
                "MoveFileExA", ERROR_ACCESS_DENIED, [&](LPCSTR from, LPCSTR, DWORD) { return fresh == from; });
            result = CheckThroughService(system, dir.Path(), "http://127.0.0.1:" + std::to_string(server.Port()));
            EXPECT_EQ(stuck.Failures(), 1);
        }

        EXPECT_EQ(result, 0);
        EXPECT_EQ(server.Requests("GET").size(), 2u) << "the announced file was fetched";
        EXPECT_TRUE(ReadWhole(updater) == oldUpdater);
        EXPECT_FALSE(Exists(fresh));
        EXPECT_FALSE(Exists(updater + ".old"));
        ASSERT_EQ(system.Calls("ShellExecute").size(), 1u);
        EXPECT_EQ(system.Calls("ShellExecute")[0].args[1], updater);
    }
}

// A full disk during the download: the check fails, no part file is left to
// resume, and the signed updater in place stays and is started.
TEST(UpdateCheck, ADiskFullDuringTheDownload_KeepsTheWorkingUpdater_AndLeavesNoPartFile) {
    const std::string oldUpdater = SignedOld(), newUpdater = SignedNew();
    LoopbackServer server;
    AnnounceUpdater(server, Updater(newUpdater), CryptoApiMd5(newUpdater));
    TempDir dir;
    const std::string updater = dir.File("OrbUpdate.exe");
    WriteWhole(updater, oldUpdater);
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port());
    testsupport::FakeSystemCalls system;
    int result = -1;
    testing::internal::CaptureStdout();
    {
        testsupport::InjectedFailure<&::WriteFile> full("WriteFile", ERROR_DISK_FULL);
        result = CheckThroughService(system, dir.Path(), address);
        EXPECT_EQ(full.Failures(), 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed writing received data to disk/application");

    EXPECT_EQ(result, 0);
    EXPECT_EQ(server.Requests("GET").size(), 2u) << "the announced file was fetched";
    EXPECT_TRUE(ReadWhole(updater) == oldUpdater);
    EXPECT_FALSE(Exists(updater + ".new"));
    EXPECT_FALSE(Exists(updater + ".new.dl"));
    EXPECT_FALSE(Exists(updater + ".old"));
    ASSERT_EQ(system.Calls("ShellExecute").size(), 1u);
    EXPECT_EQ(system.Calls("ShellExecute")[0].args[1], updater);
}
