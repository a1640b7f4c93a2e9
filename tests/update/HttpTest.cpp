// The transfer helper against the loopback server: text answers, length
// queries, and downloads that resume what an earlier attempt left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "core/OsCalls.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/driver/LoopbackServer.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/Http.h"

using namespace update_test;
using Get = LoopbackResource::Get;
using Head = LoopbackResource::Head;
using Range = LoopbackResource::Range;

namespace {

constexpr int kCurlOk = 0;
constexpr int kCurlOperationTimedOut = 28;

LoopbackResource Text(std::string body) {
    LoopbackResource r;
    r.body = std::move(body);
    return r;
}

std::string AbsentUrl(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()) + path;
}

}  // namespace

TEST(FetchText, AppendsTheBodyToTheOutputText_AndReportsSuccess) {
    LoopbackServer server;
    server.Serve("/goto.php", Text("x}1}\xE4\xB8\xAD}tail"));
    TransferState state;
    std::string out = "kept:";
    EXPECT_EQ(FetchText(server.Url("/goto.php?ver=0&action=downupdate"), state, out), kCurlOk);
    EXPECT_EQ(out, "kept:x}1}\xE4\xB8\xAD}tail");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/goto.php?ver=0&action=downupdate");
}

TEST(FetchText, TakesAnAddressWithoutSchemeAsHttp) {
    LoopbackServer server;
    server.Serve("/a", Text("plain"));
    TransferState state;
    std::string out;
    EXPECT_EQ(FetchText("127.0.0.1:" + std::to_string(server.Port()) + "/a", state, out), kCurlOk);
    EXPECT_EQ(out, "plain");
}

TEST(FetchText, FailsWithEmptyText_WhenTheServerIsAbsentOrHangsUpOrStalls) {
    LoopbackServer server;
    LoopbackResource hangUp = Text("never sent");
    hangUp.get = Get::Fail;
    server.Serve("/hangup", hangUp);
    LoopbackResource stall = Text("never sent");
    stall.get = Get::Stall;
    server.Serve("/stall", stall);

    struct Case { const char* what; std::string url; } cases[] = {
        {"absent", AbsentUrl("/a")},
        {"hangs up", server.Url("/hangup")},
        {"stalls", server.Url("/stall")},
    };
    for (const auto& c : cases) {
        TransferState state;
        std::string out;
        const int code = FetchText(c.url, state, out);
        EXPECT_NE(code, kCurlOk) << c.what;
        EXPECT_EQ(out, "") << c.what;
        if (std::string(c.what) == "stalls") {
            EXPECT_EQ(code, kCurlOperationTimedOut) << "the 3-second limit";
        }
    }
}

TEST(FetchText, TracesHeadersOnStandardOutput_OnlyWhenVerbose) {
    LoopbackServer server;
    server.Serve("/t", Text("body-text"));
    TransferState state;
    std::string out;

    testing::internal::CaptureStdout();
    FetchText(server.Url("/t"), state, out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    state.verbose = true;
    testing::internal::CaptureStdout();
    FetchText(server.Url("/t"), state, out);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("[HEADER_OUT]GET /t HTTP/1.1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("[HEADER_IN]HTTP/1.1 200 OK\r\n\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("[DATA_IN]body-text\n"), std::string::npos) << trace;
}

TEST(QueryContentLength, ReportsTheLengthOrMinusOne) {
    LoopbackServer server;
    LoopbackResource given = Text(std::string(5000, 'a'));
    server.Serve("/given", given);
    LoopbackResource withheld = given;
    withheld.head = Head::WithholdLength;
    server.Serve("/withheld", withheld);
    LoopbackResource failing = given;
    failing.head = Head::Fail;
    server.Serve("/failing", failing);

    EXPECT_EQ(QueryContentLength(server.Url("/given")), 5000);
    EXPECT_EQ(QueryContentLength(server.Url("/withheld")), -1);
    EXPECT_EQ(server.Requests("HEAD").size(), 2u);

    testing::internal::CaptureStdout();
    EXPECT_EQ(QueryContentLength(server.Url("/failing")), -1);
    const std::string diagnostics = testing::internal::GetCapturedStdout();
    EXPECT_EQ(server.Requests("HEAD").size(), 5u) << "three attempts";
    EXPECT_EQ(diagnostics, "Server returned nothing (no headers, no data)\n"
                           "Server returned nothing (no headers, no data)\n"
                           "Server returned nothing (no headers, no data)\n");
    EXPECT_EQ(QueryContentLength(AbsentUrl("/x")), -1);
}

TEST(ResumeRange, NamesTheEndOnlyWhenTheLengthIsKnown) {
    EXPECT_EQ(ResumeRange(1000, 5000), "1000-5000");
    EXPECT_EQ(ResumeRange(1000, -1), "1000-");
    EXPECT_EQ(ResumeRange(1000, 0), "1000-");
}

// Each resume situation: what was on disk before, how the server behaves,
// which range went out and what the target holds afterwards.
TEST(DownloadFile, ResumesFromThePartialFile_AsTheServerAllows) {
    const std::string file = Pattern(5000);
    struct Case {
        const char* what;
        std::string partial;  // contents of target.dl before; "none" for no file
        Head head;
        Range range;
        std::string expectRange;
        std::string expectTarget;
    } cases[] = {
        {"no partial file", "none", Head::GiveLength, Range::Honour, "", file},
        {"empty partial file", "", Head::GiveLength, Range::Honour, "", file},
        {"1000 bytes, length known", file.substr(0, 1000), Head::GiveLength, Range::Honour,
         "bytes=1000-5000", file},
        {"1000 bytes, length withheld", file.substr(0, 1000), Head::WithholdLength, Range::Honour,
         "bytes=1000-", file},
        {"1000 bytes, length query fails", file.substr(0, 1000), Head::Fail, Range::Honour,
         "bytes=1000-", file},
        {"server ignores the range", file.substr(0, 1000), Head::GiveLength, Range::Ignore,
         "bytes=1000-5000", file.substr(0, 1000) + file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        LoopbackResource resource = Text(file);
        resource.head = c.head;
        resource.range = c.range;
        server.Serve("/OrbUpdate.exe", resource);
        TempDir dir;
        const std::string target = dir.File("OrbUpdate.exe");
        if (c.partial != "none") WriteWhole(target + ".dl", c.partial);

        TransferState state;
        testing::internal::CaptureStdout();  // the failing length query reports there
        const bool ok = DownloadFile(target, server.Url("/OrbUpdate.exe"), state);
        testing::internal::GetCapturedStdout();

        EXPECT_TRUE(ok);
        const auto gets = server.Requests("GET");
        ASSERT_EQ(gets.size(), 1u);
        EXPECT_EQ(gets[0].range, c.expectRange);
        EXPECT_EQ(server.Requests("HEAD").empty(), c.expectRange.empty()) << "length asked only to resume";
        EXPECT_TRUE(ReadWhole(target) == c.expectTarget) << "target has " << ReadWhole(target).size() << " bytes";
        EXPECT_FALSE(Exists(target + ".dl"));
        EXPECT_EQ(state.partFile, "");
    }
}

TEST(DownloadFile, ReplacesAnExistingTarget_OnSuccess) {
    LoopbackServer server;
    server.Serve("/f", Text("new contents"));
    TempDir dir;
    const std::string target = dir.File("OrbUpdate.exe");
    WriteWhole(target, "old contents that are longer");
    TransferState state;
    EXPECT_TRUE(DownloadFile(target, server.Url("/f"), state));
    EXPECT_EQ(ReadWhole(target), "new contents");
}

// A partial file the disk does not take may lack a piece in the middle:
// resuming it could only make a wrong file, so it goes, whether the disk
// filled up midway, at the first write onto a resumed file, or the file could
// not be opened. The target is never touched.
TEST(DownloadFile, APartFileTheDiskRefuses_FailsWithTheFileStatus_AndIsRemoved) {
    const std::string file = Pattern(3 * TransferCallbacks::kPartFileBufferBytes + 5000, 9);
    struct Case {
        const char* what;
        bool resumed;
        bool openFails;
        int skippedWrites;
        DWORD error;
    } cases[] = {
        {"disk full midway", false, false, 1, ERROR_DISK_FULL},
        {"disk full on a resumed file", true, false, 0, ERROR_DISK_FULL},
        {"part file cannot be opened", false, true, 0, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        server.Serve("/f", Text(file));
        TempDir dir;
        const std::string target = dir.File("OrbUpdate.exe");
        const std::string part = target + ".dl";
        WriteWhole(target, "previous updater");
        if (c.resumed) WriteWhole(part, file.substr(0, 1000));

        TransferState state;
        int result = -1;
        bool ok = true;
        testing::internal::CaptureStdout();
        if (c.openFails) {
            testsupport::InjectedFailure<&::CreateFileA> refused(
                "CreateFileA", c.error, [&](LPCSTR name, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
                    return part == name;
                });
            ok = DownloadFile(target, server.Url("/f"), state, &result);
            EXPECT_EQ(refused.Failures(), 1);
        } else {
            testsupport::InjectedFailure<&::WriteFile> full("WriteFile", c.error, {}, c.skippedWrites);
            ok = DownloadFile(target, server.Url("/f"), state, &result);
            EXPECT_EQ(full.Failures(), 1) << "no write after the refused one";
            EXPECT_EQ(full.Calls(), c.skippedWrites + 1);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed writing received data to disk/application");

        EXPECT_FALSE(ok);
        EXPECT_EQ(result, kTransferFileFailed);
        EXPECT_EQ(state.fileError, c.error);
        EXPECT_FALSE(Exists(part));
        EXPECT_EQ(ReadWhole(target), "previous updater");
    }
}

TEST(DownloadFile, KeepsTargetAndPartialData_WhenTheTransferBreaksOff_AndTheNextAttemptCompletesIt) {
    const std::string file = Pattern(6000, 7);
    LoopbackServer server;
    LoopbackResource broken = Text(file);
    broken.get = Get::BreakOff;
    broken.breakOffAfter = 2500;
    server.Serve("/f", broken);
    TempDir dir;
    const std::string target = dir.File("OrbUpdate.exe");
    WriteWhole(target, "previous updater");

    TransferState state;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DownloadFile(target, server.Url("/f"), state));
    const std::string diagnostic = testing::internal::GetCapturedStdout();
    EXPECT_EQ(diagnostic, "Transferred a partial file") << "libcurl's text, no line end";
    EXPECT_EQ(ReadWhole(target), "previous updater");
    EXPECT_TRUE(ReadWhole(target + ".dl") == file.substr(0, 2500));
    EXPECT_EQ(state.partFile, "");

    server.Serve("/f", Text(file));
    EXPECT_TRUE(DownloadFile(target, server.Url("/f"), state));
    EXPECT_EQ(server.Requests("GET").back().range, "bytes=2500-6000");
    EXPECT_TRUE(ReadWhole(target) == file);
    EXPECT_FALSE(Exists(target + ".dl"));
}

TEST(DownloadFile, FailsWithoutTouchingTheTarget_WhenServerAbsentOrArgumentsMissing) {
    TempDir dir;
    const std::string target = dir.File("OrbUpdate.exe");
    WriteWhole(target, "previous updater");
    TransferState state;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DownloadFile(target, AbsentUrl("/f"), state));
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(DownloadFile(target, "", state));
    EXPECT_FALSE(DownloadFile("", "http://127.0.0.1:1/f", state));
    EXPECT_EQ(ReadWhole(target), "previous updater");
}

TEST(DownloadFile, StopsAtOnce_WhenAbortWasAskedBeforeItStarted) {
    // A stop can come between the answer and the download: it must hold,
    // or the update thread would run the whole download before it ends.
    LoopbackServer server;
    server.Serve("/f", Text("contents"));
    TempDir dir;
    WriteWhole(dir.File("t.exe"), "previous updater");
    TransferState state;
    state.abort = true;
    state.progress = [](double, double) { FAIL() << "the download clears an old hook"; };
    EXPECT_FALSE(DownloadFile(dir.File("t.exe"), server.Url("/f"), state));
    EXPECT_EQ(ReadWhole(dir.File("t.exe")), "previous updater");
    EXPECT_FALSE(static_cast<bool>(state.progress));
    EXPECT_TRUE(state.abort) << "only the one who asked clears it";
}

// The callbacks' refusals: each one fails the transfer libcurl is running.
TEST(TransferCallbacks, RefuseToContinue_WithoutStateOrDataOrAfterAbort) {
    using namespace TransferCallbacks;
    char data[] = "abc";
    std::string text;
    TextSink textSink{BodyGate(nullptr, 100), &text};
    EXPECT_EQ(AppendToText(data, 1, 3, &textSink), 3u);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(AppendToText(data, 1, 3, nullptr), static_cast<std::size_t>(-1));
    EXPECT_EQ(AppendToText(nullptr, 1, 3, &textSink), static_cast<std::size_t>(-1));

    TempDir dir;
    TransferState state;
    state.partFile = dir.File("p.dl");
    FileSink fileSink{BodyGate(nullptr, 100), &state};
    EXPECT_EQ(AppendToPartFile(data, 1, 3, &fileSink), 3u);
    EXPECT_EQ(AppendToPartFile(data, 1, 3, &fileSink), 3u);
    EXPECT_TRUE(WritePending(fileSink));
    EXPECT_EQ(ReadWhole(state.partFile), "abcabc");
    EXPECT_EQ(AppendToPartFile(data, 1, 3, nullptr), 0u);
    EXPECT_EQ(AppendToPartFile(nullptr, 1, 3, &fileSink), 0u);
    TransferState unwritable;
    unwritable.partFile = dir.File("missing-folder\\p.dl");
    FileSink unwritableSink{BodyGate(nullptr, 100), &unwritable};
    EXPECT_EQ(AppendToPartFile(data, 1, 3, &unwritableSink), 0u);

    double seen[2] = {0, 0};
    state.progress = [&](double expected, double received) { seen[0] = expected, seen[1] = received; };
    EXPECT_EQ(ReportProgress(&state, 5000, 1200, 0, 0), 0);
    EXPECT_EQ(seen[0], 5000.0);
    EXPECT_EQ(seen[1], 1200.0);
    EXPECT_EQ(ReportProgress(nullptr, 1, 1, 0, 0), 76);

    state.abort = true;
    EXPECT_EQ(AppendToPartFile(data, 1, 3, &fileSink), 0u);
    EXPECT_EQ(ReportProgress(&state, 1, 1, 0, 0), 76);
    EXPECT_EQ(ReadWhole(state.partFile), "abcabc");
}

// --- statuses: only a 2xx answer counts, and nothing of another is kept ---

TEST(FetchText, FailsAndKeepsNoBody_ForAnErrorStatusOrAnUnfollowedRedirect) {
    LoopbackServer server;
    struct Case { int status; const char* location; } cases[] = {
        {404, ""}, {403, ""}, {500, ""}, {503, ""}, {302, "/elsewhere"}, {301, "/elsewhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        LoopbackResource r = Text("ok}1}http://127.0.0.1:1/OrbUpdate.exe}0123456789abcdef0123456789abcdef");
        r.status = c.status;
        r.location = c.location;
        server.Serve("/goto.php", r);
        server.Serve("/elsewhere", Text("ok}0}"));
        TransferState state;
        std::string out;
        EXPECT_EQ(FetchText(server.Url("/goto.php"), state, out), kTransferBadStatus);
        EXPECT_EQ(out, "");
    }
    EXPECT_TRUE(server.Requests("GET").size() == 6u) << "no redirect was followed";
}

TEST(FetchText, StopsAnEndlessAnswerAtItsSizeLimit) {
    LoopbackServer server;
    LoopbackResource endless = Text("0123456789abcdef");
    endless.get = Get::Endless;
    server.Serve("/goto.php", endless);
    TransferState state;
    std::string out;
    EXPECT_EQ(FetchText(server.Url("/goto.php"), state, out), kTransferTooLarge) << "the limit, not the time";
    EXPECT_LE(out.size(), 64u * 1024);
    EXPECT_GT(out.size(), 32u * 1024) << "what fits is kept";

    // An answer of exactly the limit is whole.
    server.Serve("/exact", Text(std::string(64 * 1024, 'a')));
    std::string exact;
    EXPECT_EQ(FetchText(server.Url("/exact"), state, exact), kCurlOk);
    EXPECT_EQ(exact.size(), 64u * 1024);
}

TEST(QueryContentLength, IsMinusOne_ForAFailedStatus) {
    LoopbackServer server;  // unknown paths answer 404 with a 9-byte page
    LoopbackResource moved = Text(std::string(5000, 'a'));
    moved.status = 302;
    moved.location = "/elsewhere";
    server.Serve("/moved", moved);
    testing::internal::CaptureStdout();
    EXPECT_EQ(QueryContentLength(server.Url("/missing")), -1);
    EXPECT_EQ(QueryContentLength(server.Url("/moved")), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("HTTP response code said error\n"), std::string::npos);
}

// --- time: a server that stalls fails the transfer within the stall limit ---

TEST(QueryContentLength, GivesUpOnAStalledServer_AfterThreeStallLimits) {
    LoopbackServer server;
    LoopbackResource stalled = Text(std::string(5000, 'a'));
    stalled.head = Head::Stall;
    server.Serve("/f", stalled);
    TransferState state;
    state.limits.stallSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    EXPECT_EQ(QueryContentLength(server.Url("/f"), state), -1);
    const std::string diagnostics = testing::internal::GetCapturedStdout();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(diagnostics, "Timeout was reached\nTimeout was reached\nTimeout was reached\n");
    EXPECT_EQ(server.Requests("HEAD").size(), 3u);
    EXPECT_LT(took, std::chrono::seconds(20)) << "three one-second stall limits, not for ever";
}

TEST(DownloadFile, FailsOnABodyThatStallsAfter100Bytes_AndKeepsThemToResume) {
    const std::string file = Pattern(5000, 9);
    LoopbackServer server;
    LoopbackResource stalled = Text(file);
    stalled.get = Get::StallAfter;
    stalled.breakOffAfter = 100;
    server.Serve("/OrbUpdate.exe", stalled);
    TempDir dir;
    const std::string target = dir.File("OrbUpdate.exe");
    TransferState state;
    state.limits.stallSeconds = 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DownloadFile(target, server.Url("/OrbUpdate.exe"), state));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Timeout was reached");
    EXPECT_FALSE(Exists(target));
    EXPECT_TRUE(ReadWhole(target + ".dl") == file.substr(0, 100)) << "a broken-off transfer resumes later";

    server.Serve("/OrbUpdate.exe", Text(file));
    EXPECT_TRUE(DownloadFile(target, server.Url("/OrbUpdate.exe"), state));
    EXPECT_EQ(server.Requests("GET").back().range, "bytes=100-5000");
    EXPECT_TRUE(ReadWhole(target) == file);
}

// --- what a failed status or an oversized file leaves: nothing ---

TEST(DownloadFile, RefusesAFailedStatus_LeavingTheTargetAndNoPartialFile) {
    struct Case { int status; bool partialBefore; } cases[] = {
        {404, false}, {404, true}, {500, true}, {302, false}, {403, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + (c.partialBefore ? " with partial file" : ""));
        LoopbackServer server;
        LoopbackResource r = Text("<html>an error page, not an updater</html>");
        r.status = c.status;
        r.location = "/elsewhere";
        server.Serve("/OrbUpdate.exe", r);
        TempDir dir;
        const std::string target = dir.File("OrbUpdate.exe");
        WriteWhole(target, "previous updater");
        if (c.partialBefore) WriteWhole(target + ".dl", "earlier bytes");
        TransferState state;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(DownloadFile(target, server.Url("/OrbUpdate.exe"), state));
        const std::string diagnostic = testing::internal::GetCapturedStdout();
        EXPECT_NE(diagnostic.find("HTTP response code said error"), std::string::npos) << diagnostic;
        EXPECT_EQ(ReadWhole(target), "previous updater");
        EXPECT_FALSE(Exists(target + ".dl"));
    }
}

TEST(DownloadFile, StopsAnEndlessDownloadAt64MiB_AndRemovesThePartialFile) {
    LoopbackServer server;
    LoopbackResource endless = Text(Pattern(65536, 4));
    endless.get = Get::Endless;
    server.Serve("/OrbUpdate.exe", endless);
    TempDir dir;
    const std::string target = dir.File("OrbUpdate.exe");
    WriteWhole(target, "previous updater");
    TransferState state;
    ASSERT_EQ(state.limits.downloadBytes, std::int64_t{64} << 20);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DownloadFile(target, server.Url("/OrbUpdate.exe"), state));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Maximum file size exceeded");
    EXPECT_EQ(ReadWhole(target), "previous updater");
    EXPECT_FALSE(Exists(target + ".dl"));
}

TEST(DownloadFile, RefusesAnAnnouncedLengthBeyondTheLimit_BeforeWritingAnything) {
    LoopbackServer server;
    server.Serve("/OrbUpdate.exe", Text(Pattern(5000)));
    TempDir dir;
    const std::string target = dir.File("OrbUpdate.exe");
    TransferState state;
    state.limits.downloadBytes = 4999;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DownloadFile(target, server.Url("/OrbUpdate.exe"), state));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Maximum file size exceeded");
    EXPECT_FALSE(Exists(target));
    EXPECT_FALSE(Exists(target + ".dl"));
    state.limits.downloadBytes = 5000;
    EXPECT_TRUE(DownloadFile(target, server.Url("/OrbUpdate.exe"), state));
    EXPECT_EQ(ReadWhole(target).size(), 5000u);
}

// A partial file as long as the file, or longer, cannot be resumed: the 416
// is not appended, and the file is fetched once more from its start.
TEST(DownloadFile, StartsOver_WhenTheServerCannotResumeAPartialFileThatIsComplete) {
    const std::string file = Pattern(5000, 11);
    for (const std::string& partial : {file, file + "junk"}) {
        SCOPED_TRACE(partial.size());
        LoopbackServer server;
        server.Serve("/OrbUpdate.exe", Text(file));
        TempDir dir;
        const std::string target = dir.File("OrbUpdate.exe");
        WriteWhole(target + ".dl", partial);
        TransferState state;
        EXPECT_TRUE(DownloadFile(target, server.Url("/OrbUpdate.exe"), state));
        EXPECT_TRUE(ReadWhole(target) == file) << "target has " << ReadWhole(target).size() << " bytes";
        EXPECT_FALSE(Exists(target + ".dl"));
        const auto gets = server.Requests("GET");
        ASSERT_EQ(gets.size(), 2u);
        EXPECT_EQ(gets[0].range, "bytes=" + std::to_string(partial.size()) + "-5000");
        EXPECT_EQ(gets[1].range, "");
    }
}
TEST(DownloadFile, AbortFromAnotherThread_StopsADownloadWaitingOnAStalledServer_AtOnce) {
    LoopbackServer server;
    LoopbackResource file;
    file.body = std::string(4096, 'x');
    file.get = LoopbackResource::Get::Stall;
    server.Serve("/f", file);
    TempDir dir;
    WriteWhole(dir.File("t.exe"), "previous updater");
    TransferState state;
    bool result = true;
    std::thread download([&] { result = DownloadFile(dir.File("t.exe"), server.Url("/f"), state); });
    const auto asked = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.Requests("GET").empty() && std::chrono::steady_clock::now() < asked)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(server.Requests("GET").empty()) << "the download never asked";
    const auto before = std::chrono::steady_clock::now();
    state.Abort();
    download.join();
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_FALSE(result);
    EXPECT_EQ(ReadWhole(dir.File("t.exe")), "previous updater");
    // The connection is shut down: the download does not wait for libcurl's
    // next once-a-second progress call to see the abort.
    EXPECT_LT(waited, std::chrono::milliseconds(700));
}
