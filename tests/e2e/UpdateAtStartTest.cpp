// The real Orbqikey.exe at start: it reports "open" to the statistics
// program and checks the update server from its config.ini, downloads the
// announced updater beside the installed one, verifies its digest and its
// signature for the release key, and starts only a signed updater, with "-s".
#include <gtest/gtest.h>

#include <string>

#include "tests/driver/Driver.h"
#include "tests/driver/LoopbackServer.h"
#include "tests/driver/Tools.h"
#include "tests/update/UpdateTestSupport.h"

using namespace update_test;

namespace {

// The config.ini that sends the update check to `server`.
std::string UpdateConfig(const LoopbackServer& server) {
    return "[server]\r\nupdate=http://127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
}

// The main dialog answers a message within a second: the window is not held
// up by what the update thread is doing.
bool Responsive(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
}

// The download's own files beside the updater: the verified-to-be file and
// its partial file.
std::string Fresh(const std::string& updater) { return updater + ".new"; }
std::string Partial(const std::string& updater) { return updater + ".new.dl"; }

}  // namespace

TEST(UpdateAtStart, DownloadsVerifiesAndStartsTheAnnouncedUpdater_AndReportsOpen) {
    const std::string newUpdater = ReadWhole(testsupport::ToolPath("fake_updater_signed"));
    ASSERT_FALSE(newUpdater.empty()) << "tools/fake_updater_signed.exe is made by a build with the test key";
    LoopbackServer server;
    LoopbackResource file;
    file.body = newUpdater;
    server.Serve("/OrbUpdate.exe", file);
    LoopbackResource answer;
    answer.body = "ok}1}" + server.Url("/OrbUpdate.exe") + "}" + CryptoApiMd5(newUpdater);
    server.Serve("/goto.php", answer);

    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", "[server]\r\nupdate=http://127.0.0.1:" + std::to_string(server.Port()) +
                                            "\r\n[report]\r\npassphrase=TestPhrase12\r\n"));
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ToolPath("fake_statistics"), dir.File("Orbstatistics.exe")));

    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);

    const std::string updater = dir.File("OrbUpdate.exe");
    ASSERT_TRUE(WaitForStarts(updater, 1)) << "the updater was not started";
    EXPECT_TRUE(ReadWhole(updater) == newUpdater);
    const auto requests = server.Requests("GET");
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/goto.php?ver=0&action=downupdate");
    EXPECT_EQ(requests[1].target, "/OrbUpdate.exe");
    EXPECT_EQ(RecordedStarts(updater)[0].args, std::vector<std::string>{"-s"});

    const std::string statistics = dir.File("Orbstatistics.exe");
    ASSERT_TRUE(WaitForStarts(statistics, 1)) << "no usage report";
    const auto reports = RecordedStarts(statistics);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].args, (std::vector<std::string>{"TestPhrase12", "open"}));
    EXPECT_EQ(reports[0].show, SW_HIDE);

    EXPECT_TRUE(app.Exit(20000));
}

TEST(UpdateAtStart, AWrongDigestLeavesNoUpdaterAndStartsNothing) {
    const std::string newUpdater = ReadWhole(testsupport::ToolPath("fake_updater")) + "a newer build";
    LoopbackServer server;
    AnnounceUpdater(server, Updater(newUpdater), CryptoApiMd5("something else"));

    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", UpdateConfig(server)));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);

    // The download is the check's last step before the digest comparison.
    ASSERT_TRUE(driver::WaitUntil([&] { return server.Requests("GET").size() >= 2; }, 15000));
    const std::string updater = dir.File("OrbUpdate.exe");
    EXPECT_TRUE(driver::WaitUntil(
        [&] { return !Exists(updater) && !Exists(Fresh(updater)) && !Exists(Partial(updater)); }, 10000))
        << "the rejected file was not removed";
    EXPECT_FALSE(Exists(updater + ".args.txt")) << "a rejected updater was started";
    EXPECT_TRUE(app.Exit(20000));
}

// The digest comes in the same unsigned answer as the address: an unsigned
// program with a matching digest is neither started nor kept, and the
// installed, signed updater stays and is the one that starts.
TEST(UpdateAtStart, AnUnsignedUpdaterWithAMatchingDigest_IsNotStarted_AndTheSignedOneStays) {
    const std::string installed = ReadWhole(testsupport::ToolPath("fake_updater_signed"));
    ASSERT_FALSE(installed.empty()) << "tools/fake_updater_signed.exe is made by a build with the test key";
    const std::string offered = ReadWhole(testsupport::ToolPath("fake_updater")) + "a newer build";
    LoopbackServer server;
    AnnounceUpdater(server, Updater(offered), CryptoApiMd5(offered));

    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", UpdateConfig(server)));
    ASSERT_TRUE(dir.Write("OrbUpdate.exe", installed));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);

    const std::string updater = dir.File("OrbUpdate.exe");
    ASSERT_TRUE(WaitForStarts(updater, 1)) << "the signed updater was not started";
    const auto requests = server.Requests("GET");
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/goto.php?ver=1.0.2.5&action=downupdate");
    EXPECT_EQ(requests[1].target, "/OrbUpdate.exe") << "the offered file was fetched";
    EXPECT_TRUE(ReadWhole(updater) == installed) << "the signed updater was replaced";
    EXPECT_FALSE(Exists(Fresh(updater)));
    EXPECT_FALSE(Exists(Fresh(updater) + ".args.txt")) << "the unsigned program ran";
    EXPECT_EQ(RecordedStarts(updater).size(), 1u);
    EXPECT_TRUE(app.Exit(20000));
}

// An updater that carries no signature (put there by hand, or by an older
// copy that took any file with the right digest) is not started at all.
TEST(UpdateAtStart, AnUnsignedInstalledUpdater_IsNotStarted) {
    LoopbackServer server;
    LoopbackResource answer;
    answer.body = "ok}0}";
    server.Serve("/goto.php", answer);

    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", UpdateConfig(server)));
    ASSERT_TRUE(dir.Write("OrbUpdate.exe", ReadWhole(testsupport::ToolPath("fake_updater"))));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return !server.Requests("GET").empty(); }, 15000));
    EXPECT_EQ(server.Requests("GET")[0].target, "/goto.php?ver=0&action=downupdate")
        << "an unsigned updater counts as none";
    // The start would follow the answer at once.
    Sleep(1500);
    EXPECT_FALSE(Exists(dir.File("OrbUpdate.exe.args.txt"))) << "the unsigned updater was started";
    EXPECT_TRUE(Exists(dir.File("OrbUpdate.exe"))) << "not ours to delete";
    EXPECT_TRUE(app.Exit(20000));
}

TEST(UpdateAtStart, QuittingWhileTheUpdaterDownloadHangs_EndsCleanly) {
    // The update thread is still inside the download when "退出" tears the
    // program down: the store it writes through must outlive it.
    LoopbackServer server;
    const std::string body(4096, 'x');
    AnnounceUpdater(server, Updater(body, LoopbackResource::Get::Stall), CryptoApiMd5(body));

    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", UpdateConfig(server)));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return server.Requests("GET").size() >= 2; }, 15000))
        << "the download never started";
    DWORD exitCode = 1;
    EXPECT_TRUE(app.Exit(20000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST(UpdateAtStart, AnEndlessAnswerEndsAtItsLimit_TheProgramStaysResponsiveAndQuits) {
    LoopbackServer server;
    LoopbackResource answer;
    answer.body = "ok}1}http://127.0.0.1:1/OrbUpdate.exe}";
    answer.get = LoopbackResource::Get::Endless;
    server.Serve("/goto.php", answer);

    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", UpdateConfig(server)));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    const HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return !server.Requests("GET").empty(); }, 15000));
    // Once the text limit has ended the answer, the program still runs and
    // answers; an unbounded answer ended it with std::bad_alloc.
    Sleep(1500);
    EXPECT_TRUE(app.process().Running());
    EXPECT_TRUE(Responsive(main));
    EXPECT_EQ(server.Requests("GET").size(), 1u) << "the cut-off answer announced nothing";
    DWORD exitCode = 1;
    EXPECT_TRUE(app.Exit(20000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST(UpdateAtStart, A404ThatAnnouncesAnUpdate_DownloadsAndStartsNothing) {
    const std::string newUpdater = ReadWhole(testsupport::ToolPath("fake_updater")) + "a newer build";
    LoopbackServer server;
    AnnounceUpdater(server, Updater(newUpdater), CryptoApiMd5(newUpdater), 404);

    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", UpdateConfig(server)));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return !server.Requests("GET").empty(); }, 15000));
    // The download would follow the answer at once.
    Sleep(1500);
    const std::string updater = dir.File("OrbUpdate.exe");
    EXPECT_EQ(server.Requests("GET").size(), 1u);
    EXPECT_FALSE(Exists(updater));
    EXPECT_FALSE(Exists(Partial(updater)));
    EXPECT_FALSE(Exists(updater + ".args.txt"));
    EXPECT_TRUE(app.Exit(20000));
}

TEST(UpdateAtStart, AnEndlessDownloadEndsAt64MiB_StartsNothingAndLeavesNoPartialFile) {
    LoopbackServer server;
    AnnounceUpdater(server, Updater(Pattern(65536, 6), LoopbackResource::Get::Endless),
                    "0123456789abcdef0123456789abcdef");

    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", UpdateConfig(server)));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    const HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    const std::string updater = dir.File("OrbUpdate.exe");
    ASSERT_TRUE(driver::WaitUntil([&] { return Exists(Partial(updater)); }, 15000)) << "the download never began";
    EXPECT_TRUE(Responsive(main));
    EXPECT_TRUE(driver::WaitUntil([&] { return !Exists(Partial(updater)); }, 60000)) << "the partial file stayed";
    EXPECT_FALSE(Exists(updater));
    EXPECT_FALSE(Exists(updater + ".args.txt"));
    EXPECT_TRUE(app.Exit(20000));
}

TEST(UpdateAtStart, QuittingWhileTheLengthQueryStalls_EndsCleanlyAtOnce) {
    // A partial file makes the download ask for the length first; the server
    // never answers that. The stall limit would end it after a minute (three
    // attempts); quitting must not wait for that.
    LoopbackServer server;
    LoopbackResource file = Updater(Pattern(5000, 8));
    file.head = LoopbackResource::Head::Stall;
    AnnounceUpdater(server, file, CryptoApiMd5(file.body));

    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.Write("config.ini", UpdateConfig(server)));
    ASSERT_TRUE(dir.Write("OrbUpdate.exe.new.dl", file.body.substr(0, 100)));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return !server.Requests("HEAD").empty(); }, 15000))
        << "the length query never started";
    DWORD exitCode = 1;
    const DWORD before = GetTickCount();
    EXPECT_TRUE(app.Exit(20000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_LT(GetTickCount() - before, 10000u) << "the quit waited for the stalled length query";
    EXPECT_TRUE(ReadWhole(dir.File("OrbUpdate.exe.new.dl")) == file.body.substr(0, 100)) << "kept to resume";
}

// A cafile that names a pipe (one that would connect and then never answer a
// read), a serial port or a 100 MB file: the check refuses the roots at
// once, HTTPS with them, and ends (the installed updater starts), and "退出"
// ends the process within a second. Reading such a cafile held the update
// thread for ever, and "退出" with it.
TEST(UpdateAtStart, AHostileCaFile_EndsTheCheck_AndQuitsWithinOneSecond) {
    const std::string installed = ReadWhole(testsupport::ToolPath("fake_updater_signed"));
    ASSERT_FALSE(installed.empty()) << "tools/fake_updater_signed.exe is made by a build with the test key";
    ListeningPipe pipe("tikora-cafile-" + std::to_string(GetCurrentProcessId()));
    ASSERT_TRUE(pipe.ok());
    TempDir files;
    WriteLargeFile(files.File("huge.pem"), "-----BEGIN CERTIFICATE-----\n", 100LL << 20);
    const std::string cafiles[] = {pipe.path(), "COM1", files.File("huge.pem")};
    for (const std::string& cafile : cafiles) {
        SCOPED_TRACE(cafile);
        LoopbackServer server;
        driver::AppDir dir;
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(dir.Write("config.ini", "[server]\r\nupdate=https://127.0.0.1:" + std::to_string(server.Port()) +
                                                "\r\ncafile=" + cafile + "\r\n"));
        ASSERT_TRUE(dir.Write("OrbUpdate.exe", installed));
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        ASSERT_NE(app.WaitForMainDialog(), nullptr);
        const std::string updater = dir.File("OrbUpdate.exe");
        EXPECT_TRUE(WaitForStarts(updater, 1)) << "the check did not end";
        EXPECT_TRUE(server.Requests("GET").empty()) << "HTTPS without roots";
        DWORD code = 1;
        EXPECT_TRUE(app.Exit(1000, &code)) << "still running 1 s after 退出";
        EXPECT_EQ(code, 0u);
        if (app.process().Running()) {
            // What held it: let the pipe go, then end the process.
            pipe.Close();
            app.process().Kill();
        }
    }
}

// OrbUpdate.exe -s, as the program starts it, reads the same cafile through
// the same transfers: its check ends too (it waited for ever, holding the
// updater's mutex, so that no later check ran either).
TEST(UpdateAtStart, TheUpdatersOwnCheckWithAHostileCaFile_Ends) {
    ListeningPipe pipe("tikora-updater-cafile-" + std::to_string(GetCurrentProcessId()));
    ASSERT_TRUE(pipe.ok());
    for (const std::string& cafile : {pipe.path(), std::string("COM1")}) {
        SCOPED_TRACE(cafile);
        driver::AppDir dir;
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(dir.Write("config.ini", "[server]\r\nupdate=https://127.0.0.1:" +
                                                std::to_string(LoopbackServer::UnusedPort()) + "\r\ncafile=" + cafile +
                                                "\r\n"));
        ASSERT_TRUE(testsupport::CopyFileTo(driver::BuildFile("OrbUpdate.exe"), dir.File("OrbUpdate.exe")));
        driver::Process updater = driver::Process::Launch(dir.File("OrbUpdate.exe"), "-s");
        ASSERT_TRUE(updater.ok());
        EXPECT_TRUE(updater.WaitForExit(30000)) << "the updater's check did not end";
        if (updater.Running()) {
            pipe.Close();
            updater.Kill();
        }
    }
}
