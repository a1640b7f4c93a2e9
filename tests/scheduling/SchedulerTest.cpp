// Scheduler passes on a clock the tests set: what fires, in which order,
// that no second is skipped or fired twice, and how the thread waits.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "controller/ReminderMailbox.h"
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

// The path is "C:\\" plus the name, so the list a test gets from OpenedFiles tells which tasks
// fired. The name is not moved, because the same call also builds the path from it and arguments
// have no fixed order of evaluation.
TimedTaskRecord Daily(std::string name, std::string exactTime, std::string mode = ModeType::Execute) {
    return MakeTask(name, std::move(exactTime), std::move(mode), LinkType::File, "C:\\" + name);
}

}  // namespace

TEST(SchedulerPass, RunsTheTasksDueThisSecondInListOrder) {
    ControllerRig rig;
    TimedTaskRecord weekly = Daily("monday", "08-30-00");
    weekly.TimeType = TimeType::Weekly;
    // The days are a list divided by backticks. 1 is Monday, the day the clock is set to, so the
    // task is due although 3 is listed as well.
    weekly.Week = "1`3";
    TimedTaskRecord damaged = Daily("damaged", "08-30-00");
    damaged.TimeType = "";
    rig.SeedTimedTasks({Daily("first", "08-30-00"), Daily("later", "08-31-00"), damaged, weekly,
                              Daily("last", "08-30-00")});
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);  // a Monday
    // Three tasks fire in this pass, so the 1 returned is not a count of them.
    EXPECT_EQ(rig.control.TimedTasks().CheckTimedTasks(), 1);
    EXPECT_EQ(rig.system.OpenedFiles(), (Files{"C:\\first", "C:\\monday", "C:\\last"}));
}

TEST(SchedulerPass, ExaminesTheSecondsALatePassMissed) {
    ControllerRig rig;
    rig.SeedTimedTasks({Daily("due", "08-30-00"), Daily("next minute", "08-31-00")});
    // This pass fires nothing; it fixes where the next one starts. Five seconds later the next
    // pass examines 08:29:59 to 08:30:03, which takes in 08:30:00 but not 08:31:00.
    rig.clock.SetLocal(2024, 1, 1, 8, 29, 58);
    rig.control.TimedTasks().CheckTimedTasks();
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 3);  // 08:29:59 .. 08:30:02 had no pass
    rig.control.TimedTasks().CheckTimedTasks();
    EXPECT_EQ(rig.system.OpenedFiles(), Files{"C:\\due"});
}

TEST(SchedulerPass, NeverFiresASecondTwice) {
    ControllerRig rig;
    rig.SeedTimedTasks({Daily("due", "08-30-00")});
    // The second argument is the fraction within the second: 10 ms and 990 ms give two passes
    // inside 08:30:00, and only the first may fire.
    rig.clock.Set(FakeClock::Local(2024, 1, 1, 8, 30, 0), 10ms);
    rig.control.TimedTasks().CheckTimedTasks();
    rig.clock.Set(FakeClock::Local(2024, 1, 1, 8, 30, 0), 990ms);  // the same second again
    rig.control.TimedTasks().CheckTimedTasks();
    // Going back two seconds makes 08:30:00 come round again. Seconds already examined stay
    // examined, so neither the pass at 08:30:00 nor the one at 08:30:01, which could catch up on
    // it, fires the task again.
    rig.clock.SetLocal(2024, 1, 1, 8, 29, 58);  // the clock steps back a little
    rig.control.TimedTasks().CheckTimedTasks();
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    rig.control.TimedTasks().CheckTimedTasks();
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 1);
    rig.control.TimedTasks().CheckTimedTasks();
    EXPECT_EQ(rig.system.OpenedFiles(), Files{"C:\\due"});
}

TEST(SchedulerPass, FiresNoBacklogAfterAJumpOfTheClock) {
    struct Case {
        const char* what;
        // The first pass runs at previous and the second at now. No task is due at a previous
        // time, so what fires comes from the second pass. The first two cases pin the limit:
        // 08:28:30 to 08:30:30 is 120 s and 08:30:00 is caught up, while from 08:28:29 it is 121 s
        // and only 08:30:30 itself is examined.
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
        rig.control.TimedTasks().CheckTimedTasks();
        rig.clock.Set(c.now);
        rig.control.TimedTasks().CheckTimedTasks();
        EXPECT_EQ(rig.system.OpenedFiles(), c.fired);
    }
}

TEST(SchedulerPass, ConvertsTheTimeAFewTimesAPassWhateverTheNumberOfTasks) {
    // Counts the time conversions of two passes three seconds apart over count tasks. The tasks
    // are due at 23:59, far from both passes, so the result holds the cost of looking through the
    // list and none of firing.
    auto conversions = [](int count) {
        ControllerRig rig;
        TimedTaskList tasks;
        for (int i = 0; i < count; ++i) tasks.push_back(Daily("t" + std::to_string(i), "23-59-00"));
        rig.SeedTimedTasks(tasks);
        rig.clock.SetLocal(2024, 1, 1, 8, 0, 0);
        rig.control.TimedTasks().CheckTimedTasks();
        rig.clock.SetLocal(2024, 1, 1, 8, 0, 3);
        rig.control.TimedTasks().CheckTimedTasks();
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
    rig.control.TimedTasks().CheckTimedTasks();
    rig.control.TimedTasks().RemoveTimedTasks("deleted");
    ASSERT_EQ(rig.control.TimedTasks().CreateTimedTask(Daily("added", "08-30-00")), 1);
    TimedTaskRecord exact = Daily("once", "08-30-00");
    exact.TimeType = TimeType::Exact;
    exact.Year = "2024";
    exact.Month = "01";
    exact.Day = "01";
    ASSERT_EQ(rig.control.TimedTasks().CreateTimedTask(exact), 1);
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    rig.control.TimedTasks().CheckTimedTasks();
    // After a jump of a day only 08:30:00 is examined. The daily task fires again, while "once"
    // carries the date 2024-01-01 and does not.
    rig.clock.SetLocal(2024, 1, 2, 8, 30, 0);
    rig.control.TimedTasks().CheckTimedTasks();
    EXPECT_EQ(rig.system.OpenedFiles(), (Files{"C:\\added", "C:\\once", "C:\\added"}));
    EXPECT_EQ(rig.control.TimedTasks().List().size(), 2u);  // the exact task stays
}

TEST(SchedulerThread, StartsOnceAndReportsAThreadThatCannotStart) {
    {
        // Declared before the rig, whose seam refers to it, so that it outlives the rig. The inner
        // scope ends this rig before the second one is built.
        int starts = 0;
        ControllerRig rig([&](ControlSeams& seams) {
            seams.schedulerThreadStarter = [&](std::function<void()> body) {
                ++starts;
                return std::thread(std::move(body));
            };
        });
        EXPECT_TRUE(rig.control.TimedTasks().StartScheduler());
        EXPECT_TRUE(rig.control.TimedTasks().StartScheduler());
        EXPECT_EQ(starts, 1);
    }
    ControllerRig rig([](ControlSeams& seams) {
        // The body only throws, so the return type has to be written out; it would otherwise be
        // deduced as void. StartScheduler must turn the exception into false.
        seams.schedulerThreadStarter = [](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        };
    });
    EXPECT_FALSE(rig.control.TimedTasks().StartScheduler());
}

TEST(SchedulerThread, SwitchOffFiresNothingAndOnResumesWithoutBacklog) {
    ControllerRig rig;
    rig.SeedTimedTasks({Daily("while off", "08-30-00"), Daily("after", "08-31-00")});
    rig.control.TimedTasks().SetTimedTasksEnabled(false);
    rig.clock.SetLocal(2024, 1, 1, 8, 29, 59);
    ASSERT_TRUE(rig.control.TimedTasks().StartScheduler());
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    // The thread keeps waking up but runs no pass.
    const long sleeps = rig.clock.sleeps.load();
    // Six more sleeps after the clock reached 08:30:00 show that the thread woke repeatedly with a
    // task due. Converting the time is part of a pass, so a count of 0 shows that none ran.
    ASSERT_TRUE(WaitFor([&] { return rig.clock.sleeps.load() > sleeps + 5; }));
    EXPECT_EQ(rig.clock.conversions.load(), 0);

    rig.clock.SetLocal(2024, 1, 1, 8, 30, 5);
    rig.control.TimedTasks().SetTimedTasksEnabled(true);
    // The clock may move on only once a pass has begun at 08:30:05, for that is the pass that
    // would bring up a backlog: 08:30:00 is just five seconds behind, well within the 120 s that a
    // late pass catches up.
    ASSERT_TRUE(WaitFor([&] { return rig.clock.conversions.load() >= 1; }));
    rig.clock.SetLocal(2024, 1, 1, 8, 31, 0);
    ASSERT_TRUE(rig.system.WaitForCalls(1));
    rig.control.TimedTasks().StopScheduler();
    // 08:30:00 passed while the switch was off and never fired.
    EXPECT_EQ(rig.system.OpenedFiles(), Files{"C:\\after"});
}

namespace {

// A timed-task page with a real window on the test's thread: ShowReminder
// leaves the task in the page's mailbox and sends WM_USER+1 with its
// number, as the real page does, and the window handles it only when the
// test pumps messages.
class ReminderWindowView : public FakeTimerView {
public:
    // A window belongs to the thread that creates it, so the view has to be built on the test's
    // thread. A message sent from the scheduler's thread then waits until the test's thread
    // handles messages.
    ReminderWindowView() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TikoraTestReminderWindow";
        RegisterClassA(&windowClass);  // already registered by an earlier test: fine
        window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
        // Proc already runs during CreateWindowExA, before this pointer is stored. It therefore
        // reads the pointer only for WM_USER+1 and hands the earlier messages to DefWindowProcA.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ReminderWindowView() { DestroyWindow(window); }

    long ShowReminder(const TimedTaskRecord& task, const std::string& dueText) override {
        const ReminderMailbox::Number number = mailbox.Post(task, dueText);
        // The flag goes up before the call because SendMessageA does not return until Proc has
        // handled the message; set afterwards, it could not tell a test that the thread is
        // waiting.
        sending = true;
        const LRESULT result = SendMessageA(window, WM_USER + 1, number, 0);
        mailbox.Withdraw(number);
        return static_cast<long>(result);
    }

    // PeekMessageA itself calls Proc for messages sent from other threads and does not return
    // them; the loop body sees only posted messages.
    void Pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }

    HWND window = nullptr;
    ReminderMailbox mailbox;
    std::atomic<bool> sending{false};
    std::vector<std::string> shown;       // handled on the test's thread
    std::function<void(WPARAM)> whileShowing;  // runs inside the handler, before it takes the task

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_USER + 1) return DefWindowProcA(window, message, wParam, lParam);
        auto* self = reinterpret_cast<ReminderWindowView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self->whileShowing) self->whileShowing(wParam);
        TimedTaskRecord task;
        std::string due;
        // Only a number the mailbox knows yields a task; for another one Take returns false and
        // nothing is recorded.
        if (self->mailbox.Take(wParam, task, due)) self->shown.push_back(task.Name);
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
    // The callback removes the very task being shown, in the middle of a pass. The page must still
    // show it, and "after", which follows it in the list, must still run.
    rig.timerPage.whileShowing = [&](WPARAM) {
        rig.control.TimedTasks().RemoveTimedTasks("remind");
        changedWhileShowing = true;
    };
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    ASSERT_TRUE(rig.control.TimedTasks().StartScheduler());

    ASSERT_TRUE(WaitFor([&] { return rig.timerPage.sending.load(); }));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(rig.system.Calls().empty()) << "the next task ran before the reminder was shown";
    EXPECT_TRUE(rig.timerPage.shown.empty());

    rig.timerPage.Pump();
    EXPECT_EQ(rig.timerPage.shown, std::vector<std::string>{"remind"});
    EXPECT_TRUE(changedWhileShowing);
    ASSERT_TRUE(rig.system.WaitForCalls(1));
    EXPECT_EQ(rig.system.OpenedFiles(), Files{"C:\\after"});
    rig.control.TimedTasks().StopScheduler();
}

namespace {
// A clock whose next second never comes: its sleep ends only on a stop.
class StoppedClock : public FakeClock {
public:
    // The requested time is ignored. The count goes up before the wait, so a test that sees it
    // knows the thread has reached its sleep.
    void SleepUntil(time_point, const StopEvent& stop) override {
        ++sleeps;
        stop.WaitFor(std::chrono::hours(1));
    }
};
}  // namespace

TEST(SchedulerThread, StopWakesItsSleepAtOnce_AndJoinsTheThread) {
    StoppedClock clock;
    CTimedTaskList tasks(nullptr);
    // Declared last, the scheduler is destroyed before the clock and the list its thread uses.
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
    ASSERT_TRUE(rig.control.TimedTasks().StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return rig.timerPage.sending.load(); }));
    // The main thread stops without pumping its queue: the join answers the
    // sent reminder itself, so the stop cannot hang on it.
    rig.control.TimedTasks().StopScheduler();
    EXPECT_EQ(rig.timerPage.shown, std::vector<std::string>{"remind"});
    EXPECT_TRUE(rig.system.Calls().empty()) << "the task after the reminder ran after the stop";
}

TEST(SchedulerThread, ThePageShowsOnlyTheReminderOfTheNumberItsMessageCarries) {
    BasicControllerRig<FakeShortcutView, ReminderWindowView> rig;
    rig.SeedTimedTasks({Daily("remind", "08-30-00", ModeType::Pop)});
    bool foreignAccepted = false;
    WPARAM sent = 0;
    // The wrong numbers are tried while the real task still lies in the mailbox, so a refusal
    // comes from the number and not from an empty mailbox. Proc takes the real one afterwards,
    // which shows that the failed tries left it in place.
    rig.timerPage.whileShowing = [&](WPARAM number) {
        sent = number;
        TimedTaskRecord ignored;
        std::string due;
        // Another process's message, or one numbered otherwise, shows nothing.
        foreignAccepted = rig.timerPage.mailbox.Take(0, ignored, due) ||
                          rig.timerPage.mailbox.Take(number + 1, ignored, due) ||
                          rig.timerPage.mailbox.Take(0x1234, ignored, due);
    };
    rig.clock.SetLocal(2024, 1, 1, 8, 30, 0);
    ASSERT_TRUE(rig.control.TimedTasks().StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return rig.timerPage.sending.load(); }));
    rig.timerPage.Pump();
    EXPECT_EQ(rig.timerPage.shown, std::vector<std::string>{"remind"});
    EXPECT_FALSE(foreignAccepted) << "a number the page did not send was read";
    rig.control.TimedTasks().StopScheduler();
    TimedTaskRecord late;
    std::string due;
    EXPECT_FALSE(rig.timerPage.mailbox.Take(sent, late, due)) << "the same message again shows nothing";
    EXPECT_TRUE(rig.control.TimedTasks().RemindersClosed());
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
        // The thread's apartment is found by asking for one again: S_OK would mean that COM was
        // not yet initialised on it, S_FALSE that it already is in a single-threaded apartment,
        // and RPC_E_CHANGED_MODE that it is in the multithreaded one.
        const HRESULT seen = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // S_FALSE counts as success and adds to the thread's count, so it needs its own
        // CoUninitialize; a failed call must not be balanced.
        if (SUCCEEDED(seen)) CoUninitialize();
        answer = seen;
    });
    clock.SetLocal(2024, 1, 1, 8, 30, 0);
    ASSERT_TRUE(scheduler.Start());
    ASSERT_TRUE(WaitFor([&] { return answer.load() != E_UNEXPECTED; }));
    scheduler.Stop();
    EXPECT_EQ(answer.load(), S_FALSE) << "ShellExecute needs the thread in a single-threaded apartment";
}
