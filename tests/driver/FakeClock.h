#pragma once
// A clock that stands still at whatever moment the test sets, with local
// time equal to UTC, so tests never depend on the machine's time or zone.
// SleepUntil returns at once when the moment has come, otherwise after a
// short real wait (callers re-check the time), so a scheduler thread on this
// clock spins slowly while time stands still.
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

    // The time_t of a local (here: UTC) calendar moment.
    static std::time_t Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        using namespace std::chrono;
        const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                             std::chrono::day{static_cast<unsigned>(day)}};
        return system_clock::to_time_t(time_point(date) + hours(hour) + minutes(minute) + seconds(second));
    }

    void Set(std::time_t t, std::chrono::milliseconds into = std::chrono::milliseconds(0)) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            now_ = std::chrono::system_clock::from_time_t(t) + into;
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
        if (stop.IsSet()) return;
        std::unique_lock<std::mutex> lock(mutex_);
        moved_.wait_for(lock, std::chrono::milliseconds(10), [&] { return now_ >= when; });
    }
    std::tm ToLocal(std::time_t t) override {
        ++conversions;
        std::tm local{};
        gmtime_s(&local, &t);
        return local;
    }

    // How often the local time was converted (once per examined second).
    std::atomic<long> conversions{0};
    std::atomic<long> sleeps{0};

private:
    std::mutex mutex_;
    std::condition_variable moved_;
    time_point now_ = std::chrono::system_clock::from_time_t(Local(2015, 1, 1));
};

}  // namespace testsupport
