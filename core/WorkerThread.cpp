#include "core/WorkerThread.h"

#include <objbase.h>

#include <system_error>

bool CWorkerThread::Start(std::function<void()> body, bool shellApartment, const Starter& starter) {
    Join();
    // Manual reset: Finished and Join may both look at it.
    exited_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE exited = exited_.get();
    auto run = [body = std::move(body), shellApartment, exited] {
        const HRESULT com =
            shellApartment ? CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE) : E_FAIL;
        body();
        if (SUCCEEDED(com)) CoUninitialize();
        if (exited) SetEvent(exited);
    };
    try {
        thread_ = starter ? starter(std::move(run)) : std::thread(std::move(run));
    } catch (const std::system_error&) {
        exited_.reset();
        return false;
    }
    return thread_.joinable();
}

bool CWorkerThread::Finished() const {
    return exited_ && WaitForSingleObject(exited_.get(), 0) == WAIT_OBJECT_0;
}

void CWorkerThread::Join() {
    if (!thread_.joinable()) return;
    if (exited_) {
        HANDLE exited = exited_.get();
        for (;;) {
            const DWORD woke = MsgWaitForMultipleObjects(1, &exited, FALSE, INFINITE, QS_SENDMESSAGE);
            if (woke != WAIT_OBJECT_0 + 1) break;  // ended (or the wait failed: join plainly)
            // Handles the messages sent to this thread's windows; nothing
            // posted is taken from the queue.
            MSG message;
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    thread_.join();
    exited_.reset();
}
