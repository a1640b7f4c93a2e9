#pragma once
// Finding the copy of Tikora that runs for this user, and asking it to quit.
// The installer, the uninstaller and the updater must replace or remove the
// program's files, which Windows refuses while the program runs; they start
// the program with "-exit" and wait for its answer.
#include <windows.h>

#include <string>

// The named objects every running copy holds: the single-instance mutex, and
// the 4-byte mapping with its main dialog's window handle.
inline constexpr const char* kInstanceMutexName = "Vokimo_mutex";
inline constexpr const char* kInstanceMappingName = "Vokimo_Info";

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
