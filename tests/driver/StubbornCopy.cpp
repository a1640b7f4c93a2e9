#include "tests/driver/StubbornCopy.h"

#include "tests/driver/Tools.h"

namespace driver {

StubbornCopy::StubbornCopy(const std::string& tool) {
    const std::string ready = work_.File("ready");
    process_ = Process::Launch(testsupport::ToolPath(tool),
                               "\"" + ready + "\" \"" + work_.File("release") + "\"");
    ok_ = process_.ok() &&
          WaitUntil([&] { return GetFileAttributesA(ready.c_str()) != INVALID_FILE_ATTRIBUTES || !process_.Running(); }) &&
          process_.Running();
}

bool StubbornCopy::Release(unsigned timeoutMs) {
    DWORD code = 99;
    return work_.Write("release", "") && process_.WaitForExit(timeoutMs, &code) && code == 0;
}

}  // namespace driver
