// gtest's main, with standard output unbuffered: Wine makes redirected
// output fully buffered, and a test that hangs must still show how far it got.
//
// It returns only once every thread of the process has started. Wine 8 ends
// a process with SIGSEGV when it exits while a thread it has just created is
// still starting, and gtest creates such a thread late: the first time a
// thread touches gtest's per-thread state (a SCOPED_TRACE, a failure, a
// skip), ThreadLocalRegistryImpl::StartWatcherThreadFor (gtest-port.cc)
// starts a watcher thread suspended and resumes it, and a short test then
// returns from main while that watcher is still being set up.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/UniqueOwner.h"

namespace {

// The ids of the threads whose start the loader has finished: it calls the
// exe's TLS callbacks there, on the new thread, just before its function.
// A fixed table, as the callback runs under the loader lock and must not
// allocate.
SRWLOCK startedLock = SRWLOCK_INIT;
std::array<DWORD, 4096> startedIds{};

void NTAPI NoteThread(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH && reason != DLL_THREAD_DETACH) return;
    const DWORD self = GetCurrentThreadId();
    const bool attach = reason == DLL_THREAD_ATTACH;
    AcquireSRWLockExclusive(&startedLock);
    const auto slot = std::find(startedIds.begin(), startedIds.end(), attach ? 0 : self);
    if (slot != startedIds.end()) *slot = attach ? self : 0;
    ReleaseSRWLockExclusive(&startedLock);
}

bool HasStarted(DWORD id) {
    AcquireSRWLockShared(&startedLock);
    const bool found = std::find(startedIds.begin(), startedIds.end(), id) != startedIds.end();
    ReleaseSRWLockShared(&startedLock);
    return found;
}

// True also when the threads cannot be listed: waiting then only costs time.
bool EveryThreadHasStarted() {
    const UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return true;
    const DWORD process = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();
    bool all = true;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more && all;
         more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self) all = HasStarted(entry.th32ThreadID);
        entry.dwSize = sizeof entry;
    }
    return all;
}

// Bounded: a thread that never gets going must not hang the test program.
void WaitUntilEveryThreadHasStarted() {
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (!EveryThreadHasStarted() && GetTickCount64() < deadline) Sleep(1);
}

}  // namespace

// The loader calls every pointer in the .CRT$XL* sections (mingw's TLS
// directory spans them) at each thread's start and end.
extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK tikoraNoteThread = NoteThread;

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    WaitUntilEveryThreadHasStarted();
    return result;
}
