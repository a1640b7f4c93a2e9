#include "core/RunningCopy.h"

#include <cstring>

#include "core/UniqueOwner.h"

namespace {

// The main dialog's handle as the running copy published it; null while it
// has not published one yet or when the handle is no longer a window.
HWND PublishedMainWindow() {
    UniqueHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, kInstanceMappingName));
    if (!mapping) return nullptr;
    MappedView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(DWORD)));
    if (!view) return nullptr;
    DWORD value = 0;
    std::memcpy(&value, view.get(), sizeof value);
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(value));
    return IsWindow(window) ? window : nullptr;
}

}  // namespace

bool RunningCopyExists() {
    // Only opened, never created: asking must not make this process a copy.
    UniqueHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutexName));
    return static_cast<bool>(mutex);
}

int QuitRunningCopy(WORD exitCommand, DWORD waitMs) {
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    auto remaining = [&]() -> DWORD {
        const ULONGLONG now = GetTickCount64();
        return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    };
    UniqueHandle process;
    HWND asked = nullptr;
    for (;;) {
        if (!RunningCopyExists()) return 0;
        if (!process) {
            // A copy that is still starting has its mutex but no window yet;
            // it is asked once, as soon as its main dialog is there.
            HWND main = PublishedMainWindow();
            if (main && main != asked) {
                asked = main;
                DWORD pid = 0;
                GetWindowThreadProcessId(main, &pid);
                process.reset(OpenProcess(SYNCHRONIZE, FALSE, pid));
                // Posted, not sent: the copy handles it in its own loop, as it
                // handles the menu's choice, and a hung copy cannot hang us.
                PostMessageA(main, WM_COMMAND, MAKEWPARAM(exitCommand, 0), 0);
            }
        }
        const DWORD left = remaining();
        if (left == 0) return RunningCopyExists() ? 1 : 0;
        if (process) {
            // Its end frees the mutex; check again then, or at the deadline.
            WaitForSingleObject(process.get(), left);
            if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) process.reset();
        } else {
            Sleep(left < 50 ? left : 50);
        }
    }
}
