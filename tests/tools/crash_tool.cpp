// Runs into an access violation with the program's crash handler in place:
//   crash_tool.exe FOLDER
// leaves its report in FOLDER\crash, as Orbqikey.exe would beside itself.
#include <windows.h>

#include <cstdint>

#include "core/CrashReport.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    InstallCrashHandler(argv[1], "0.0.0.0");
    // Read at run time, so the compiler sees no fixed bad address.
    volatile std::uintptr_t nothingMappedHere = 0x10;
    *reinterpret_cast<volatile int*>(nothingMappedHere) = 1;
    return 0;
}
