#pragma once
// The scheduler reads local time through this seam, so tests can set any
// moment.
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
    // local-time conversion; a test clock may use any fixed zone.
    virtual std::tm ToLocal(std::time_t t);
};

// The wall clock of the machine, in its time zone.
IClock& RealClock();
