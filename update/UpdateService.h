#pragma once
// The update service: the update thread with its transfer and abort, and
// the short usage-report threads. Every thread it starts is joined by Stop,
// which first aborts the transfer so a stalled download cannot hold it.
#include <functional>
#include <list>
#include <string>

#include "core/WorkerThread.h"
#include "update/Transfer.h"

class ISystemCalls;

class CUpdateService {
public:
    explicit CUpdateService(ISystemCalls& system) : system_(system) {}
    ~CUpdateService() { Stop(); }
    CUpdateService(const CUpdateService&) = delete;
    CUpdateService& operator=(const CUpdateService&) = delete;

    // The check itself, on the calling thread: the update server from the
    // settings, the updater in `directory`.
    int RunCheck(const std::string& directory);
    // Runs the check once on the update thread; false when it already ran
    // or no thread could be started (then there is simply no update).
    // `done`, when given, gets RunCheck's result on that thread, unless the
    // check was stopped.
    bool StartCheck(const std::string& directory, std::function<void(int)> done = {});
    // Starts one usage report on its own thread with its own copies of the
    // texts. A report that cannot get a thread is dropped.
    void StartReport(const std::string& directory, const std::string& action, const std::string& data);
    // Aborts the transfer and joins every thread. Nothing starts afterwards.
    void Stop();

private:
    void JoinFinishedReports();

    ISystemCalls& system_;
    TransferState transfer_;
    bool stopped_ = false;
    std::list<CWorkerThread> reports_;
    CWorkerThread check_;
};
