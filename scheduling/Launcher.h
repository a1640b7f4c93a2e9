#pragma once
// The three ways a stored target runs: a hotkey, a due timed task and a
// click on a reminder's text.
#include <cstddef>
#include <functional>
#include <string>

#include "core/Helpers.h"
#include "core/Records.h"

class ISystemCalls;

// ShellExecuteA with no owner, verb "open", the link as the file, no
// parameters when `parameters` is the placeholder "无" (otherwise the text
// as it is), no working directory and SW_SHOW. The result is not examined:
// a missing file or a link the shell cannot open does nothing. A link that
// does not fit the shell is refused: false, and nothing is called.
bool OpenTarget(ISystemCalls& system, const std::string& link, const std::string& parameters);

// A shortcut's target: a "系统" operation, else the shell's "open". False
// when the target was refused (OpenTarget).
bool RunShortcut(ISystemCalls& system, const ShortcutRecord& shortcut);

// A due timed task: a system operation runs whatever the mode; "pop" and
// "executepop" go to `showReminder`, which returns once the reminder was
// shown; anything else opens the target.
void RunTimedTask(ISystemCalls& system, const TimedTaskRecord& task,
                  const std::function<void(const TimedTaskRecord&)>& showReminder);

// A click on a reminder's text: opens the target of an "executepop" task
// (never a system operation); false when there is nothing to open or the
// target was refused (OpenTarget).
bool OpenReminderTarget(ISystemCalls& system, const TimedTaskRecord& task);
