#pragma once
// The one place a failed Win32 call becomes text for the user.
#include <string>

// The system's text for a Win32 error code (in the system's language and
// code page), without the trailing line break; "错误 N" when the system has
// none.
std::string WindowsErrorText(unsigned long code);
// The same for the calling thread's last error (GetLastError), read first.
std::string LastErrorText();
