#pragma once
// A controller wired to fakes: a recording system seam, a clock that stands
// still, a keyboard on which every hotkey is a new press, fake shortcut and
// timed-task pages, and a real store in a fresh
// temporary application directory (which also gets the "bak" folder).
#include <functional>

#include "controller/VokimoControl.h"
#include "storage/ConfigStore.h"
#include "tests/driver/FakeClock.h"
#include "tests/driver/FakeKeyboard.h"
#include "tests/driver/FakeSystemCalls.h"
#include "tests/driver/FakeViews.h"
#include "tests/driver/TempDir.h"

namespace testsupport {

template <class ShortcutPage = FakeShortcutView, class TimerPage = FakeTimerView>
struct BasicControllerRig {
    TempDir dir{"ctl"};
    CConfigStore store;
    FakeSystemCalls system;
    FakeClock clock;
    FakeKeyboard keyboard;
    ShortcutPage shortcutPage;
    TimerPage timerPage;
    VokimoControl control;

    // `adjust` changes the seams before the controller is made (another
    // keyboard, a thread starter of its own).
    explicit BasicControllerRig(const std::function<void(ControlSeams&)>& adjust = {})
        : control(&store, {.shortcutPage = &shortcutPage, .timerPage = &timerPage}, Seams(adjust)) {}

    ControlSeams Seams(const std::function<void(ControlSeams&)>& adjust) {
        ControlSeams seams{.system = &system, .clock = &clock, .keyboard = &keyboard, .appDirectory = dir.Path()};
        if (adjust) adjust(seams);
        return seams;
    }

    // Stores the records and loads the controller's list from the store,
    // as a page does at start.
    void SeedShortcuts(const ShortcutList& records) {
        for (const ShortcutRecord& record : records) store.AddShortcut(record);
        control.Shortcuts().LoadShortcutList();
    }
    void SeedTimedTasks(const TimedTaskList& records) {
        for (const TimedTaskRecord& record : records) store.AddTimedTask(record);
        control.TimedTasks().LoadTimedTaskList();
    }
};
using ControllerRig = BasicControllerRig<>;

inline ShortcutRecord MakeShortcut(std::string name, std::string mod, std::string virtKey, std::string type,
                                   std::string execute, std::string value = kNoParameters) {
    ShortcutRecord record;
    record.Name = std::move(name);
    record.HotKeyName = "key of " + record.Name;
    record.Mod = std::move(mod);
    record.VirtKey = std::move(virtKey);
    record.Execute = std::move(execute);
    record.Value = std::move(value);
    record.Type = std::move(type);
    return record;
}

// A daily task by default; set the other time fields as needed.
inline TimedTaskRecord MakeTask(std::string name, std::string exactTime, std::string modeType = ModeType::Execute,
                                std::string type = LinkType::File, std::string execute = "C:\\task.txt") {
    TimedTaskRecord record;
    record.Name = std::move(name);
    record.Comments = "reminder of " + record.Name;
    record.Execute = std::move(execute);
    record.Value = kNoParameters;
    record.Type = std::move(type);
    record.ExactTime = std::move(exactTime);
    record.TimeType = TimeType::Daily;
    record.ModeType = std::move(modeType);
    return record;
}

}  // namespace testsupport
