#pragma once
// The part of the primary screen that windows may take: the screen less the
// taskbar and docked bars, in physical pixels (the program is DPI aware).
#include <windows.h>

namespace kit {

// The work area; the whole screen when the system does not say.
RECT WorkArea();

}  // namespace kit
