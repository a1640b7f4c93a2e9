#include "core/Clock.h"

#include <windows.h>

#include "core/StopEvent.h"

std::tm IClock::ToLocal(std::chrono::sys_seconds t) {
    std::tm local{};
    // The runtime's 64-bit conversion (it reads TZ as the 32-bit one does);
    // a time it cannot convert stays all zero and so matches no stored key.
    const __time64_t seconds = t.time_since_epoch().count();
    if (_localtime64_s(&local, &seconds) != 0) local = std::tm{};
    return local;
}

namespace {
class SystemClock final : public IClock {
public:
    // Read from the system's 64-bit file time rather than through the
    // runtime's time_t, which this build keeps in 32 bits.
    std::chrono::system_clock::time_point Now() override {
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER ticks;
        ticks.LowPart = now.dwLowDateTime;
        ticks.HighPart = now.dwHighDateTime;
        // 100 ns ticks since 1601-01-01; 11644473600 s from there to 1970.
        constexpr long long kTicksTo1970 = 116444736000000000LL;
        const auto since1970 = std::chrono::duration<long long, std::ratio<1, 10000000>>(
            static_cast<long long>(ticks.QuadPart) - kTicksTo1970);
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(since1970));
    }
    void SleepUntil(std::chrono::system_clock::time_point when, const StopEvent& stop) override {
        // Measured as a relative wait, so a jump of the wall clock during it
        // does not stretch it; waking a millisecond late lands the next pass
        // inside the second it aims at.
        const auto remaining = when - Now();
        if (remaining > std::chrono::system_clock::duration::zero())
            stop.WaitFor(remaining + std::chrono::milliseconds(1));
    }
};
}  // namespace

IClock& RealClock() {
    static SystemClock clock;
    return clock;
}
