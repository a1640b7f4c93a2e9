// Scheduler figures: the cost of one pass over 10,000 timed tasks (and how
// often it formats the time), and the processor time the scheduler thread
// uses in 60 s with 1,000 tasks, switch on and then off.
//
//   bench_scheduler.exe [idle seconds per phase, default 60]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/BenchStore.h"
#include "core/Clock.h"
#include "core/StopEvent.h"
#include "core/VokimoControl.h"
#include "tests/driver/FakeClock.h"
#include "tests/driver/FakeSystemCalls.h"

namespace {

// Five kinds of task, in equal shares; `due` of them fire at 08:30:00.
TimedTaskList MakeTasks(int count, int due) {
    static const char* const types[] = {TimeType::Daily, TimeType::Weekly, TimeType::Monthly, TimeType::Yearly,
                                        TimeType::Exact};
    TimedTaskList tasks;
    for (int i = 0; i < count; ++i) {
        TimedTaskRecord task;
        task.Name = "任务 " + std::to_string(i);
        task.Comments = "提醒内容 " + std::to_string(i);
        task.Execute = "C:\\Program Files\\Some Program\\program.exe";
        task.Value = kNoParameters;
        task.Type = LinkType::File;
        task.ModeType = ModeType::Execute;
        task.TimeType = types[i % 5];
        char time[16];
        std::snprintf(time, sizeof time, "%02d-%02d-00", (i / 60) % 24, i % 60);
        task.ExactTime = i < due ? "08-30-00" : time;
        task.Year = "2015";
        task.Month = "10";
        task.Day = "01";
        task.Week = "1`3`5";
        if (i < due) task.TimeType = TimeType::Daily;
        tasks.push_back(task);
    }
    return tasks;
}

double Seconds(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<double>(value.QuadPart) / 1e7;
}

double ThreadCpu(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return -1;
    return Seconds(kernel) + Seconds(user);
}

double ProcessCpu() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
    return Seconds(kernel) + Seconds(user);
}

void PassCost() {
    constexpr int kTasks = 10000;
    constexpr int kDue = 10;
    constexpr int kPasses = 300;
    testsupport::FakeSystemCalls system;
    testsupport::FakeClock clock;
    BenchStore data("pass");
    VokimoControl control(&data.store, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, system, clock, data.Directory());
    data.Fill(MakeTasks(kTasks, kDue));
    control.LoadTimedTaskList();

    // Each pass examines one new second; the first is the due one.
    clock.SetLocal(2024, 1, 1, 8, 29, 59);
    control.CheckTimedTasks();
    const long conversionsBefore = clock.conversions.load();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int pass = 0; pass < kPasses; ++pass) {
        clock.Advance(std::chrono::seconds(1));
        control.CheckTimedTasks();
    }
    QueryPerformanceCounter(&end);
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    const double perPass = seconds / kPasses;
    std::printf("pass over %d timed tasks: %.3f ms per pass, %.1f ns per task (goal <= 1000 ns)\n", kTasks,
                perPass * 1e3, perPass * 1e9 / kTasks);
    std::printf("time formattings per pass: %.2f (goal 1)\n",
                static_cast<double>(clock.conversions.load() - conversionsBefore) / kPasses);
    std::printf("tasks run over the %d passes: %zu (%d due in the first)\n", kPasses + 1, system.Calls().size(), kDue);
    std::fflush(stdout);
}

// The real clock, counting how often the scheduler sleeps and formats.
class CountingClock final : public IClock {
public:
    std::chrono::system_clock::time_point Now() override { return RealClock().Now(); }
    void SleepUntil(std::chrono::system_clock::time_point when, const StopEvent& stop) override {
        ++sleeps;
        RealClock().SleepUntil(when, stop);
    }
    std::tm ToLocal(std::time_t t) override {
        ++conversions;
        return RealClock().ToLocal(t);
    }
    std::atomic<long> sleeps{0};
    std::atomic<long> conversions{0};
};

// Shows that the processor-time counters see work at all: a busy loop of
// 200 ms on this thread.
void Calibrate(HANDLE self) {
    const double before = ThreadCpu(self);
    const DWORD start = GetTickCount();
    volatile unsigned spin = 0;
    while (GetTickCount() - start < 200) spin = spin + 1;
    std::printf("calibration: a 200 ms busy loop measures %.1f ms of thread CPU\n", (ThreadCpu(self) - before) * 1e3);
}

void IdleCpu(int seconds) {
    testsupport::FakeSystemCalls system;  // nothing is due, but nothing real runs either
    CountingClock clock;
    BenchStore data("idle");
    VokimoControl control(&data.store, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, system, clock, data.Directory());
    TimedTaskList tasks = MakeTasks(1000, 0);
    for (TimedTaskRecord& task : tasks) {
        task.TimeType = TimeType::Exact;  // moments of 2015: never due now
    }
    data.Fill(tasks);
    control.LoadTimedTaskList();

    HANDLE thread = nullptr;
    control.SetSchedulerThreadStarter([&](std::function<void()> body) {
        return std::thread([&thread, body] {
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
            body();
        });
    });
    if (!control.StartScheduler()) {
        std::printf("the scheduler thread could not start\n");
        return;
    }
    while (!thread) Sleep(1);
    Calibrate(GetCurrentThread());

    for (bool on : {true, false}) {
        control.SetTimedTasksEnabled(on);
        Sleep(1500);  // let the switch take effect
        const double threadBefore = ThreadCpu(thread);
        const double processBefore = ProcessCpu();
        const long sleepsBefore = clock.sleeps.load();
        const long passesBefore = clock.conversions.load();
        const DWORD wallBefore = GetTickCount();
        Sleep(static_cast<DWORD>(seconds) * 1000);
        const double wall = (GetTickCount() - wallBefore) / 1000.0;
        // The counters tick in steps of about 10 ms here; a difference
        // below one step can come out a hair under zero.
        const double threadCpu = std::max(0.0, ThreadCpu(thread) - threadBefore);
        const double processCpu = std::max(0.0, ProcessCpu() - processBefore);
        std::printf("idle, 1000 tasks, switch %s, %.0f s: scheduler thread %.1f ms CPU (%.4f %% of a core), "
                    "process %.1f ms; %ld wake-ups, %ld seconds examined\n",
                    on ? "on " : "off", wall, threadCpu * 1e3, threadCpu / wall * 100, processCpu * 1e3,
                    clock.sleeps.load() - sleepsBefore, clock.conversions.load() - passesBefore);
        std::fflush(stdout);
    }
    control.StopScheduler();
    CloseHandle(thread);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    PassCost();
    IdleCpu(argc > 1 ? std::atoi(argv[1]) : 60);
    return 0;
}
