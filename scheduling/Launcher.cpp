#include "scheduling/Launcher.h"

#include "core/SystemCalls.h"
#include "scheduling/SystemOperations.h"

bool OpenTarget(ISystemCalls& system, const std::string& link, const std::string& parameters) {
    if (!LinkFitsShell(link)) return false;
    const std::string& passed = parameters == kNoParameters ? std::string() : parameters;
    system.ShellExecute("open", link, passed, "", SystemOperation::kSwShow);
    return true;
}

bool RunShortcut(ISystemCalls& system, const ShortcutRecord& shortcut) {
    if (shortcut.Type == LinkType::System && RunSystemOperation(system, shortcut.Execute)) return true;
    return OpenTarget(system, shortcut.Execute, shortcut.Value);
}

void RunTimedTask(ISystemCalls& system, const TimedTaskRecord& task,
                  const std::function<void(const TimedTaskRecord&)>& showReminder) {
    // A system operation runs at its time whatever the mode.
    if (task.Type == LinkType::System && RunSystemOperation(system, task.Execute)) return;
    if (task.ModeType == ModeType::Pop || task.ModeType == ModeType::ExecutePop) {
        if (showReminder) showReminder(task);
        return;
    }
    // Any other mode, the empty one of old rows included, opens the target.
    OpenTarget(system, task.Execute, task.Value);
}

bool OpenReminderTarget(ISystemCalls& system, const TimedTaskRecord& task) {
    // The click never goes through the system operations, and an empty link
    // has nothing to open.
    if (task.ModeType != ModeType::ExecutePop || task.Execute.empty()) return false;
    return OpenTarget(system, task.Execute, task.Value);
}
