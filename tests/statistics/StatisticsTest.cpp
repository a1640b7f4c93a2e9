// The statistics program's run, in process: what it sends, what it keeps
// for later and what it refuses, against a loopback server.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "statistics/Statistics.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/driver/LoopbackServer.h"
#include "tests/driver/TempDir.h"
#include "update/ReportAttachment.h"
#include "update/UsageReport.h"

using testsupport::TempDir;

namespace {

// Runs the statistics program's entry function inside the test process and checks its result code,
// the requests that reach a loopback server and the files left in a temporary folder.
// StatisticsRun writes config.ini and starts runs; since each run gets a fresh TransferState, what
// passes from one to the next lies in that folder. Tests make the server unreachable, let a report
// be queued, then point config.ini back and run again. AttachedFeedback adds log and crash files,
// which must be handed over before the run that sends their report.
constexpr char kPhrase[] = "TestPhrase12";
// "希望支持皮肤" in UTF-8, as the program hands its words over.
const std::string kSuggestion = "\xE5\xB8\x8C\xE6\x9C\x9B\xE6\x94\xAF\xE6\x8C\x81\xE7\x9A\xAE\xE8\x82\xA4+qq 10001";

// Gives each test its own folder and server, so queues and logs do not leak between tests.
class StatisticsRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Path().empty());
        server_.Serve(kReportPath, LoopbackResource{"ok"});
        PointAt("http://127.0.0.1:" + std::to_string(server_.Port()));
    }

    // The update server of config.ini, with the test's pass phrase.
    void PointAt(const std::string& server, const std::string& basic = "") {
        // The basic text is inserted as it stands before the [server] line, so a caller has to end
        // it with a line break, as "openreport=0\r\n" does.
        ASSERT_TRUE(dir_.Write("config.ini", "[basic]\r\n" + basic + "[server]\r\nupdate=" + server +
                                                 "\r\n[report]\r\npassphrase=" + kPhrase + "\r\n"));
    }
    // Only the address in config.ini changes; server_ keeps running and keeps its recorded
    // requests, so PointAt can lead back to it later in the same test.
    void ServerDown(const std::string& basic = "") {
        PointAt("http://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()), basic);
    }

    // Stands for one start of the program. It returns the result code, one of the kReport values.
    int Run(const std::vector<std::string>& words) {
        TransferState transfer;
        return RunStatistics(StatisticsPlaces{dir_.Path()}, words, transfer);
    }
    int Feedback(const std::string& text) { return Run({kPhrase, "feedback", text}); }

    // The values come in the order the requests arrived and are still form-encoded, because
    // BodyField does not decode. A request without the field adds an empty string, which keeps the
    // positions aligned across fields.
    std::vector<std::string> Posted(const std::string& field) const {
        std::vector<std::string> values;
        for (const LoopbackRequest& request : server_.Requests("POST")) values.push_back(BodyField(request.body, field));
        return values;
    }
    // Reads through the program's own ReadQueue, so lines it rejects do not appear. The oldest
    // report comes first.
    std::vector<std::string> Queued(const std::string& field) const {
        std::vector<std::string> values;
        for (const std::string& body : ReadQueue(StatisticsPlaces{dir_.Path()}.Queue()))
            values.push_back(BodyField(body, field));
        return values;
    }
    // Is also true for a folder, which the checks on Orbstatistics.attachments rely on.
    bool Exists(const std::string& name) const {
        return GetFileAttributesA(dir_.File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    TempDir dir_;
    LoopbackServer server_;
};

}  // namespace

TEST(FormEncode, KeepsTheUnreservedSet_AndEncodesEveryOtherByte) {
    EXPECT_EQ(FormEncode("aZ09-._~"), "aZ09-._~");
    // A blank becomes '+', so a real '+' has to become %2b or the two could not be told apart. The
    // hex digits are lower case.
    EXPECT_EQ(FormEncode("a b+c&d=e\r\n%"), "a+b%2bc%26d%3de%0d%0a%25");
    EXPECT_EQ(FormEncode("\xE5\xB8\x8C"), "%e5%b8%8c");
    // The data tries to bring a second action field. Its '&' and '=' are encoded to %26 and %3d,
    // so the body still has one action, and the encoded line breaks keep it to one line.
    const std::string body = ReportBody("id1", "feedback", "1.0.0.1", "2026-01-02T03:04:05Z", "x&action=open");
    EXPECT_EQ(body.find('\n'), std::string::npos) << "one line in the queue";
    EXPECT_EQ(BodyField(body, "action"), "feedback") << "the data cannot add a field";
    EXPECT_EQ(BodyField(body, "data"), "x%26action%3dopen");
    EXPECT_EQ(BodyField(body, "time"), "2026-01-02T03%3a04%3a05Z");
}

TEST_F(StatisticsRun, Feedback_IsPostedToTheUpdateServer_AndNothingStaysQueued) {
    EXPECT_EQ(Feedback(kSuggestion), kReportSent);

    // The count is fatal on failure because posts[0] is read right after.
    const auto posts = server_.Requests("POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].target, "/report.php");
    EXPECT_EQ(posts[0].contentType, "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(BodyField(posts[0].body, "action"), "feedback");
    EXPECT_EQ(BodyField(posts[0].body, "data"), FormEncode(kSuggestion));
    EXPECT_EQ(BodyField(posts[0].body, "id").size(), 32u);
    // An emptied queue is removed, not left behind as an empty file.
    EXPECT_FALSE(Exists("Orbstatistics.queue"));
    EXPECT_NE(dir_.Read("Orbstatistics.log").find(AnsiToUtf8("已发送 feedback")), std::string::npos)
        << "a UTF-8 log: " << dir_.Read("Orbstatistics.log");
}

TEST_F(StatisticsRun, AReportTheServerDidNotTake_IsQueued_AndGoesWithTheNextStart) {
    ServerDown();
    EXPECT_EQ(Feedback(kSuggestion), kReportQueued);
    EXPECT_EQ(Queued("action"), std::vector<std::string>{"feedback"});
    // Taken before the next run, which sends the report and removes it from the queue.
    const std::string id = Queued("id")[0];

    PointAt("http://127.0.0.1:" + std::to_string(server_.Port()));
    EXPECT_EQ(Run({kPhrase, "open"}), kReportSent);
    // The new open report goes first and the waiting one after it, so index 1 below is the queued
    // feedback.
    EXPECT_EQ(Posted("action"), (std::vector<std::string>{"open", "feedback"}));
    EXPECT_EQ(Posted("id")[1], id) << "the same report, so the receiver can tell a repeat";
    EXPECT_EQ(Posted("data")[1], FormEncode(kSuggestion));
    EXPECT_FALSE(Exists("Orbstatistics.queue")) << "what was sent leaves the queue";
}

TEST_F(StatisticsRun, AServerThatRefuses_KeepsTheReportQueued) {
    // The server can be reached but answers 503, so a completed request alone must not count as
    // delivery.
    server_.Serve(kReportPath, LoopbackResource{"busy", LoopbackResource::Get::Answer, LoopbackResource::Head::GiveLength,
                                                LoopbackResource::Range::Honour, 0, 503});
    EXPECT_EQ(Feedback("a"), kReportQueued);
    EXPECT_EQ(Queued("data"), std::vector<std::string>{"a"});
}

TEST_F(StatisticsRun, TheQueueKeepsTheNewestFew_DroppingTheOldestFirst) {
    ServerDown();
    // Seven reports meet room for five: n6 pushes out n1 and n7 pushes out n2, leaving n3 to n7.
    // The result is still kReportQueued, since it speaks of the new report, not of the dropped
    // one.
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(Feedback("n" + std::to_string(i)), kReportQueued);
    EXPECT_EQ(Queued("data"), (std::vector<std::string>{"n3", "n4", "n5", "n6", "n7"}));
    EXPECT_EQ(kQueueCapacity, 5u);
    EXPECT_NE(dir_.Read("Orbstatistics.log").find(AnsiToUtf8("丢弃最早的报告")), std::string::npos);
}

TEST_F(StatisticsRun, ACommandLineThatIsNotTikoras_IsRefused_AndNothingIsSentOrKept) {
    // In order: no words, a phrase without an action, a wrong phrase, an unknown action, and data
    // one byte over the limit. The server is up here, so an empty request list comes from the
    // refusal and not from a failed connection.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {kPhrase},
        {"WrongPhrase1", "feedback", "x"},
        {kPhrase, "delete", "x"},
        {kPhrase, "feedback", std::string(kMaxReportData + 1, 'x')},
    };
    for (const auto& words : lines) EXPECT_EQ(Run(words), kReportRefused) << words.size();
    EXPECT_TRUE(server_.Requests("POST").empty());
    EXPECT_FALSE(Exists("Orbstatistics.queue"));
}

// A caller that does not quote its data hands it over as several words.
TEST_F(StatisticsRun, UnquotedDataWords_AreJoinedWithBlanksAgain) {
    // The words are joined to "two words+qq" before encoding, which makes the blank a '+' and the
    // typed plus %2b.
    EXPECT_EQ(Run({kPhrase, "feedback", "two", "words+qq"}), kReportSent);
    EXPECT_EQ(Posted("data"), std::vector<std::string>{"two+words%2bqq"});
}

TEST_F(StatisticsRun, OpenReportSwitchedOff_SendsNoOpen_ButStillWhatWaitsInTheQueue) {
    ServerDown("openreport=0\r\n");
    EXPECT_EQ(Feedback("kept"), kReportQueued);
    // The server is down and a feedback is still waiting, yet the result is kReportSent: with the
    // open report switched off, nothing new failed. Waiting reports do not change the code.
    EXPECT_EQ(Run({kPhrase, "open"}), kReportSent);
    EXPECT_EQ(Queued("action"), std::vector<std::string>{"feedback"}) << "no open report was made";

    PointAt("http://127.0.0.1:" + std::to_string(server_.Port()), "openreport=0\r\n");
    EXPECT_EQ(Run({kPhrase, "open"}), kReportSent);
    EXPECT_EQ(Posted("action"), std::vector<std::string>{"feedback"});
    EXPECT_FALSE(Exists("Orbstatistics.queue"));
}

TEST_F(StatisticsRun, AReportNeitherSentNorKept_IsLost) {
    ServerDown();
    // The queue is written to a side file and then moved into place, so failing the move makes
    // keeping impossible. With the server down as well, both ways are closed and the result must
    // say that the report is lost.
    testsupport::InjectedFailure<&::MoveFileExA> failing("MoveFileExA", ERROR_ACCESS_DENIED);
    EXPECT_EQ(Feedback("x"), kReportLost);
    EXPECT_FALSE(Exists("Orbstatistics.queue"));
    EXPECT_FALSE(Exists("Orbstatistics.queue.new")) << "the side file is not left behind";
}

TEST_F(StatisticsRun, AQueueThatCannotBeWritten_StillLetsTheReportBeSent) {
    // The same failure with the server up: keeping the report is only a fallback, so being unable
    // to do so must not stop the sending.
    testsupport::InjectedFailure<&::MoveFileExA> failing("MoveFileExA", ERROR_ACCESS_DENIED);
    EXPECT_EQ(Feedback("x"), kReportSent);
    EXPECT_EQ(Posted("data"), std::vector<std::string>{"x"});
}

TEST_F(StatisticsRun, TornOrForeignQueueLines_AreDropped) {
    const std::string good = ReportBody("abc", "feedback", "1.0.0.1", "t", "kept");
    // Four lines: one without fields, a good one ending in \r\n, one with an empty id, and one cut
    // off in the middle without a line end. Only the good one may survive, and its carriage return
    // must not become part of the data.
    ASSERT_TRUE(dir_.Write("Orbstatistics.queue", "garbage\n" + good + "\r\nid=&action=open\nid=x&ac"));
    EXPECT_EQ(Queued("data"), std::vector<std::string>{"kept"});
}

namespace {
// A feedback that carries attachments, as the program hands it over.
class AttachedFeedback : public StatisticsRun {
protected:
    // The base set-up comes first because the crash folder is made inside the folder it checks.
    void SetUp() override {
        StatisticsRun::SetUp();
        ASSERT_TRUE(CreateDirectoryA(dir_.File("crash").c_str(), nullptr));
    }
    // The hand-over has to be written before the run and for the same text, since the run takes
    // only one that belongs to its own report. It must succeed even when a chosen file is missing;
    // that is found out later, by the run.
    int FeedbackWith(const ReportAttachments& chosen, const std::string& text = kSuggestion) {
        EXPECT_TRUE(HandOverAttachments(dir_.Path(), text, chosen));
        return Feedback(text);
    }
    // An empty dump writes no .dmp file, which gives a report made of its text alone.
    void CrashReport(const std::string& name, const std::string& line, const std::string& dump) {
        ASSERT_TRUE(dir_.Write("crash\\" + name + ".txt", line));
        if (!dump.empty()) {
            ASSERT_TRUE(dir_.Write("crash\\" + name + ".dmp", dump));
        }
    }
    // The attachments posted: target and body.
    std::vector<std::pair<std::string, std::string>> PostedAttachments() const {
        // Attachments are told from reports by their target: the report's fields are in the body,
        // while an attachment has its name in the query and raw bytes as body.
        std::vector<std::pair<std::string, std::string>> posted;
        for (const LoopbackRequest& request : server_.Requests("POST"))
            if (request.target.find("attachment=") != std::string::npos) {
                EXPECT_EQ(request.contentType, "application/octet-stream");
                posted.emplace_back(request.target, request.body);
            }
        return posted;
    }
    // The id is that of the report, which lets the receiver put the two together.
    std::string AttachmentTarget(const std::string& id, const std::string& name) const {
        return "/report.php?id=" + id + "&attachment=" + name;
    }
};
// The date in this name is later than the one in the other crash report used below, so this is the
// newest.
const std::string kCrash = "Tikora-20270103-101500-042-777";
}  // namespace

TEST_F(AttachedFeedback, TheLogAndACrashReport_FollowTheirReport_EachWithItsBytes) {
    // The log may be spread over several files. They are sent as one attachment named Tikora.log,
    // oldest part first, and the absent file between these two does no harm.
    ASSERT_TRUE(dir_.Write("Tikora.2.log", "oldest\r\n"));
    ASSERT_TRUE(dir_.Write("Tikora.log", "newest\r\n"));
    CrashReport("Tikora-20270101-000000-000-1", "older crash", "MDMP old");
    // The length is given because the bytes contain a zero: 4 letters, the zero and 2 more bytes
    // make 7. Without it the string would end after "MDMP".
    CrashReport(kCrash, "the crash line", std::string("MDMP\0\x01\xff", 7));
    EXPECT_EQ(NewestCrashReport(dir_.Path()), kCrash);

    // The first member asks for the log, the second names a crash report; an empty name means
    // none.
    EXPECT_EQ(FeedbackWith({true, kCrash}), kReportSent);
    const std::string id = Posted("id")[0];
    EXPECT_EQ(Posted("action")[0], "feedback") << "the report first, as any server takes it";
    EXPECT_EQ(PostedAttachments(), (std::vector<std::pair<std::string, std::string>>{
                                       {AttachmentTarget(id, "Tikora.log"), "oldest\r\nnewest\r\n"},
                                       {AttachmentTarget(id, kCrash + ".txt"), "the crash line"},
                                       {AttachmentTarget(id, kCrash + ".dmp"), std::string("MDMP\0\x01\xff", 7)},
                                   }));
    EXPECT_FALSE(Exists("Orbstatistics.attachments")) << "nothing kept once sent";
    EXPECT_FALSE(Exists("Orbstatistics.queue"));
}

TEST_F(AttachedFeedback, WithTheServerDown_TheAttachmentIsKeptWithItsReport_AndBothGoAtTheNextStart) {
    ASSERT_TRUE(dir_.Write("Tikora.log", "as it was at the click\r\n"));
    ServerDown();
    EXPECT_EQ(FeedbackWith({true, ""}), kReportQueued);
    const std::string id = Queued("id")[0];
    // Kept attachments are looked up by the id of their report, so the id in the queue and the one
    // they are stored under must agree.
    const std::vector<Attachment> kept = KeptAttachments(StatisticsPlaces{dir_.Path()}, id);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "Tikora.log");
    EXPECT_EQ(kept[0].bytes, "as it was at the click\r\n");
    // The log changes while the report waits. What is sent later must be the copy taken earlier,
    // not the file as it is now.
    ASSERT_TRUE(dir_.Write("Tikora.log", "written since"));

    PointAt("http://127.0.0.1:" + std::to_string(server_.Port()));
    EXPECT_EQ(Run({kPhrase, "open"}), kReportSent);
    // The third request is the attachment, whose body has no action field, so it shows as an empty
    // string.
    EXPECT_EQ(Posted("action"), (std::vector<std::string>{"open", "feedback", ""}));
    EXPECT_EQ(PostedAttachments(), (std::vector<std::pair<std::string, std::string>>{
                                       {AttachmentTarget(id, "Tikora.log"), "as it was at the click\r\n"}}));
    EXPECT_FALSE(Exists("Orbstatistics.queue"));
    EXPECT_FALSE(Exists("Orbstatistics.attachments"));
}

TEST_F(AttachedFeedback, AReportDroppedFromAFullQueue_TakesItsAttachmentsAlong) {
    ASSERT_TRUE(dir_.Write("Tikora.log", "log"));
    ServerDown();
    EXPECT_EQ(FeedbackWith({true, ""}, "first"), kReportQueued);
    EXPECT_TRUE(Exists("Orbstatistics.attachments"));
    // Five more reports after "first" make six for five places, so "first" is dropped and n0
    // becomes the oldest. None of the five has attachments, so the folder must vanish together
    // with the dropped report.
    for (std::size_t i = 0; i < kQueueCapacity; ++i) EXPECT_EQ(Feedback("n" + std::to_string(i)), kReportQueued);
    EXPECT_EQ(Queued("data")[0], "n0");
    EXPECT_FALSE(Exists("Orbstatistics.attachments"));
}

TEST_F(AttachedFeedback, AHandOverWrittenForAnotherText_AttachesNothing_AndIsTakenAway) {
    ASSERT_TRUE(dir_.Write("Tikora.log", "log"));
    // Stands for a hand-over left by an earlier report that was never run. It must not be attached
    // to a different text, and it must be removed so that it cannot wait for a later one.
    ASSERT_TRUE(HandOverAttachments(dir_.Path(), "another text", {true, ""}));
    EXPECT_EQ(Feedback(kSuggestion), kReportSent);
    EXPECT_EQ(server_.Requests("POST").size(), 1u);
    EXPECT_TRUE(PostedAttachments().empty());
    EXPECT_FALSE(Exists("Orbstatistics.attachments\\feedback.next"));
    EXPECT_EQ(Run({kPhrase, "open"}), kReportSent) << "an open report takes no hand-over either";
}

// What the program's dialog measured may have changed by the time the
// statistics program reads it: then nothing is sent or kept.
TEST_F(AttachedFeedback, AMissingOrOversizeAttachment_IsRefusedWithItsStatus_AndNothingIsSentOrKept) {
    // Each case builds its own files through make just before it is tried, and the two size cases
    // go one byte over the bound.
    const struct {
        const char* what;
        std::function<void()> make;
        ReportAttachments chosen;
        AttachmentStatus status;
    } cases[] = {
        {"no log at all", [] {}, {true, ""}, AttachmentStatus::Missing},
        {"a log beyond 3 x 256 KiB",
         [&] { ASSERT_TRUE(dir_.Write("Tikora.log", std::string(MaxAttachedLogBytes() + 1, 'x'))); },
         {true, ""},
         AttachmentStatus::TooLarge},
        {"a crash report that is gone", [] {}, {false, kCrash}, AttachmentStatus::Missing},
        {"a dump beyond the small type's bound",
         [&] { CrashReport(kCrash, "line", std::string(kMaxAttachedDumpBytes + 1, 'd')); },
         {false, kCrash},
         AttachmentStatus::TooLarge},
    };
    EXPECT_EQ(MaxAttachedLogBytes(), 3u * 256 * 1024);
    for (const auto& c : cases) {
        c.make();
        std::vector<Attachment> read;
        EXPECT_EQ(ReadAttachments(dir_.Path(), c.chosen, read), c.status) << c.what;
        // A refused attachment holds back the whole report: the text is neither sent without it
        // nor queued.
        EXPECT_EQ(FeedbackWith(c.chosen), kReportAttachmentRefused) << c.what;
        EXPECT_TRUE(server_.Requests("POST").empty()) << c.what;
        EXPECT_FALSE(Exists("Orbstatistics.queue")) << c.what;
        EXPECT_FALSE(Exists("Orbstatistics.attachments\\feedback.next")) << c.what;
        // Takes away what this case made so the next starts without it; the "gone" case depends on
        // that. Files a case did not make are simply not found, so the results are ignored.
        DeleteFileA(dir_.File("Tikora.log").c_str());
        DeleteFileA(dir_.File("crash\\" + kCrash + ".txt").c_str());
        DeleteFileA(dir_.File("crash\\" + kCrash + ".dmp").c_str());
    }
    EXPECT_NE(dir_.Read("Orbstatistics.log").find(AnsiToUtf8("附件超过大小上限")), std::string::npos)
        << dir_.Read("Orbstatistics.log");
    std::vector<Attachment> read;
    // A name with a path in it would lead out of the crash folder. It gets its own status and is
    // already refused at the hand-over, unlike a missing file, which only the later run notices.
    EXPECT_EQ(ReadAttachments(dir_.Path(), {false, "..\\config"}, read), AttachmentStatus::Foreign);
    EXPECT_FALSE(HandOverAttachments(dir_.Path(), "x", {false, "..\\config"})) << "only a report's bare name";
}
