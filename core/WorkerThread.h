#pragma once
// A worker thread that is always joined, never detached.
//
// Join waits for the body to end while it handles the messages other
// threads send to this thread's windows: a worker that waits in
// SendMessage for the joining thread (a reminder on its way) is answered
// and can finish, so a stop never waits on a message nobody handles.
#include <functional>
#include <thread>

#include "core/UniqueOwner.h"

class CWorkerThread {
public:
    // Test seam: starts a thread running `body`; empty means std::thread.
    // May throw std::system_error like std::thread does.
    using Starter = std::function<std::thread(std::function<void()> body)>;

    CWorkerThread() = default;
    ~CWorkerThread() { Join(); }
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs `body` on a new thread. With `shellApartment` the thread
    // initialises COM as ShellExecute requires (apartment-threaded, no
    // OLE 1 DDE) for the body's length. False when no thread could be
    // started; a running one is joined first.
    bool Start(std::function<void()> body, bool shellApartment, const Starter& starter = {});
    // True from a successful Start until Join.
    bool Started() const { return thread_.joinable(); }
    // True once the body has returned (the thread may not be joined yet).
    bool Finished() const;
    // Waits for the body to end (answering sent messages meanwhile) and
    // joins. The caller asks the body to end first.
    void Join();

private:
    std::thread thread_;
    UniqueHandle exited_;  // set as the body returns
};
