#pragma once
// The program's own log beside it: Tikora.log, then Tikora.1.log and
// Tikora.2.log (see CRotatingLog). The installer counts these files as the
// user's data.
#include "core/ProductName.h"

inline constexpr const char* kProgramLogName = kProductName;
