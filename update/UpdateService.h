#pragma once
// The update service: the update thread with its transfer and abort, and
// the short usage-report threads. Every thread it starts is joined by Stop,
// which first aborts the transfer so a stalled download cannot hold it.
#include <functional>
#include <list>
#include <string>

#include "core/WorkerThread.h"
#include "core/UniqueOwner.h"
#include "update/Transfer.h"
#include "update/UsageReport.h"

class ISystemCalls;

class CUpdateService {
public:
    explicit CUpdateService(ISystemCalls& system) : system_(system) {}
    ~CUpdateService() { Stop(); }
    CUpdateService(const CUpdateService&) = delete;
    CUpdateService& operator=(const CUpdateService&) = delete;

    // The check itself, on the calling thread: the update server from the
    // settings in `directory`, the updater in `directory`.
    int RunCheck(const std::string& directory);
    // Runs the check once on the update thread; false when it already ran
    // or no thread could be started (then there is simply no update).
    // `done`, when given, gets RunCheck's result on that thread, unless the
    // check was stopped.
    bool StartCheck(const std::string& directory, std::function<void(int)> done = {});
    // A check asked for by hand (the about box): on a thread of its own,
    // the verified updater in `directory` runs as at start, but offering a
    // skipped release too ("-c"; an updater that predates it, "-s"): it
    // asks only about a release to offer. It is waited for, Stop ending the
    // wait. `done` then gets, on that thread, the last line its run wrote to
    // OrbUpdate.log ("[not-newer] ..."), or an empty line when the run wrote
    // none (no verified updater, it could not start, or another check held
    // its turn). False while one runs, after Stop, or without a thread.
    bool StartCheckByHand(const std::string& directory, std::function<void(const std::string& outcome)> done);
    // Starts one usage report on its own thread with its own copies of the
    // texts. A report that cannot get a thread is dropped.
    void StartReport(const std::string& directory, const std::string& action, const std::string& data);
    // The same for a report whose fate the caller waits for: the thread
    // waits for the statistics program and hands `done` its outcome, on the
    // report's thread (Stopped when Stop came first). False when no thread
    // could be started; `done` is then never called.
    bool StartReport(const std::string& directory, const std::string& action, const std::string& data,
                     std::function<void(ReportOutcome)> done);
    // Aborts the transfer and joins every thread. Nothing starts afterwards.
    void Stop();

private:
    void JoinFinishedReports();

    ISystemCalls& system_;
    TransferState transfer_;
    // Set by Stop: a report thread waiting for the statistics program
    // stops waiting.
    UniqueHandle stopReports_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    bool stopped_ = false;
    std::list<CWorkerThread> reports_;
    CWorkerThread check_;
    CWorkerThread byHand_;
};
