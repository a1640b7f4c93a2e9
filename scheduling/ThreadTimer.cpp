#include "scheduling/ThreadTimer.h"

#include <windows.h>

#include <map>

namespace {
// The running timers by the id the system gave them. Timers without a
// window are told apart only by that id; each thread sees only its own.
thread_local std::map<UINT_PTR, CThreadTimer*> running;

VOID CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
    const auto found = running.find(id);
    if (found != running.end()) found->second->Tick();  // else stopped while its message waited
}
}  // namespace

bool CThreadTimer::Start(std::chrono::milliseconds interval, std::function<void()> tick) {
    Stop();
    const UINT ms = static_cast<UINT>(interval.count() > 0 ? interval.count() : 1);
    const UINT_PTR id = SetTimer(nullptr, 0, ms, Fire);
    if (id == 0) return false;
    id_ = id;
    tick_ = std::move(tick);
    running[id] = this;
    return true;
}

void CThreadTimer::Stop() {
    if (id_ == 0) return;
    KillTimer(nullptr, id_);
    running.erase(id_);
    id_ = 0;
    tick_ = nullptr;
}

void CThreadTimer::Tick() const {
    // A copy: the tick may stop or restart this timer.
    const std::function<void()> tick = tick_;
    if (tick) tick();
}
