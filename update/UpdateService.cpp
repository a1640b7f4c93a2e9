#include "update/UpdateService.h"

#include <utility>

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
    for (CWorkerThread& report : reports_) report.Join();
    reports_.clear();
}
