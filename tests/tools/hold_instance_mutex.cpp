// hold_instance_mutex: another program that happens to hold Tikora's
// single-instance mutex "Vokimo_mutex", and nothing else of Tikora's (no
// mapping, no window).
//
//   hold_instance_mutex READY_FILE RELEASE_FILE
//       creates READY_FILE once it owns the mutex, and keeps it until
//       RELEASE_FILE exists (at most 60 s).
//
// Exit code 0 when released, 1 when the mutex could not be had, 2 on bad
// arguments.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "Vokimo_mutex");
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
    if (std::FILE* ready = std::fopen(argv[1], "wb")) std::fclose(ready);
    for (int i = 0; i < 600 && GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
}
