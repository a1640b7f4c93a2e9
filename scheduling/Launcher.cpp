#include "scheduling/Launcher.h"

#include "core/SystemCalls.h"
#include "scheduling/SystemOperations.h"

LaunchStatus OpenTarget(ISystemCalls& system, const std::string& link, const std::string& parameters) {
    if (!LinkFitsShell(link)) return LaunchStatus::LinkTooLong;
    const std::string& passed = parameters == kNoParameters ? std::string() : parameters;
    system.ShellExecute("open", link, passed, "", SystemOperation::kSwShow);
    return LaunchStatus::Started;
}

namespace {

bool IsFullPath(const std::string& path) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto slash = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 3 && letter(path[0]) && path[1] == ':' && slash(path[2])) return true;
    return path.size() >= 3 && slash(path[0]) && slash(path[1]) && !slash(path[2]);
}

}  // namespace

std::string MissingTargetPath(ISystemCalls& system, const std::string& type, const std::string& link) {
    if (type != LinkType::File && type != LinkType::Folder && type != LinkType::Custom) return {};
    std::string path = link;
    // A program chosen by hand may have been typed in quotes.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    // A relative path or a bare program name is the shell's to resolve.
    if (!IsFullPath(path)) return {};
    return system.PathMissing(path) ? path : std::string();
}

namespace {

LaunchStatus OpenExistingTarget(ISystemCalls& system, const std::string& type, const std::string& link,
                                const std::string& parameters) {
    if (!LinkFitsShell(link)) return LaunchStatus::LinkTooLong;
    if (!MissingTargetPath(system, type, link).empty()) return LaunchStatus::TargetMissing;
    return OpenTarget(system, link, parameters);
}

}  // namespace

LaunchStatus RunShortcut(ISystemCalls& system, const ShortcutRecord& shortcut) {
    if (shortcut.Type == LinkType::System && RunSystemOperation(system, shortcut.Execute)) return LaunchStatus::Started;
    return OpenExistingTarget(system, shortcut.Type, shortcut.Execute, shortcut.Value);
}

LaunchStatus RunTimedTask(ISystemCalls& system, const TimedTaskRecord& task,
                          const std::function<void(const TimedTaskRecord&)>& showReminder) {
    // A system operation runs at its time whatever the mode.
    if (task.Type == LinkType::System && RunSystemOperation(system, task.Execute)) return LaunchStatus::Started;
    if (task.ModeType == ModeType::Pop || task.ModeType == ModeType::ExecutePop) {
        if (showReminder) showReminder(task);
        return LaunchStatus::Started;
    }
    // Any other mode, the empty one of old rows included, opens the target.
    return OpenExistingTarget(system, task.Type, task.Execute, task.Value);
}

LaunchStatus OpenReminderTarget(ISystemCalls& system, const TimedTaskRecord& task) {
    // The click never goes through the system operations, and an empty link
    // has nothing to open.
    if (task.ModeType != ModeType::ExecutePop || task.Execute.empty()) return LaunchStatus::NothingToRun;
    return OpenExistingTarget(system, task.Type, task.Execute, task.Value);
}
