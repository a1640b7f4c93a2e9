#pragma once
// A clock that stands still at whatever moment the test sets, with local
// time equal to UTC (or, with useRuntimeZone, the runtime's own conversion
// of the zone in TZ), so tests never depend on the machine's time or zone.
//
// How a sleep of the scheduler behaves is the test's choice:
//   Spin:    returns at once when the moment has come, otherwise after a
//            short real wait (callers re-check the time), so a scheduler
//            thread on this clock spins slowly while time stands still;
//   Advance: moves the clock on to the moment slept for, so a thread lives
//            through an hour in a blink (a wake that is set ends the sleep
//            without moving the clock);
//   Block:   waits until the test moves the clock that far or the sleep's
//            event is set.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "core/Clock.h"
#include "core/StopEvent.h"

namespace testsupport {

class FakeClock : public IClock {
public:
    using time_point = std::chrono::system_clock::time_point;
    enum class Sleep { Spin, Advance, Block };

    // The second of a calendar moment in UTC (64-bit, any year).
    static std::chrono::sys_seconds Local(int year, int month, int day, int hour = 0, int minute = 0,
                                          int second = 0) {
        using namespace std::chrono;
        const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                             std::chrono::day{static_cast<unsigned>(day)}};
        return date + hours(hour) + minutes(minute) + seconds(second);
    }

    void Set(std::chrono::sys_seconds t, std::chrono::milliseconds into = std::chrono::milliseconds(0)) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            now_ = time_point(t) + into;
        }
        moved_.notify_all();
    }
    void SetLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        Set(Local(year, month, day, hour, minute, second));
    }
    void Advance(std::chrono::seconds by) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            now_ += by;
        }
        moved_.notify_all();
    }

    time_point Now() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }
    void SleepUntil(time_point when, const StopEvent& stop) override {
        ++sleeps;
        using namespace std::chrono_literals;
        if (stop.IsSet()) return;
        if (sleep == Sleep::Advance) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const time_point limit = advanceLimit_;
                if (when <= limit) {
                    if (now_ < when) now_ = when;
                    return;
                }
                if (now_ < limit) now_ = limit;
            }
            // At the limit the clock stands still: the sleep blocks.
        }
        // Blocking ends when the test moves the clock far enough or the
        // event is set.
        const auto end = std::chrono::steady_clock::now() + (sleep == Sleep::Spin ? 10ms : 20s);
        while (Now() < when && std::chrono::steady_clock::now() < end)
            if (stop.WaitFor(1ms)) return;
    }
    std::tm ToLocal(std::chrono::sys_seconds t) override {
        ++conversions;
        if (useRuntimeZone) return IClock::ToLocal(t);
        std::tm local{};
        const __time64_t seconds = t.time_since_epoch().count();
        if (_gmtime64_s(&local, &seconds) != 0) local = std::tm{};
        return local;
    }

    // In Advance mode the clock is moved no further than this.
    void AdvanceNoFurtherThan(std::chrono::sys_seconds limit) {
        std::lock_guard<std::mutex> lock(mutex_);
        advanceLimit_ = time_point(limit);
    }

    // How often the local time was converted.
    std::atomic<long> conversions{0};
    std::atomic<long> sleeps{0};
    std::atomic<Sleep> sleep{Sleep::Spin};
    // Convert through the runtime's local-time conversion (the program's
    // own), for tests that set TZ.
    std::atomic<bool> useRuntimeZone{false};

private:
    std::mutex mutex_;
    std::condition_variable moved_;
    time_point now_ = time_point(Local(2015, 1, 1));
    time_point advanceLimit_ = time_point::max();
};

// A clock standing still on 2024-01-31 (UTC) until moved by whole days.
class FixedClock : public IClock {
public:
    std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1706700000);  // 2024-01-31
    std::chrono::system_clock::time_point Now() override { return now; }
    void SleepUntil(std::chrono::system_clock::time_point, const StopEvent&) override {}
    void AddDays(int days) { now += std::chrono::hours(24 * days); }
};

}  // namespace testsupport
