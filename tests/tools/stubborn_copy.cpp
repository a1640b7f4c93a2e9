// stubborn_copy: stands in for a running Tikora that does not end when asked
// (a copy stuck in a long operation): it holds the program's named objects,
// "Vokimo_mutex" and "Vokimo_Info" with the handle of a hidden window that
// ignores every command.
//
//   stubborn_copy READY_FILE RELEASE_FILE
//       creates READY_FILE once both objects exist, and keeps them until
//       RELEASE_FILE exists (at most 60 s).
//
// Exit code 0 when released, 1 when the objects could not be made, 2 on bad
// arguments.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "Vokimo_mutex");
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
    // A plain static window, which does nothing with WM_COMMAND.
    HWND window = CreateWindowExA(0, "STATIC", "stubborn", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), "Vokimo_Info");
    if (!window || !mapping) return 1;
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(DWORD));
    if (!view) return 1;
    const DWORD value = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window));
    std::memcpy(view, &value, sizeof value);
    if (std::FILE* ready = std::fopen(argv[1], "wb")) std::fclose(ready);
    for (int i = 0; i < 600 && GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(100);
    }
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    DestroyWindow(window);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
}
