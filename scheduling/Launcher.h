#pragma once
// The three ways a stored target runs: a hotkey, a due timed task and a
// click on a reminder's text.
#include <cstddef>
#include <functional>
#include <string>

#include "core/Helpers.h"
#include "core/Records.h"

class ISystemCalls;

// What became of a target asked to run.
enum class LaunchStatus {
    Started,        // handed to the shell, a system operation or a reminder
    LinkTooLong,    // the link does not fit the shell; nothing was called
    TargetMissing,  // the file, folder or program named does not exist; nothing was called
    NothingToRun,   // a reminder click on a task with no target to open
    // A text snippet (scheduling/TextSnippet.h) that was not put in:
    ClipboardUnavailable,  // the clipboard could not be opened or emptied
    InputRefused,          // the system took fewer keys than were sent
};

// ShellExecuteA with no owner, verb "open", the link as the file, no
// parameters when `parameters` is the placeholder "无" (otherwise the text
// as it is), no working directory and SW_SHOW. The result is not examined:
// a link the shell cannot open does nothing. A link that does not fit the
// shell is refused (LinkTooLong), and nothing is called.
LaunchStatus OpenTarget(ISystemCalls& system, const std::string& link, const std::string& parameters);

// The path a target of link type `type` stands on when that path is gone,
// else empty. Only files, folders and custom programs named by a full path
// (a drive or a share) are looked at; a web address, a system item, or a
// program found through the search path never counts as missing.
std::string MissingTargetPath(ISystemCalls& system, const std::string& type, const std::string& link);

// A shortcut's target: a "系统" operation, else the shell's "open" of a
// target that exists.
LaunchStatus RunShortcut(ISystemCalls& system, const ShortcutRecord& shortcut);

// A due timed task: a system operation runs whatever the mode; "pop" and
// "executepop" go to `showReminder`, which returns once the reminder was
// shown; anything else opens the target, if it exists.
LaunchStatus RunTimedTask(ISystemCalls& system, const TimedTaskRecord& task,
                          const std::function<void(const TimedTaskRecord&)>& showReminder);

// A click on a reminder's text: opens the target of an "executepop" task
// (never a system operation); NothingToRun when there is nothing to open.
LaunchStatus OpenReminderTarget(ISystemCalls& system, const TimedTaskRecord& task);
