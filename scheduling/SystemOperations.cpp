#include "scheduling/SystemOperations.h"

#include "core/SystemCalls.h"

namespace {
// The Windows values the operations are defined with, spelled out so this
// file needs no window header.
constexpr unsigned kEwxLogoff = 0;
constexpr unsigned kEwxShutdown = 1;
constexpr unsigned kEwxReboot = 2;
constexpr unsigned kWmSysCommand = 0x0112;
constexpr unsigned kScMonitorPower = 0xF170;
constexpr long kMonitorPowerOff = 2;
// SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND
constexpr unsigned kEmptyQuietly = 1 | 2 | 4;

// Power and session calls need the shutdown privilege on NT-family systems.
void PrepareShutdown(ISystemCalls& system) {
    if (system.IsNtPlatform()) system.EnableShutdownPrivilege();
}
}  // namespace

int RunSystemOperation(ISystemCalls& system, const std::string& operation) {
    namespace op = SystemOperation;
    // The results are not examined: a refused shutdown, a hibernation the
    // system does not offer or an empty bin all end silently, and the name
    // was still an operation.
    if (operation == op::ShutDown) {
        PrepareShutdown(system);
        system.ExitSession(kEwxShutdown, 0);
    } else if (operation == op::Restart) {
        PrepareShutdown(system);
        system.ExitSession(kEwxReboot, 0);
    } else if (operation == op::LogOff) {
        PrepareShutdown(system);
        system.ExitSession(kEwxLogoff, 0);
    } else if (operation == op::Lock) {
        // Waits on the caller's thread until rundll32 has locked and ended.
        system.StartProcess(op::kLockCommand, false, 0, true);
    } else if (operation == op::Hibernate) {
        PrepareShutdown(system);
        system.SetPowerState(false, true);  // fSuspend FALSE: hibernate
    } else if (operation == op::MonitorOff) {
        system.SendToFirstTopWindow(kWmSysCommand, kScMonitorPower, kMonitorPowerOff);
    } else if (operation == op::EmptyRecycleBin) {
        system.EmptyRecycleBin(kEmptyQuietly);
    } else if (operation == op::CommandPrompt) {
        system.ShellExecute("open", "cmd", "", "", SystemOperation::kSwShow);
    } else {
        return 0;
    }
    return 1;
}
