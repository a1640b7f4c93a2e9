#pragma once
#include <string>

class ISystemCalls;

// The eight system operations a "系统" target can name, in the order they
// are recognised. The names are compared exactly and case-sensitively; the
// system picker offers the same texts.
namespace SystemOperation {
inline constexpr const char* ShutDown = "关机";
inline constexpr const char* Restart = "重启";
inline constexpr const char* LogOff = "注销";
inline constexpr const char* Lock = "锁屏";
inline constexpr const char* Hibernate = "休眠";
inline constexpr const char* MonitorOff = "关闭显示器";
inline constexpr const char* EmptyRecycleBin = "清空回收站";
inline constexpr const char* CommandPrompt = "CMD命令";

// SW_SHOW, for the targets the shell opens.
inline constexpr int kSwShow = 5;

// The command line the lock operation starts and waits for.
inline constexpr const char* kLockCommand = "rundll32.exe user32.dll,LockWorkStation";
}  // namespace SystemOperation

// Performs the named operation through `system`, on the calling thread:
// 1, or 0 when the name is none of the eight (nothing happens). The
// results of the system calls are not examined.
int RunSystemOperation(ISystemCalls& system, const std::string& operation);
