// Scheduler figures: the cost of one pass over 10,000 timed tasks (and how
// often it converts the time); the wake-ups and processor time of an idle
// hour with 1,000 tasks, lived through on a fake clock, against the 3,600
// wake-ups of a scheduler that wakes every second; the same on the real
// clock over a shorter stretch, switch on and then off; and the delay from
// a task's due second to the scheduler's call that opens its target (a fake
// system seam: no process starts; bench/due_task.sh times the real program
// from the due second to its target process's start).
//
//   bench_scheduler.exe [idle seconds per phase, default 60] [firings, default 5]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/BenchStore.h"
#include "core/Clock.h"
#include "core/StopEvent.h"
#include "controller/VokimoControl.h"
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
    VokimoControl control(&data.store, {}, {.system = &system, .clock = &clock, .appDirectory = data.Directory()});
    data.Fill(MakeTasks(kTasks, kDue));
    control.TimedTasks().LoadTimedTaskList();

    // Each pass examines one new second; the first is the due one.
    clock.SetLocal(2024, 1, 1, 8, 29, 59);
    control.TimedTasks().CheckTimedTasks();
    const long conversionsBefore = clock.conversions.load();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int pass = 0; pass < kPasses; ++pass) {
        clock.Advance(std::chrono::seconds(1));
        control.TimedTasks().CheckTimedTasks();
    }
    QueryPerformanceCounter(&end);
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    const double perPass = seconds / kPasses;
    std::printf("pass over %d timed tasks: %.3f ms per pass, %.1f ns per task (goal <= 1000 ns)\n", kTasks,
                perPass * 1e3, perPass * 1e9 / kTasks);
    std::printf("local-time conversions per pass (each looks a minute ahead): %.2f\n",
                static_cast<double>(clock.conversions.load() - conversionsBefore) / kPasses);
    std::printf("tasks run over the %d passes: %zu (%d due in the first)\n", kPasses + 1, system.Calls().size(), kDue);
    std::fflush(stdout);
}

// The real clock, counting how often the scheduler sleeps.
class CountingClock final : public IClock {
public:
    std::chrono::system_clock::time_point Now() override { return RealClock().Now(); }
    void SleepUntil(std::chrono::system_clock::time_point when, const StopEvent& stop) override {
        ++sleeps;
        RealClock().SleepUntil(when, stop);
    }
    std::tm ToLocal(std::chrono::sys_seconds t) override {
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

// 1,000 tasks, none due within the coming hours: exact moments of 2015.
TimedTaskList IdleTasks() {
    TimedTaskList tasks = MakeTasks(1000, 0);
    for (TimedTaskRecord& task : tasks) task.TimeType = TimeType::Exact;
    return tasks;
}

// The scheduler's thread, kept by the starter below for its CPU time.
std::atomic<HANDLE> schedulerThread{nullptr};

CWorkerThread::Starter HandleKeepingStarter() {
    schedulerThread = nullptr;
    return [](std::function<void()> body) {
        return std::thread([body] {
            HANDLE own = nullptr;
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &own, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
            schedulerThread = own;
            body();
        });
    };
}

// Starts the scheduler of a controller made with HandleKeepingStarter, and
// returns a handle to its thread.
HANDLE StartWithHandle(VokimoControl& control) {
    std::atomic<HANDLE>& thread = schedulerThread;
    if (!control.TimedTasks().StartScheduler()) return nullptr;
    while (!thread.load()) Sleep(1);
    return thread.load();
}

void IdleHourOnFakeClock() {
    testsupport::FakeSystemCalls system;
    testsupport::FakeClock clock;
    clock.SetLocal(2024, 1, 1, 8, 0, 0);
    clock.sleep = testsupport::FakeClock::Sleep::Advance;
    BenchStore data("hour");
    VokimoControl control(&data.store, {},
                          {.system = &system,
                           .clock = &clock,
                           .appDirectory = data.Directory(),
                           .schedulerThreadStarter = HandleKeepingStarter()});
    data.Fill(IdleTasks());
    control.TimedTasks().LoadTimedTaskList();
    const auto start = NowSeconds(clock);
    clock.AdvanceNoFurtherThan(start + std::chrono::hours(1));
    HANDLE thread = StartWithHandle(control);
    if (!thread) {
        std::printf("the scheduler thread could not start\n");
        return;
    }
    while (NowSeconds(clock) < start + std::chrono::hours(1)) Sleep(1);
    Sleep(50);  // the thread sleeps at the hour's end now
    const long wakeUps = clock.sleeps.load();
    const double cpu = ThreadCpu(thread);
    control.TimedTasks().StopScheduler();
    CloseHandle(thread);
    std::printf("idle hour, 1000 tasks, fake clock: %ld wake-ups (a scheduler waking every second: 3600), "
                "%.1f ms scheduler CPU for the hour's passes, %ld local-time conversions\n",
                wakeUps, cpu * 1e3, clock.conversions.load());
}

// The processor time of an idle hour's passes, measured precisely on the
// calling thread: the passes as the scheduler plans them, against a pass
// at every second as a scheduler that wakes each second makes.
void IdleHourPassTime() {
    auto hour = [](bool everySecond, int& passes) {
        testsupport::FakeSystemCalls system;
        testsupport::FakeClock clock;
        BenchStore data(everySecond ? "each" : "plan");
        VokimoControl control(&data.store, {}, {.system = &system, .clock = &clock, .appDirectory = data.Directory()});
        data.Fill(IdleTasks());
        control.TimedTasks().LoadTimedTaskList();
        clock.SetLocal(2024, 1, 1, 8, 0, 0);
        const auto end = NowSeconds(clock) + std::chrono::hours(1);
        LARGE_INTEGER frequency, start, stop;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        passes = 0;
        while (NowSeconds(clock) <= end) {
            control.TimedTasks().CheckTimedTasks();
            ++passes;
            if (everySecond)
                clock.Advance(std::chrono::seconds(1));
            else
                clock.Set(control.TimedTasks().NextSchedulerWake());
        }
        QueryPerformanceCounter(&stop);
        return static_cast<double>(stop.QuadPart - start.QuadPart) * 1e3 / frequency.QuadPart;
    };
    int planned = 0, each = 0;
    const double plannedMs = hour(false, planned);
    const double eachMs = hour(true, each);
    std::printf("an idle hour's passes, 1000 tasks: %d planned passes take %.1f ms; a pass every second, %d passes, "
                "%.1f ms\n",
                planned, plannedMs, each, eachMs);
}

// The first pass after a week away, with `count` daily reminders (each
// missed seven times) beside 1,000 other tasks: the look-back, the list of
// missed reminders and their one write to the journal.
void LookBackAfterAWeek(int count) {
    testsupport::FakeSystemCalls system;
    testsupport::FakeClock clock;
    BenchStore data("lookback");
    TimedTaskList tasks = IdleTasks();
    for (int i = 0; i < count; ++i) {
        TimedTaskRecord task = tasks.front();
        task.Name = "提醒 " + std::to_string(i);
        task.ModeType = ModeType::Pop;
        task.TimeType = TimeType::Daily;
        char time[16];
        std::snprintf(time, sizeof time, "%02d-%02d-00", (i / 60) % 24, i % 60);
        task.ExactTime = time;
        tasks.push_back(task);
    }
    clock.SetLocal(2024, 1, 1, 8, 0, 0);
    {
        VokimoControl first(&data.store, {}, {.system = &system, .clock = &clock, .appDirectory = data.Directory()});
        data.Fill(tasks);
        first.TimedTasks().LoadTimedTaskList();
        first.TimedTasks().CheckTimedTasks();
    }  // its stop keeps 08:00
    clock.SetLocal(2024, 1, 8, 8, 0, 0);
    VokimoControl control(&data.store, {}, {.system = &system, .clock = &clock, .appDirectory = data.Directory()});
    control.TimedTasks().LoadTimedTaskList();
    LARGE_INTEGER frequency, start, stop;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    control.TimedTasks().CheckTimedTasks();
    QueryPerformanceCounter(&stop);
    std::printf("first pass after a week away, %d daily reminders and 1000 other tasks: %.1f ms\n", count,
                static_cast<double>(stop.QuadPart - start.QuadPart) * 1e3 / frequency.QuadPart);
}

void IdleCpu(int seconds) {
    testsupport::FakeSystemCalls system;  // nothing is due, but nothing real runs either
    CountingClock clock;
    BenchStore data("idle");
    VokimoControl control(&data.store, {},
                          {.system = &system,
                           .clock = &clock,
                           .appDirectory = data.Directory(),
                           .schedulerThreadStarter = HandleKeepingStarter()});
    data.Fill(IdleTasks());
    control.TimedTasks().LoadTimedTaskList();
    HANDLE thread = StartWithHandle(control);
    if (!thread) {
        std::printf("the scheduler thread could not start\n");
        return;
    }
    Calibrate(GetCurrentThread());

    for (bool on : {true, false}) {
        control.TimedTasks().SetTimedTasksEnabled(on);
        Sleep(1500);  // let the switch take effect
        const double threadBefore = ThreadCpu(thread);
        const double processBefore = ProcessCpu();
        const long sleepsBefore = clock.sleeps.load();
        const DWORD wallBefore = GetTickCount();
        Sleep(static_cast<DWORD>(seconds) * 1000);
        const double wall = (GetTickCount() - wallBefore) / 1000.0;
        // The counters tick in steps of about 10 ms here; a difference
        // below one step can come out a hair under zero.
        const double threadCpu = std::max(0.0, ThreadCpu(thread) - threadBefore);
        const double processCpu = std::max(0.0, ProcessCpu() - processBefore);
        const long wakeUps = clock.sleeps.load() - sleepsBefore;
        std::printf("idle, 1000 tasks, real clock, switch %s, %.0f s: scheduler thread %.1f ms CPU, process %.1f ms; "
                    "%ld wake-ups; per hour: %.0f wake-ups, %.1f ms scheduler CPU\n",
                    on ? "on " : "off", wall, threadCpu * 1e3, processCpu * 1e3, wakeUps, wakeUps * 3600.0 / wall,
                    threadCpu * 1e3 * 3600.0 / wall);
        std::fflush(stdout);
    }
    control.TimedTasks().StopScheduler();
    CloseHandle(thread);
}

// The system seam that notes when the scheduler started each target.
class TimedSystemCalls final : public testsupport::FakeSystemCalls {
public:
    std::intptr_t ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                               const std::string& directory, int show) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            started.push_back(RealClock().Now());
        }
        return FakeSystemCalls::ShellExecute(verb, file, parameters, directory, show);
    }
    std::mutex mutex;
    std::vector<std::chrono::system_clock::time_point> started;
};

// Daily tasks due a few whole seconds apart, on the real clock, beside
// 1,000 others; the delay is from the start of each due second to the call
// of the fake ShellExecute that would open the target.
void FiringDelay(int firings) {
    using namespace std::chrono;
    TimedSystemCalls system;
    BenchStore data("delay");
    VokimoControl control(&data.store, {}, {.system = &system, .clock = &RealClock(), .appDirectory = data.Directory()});
    TimedTaskList tasks = IdleTasks();
    std::vector<sys_seconds> dueAt;
    const sys_seconds first = NowSeconds(RealClock()) + seconds(3);
    for (int i = 0; i < firings; ++i) {
        const sys_seconds due = first + seconds(3 * i);
        const std::tm local = RealClock().ToLocal(due);
        char time[16];
        std::snprintf(time, sizeof time, "%02d-%02d-%02d", local.tm_hour, local.tm_min, local.tm_sec);
        TimedTaskRecord task = tasks.front();
        task.Name = "due " + std::to_string(i);
        task.TimeType = TimeType::Daily;
        task.ExactTime = time;
        tasks.push_back(task);
        dueAt.push_back(due);
    }
    data.Fill(tasks);
    control.TimedTasks().LoadTimedTaskList();
    if (!control.TimedTasks().StartScheduler()) {
        std::printf("the scheduler thread could not start\n");
        return;
    }
    const auto end = steady_clock::now() + seconds(3 * firings + 5);
    while (steady_clock::now() < end) {
        {
            std::lock_guard<std::mutex> lock(system.mutex);
            if (system.started.size() >= dueAt.size()) break;
        }
        Sleep(50);
    }
    control.TimedTasks().StopScheduler();
    std::lock_guard<std::mutex> lock(system.mutex);
    double worst = 0, sum = 0;
    for (std::size_t i = 0; i < system.started.size() && i < dueAt.size(); ++i) {
        const double ms = duration<double, std::milli>(system.started[i] - time_point<system_clock>(dueAt[i])).count();
        worst = std::max(worst, ms);
        sum += ms;
    }
    std::printf("due second to the scheduler's call of a fake ShellExecute (no process starts; the real program's "
                "figure: due_task), %zu of %d firings, 1000 other tasks: mean %.1f ms, worst %.1f ms\n",
                system.started.size(), firings, system.started.empty() ? 0.0 : sum / system.started.size(), worst);
    // A firing that never came counts as missed, whatever the others took.
    const bool allFired = system.started.size() >= static_cast<std::size_t>(firings);
    std::printf("goal: due second to the scheduler's call of a fake ShellExecute, slowest of %d (%zu fired): %.1f ms "
                "(goal <= 100 ms) %s\n",
                firings, system.started.size(), worst, allFired && worst <= 100.0 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    PassCost();
    IdleHourOnFakeClock();
    IdleHourPassTime();
    LookBackAfterAWeek(200);
    FiringDelay(argc > 2 ? std::atoi(argv[2]) : 5);
    IdleCpu(argc > 1 ? std::atoi(argv[1]) : 60);
    return 0;
}
