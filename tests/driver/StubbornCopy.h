#pragma once
// A stand-in for a running Tikora that does not end when asked
// (tests/tools/stubborn_copy): it holds the program's named objects until
// released, so an exit command, an installer or an uninstaller meets a copy
// that still runs.
#include <windows.h>

#include "tests/driver/Driver.h"
#include "tests/driver/TempDir.h"

namespace driver {

class StubbornCopy {
public:
    // Starts it and waits until it holds the objects; ok() says whether it does.
    StubbornCopy();
    bool ok() const { return ok_; }
    bool Running() const { return process_.Running(); }
    // Lets it go; true when it then ended with exit code 0.
    bool Release(unsigned timeoutMs = 5000);

private:
    testsupport::TempDir work_{"tikora-stubborn"};
    Process process_;
    bool ok_ = false;
};

}  // namespace driver
