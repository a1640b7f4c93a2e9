#pragma once
// The dialog templates live in the program's resources, not in the test
// programs: tests of the windows load Orbqikey.exe as a data file and make
// it the dialogs' resource instance.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/kit/DialogBase.h"

namespace uitest {

// The Windows path of a file in the build folder.
inline std::string BuildFile(const std::string& name) {
    std::string path = std::string("Z:") + TIKORA_BUILD_DIR + "/" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExA(BuildFile("Orbqikey.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr) << "Orbqikey.exe is not built";
        CDialogBase::SetResourceInstance(module_);
    }
    void TearDown() override {
        CDialogBase::SetResourceInstance(nullptr);
        if (module_) FreeLibrary(module_);
    }

    // A plain, hidden top-level window for a page to be made in.
    static HWND CreateHostWindow() {
        return CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 400, nullptr, nullptr, nullptr,
                               nullptr);
    }

    // Handles the messages already queued for this thread's windows.
    static void Pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

private:
    HMODULE module_ = nullptr;
};

}  // namespace uitest
