#pragma once
// Helpers of the settings and backup tests.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "core/Records.h"
#include "tests/driver/FakeClock.h"
#include "tests/driver/FakeViews.h"
#include "tests/driver/TempDir.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// A name no other test, in this or another process, uses at the same time.
inline std::string UniqueName(const std::string& prefix) {
    static std::atomic<int> counter{0};
    return prefix + "_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter) + "_" +
           std::to_string(GetTickCount());
}

using testsupport::FakeMainWnd;
using testsupport::FixedClock;


// A shortcut on Ctrl+F9 that opens Notepad.
inline ShortcutRecord SampleShortcut(const std::string& name) {
    ShortcutRecord record;
    record.Name = name;
    record.HotKeyName = "Ctrl + F9";
    record.Mod = "2";
    record.VirtKey = "120";
    record.Execute = "notepad.exe";
    record.Value = "无";
    record.Type = "文件";
    return record;
}
