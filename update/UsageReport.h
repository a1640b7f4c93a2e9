#pragma once
// The pieces of the usage report and the website link, separate from the
// controller so they can be exercised with any folder and seam.
#include <string>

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

// The website link's address on the redirect server, with the version
// inserted unchanged.
std::string WebsiteAddress(const std::string& websiteServer, const std::string& version);

// Opens `address` in the default browser (the shell's "open" of it).
void OpenWebAddress(ISystemCalls& system, const std::string& address);
