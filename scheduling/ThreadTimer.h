#pragma once
// A timer of the calling thread's message loop, without a window: `tick`
// runs on that thread every `interval` while it handles its messages (a
// modal dialog's or a message box's loop counts). For work that must stay on
// the thread that owns the windows, such as registering hotkeys.
#include <chrono>
#include <cstdint>
#include <functional>

class CThreadTimer {
public:
    CThreadTimer() = default;
    ~CThreadTimer() { Stop(); }
    CThreadTimer(const CThreadTimer&) = delete;
    CThreadTimer& operator=(const CThreadTimer&) = delete;

    // (Re)starts it; false when the system had no timer to give.
    bool Start(std::chrono::milliseconds interval, std::function<void()> tick);
    void Stop();
    bool Running() const { return id_ != 0; }
    // What the timer does when it fires; also callable at once.
    void Tick() const;

private:
    std::uintptr_t id_ = 0;
    std::function<void()> tick_;
};
