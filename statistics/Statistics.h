#pragma once
// Orbstatistics.exe's work: one usage report from Tikora's command line,
// sent to the update server, or kept in a small queue beside the program
// until a later start can send it.
//
// The request (also described in the README):
//   POST <update server>/report.php
//   Content-Type: application/x-www-form-urlencoded; charset=utf-8
//   id=<32 hex digits>&action=open|feedback&ver=<Orbqikey.exe's version>
//     &time=<UTC, YYYY-MM-DDTHH:MM:SSZ>&data=<the text, UTF-8>
// Only a 2xx answer counts as delivered. The id lets the receiver drop a
// report it got twice (one whose answer was lost on the way back).
//
// A feedback's attachments (update/ReportAttachment.h) follow their report,
// each in a request of its own, so that a server that knows only the form
// above still takes every report, and a form never has to carry a file:
//   POST <update server>/report.php?id=<the report's id>&attachment=<name>
//   Content-Type: application/octet-stream
//   <the file's bytes>
// A report stays queued until it and each of its attachments were taken; it
// is sent again with what is left (the receiver drops the repeat by its id).
#include <cstddef>
#include <string>
#include <vector>

#include "core/ProgramFiles.h"
#include "core/DataPlaces.h"
#include "update/ReportAttachment.h"
#include "update/Transfer.h"

// Where one run works: the program folder and its files.
struct StatisticsPlaces {
    std::string appDir;  // without a trailing backslash
    std::string Program() const { return ProgramFiles{appDir}.Program(); }
    std::string Settings() const { return SettingsFileIn(appDir); }
    std::string Queue() const { return DataPlaces{appDir}.StatisticsQueue(); }
    std::string Log() const { return appDir + "\\Orbstatistics.log"; }
    // The attachments kept with queued reports, ID-NAME each.
    std::string Attachments() const { return DataPlaces{appDir}.ReportAttachments(); }
};

// Reports kept at most; the oldest goes first when a new one would make more.
inline constexpr std::size_t kQueueCapacity = 5;
// A data text beyond this many bytes (UTF-8) is not from Tikora's feedback
// box, which holds far less.
inline constexpr std::size_t kMaxReportData = 16 * 1024;
// The log beside the program is started afresh, the old one kept as
// ".old", once it grows beyond this.
inline constexpr std::size_t kMaxLogBytes = 64 * 1024;

// The path of the report request on the update server.
inline constexpr char kReportPath[] = "/report.php";

// application/x-www-form-urlencoded of UTF-8 `text`: letters, digits and
// "-._~" stay, a blank becomes "+", every other byte "%XX".
std::string FormEncode(const std::string& text);

// The request body of one report; every field is form-encoded, so the body
// is one line.
std::string ReportBody(const std::string& id, const std::string& action, const std::string& version,
                       const std::string& time, const std::string& data);
// The value of `field` in a body (still encoded), empty when missing.
std::string BodyField(const std::string& body, const std::string& field);

// The queue file: one report body a line. Missing or unreadable: empty.
std::vector<std::string> ReadQueue(const std::string& path);
// Writes `bodies` in place of the queue (through a side file, so a failure
// leaves the old queue whole); removes the file when there are none. False
// when it could not be written.
bool WriteQueue(const std::string& path, const std::vector<std::string>& bodies);

// The attachments kept for the report `id`, by their names at the receiver,
// in the order they were kept.
std::vector<Attachment> KeptAttachments(const StatisticsPlaces& places, const std::string& id);

// The UTF-8 log beside the program, one dated line per event.
class StatisticsLog {
public:
    explicit StatisticsLog(std::string path);
    // `text` is ANSI, as the program's texts are.
    void Note(const std::string& text) const;

private:
    std::string path_;
};

// What one run was given: the words after the program name, in UTF-8.
// Tikora quotes its data as one word; a caller that does not gives several,
// which are joined with blanks again.
struct StatisticsRequest {
    std::string passPhrase;
    std::string action;
    std::string data;
};
bool ParseStatisticsArguments(const std::vector<std::string>& words, StatisticsRequest& request);

// One run: checks the pass phrase against the settings, makes the report
// (none for "open" when the settings stop it) with what the program's
// hand-over attaches to a feedback, queues it, then sends it and what
// waited in the queue, oldest first after it, until one fails.
// Returns the exit code (kReportSent ... kReportLost of update/UsageReport.h).
int RunStatistics(const StatisticsPlaces& places, const std::vector<std::string>& words, TransferState& transfer);
