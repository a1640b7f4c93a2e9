#pragma once
// Helpers of the settings and backup tests.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "controller/Contracts.h"
#include "core/Records.h"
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

// The main window's three menu marks.
class FakeMainWnd : public IMainWnd {
public:
    int hotkeys = -1, timedTasks = -1, autorun = -1;  // -1: never set
    int CheckHotkeysItem(int state) override { return hotkeys = state == 1; }
    int CheckTimedTasksItem(int state) override { return timedTasks = state == 1; }
    int CheckAutorunItem(int state) override { return autorun = state == 1; }
    unsigned GetHotkeysItemState() override { return hotkeys == 1 ? 8u : 0; }
    unsigned GetTimedTasksItemState() override { return timedTasks == 1 ? 8u : 0; }
    unsigned GetAutorunItemState() override { return autorun == 1 ? 8u : 0; }
    int HideMainWindow() override { return 1; }
    int ShowMainWindow() override { return 1; }
    void SetVersionText(const std::string&) override {}
    std::vector<std::string> notices;  // ShowTrayNotice texts
    void ShowTrayNotice(const std::string& text) override { notices.push_back(text); }
    std::vector<std::string> infos;  // ShowTrayInfo texts
    void ShowTrayInfo(const std::string& text) override { infos.push_back(text); }
};

// A clock standing still on 2024-01-31 (UTC) until moved.
class FixedClock : public IClock {
public:
    std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1706700000);  // 2024-01-31
    std::chrono::system_clock::time_point Now() override { return now; }
    void SleepUntil(std::chrono::system_clock::time_point, const StopEvent&) override {}
    void AddDays(int days) { now += std::chrono::hours(24 * days); }
};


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
