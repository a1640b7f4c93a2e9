#pragma once
// The pieces of the usage report and the website link, separate from the
// controller so they can be exercised with any folder and seam.
#include <string>

#include "core/SettingsKeys.h"

class ISystemCalls;

// `text` as one argument by the rules of CommandLineToArgvW: unchanged when
// it holds no blank, tab, line break or quote; otherwise in quotes, with the
// backslashes before a quote (or before the closing quote) doubled and the
// quote itself escaped. Trail bytes of double-byte characters are never
// taken for backslashes.
std::string QuoteArgument(const std::string& text);

// The statistics program's parameters: the pass phrase, the action and the
// data, each one argument. Empty data leaves the line ending in a blank.
std::string UsageCommandLine(const std::string& passPhrase, const std::string& action,
                             const std::string& data);

// One usage report: starts "Orbstatistics.exe" from `directory` hidden with
// that command line, when the program is there. Runs on the report's thread.
void SendUsageReport(ISystemCalls& system, const std::string& directory,
                     const std::string& passPhrase, const std::string& action,
                     const std::string& data);

// Orbstatistics.exe's exit codes: what became of the report it was given.
inline constexpr int kReportSent = 0;     // the server took it
inline constexpr int kReportQueued = 1;   // kept beside the program, sent at a later start
inline constexpr int kReportRefused = 2;  // not this program's command line (pass phrase, action)
inline constexpr int kReportLost = 3;     // neither sent nor kept
// A feedback whose attachment was missing or beyond its bound when the
// statistics program read it: neither sent nor kept.
inline constexpr int kReportAttachmentRefused = 4;


// What became of a report handed to the statistics program, as its caller
// sees it.
enum class ReportOutcome { Sent, Queued, Refused, Lost, NoProgram, NotStarted, Stopped, AttachmentRefused };

// The statistics program's path in `directory`.
std::string StatisticsProgramIn(const std::string& directory);

// One usage report that is waited for: runs "Orbstatistics.exe" from
// `directory` hidden with the usage command line and waits until it ends or
// `stop` (an event handle, may be null) is set. Runs on the report's thread.
ReportOutcome DeliverUsageReport(ISystemCalls& system, const std::string& directory,
                                 const std::string& passPhrase, const std::string& action,
                                 const std::string& data, void* stop);

// The website link's address on the redirect server, with the version
// inserted unchanged.
std::string WebsiteAddress(const std::string& websiteServer, const std::string& version);

// Opens `address` in the default browser (the shell's "open" of it).
void OpenWebAddress(ISystemCalls& system, const std::string& address);
