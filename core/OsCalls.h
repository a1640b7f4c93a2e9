#pragma once
// The Win32 calls that write the user's files, profile strings and registry
// values go through one table of function pointers, so that a test can make
// any one of them fail on any machine, as root or not, and see the program
// tell the user instead of losing data. File reads are in it too, where a
// failed read must not pass for data (a digest of half a file). The table works like the system-call
// table of SQLite's Windows layer: every entry has a name, the pointer in
// use and the system's own function; a null pointer puts the system's back.
//
// Code calls os::CopyFileA(...) where it would call CopyFileA(...); the
// arguments and the result are exactly the system call's.
//
// The clipboard's calls and SendInput are in it as well: a text snippet
// borrows the user's clipboard and must give it back, and a test plays both
// the clipboard and the program that pastes.
// The keyboard hook of per-program hotkeys is installed through the table as
// well: a test puts its own in place to drive the hook procedure without a
// hook on the session's real keyboard, or to see a refused hook told.
//
// WinVerifyTrust is in the table too, so a test can give the verdict that
// Wine's wintrust cannot (an untrusted root); its system function is looked
// up in wintrust.dll at its first call, so that only the updater, which
// calls it, loads that library.
#include <windows.h>
#include <wintrust.h>

#include <utility>

// Every call in the table, by its Win32 name: those the programs import,
// then those looked up at their first call.
#define TIKORA_OS_CALLS(X) TIKORA_OS_IMPORTED_CALLS(X) TIKORA_OS_LOADED_CALLS(X)
#define TIKORA_OS_LOADED_CALLS(X) X(WinVerifyTrust)
#define TIKORA_OS_IMPORTED_CALLS(X) \
    X(CopyFileA)           \
    X(MoveFileExA)         \
    X(DeleteFileA)         \
    X(CreateDirectoryA)    \
    X(RemoveDirectoryA)    \
    X(CreateFileA)         \
    X(FlushFileBuffers)    \
    X(ReadFile)            \
    X(WriteFile)           \
    X(WritePrivateProfileStringA) \
    X(RegOpenKeyExA)       \
    X(RegCreateKeyExA)     \
    X(RegSetValueExA)      \
    X(RegDeleteValueA)     \
    X(OpenClipboard)       \
    X(CloseClipboard)      \
    X(EmptyClipboard)      \
    X(EnumClipboardFormats) \
    X(GetClipboardData)    \
    X(SetClipboardData)    \
    X(SetWindowsHookExA)   \
    X(UnhookWindowsHookEx) \
    X(SendInput)

namespace os {

// A generic pointer to a function, as the table stores it.
using SystemCallPointer = void (*)();

// The calls' places in the table.
enum class Call {
#define TIKORA_OS_CALL_INDEX(name) name,
    TIKORA_OS_CALLS(TIKORA_OS_CALL_INDEX)
#undef TIKORA_OS_CALL_INDEX
};

// The pointer in use at `call`. Changed only by SetSystemCall, which tests
// call while no other thread of theirs uses the table.
SystemCallPointer Current(Call call);

// Replaces the call `name` with `call`, which must have the system
// function's exact type; null puts the system's function back. A null
// `name` puts every call back. False when no call has that name.
bool SetSystemCall(const char* name, SystemCallPointer call);
// The pointer in use for `name`; null when no call has that name.
SystemCallPointer GetSystemCall(const char* name);
// The name of the call after `name` in the table (the first one for null);
// null after the last.
const char* NextSystemCall(const char* name);

#define TIKORA_OS_CALL_FORWARD(name)                                                  \
    template <class... Arguments>                                                     \
    inline auto name(Arguments&&... arguments) {                                      \
        return reinterpret_cast<decltype(&::name)>(Current(Call::name))(              \
            std::forward<Arguments>(arguments)...);                                   \
    }
TIKORA_OS_CALLS(TIKORA_OS_CALL_FORWARD)
#undef TIKORA_OS_CALL_FORWARD

}  // namespace os
