#include "core/Clock.h"

#include "core/StopEvent.h"

std::tm IClock::ToLocal(std::time_t t) {
    std::tm local{};
    // The runtime's local-time conversion; a time it cannot convert stays
    // all zero and so matches no stored key.
    localtime_s(&local, &t);
    return local;
}

namespace {
class SystemClock final : public IClock {
public:
    std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }
    void SleepUntil(std::chrono::system_clock::time_point when, const StopEvent& stop) override {
        // Measured as a relative wait, so a jump of the wall clock during it
        // does not stretch it; waking a millisecond late lands the next pass
        // inside the second it aims at.
        const auto remaining = when - std::chrono::system_clock::now();
        if (remaining > std::chrono::system_clock::duration::zero())
            stop.WaitFor(remaining + std::chrono::milliseconds(1));
    }
};
}  // namespace

IClock& RealClock() {
    static SystemClock clock;
    return clock;
}
