// Scheduler passes on a clock the tests set: what fires, in which order,
// that no second is skipped or fired twice, and how the thread waits.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "lists/TimedTaskList.h"
#include "scheduling/Scheduler.h"
#include "tests/driver/ControllerRig.h"

using namespace testsupport;
using namespace std::chrono_literals;
using Files = std::vector<std::string>;

namespace {

// Polls `done` for up to `timeout` of real time.
template <class Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds timeout = 5s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TimedTaskRecord Daily(std::string name, std::string exactTime, std::string mode = ModeType::Execute) {
    return MakeTask(name, std::move(exactTime), std::move(mode), LinkType::File, "C:\\" + name);
}

}  // namespace

TEST(SchedulerPass, RunsTheTasksDueThisSecondInListOrder) {
    ControllerRig rig;
    TimedTaskRecord weekly = Daily("monday", "08-30-00");
    weekly.TimeType = TimeType::Weekly;
    weekly.Week = "1`3";
    TimedTaskRecord damaged = Daily("damaged", "08-30-00");
    damaged.TimeType = "";
    rig.SeedTimedTasks({Daily("first", "08-30-00"), Daily("later", "08-31-00"), damaged, weekly,
                              Daily("last", "08-30-00")});
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);  // a Monday
    EXPECT_EQ(rig.control.CheckTimedTasks(), 1);
    EXPECT_EQ(rig.system.OpenedFiles(), (Files{"C:\\first", "C:\\monday", "C:\\last"}));
}

TEST(SchedulerPass, ExaminesTheSecondsALatePassMissed) {
    ControllerRig rig;
    rig.SeedTimedTasks({Daily("due", "08-30-00"), Daily("next minute", "08-31-00")});
    rig.clock.SetLocal(2024, 1, 1, 8, 29, 58);
    rig.control.CheckTimedTasks();
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 3);  // 08:29:59 .. 08:30:02 had no pass
    rig.control.CheckTimedTasks();
    EXPECT_EQ(rig.system.OpenedFiles(), Files{"C:\\due"});
}

TEST(SchedulerPass, NeverFiresASecondTwice) {
    ControllerRig rig;
    rig.SeedTimedTasks({Daily("due", "08-30-00")});
    rig.clock.Set(FakeClock::Local(2024, 1, 1, 8, 30, 0), 10ms);
    rig.control.CheckTimedTasks();
    rig.clock.Set(FakeClock::Local(2024, 1, 1, 8, 30, 0), 990ms);  // the same second again
    rig.control.CheckTimedTasks();
    rig.clock.SetLocal(2024, 1, 1, 8, 29, 58);  // the clock steps back a little
    rig.control.CheckTimedTasks();
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    rig.control.CheckTimedTasks();
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 1);
    rig.control.CheckTimedTasks();
    EXPECT_EQ(rig.system.OpenedFiles(), Files{"C:\\due"});
}

TEST(SchedulerPass, FiresNoBacklogAfterAJumpOfTheClock) {
    struct Case {
        const char* what;
        std::chrono::sys_seconds previous;
        std::chrono::sys_seconds now;
        Files fired;
    } cases[] = {
        {"120 s late: caught up", FakeClock::Local(2024, 1, 1, 8, 28, 30), FakeClock::Local(2024, 1, 1, 8, 30, 30),
         {"C:\\at 08:30"}},
        {"121 s late: a jump", FakeClock::Local(2024, 1, 1, 8, 28, 29), FakeClock::Local(2024, 1, 1, 8, 30, 30), {}},
        {"an hour ahead: only the current second", FakeClock::Local(2024, 1, 1, 8, 0, 0),
         FakeClock::Local(2024, 1, 1, 9, 0, 0), {"C:\\at 09:00"}},
        {"an hour back: the current second", FakeClock::Local(2024, 1, 1, 10, 0, 0),
         FakeClock::Local(2024, 1, 1, 9, 0, 0), {"C:\\at 09:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        rig.SeedTimedTasks({Daily("at 08:30", "08-30-00"), Daily("at 09:00", "09-00-00")});
        rig.clock.Set(c.previous);
        rig.control.CheckTimedTasks();
        rig.clock.Set(c.now);
        rig.control.CheckTimedTasks();
        EXPECT_EQ(rig.system.OpenedFiles(), c.fired);
    }
}

TEST(SchedulerPass, ConvertsTheTimeAFewTimesAPassWhateverTheNumberOfTasks) {
    auto conversions = [](int count) {
        ControllerRig rig;
        TimedTaskList tasks;
        for (int i = 0; i < count; ++i) tasks.push_back(Daily("t" + std::to_string(i), "23-59-00"));
        rig.SeedTimedTasks(tasks);
        rig.clock.SetLocal(2024, 1, 1, 8, 0, 0);
        rig.control.CheckTimedTasks();
        rig.clock.SetLocal(2024, 1, 1, 8, 0, 3);
        rig.control.CheckTimedTasks();
        return rig.clock.conversions.load();
    };
    const long one = conversions(1);
    EXPECT_EQ(conversions(50), one);
    // One conversion per minute examined or looked ahead, and the step into it.
    EXPECT_LE(one, 8);
}

TEST(SchedulerPass, FollowsTheListAsTheMainThreadChangesIt) {
    ControllerRig rig;
    rig.SeedTimedTasks({Daily("deleted", "08-30-00")});
    rig.clock.SetLocal(2024, 1, 1, 8, 29, 59);
    rig.control.CheckTimedTasks();
    rig.control.RemoveTimedTasks("deleted");
    ASSERT_EQ(rig.control.CreateTimedTask(Daily("added", "08-30-00")), 1);
    TimedTaskRecord exact = Daily("once", "08-30-00");
    exact.TimeType = TimeType::Exact;
    exact.Year = "2024";
    exact.Month = "01";
    exact.Day = "01";
    ASSERT_EQ(rig.control.CreateTimedTask(exact), 1);
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    rig.control.CheckTimedTasks();
    rig.clock.SetLocal(2024, 1, 2, 8, 30, 0);
    rig.control.CheckTimedTasks();
    EXPECT_EQ(rig.system.OpenedFiles(), (Files{"C:\\added", "C:\\once", "C:\\added"}));
    EXPECT_EQ(rig.control.TimedTasks().size(), 2u);  // the exact task stays
}

TEST(SchedulerThread, StartsOnceAndReportsAThreadThatCannotStart) {
    {
        ControllerRig rig;
        int starts = 0;
        rig.control.SetSchedulerThreadStarter([&](std::function<void()> body) {
            ++starts;
            return std::thread(std::move(body));
        });
        EXPECT_TRUE(rig.control.StartScheduler());
        EXPECT_TRUE(rig.control.StartScheduler());
        EXPECT_EQ(starts, 1);
    }
    ControllerRig rig;
    rig.control.SetSchedulerThreadStarter([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    EXPECT_FALSE(rig.control.StartScheduler());
}

TEST(SchedulerThread, SwitchOffFiresNothingAndOnResumesWithoutBacklog) {
    ControllerRig rig;
    rig.SeedTimedTasks({Daily("while off", "08-30-00"), Daily("after", "08-31-00")});
    rig.control.SetTimedTasksEnabled(false);
    rig.clock.SetLocal(2024, 1, 1, 8, 29, 59);
    ASSERT_TRUE(rig.control.StartScheduler());
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    // The thread keeps waking up but runs no pass.
    const long sleeps = rig.clock.sleeps.load();
    ASSERT_TRUE(WaitFor([&] { return rig.clock.sleeps.load() > sleeps + 5; }));
    EXPECT_EQ(rig.clock.conversions.load(), 0);

    rig.clock.SetLocal(2024, 1, 1, 8, 30, 5);
    rig.control.SetTimedTasksEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return rig.clock.conversions.load() >= 1; }));
    rig.clock.SetLocal(2024, 1, 1, 8, 31, 0);
    ASSERT_TRUE(rig.system.WaitForCalls(1));
    rig.control.StopScheduler();
    // 08:30:00 passed while the switch was off and never fired.
    EXPECT_EQ(rig.system.OpenedFiles(), Files{"C:\\after"});
}

namespace {

// A timed-task page with a real window on the test's thread: ShowReminder
// sends WM_USER+1 with the task's address, as the real page does, and the
// window handles it only when the test pumps messages.
class ReminderWindowView : public FakeTimerView {
public:
    ReminderWindowView() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TikoraTestReminderWindow";
        RegisterClassA(&windowClass);  // already registered by an earlier test: fine
        window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ReminderWindowView() { DestroyWindow(window); }

    long ShowReminder(const TimedTaskRecord* task) override {
        sending = true;
        return static_cast<long>(SendMessageA(window, WM_USER + 1, reinterpret_cast<WPARAM>(task), 0));
    }

    void Pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }

    HWND window = nullptr;
    std::atomic<bool> sending{false};
    std::vector<std::string> shown;       // handled on the test's thread
    std::function<void()> whileShowing;   // runs inside the handler

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_USER + 1) return DefWindowProcA(window, message, wParam, lParam);
        auto* self = reinterpret_cast<ReminderWindowView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        self->shown.push_back(reinterpret_cast<const TimedTaskRecord*>(wParam)->Name);
        if (self->whileShowing) self->whileShowing();
        return 0;
    }
};

}  // namespace

TEST(SchedulerThread, WaitsForTheMainThreadToShowAReminderBeforeGoingOn) {
    BasicControllerRig<FakeShortcutView, ReminderWindowView> rig;
    rig.SeedTimedTasks({Daily("remind", "08-30-00", ModeType::Pop), Daily("after", "08-30-00")});
    // The main thread changes the list while the scheduler waits for it: the
    // scheduler must not be holding the list's mutex then.
    bool changedWhileShowing = false;
    rig.timerPage.whileShowing = [&] {
        rig.control.RemoveTimedTasks("remind");
        changedWhileShowing = true;
    };
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    ASSERT_TRUE(rig.control.StartScheduler());

    ASSERT_TRUE(WaitFor([&] { return rig.timerPage.sending.load(); }));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(rig.system.Calls().empty()) << "the next task ran before the reminder was shown";
    EXPECT_TRUE(rig.timerPage.shown.empty());

    rig.timerPage.Pump();
    EXPECT_EQ(rig.timerPage.shown, std::vector<std::string>{"remind"});
    EXPECT_TRUE(changedWhileShowing);
    ASSERT_TRUE(rig.system.WaitForCalls(1));
    EXPECT_EQ(rig.system.OpenedFiles(), Files{"C:\\after"});
    rig.control.StopScheduler();
}

namespace {
// A clock whose next second never comes: its sleep ends only on a stop.
class StoppedClock : public FakeClock {
public:
    void SleepUntil(time_point, const StopEvent& stop) override {
        ++sleeps;
        stop.WaitFor(std::chrono::hours(1));
    }
};
}  // namespace

TEST(SchedulerThread, StopWakesItsSleepAtOnce_AndJoinsTheThread) {
    StoppedClock clock;
    CTimedTaskList tasks(nullptr);
    CScheduler scheduler(clock, tasks, [](const TimedTaskRecord&) {});
    ASSERT_TRUE(scheduler.Start());
    ASSERT_TRUE(WaitFor([&] { return clock.sleeps.load() == 1; }));
    // Without the wake-up this would wait an hour for the sleep to end.
    scheduler.Stop();
    EXPECT_EQ(clock.sleeps.load(), 1);
    EXPECT_TRUE(scheduler.Stopping());
    // It starts again after a stop.
    ASSERT_TRUE(scheduler.Start());
    ASSERT_TRUE(WaitFor([&] { return clock.sleeps.load() == 2; }));
}

TEST(SchedulerThread, StopMidPass_AnswersTheReminderOnItsWay_AndRunsNothingAfterIt) {
    BasicControllerRig<FakeShortcutView, ReminderWindowView> rig;
    rig.SeedTimedTasks({Daily("remind", "08-30-00", ModeType::Pop), Daily("after", "08-30-00")});
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    ASSERT_TRUE(rig.control.StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return rig.timerPage.sending.load(); }));
    // The main thread stops without pumping its queue: the join answers the
    // sent reminder itself, so the stop cannot hang on it.
    rig.control.StopScheduler();
    EXPECT_EQ(rig.timerPage.shown, std::vector<std::string>{"remind"});
    EXPECT_TRUE(rig.system.Calls().empty()) << "the task after the reminder ran after the stop";
}

namespace {
// The timed-task page as the program's page reads the reminder message: it
// asks the controller for the record instead of reading wParam.
class TrustingNoPointerView : public ReminderWindowView {
public:
    VokimoControl* owner = nullptr;
    std::vector<std::string> taken;
    bool foreignAccepted = false;
    long ShowReminder(const TimedTaskRecord* task) override {
        whileShowing = [this, task] {
            TimedTaskRecord copy;
            if (owner->TakeReminder(task, copy)) taken.push_back(copy.Name);
            const TimedTaskRecord foreign = *task;
            TimedTaskRecord ignored;
            foreignAccepted = foreignAccepted || owner->TakeReminder(&foreign, ignored) ||
                              owner->TakeReminder(reinterpret_cast<const void*>(0x1234), ignored);
        };
        return ReminderWindowView::ShowReminder(task);
    }
};
}  // namespace

TEST(SchedulerThread, ThePageGetsOnlyTheReminderTheControllerIsSending) {
    BasicControllerRig<FakeShortcutView, TrustingNoPointerView> rig;
    rig.timerPage.owner = &rig.control;
    rig.SeedTimedTasks({Daily("remind", "08-30-00", ModeType::Pop)});
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    ASSERT_TRUE(rig.control.StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return rig.timerPage.sending.load(); }));
    rig.timerPage.Pump();
    EXPECT_EQ(rig.timerPage.taken, std::vector<std::string>{"remind"});
    EXPECT_FALSE(rig.timerPage.foreignAccepted) << "an address the controller did not send was read";
    rig.control.StopScheduler();
    TimedTaskRecord late;
    EXPECT_FALSE(rig.control.TakeReminder(nullptr, late));
}

TEST(SchedulerThread, RunsItsTasksInTheShellsApartment) {
    FakeClock clock;
    testsupport::TempDir dir("apartment");
    CConfigStore store;
    store.Initialise(dir.Path());
    ASSERT_EQ(store.AddTimedTask(Daily("due", "08-30-00")), 1);
    CTimedTaskList tasks(&store);
    tasks.Load();
    std::atomic<long> answer{E_UNEXPECTED};
    CScheduler scheduler(clock, tasks, [&](const TimedTaskRecord&) {
        const HRESULT seen = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        if (SUCCEEDED(seen)) CoUninitialize();
        answer = seen;
    });
    clock.SetLocal(2024, 1, 1, 8, 30, 0);
    ASSERT_TRUE(scheduler.Start());
    ASSERT_TRUE(WaitFor([&] { return answer.load() != E_UNEXPECTED; }));
    scheduler.Stop();
    EXPECT_EQ(answer.load(), S_FALSE) << "ShellExecute needs the thread in a single-threaded apartment";
}
