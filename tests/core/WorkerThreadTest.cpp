// The program's worker threads: joined, never detached, and in the apartment
// the shell needs when they call it.
#include <gtest/gtest.h>

#include <objbase.h>

#include <system_error>

#include "core/WorkerThread.h"

namespace {
// What CoInitializeEx says on the calling thread for the shell's apartment:
// S_FALSE when the thread is in it already.
HRESULT ShellApartmentAnswer() {
    const HRESULT answer = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (SUCCEEDED(answer)) CoUninitialize();
    return answer;
}
}  // namespace

TEST(WorkerThread, AThreadThatCallsTheShell_IsInTheShellsApartment_AndOthersAreNot) {
    struct Case {
        bool shellApartment;
        HRESULT expected;
    } cases[] = {{true, S_FALSE}, {false, S_OK}};
    for (const Case& c : cases) {
        HRESULT seen = E_UNEXPECTED;
        CWorkerThread thread;
        ASSERT_TRUE(thread.Start([&] { seen = ShellApartmentAnswer(); }, c.shellApartment));
        thread.Join();
        EXPECT_EQ(seen, c.expected) << "shell apartment " << c.shellApartment;
    }
}

TEST(WorkerThread, IsJoinedByItsOwner_AndReportsAThreadThatCannotStart) {
    bool ran = false;
    {
        CWorkerThread thread;
        ASSERT_TRUE(thread.Start([&] { ran = true; }, false));
        EXPECT_TRUE(thread.Started());
    }  // joined here, never left running
    EXPECT_TRUE(ran);

    CWorkerThread refused;
    EXPECT_FALSE(refused.Start([] {}, false, [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }));
    EXPECT_FALSE(refused.Started());
    refused.Join();  // nothing to join: returns at once
}
