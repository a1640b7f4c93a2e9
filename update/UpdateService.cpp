#include "update/UpdateService.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "core/Helpers.h"
#include "core/SystemCalls.h"
#include "update/Signature.h"
#include "update/SignedFile.h"

#include "update/ServerSettings.h"
#include "update/UpdateCheck.h"
#include "update/UsageReport.h"

int CUpdateService::RunCheck(const std::string& directory) {
    // The settings beside the updater it checks: the program's folder.
    const ServerSettings settings = LoadServerSettingsIn(directory);
    transfer_.caFile = settings.caFile;
    return CheckUpdater(system_, settings.updateServer, directory, transfer_);
}

bool CUpdateService::StartCheck(const std::string& directory, std::function<void(int)> done) {
    if (stopped_ || check_.Started()) return false;
    // The updater is started through the shell from this thread.
    return check_.Start(
        [this, directory, done = std::move(done)] {
            const int result = RunCheck(directory);
            if (done && !transfer_.abort) done(result);
        },
        true);
}

namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// When the file was last written (0: it is not there); each updater run
// starts its log anew, so a run that wrote none leaves this as it was.
unsigned long long LastWritten(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

// The last line of an updater's log that names how its run ended: the
// outcome's tag and its text, without the time stamp, in ANSI.
std::string LastOutcomeLine(const std::string& log) {
    std::string last;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (const std::size_t tag = line.find(" ["); tag != std::string::npos && line.find(']', tag) != std::string::npos)
            last = line.substr(tag + 1);
        start = end + 1;
    }
    return Utf8ToAnsi(last);
}

}  // namespace

bool CUpdateService::StartCheckByHand(const std::string& directory,
                                      std::function<void(const std::string& outcome)> done) {
    if (stopped_) return false;
    if (byHand_.Started()) {
        if (!byHand_.Finished()) return false;
        byHand_.Join();
    }
    ISystemCalls* system = &system_;
    HANDLE stop = stopReports_.get();
    const std::int64_t maxBytes = transfer_.limits.downloadBytes;
    return byHand_.Start(
        [system, directory, stop, maxBytes, done = std::move(done)] {
            const std::string updater = directory + "\\OrbUpdate.exe";
            const std::string log = directory + "\\OrbUpdate.log";
            const unsigned long long before = LastWritten(log);
            long code = ISystemCalls::kRunNotStarted;
            {
                // Held shared for reading while it runs, so the program that
                // runs is the one that verified.
                CVerifiedProgram program;
                if (program.Open(updater, BuiltInReleaseKey(), maxBytes) == SignedFileStatus::Verified) {
                    code = system->RunAndWait(updater, "-c", SW_SHOW, stop);
                    // An updater older than the by-hand check knows only
                    // the start's (3: a command line it does not know).
                    if (code == 3 && LastWritten(log) == before) code = system->RunAndWait(updater, "-s", SW_SHOW, stop);
                }
            }
            if (code == ISystemCalls::kRunStopped) return;
            const bool checked = code != ISystemCalls::kRunNotStarted && LastWritten(log) != before;
            if (done) done(checked ? LastOutcomeLine(FileText(log)) : std::string());
        },
        true);
}

void CUpdateService::StartReport(const std::string& directory, const std::string& action, const std::string& data) {
    if (stopped_) return;
    JoinFinishedReports();
    ISystemCalls* system = &system_;
    CWorkerThread& report = reports_.emplace_back();
    const bool started = report.Start(
        [system, directory, action, data] {
            SendUsageReport(*system, directory, LoadServerSettings().passPhrase, action, data);
        },
        true);
    // No thread, no report: a usage report is never worth failing the
    // caller for.
    if (!started) reports_.pop_back();
}

bool CUpdateService::StartReport(const std::string& directory, const std::string& action, const std::string& data,
                                 std::function<void(ReportOutcome)> done) {
    if (stopped_) return false;
    JoinFinishedReports();
    ISystemCalls* system = &system_;
    HANDLE stop = stopReports_.get();
    CWorkerThread& report = reports_.emplace_back();
    const bool started = report.Start(
        [system, directory, action, data, stop, done = std::move(done)] {
            const ReportOutcome outcome =
                DeliverUsageReport(*system, directory, LoadServerSettings().passPhrase, action, data, stop);
            if (done) done(outcome);
        },
        true);
    if (!started) reports_.pop_back();
    return started;
}

void CUpdateService::JoinFinishedReports() {
    reports_.remove_if([](CWorkerThread& report) {
        if (!report.Finished()) return false;
        report.Join();
        return true;
    });
}

void CUpdateService::Stop() {
    stopped_ = true;
    transfer_.Abort();
    if (stopReports_) SetEvent(stopReports_.get());
    check_.Join();
    byHand_.Join();
    for (CWorkerThread& report : reports_) report.Join();
    reports_.clear();
}
