#pragma once
// Finding the copy of Tikora that runs for this user, and asking it to quit.
// The installer, the uninstaller and the updater must replace or remove the
// program's files, which Windows refuses while the program runs; they start
// the program with "-exit" and wait for its answer.
#include <windows.h>

#include <string>

#include "core/ProductName.h"
#include "core/UniqueOwner.h"

// The named objects every running copy holds: the single-instance mutex, and
// the 4-byte mapping with its main dialog's window handle.
inline constexpr const char* kInstanceMutexName = "Vokimo_mutex";
inline constexpr const char* kInstanceMappingName = "Vokimo_Info";
// The main dialog's title, by which a start tells a main dialog of ours from
// another program's window that a mapping may name.
inline constexpr const char* kMainDialogTitle = kProductName;
// How long a start waits for the copy that holds the mutex to answer: long
// enough for a copy that is still starting to publish its main dialog.
inline constexpr DWORD kInstanceHolderWaitMs = 8000;

// Exactly "-exit" (case-sensitive, untrimmed, like "-s"): every other command
// line keeps its meaning.
inline bool IsExitCommand(const std::string& commandLine) { return commandLine == "-exit"; }

// Whether a copy of the program runs in this session (its mutex exists).
bool RunningCopyExists();

// Asks the running copy to quit with `exitCommand`, the menu command of its
// tray menu's "退出", posted to its main dialog as the menu posts it, so the
// copy ends exactly as when the user chose it. Waits at most `waitMs` for the
// copy to be gone, including the time a copy that is still starting needs to
// publish its window. Opens no window. Returns 0 when no copy runs any more
// (also when none ran), 1 when one still runs.
int QuitRunningCopy(WORD exitCommand, DWORD waitMs = 5000);

// What a start that found the mutex taken learned about whoever holds it.
struct InstanceHolder {
    enum class Kind {
        RunningCopy,   // a main dialog of ours answered: `window` is it
        Released,      // the holder let go meanwhile: the caller now owns the mutex
        NotAnswering,  // a main dialog of ours is published but did not answer
        ForeignWindow, // the mapping names a window of another program
        Unknown,       // no window is published, and Windows names no mutex owner
    };
    Kind kind = Kind::Unknown;
    HWND window = nullptr;
    // The process of the published window; for Unknown, another process of
    // this program's file name, which may be a copy stuck before its window.
    // 0 when there is none.
    DWORD pid = 0;
    std::string processName;  // that process's file name, e.g. "Orbqikey.exe"
};

// Waits at most `waitMs` for a main dialog of ours, published in the mapping
// `mappingName`, to answer a message; `mutex` is this process's handle to
// the mutex that existed already, which it waits on meanwhile, so a holder
// that lets go hands it to the caller. A window of ours is a dialog titled
// kMainDialogTitle of a process with this program's file name.
InstanceHolder FindInstanceHolder(HANDLE mutex, const char* mappingName = kInstanceMappingName,
                                  DWORD waitMs = kInstanceHolderWaitMs);

// The one writer of the instance mapping. Its layout is fixed, since
// updaters and installers of other releases read it: 4 bytes in the paging
// file, the window handle as a 32-bit value, nothing else. The mapping lives
// as long as the object (Windows frees it with the last handle).
class CInstanceMapping {
public:
    // Creates (or opens) the mapping `mappingName` and writes `window` into
    // it; false when it cannot be created or mapped, and nothing is written.
    bool Publish(HWND window, const char* mappingName = kInstanceMappingName);

private:
    UniqueHandle mapping_;
    MappedView view_;
};

// The one reader: the window handle published in the mapping `mappingName`;
// null when there is no mapping or it names no window.
HWND PublishedWindow(const char* mappingName = kInstanceMappingName);
