#pragma once
// What a feedback report may carry beside its text: the program's log and
// one crash report, each within a bound.
//
// Orbstatistics.exe's command line stays `<pass phrase> feedback TEXT`, so
// the program hands the choice over in a file of its own, the hand-over in
// Orbstatistics.attachments beside the program: it names what to attach (no
// paths: "log", a crash report's name) and the SHA-256 of the UTF-8 TEXT it
// goes with. The statistics program takes the file at its feedback run and
// attaches what it names only to that very text, so a hand-over left behind
// by a run that never started can never ride along with another report.
// The program also writes or removes the hand-over before each feedback, so
// nothing is attached that the user did not choose for that "提交".
#include <cstdint>
#include <string>
#include <vector>

// What the user chose to attach.
struct ReportAttachments {
    bool log = false;         // Tikora.log with the files it rotated into
    std::string crashReport;  // a report's name in crash\ without extension; empty: none
    bool Empty() const { return !log && crashReport.empty(); }
};

// A small dump (threads, stacks and modules, no heap) of the program stays
// below this (about 2 MB under Wine, whose dbghelp writes whole stacks); a
// larger file is not one of ours.
inline constexpr std::uint64_t kMaxAttachedDumpBytes = 4 * 1024 * 1024;
// A crash report's text is one line.
inline constexpr std::uint64_t kMaxAttachedCrashLineBytes = 4096;
// All that the log's rotation keeps (3 x 256 KiB).
std::uint64_t MaxAttachedLogBytes();

enum class AttachmentStatus {
    Ready,
    Missing,     // the file (or, for the log, every file) is not there
    TooLarge,    // beyond its bound
    Unreadable,  // there, but could not be read whole
    Foreign,     // a crash report's name that is not a bare name
};

// One file as it travels: its name at the receiver and its bytes.
struct Attachment {
    std::string name;
    std::string bytes;
};

// One attachment's state without reading it: its name at the receiver, its
// size and its bound.
struct AttachmentSize {
    AttachmentStatus status = AttachmentStatus::Missing;
    std::string name;
    std::uint64_t bytes = 0;
    std::uint64_t limit = 0;
};

// The log's files together ("Tikora.log" at the receiver).
AttachmentSize ProgramLogSize(const std::string& appDir);
// A crash report: its dump and its line ("NAME.dmp" at the receiver; the
// line beside it). Missing when its line is not there; a report whose dump
// could not be written is its line alone.
AttachmentSize CrashReportSize(const std::string& appDir, const std::string& crashReport);
// The newest report in crash\ (by its line's name, which sorts by time);
// empty when there is none.
std::string NewestCrashReport(const std::string& appDir);

// Reads what `chosen` names, the log's files oldest first as one; the first
// attachment that is not Ready gives the status and nothing is read.
AttachmentStatus ReadAttachments(const std::string& appDir, const ReportAttachments& chosen,
                                 std::vector<Attachment>& out);

// The hand-over's path: Orbstatistics.attachments\feedback.next.
std::string AttachmentHandOverIn(const std::string& appDir);
// Writes the hand-over for `utf8Text` (removes it for an empty choice).
// False when it could not be written; then none is left.
bool HandOverAttachments(const std::string& appDir, const std::string& utf8Text, const ReportAttachments& chosen);
// Removes the hand-over, if any.
void DropAttachmentHandOver(const std::string& appDir);
// Reads and removes the hand-over: what it names when it was written for
// `utf8Text`, nothing otherwise.
ReportAttachments TakeAttachmentHandOver(const std::string& appDir, const std::string& utf8Text);
