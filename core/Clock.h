#pragma once
// The scheduler reads local time through this seam, so tests can set any
// moment. Every second here is a 64-bit count: this 32-bit build's time_t
// ends in January 2038, and the program has to go on firing after that.
#include <chrono>
#include <ctime>

class StopEvent;

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::chrono::system_clock::time_point Now() = 0;
    // Sleeps until `when`, or returns early (callers re-check the time), at
    // once when `stop` is set.
    virtual void SleepUntil(std::chrono::system_clock::time_point when, const StopEvent& stop) = 0;
    // The local calendar time of `t`. The real clock uses the runtime's
    // 64-bit local-time conversion; a test clock may use any fixed zone. A
    // time that cannot be converted gives an all-zero tm (day 0), which no
    // stored key matches.
    virtual std::tm ToLocal(std::chrono::sys_seconds t);
};

// The whole second of the clock's present moment.
inline std::chrono::sys_seconds NowSeconds(IClock& clock) {
    return std::chrono::floor<std::chrono::seconds>(clock.Now());
}

// The wall clock of the machine, in its time zone.
IClock& RealClock();
