// The controller's wiring and its list operations.
#include "core/VokimoControl.h"

#include <windows.h>

#include <algorithm>

#include "core/Clock.h"
#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "core/SystemCalls.h"
#include "storage/ConfigStore.h"

namespace {
template <class Contract>
void Wire(Contract* contract, VokimoControl* control) {
    if (contract) contract->control = control;
}

std::string Quoted(const std::string& name) { return "“" + name + "”"; }
}  // namespace

VokimoControl::VokimoControl(CConfigStore* store, IMainWnd* mainWnd, IVokimoView* shortcutPage,
                             ITaskAdd* taskAdd, ITaskEdit* taskEdit, ICorvaneTimerView* timerPage,
                             ITimerAdd* timerAdd, ITimerEdit* timerEdit, ISetView* setView,
                             ISetBasic* setBasic)
    : VokimoControl(store, mainWnd, shortcutPage, taskAdd, taskEdit, timerPage, timerAdd, timerEdit,
                    setView, setBasic, RealSystemCalls(), RealClock()) {}

VokimoControl::VokimoControl(CConfigStore* store, IMainWnd* mainWnd, IVokimoView* shortcutPage,
                             ITaskAdd* taskAdd, ITaskEdit* taskEdit, ICorvaneTimerView* timerPage,
                             ITimerAdd* timerAdd, ITimerEdit* timerEdit, ISetView* setView,
                             ISetBasic* setBasic, ISystemCalls& system, IClock& clock)
    : VokimoControl(store, mainWnd, shortcutPage, taskAdd, taskEdit, timerPage, timerAdd, timerEdit,
                    setView, setBasic, system, clock, GetAppDirectory()) {}

VokimoControl::VokimoControl(CConfigStore* store, IMainWnd* mainWnd, IVokimoView* shortcutPage,
                             ITaskAdd* taskAdd, ITaskEdit* taskEdit, ICorvaneTimerView* timerPage,
                             ITimerAdd* timerAdd, ITimerEdit* timerEdit, ISetView* setView,
                             ISetBasic* setBasic, ISystemCalls& system, IClock& clock,
                             const std::string& appDirectory)
    : store(store), mainWnd(mainWnd), shortcutPage(shortcutPage), taskAdd(taskAdd), taskEdit(taskEdit),
      timerPage(timerPage), timerAdd(timerAdd), timerEdit(timerEdit), setView(setView),
      setBasic(setBasic), system(system), clock(clock), appDirectory_(appDirectory) {
    Wire(mainWnd, this);
    Wire(shortcutPage, this);
    Wire(taskAdd, this);
    Wire(taskEdit, this);
    Wire(timerPage, this);
    Wire(timerAdd, this);
    Wire(timerEdit, this);
    Wire(setView, this);
    Wire(setBasic, this);
    // An existing directory is fine, and a missing one shows only when a
    // backup is written, which reports it then.
    if (!appDirectory_.empty()) os::CreateDirectoryA((appDirectory_ + "\\bak\\").c_str(), nullptr);
    if (store) store->Initialise(appDirectory_);
}

VokimoControl::~VokimoControl() { StopScheduler(); }

// --- lists ---

void VokimoControl::ShowShortcutRow(const ShortcutRecord& record) {
    shortcutPage->AddShortcutRow(record);
    shortcutPage->ShowHotkeyState(record.Name, HotkeyStateOf(record.Name));
}

int VokimoControl::ListShortcuts(const std::string& category) {
    if (!shortcutPage) return 1;
    shortcutPage->ClearShortcutRows();
    const bool all = category == kCategoryAll;
    for (const ShortcutRecord& shortcut : shortcuts)
        if (all || shortcut.Type == category) ShowShortcutRow(shortcut);
    return 1;
}

int VokimoControl::ListTimedTasks(const std::string& category) {
    if (!timerPage) return 1;
    timerPage->ClearTaskRows();
    const bool all = category == kCategoryAll;
    // Only the main thread changes the list, so reading it here needs no
    // lock; the page must not be called with the mutex held anyway.
    for (const TimedTaskRecord& task : timedTasks)
        if (all || task.TimeType == category) timerPage->AddTaskRow(task);
    return 1;
}

int VokimoControl::LoadShortcutList() {
    UnregisterAllHotkeys();
    shortcuts.clear();
    if (store) store->LoadShortcuts(shortcuts);
    return 1;
}

int VokimoControl::LoadTimedTaskList() {
    TimedTaskList loaded;
    if (store) store->LoadTimedTasks(loaded);
    std::lock_guard<std::mutex> lock(timedTasksMutex);
    timedTasks.swap(loaded);
    return 1;
}

int VokimoControl::CreateShortcut(ShortcutRecord record) {
    if (!store || !store->AddShortcut(record)) {
        if (shortcutPage)
            shortcutPage->ReportStoreFailure("快捷键" + Quoted(record.Name) +
                                             "未能保存到数据库，没有添加。");
        return 0;
    }
    shortcuts.push_back(record);
    // Registered whatever the switch, and the row appended whatever
    // category the page shows.
    TakeHotkey(record);
    if (shortcutPage) shortcutPage->RegisterAndAddShortcutRow(record);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::EditShortcut(int row, ShortcutRecord record) {
    if (!store || !store->UpdateShortcut(record)) {
        // Everything stays as before the edit dialog opened, its hotkey too.
        ResumeHotkey(record.Name);
        if (shortcutPage)
            shortcutPage->ReportStoreFailure("快捷键" + Quoted(record.Name) +
                                             "的修改未能保存到数据库，保持原样。");
        return 0;
    }
    RemoveShortcuts(record.Name);
    shortcuts.push_back(record);
    TakeHotkey(record);
    // The row keeps its place; the record now stands last in the list.
    if (shortcutPage) shortcutPage->RegisterAndUpdateShortcutRow(record, row);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::RemoveShortcuts(const std::string& name) {
    const auto removed = std::remove_if(shortcuts.begin(), shortcuts.end(),
                                        [&](const ShortcutRecord& s) { return s.Name == name; });
    if (removed == shortcuts.end()) return 1;
    shortcuts.erase(removed, shortcuts.end());
    ReleaseHotkey(name);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::CreateTimedTask(TimedTaskRecord record) {
    if (!store || !store->AddTimedTask(record)) {
        if (timerPage)
            timerPage->ReportStoreFailure("定时任务" + Quoted(record.Name) +
                                          "未能保存到数据库，没有添加。");
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(timedTasksMutex);
        timedTasks.push_back(record);
    }
    if (timerPage) timerPage->AddTaskRow(record);
    return 1;
}

int VokimoControl::EditTimedTask(TimedTaskRecord record, int row) {
    if (!store || !store->UpdateTimedTask(record)) {
        if (timerPage)
            timerPage->ReportStoreFailure("定时任务" + Quoted(record.Name) +
                                          "的修改未能保存到数据库，保持原样。");
        return 0;
    }
    {
        // One change under one lock, so no pass sees the task missing.
        std::lock_guard<std::mutex> lock(timedTasksMutex);
        std::erase_if(timedTasks, [&](const TimedTaskRecord& t) { return t.Name == record.Name; });
        timedTasks.push_back(record);
    }
    if (timerPage) timerPage->UpdateTaskRow(record, row);
    return 1;
}

int VokimoControl::RemoveTimedTasks(const std::string& name) {
    std::lock_guard<std::mutex> lock(timedTasksMutex);
    std::erase_if(timedTasks, [&](const TimedTaskRecord& t) { return t.Name == name; });
    return 1;
}
