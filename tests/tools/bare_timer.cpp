// bare_timer FIRST COUNT STEP TARGET PARAMETERS: the smallest timed-task
// program, the baseline of the due-task benchmark. FIRST is a time in
// seconds since 1970 (UTC); at FIRST, FIRST + STEP, ... (COUNT times) it
// opens TARGET with PARAMETERS as the program opens a due target
// (ShellExecuteA "open", shown), each time with N (0, 1, ...) appended to
// the parameters. Exits 0, or 2 on bad arguments.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    const long long first = std::atoll(argv[1]);
    const int count = std::atoi(argv[2]);
    const long long step = std::atoll(argv[3]);
    HANDLE timer = CreateWaitableTimerA(nullptr, TRUE, nullptr);
    if (!timer) return 2;
    for (int i = 0; i < count; ++i) {
        // FILETIME counts 100 ns from 1601; 11644473600 s lie before 1970.
        LARGE_INTEGER due;
        due.QuadPart = (first + step * i + 11644473600LL) * 10000000LL;
        if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) return 2;
        WaitForSingleObject(timer, INFINITE);
        const std::string parameters = std::string(argv[5]) + std::to_string(i);
        ShellExecuteA(nullptr, "open", argv[4], parameters.c_str(), "", SW_SHOW);
    }
    CloseHandle(timer);
    return 0;
}
