#pragma once
// Starting the helper programs of tests/tools (built into BUILD/tools).
#include <chrono>
#include <string>
#include <vector>

#include "core/Records.h"

namespace testsupport {

// The Windows path of BUILD/tools/NAME.exe.
std::string ToolPath(const std::string& name);

// Runs BUILD/tools/NAME.exe with `arguments` and waits up to `timeoutMs`.
// Returns its exit code, or -1 when it could not start or did not end in
// time (it is then terminated).
int RunTool(const std::string& name, const std::string& arguments, unsigned timeoutMs = 10000);
// The same, dispatching the calling thread's messages while it waits: for a
// tool that sends keys to a window or a keyboard hook of this thread.
int RunToolPumping(const std::string& name, const std::string& arguments, unsigned timeoutMs = 10000);

// The words the marker tool (append_mark) wrote, one per run, in the order
// of the file, without what follows each.
std::vector<std::string> MarkerWords(const std::string& bytes);

// A timed task's exact time, "HH-MM-00", of the local minute `ago` minutes
// before now: a task that fell due while the program was not running.
std::string ExactTimeMinutesAgo(int ago);
// A timed task's exact time, "HH-MM-SS", of the local second `when`. The
// dialogs store whole minutes only, but the scheduler fires a stored task at
// the second its time names, so a test need not wait for the next minute.
std::string ExactTimeOf(std::chrono::sys_seconds when);

// A daily timed task of mode `mode` due at `exactTime` whose target is the
// marker tool: each run appends the line `word` to the file `marks`.
TimedTaskRecord MarkerTask(const std::string& name, const std::string& mode, const std::string& exactTime,
                           const std::string& comments, const std::string& marks, const std::string& word);

// The UTF-8 bytes of a u8 literal, as the database stores text (a plain
// literal is in the ANSI code page, and may hold characters the program
// can read only from UTF-8).
inline std::string Utf8Bytes(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace testsupport
