// The version label, the usage reports to the statistics program and the
// website link.
#include "update/UsageReport.h"

#include <windows.h>

#include "core/ProgramFiles.h"
#include "core/Helpers.h"
#include "core/SystemCalls.h"
#include "update/ServerSettings.h"
#include "core/VersionReader.h"

std::string QuoteArgument(const std::string& text) {
    if (!text.empty() && text.find_first_of(" \t\n\v\"") == std::string::npos) return text;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < text.size()) {
            // A double-byte character; its trail byte may be 0x5C, which
            // the wide command line never sees as a backslash.
            quoted.append(backslashes, '\\');
            backslashes = 0;
            quoted += c;
            quoted += text[++i];
            continue;
        }
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string UsageCommandLine(const std::string& passPhrase, const std::string& action,
                             const std::string& data) {
    // The data is typed by the user (the feedback text), so it is quoted as
    // one argument and cannot add arguments or change the action.
    return QuoteArgument(passPhrase) + " " + QuoteArgument(action) + " " +
           (data.empty() ? std::string() : QuoteArgument(data));
}

std::string StatisticsProgramIn(const std::string& directory) { return ProgramFiles{directory}.Statistics(); }

void SendUsageReport(ISystemCalls& system, const std::string& directory,
                     const std::string& passPhrase, const std::string& action,
                     const std::string& data) {
    if (directory.empty()) return;
    const std::string program = StatisticsProgramIn(directory);
    if (!PathExists(program)) return;
    // A report that cannot be delivered is simply lost; nothing waits for it.
    system.ShellExecute("open", program, UsageCommandLine(passPhrase, action, data), "", SW_HIDE);
}

ReportOutcome DeliverUsageReport(ISystemCalls& system, const std::string& directory,
                                 const std::string& passPhrase, const std::string& action,
                                 const std::string& data, void* stop) {
    if (directory.empty()) return ReportOutcome::NoProgram;
    const std::string program = StatisticsProgramIn(directory);
    if (!PathExists(program)) return ReportOutcome::NoProgram;
    switch (system.RunAndWait(program, UsageCommandLine(passPhrase, action, data), SW_HIDE, stop)) {
    case kReportSent: return ReportOutcome::Sent;
    case kReportQueued: return ReportOutcome::Queued;
    case kReportRefused: return ReportOutcome::Refused;
    case kReportAttachmentRefused: return ReportOutcome::AttachmentRefused;
    case ISystemCalls::kRunNotStarted: return ReportOutcome::NotStarted;
    case ISystemCalls::kRunStopped: return ReportOutcome::Stopped;
    default: return ReportOutcome::Lost;
    }
}

std::string WebsiteAddress(const std::string& websiteServer, const std::string& version) {
    return websiteServer + "/goto.php?ver=" + version + "&action=officialweb";
}

void OpenWebAddress(ISystemCalls& system, const std::string& address) {
    // The shell's "open" of the address starts the browser the user chose;
    // a browser named here may be retired or missing. Its result is not
    // examined: there is nothing further to fall back to.
    system.ShellExecute("open", address, "", "", SW_SHOW);
}
