#pragma once
// A stand-in for a running Tikora that does not end when asked
// (tests/tools/stubborn_copy): it holds the program's named objects until
// released, so an exit command, an installer or an uninstaller meets a copy
// that still runs. With the tool "hold_instance_mutex" it is another program
// that holds only the mutex, the same way.
#include <windows.h>

#include <string>

#include "tests/driver/Driver.h"
#include "tests/driver/TempDir.h"

namespace driver {

class StubbornCopy {
public:
    // Starts `tool` (of tests/tools, with its READY_FILE RELEASE_FILE
    // arguments) and waits until it holds the objects; ok() says whether it does.
    explicit StubbornCopy(const std::string& tool = "stubborn_copy");
    DWORD Pid() const { return process_.Pid(); }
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
