#pragma once
// Small fake windows for driving the controller in tests: each keeps what
// the real window would show (its list rows) and what it was asked to do.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controller/Contracts.h"

namespace testsupport {

// The shortcut page. Hotkeys are registered in a simulated system: a
// combination in `heldElsewhere` belongs to another program, and a second
// registration of a held identifier or combination fails as Windows does.
class FakeShortcutView : public IVokimoView {
public:
    std::vector<ShortcutRecord> rows;                      // the list view
    std::vector<std::string> hotkeyCalls;                  // "register 513 2 1", "unregister 513"
    std::map<int, std::pair<unsigned, unsigned>> registered;  // id -> (modifiers, key)
    std::set<std::pair<unsigned, unsigned>> heldElsewhere;    // (modifiers, key) of other programs
    std::map<std::string, HotkeyState> states;             // last ShowHotkeyState per name
    std::map<int, HotkeyState> statesById;                 // and per row id
    std::vector<std::string> failures;                     // ReportStoreFailure texts
    std::vector<std::string> refusals;                     // ReportLaunchRefused texts
    std::vector<int> programHotkeys;                       // PostProgramHotkey row ids

    bool RegisterHotkey(int id, unsigned modifiers, unsigned key) override {
        hotkeyCalls.push_back("register " + std::to_string(id) + " " + std::to_string(modifiers) + " " +
                              std::to_string(key));
        const std::pair<unsigned, unsigned> combination(modifiers, key);
        if (heldElsewhere.count(combination) || registered.count(id)) return false;
        for (const auto& [heldId, held] : registered)
            if (held == combination) return false;
        registered[id] = combination;
        return true;
    }
    bool UnregisterHotkey(int id) override {
        hotkeyCalls.push_back("unregister " + std::to_string(id));
        return registered.erase(id) > 0;
    }
    void AddShortcutRow(ShortcutRecord record) override { rows.push_back(std::move(record)); }
    void AddRegisteredShortcutRow(ShortcutRecord record) override { rows.push_back(std::move(record)); }
    void UpdateRegisteredShortcutRow(ShortcutRecord record, int row) override {
        rows.at(static_cast<std::size_t>(row - 1)) = std::move(record);
    }
    void ClearShortcutRows() override { rows.clear(); }
    void ReportStoreFailure(const std::string& what) override { failures.push_back(what); }
    void ShowHotkeyState(const ShortcutRecord& shortcut, HotkeyState state) override {
        states[shortcut.Name] = state;
        statesById[shortcut.id] = state;
    }
    void ReportLaunchRefused(const std::string& why) override { refusals.push_back(why); }
    void PostProgramHotkey(int id) override { programHotkeys.push_back(id); }

    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (const ShortcutRecord& row : rows) names.push_back(row.Name);
        return names;
    }
};

// The timed-task page. ShowReminder is called on the scheduler thread: it
// records the task and runs `onReminder` (if set) before it returns.
class FakeTimerView : public ICorvaneTimerView {
public:
    std::vector<TimedTaskRecord> rows;
    std::vector<std::string> failures;
    std::function<void(const TimedTaskRecord&)> onReminder;

    void AddTaskRow(TimedTaskRecord record) override { rows.push_back(std::move(record)); }
    long ShowReminder(const TimedTaskRecord& task, const std::string& dueText) override {
        if (onReminder) onReminder(task);
        std::lock_guard<std::mutex> lock(mutex_);
        reminders_.push_back(task.Name);
        changed_.notify_all();
        return 0;
    }
    void UpdateTaskRow(TimedTaskRecord record, int row) override {
        rows.at(static_cast<std::size_t>(row - 1)) = std::move(record);
    }
    void ClearTaskRows() override { rows.clear(); }
    void ReportStoreFailure(const std::string& what) override { failures.push_back(what); }
    void RefreshNextDueTimes() override { ++nextDueRefreshes; }
    int nextDueRefreshes = 0;
    long ShowMissedReminders(const DueReminderList& reminders) override {
        std::lock_guard<std::mutex> lock(mutex_);
        missed_.push_back(reminders);
        changed_.notify_all();
        return 0;
    }
    void ReportTaskFailure(const std::string& why) override {
        std::lock_guard<std::mutex> lock(mutex_);
        taskFailures_.push_back(why);
        changed_.notify_all();
    }
    // Every ReportTaskFailure text, in order.
    std::vector<std::string> TaskFailures() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return taskFailures_;
    }
    // Every list of missed reminders shown, in order.
    std::vector<DueReminderList> Missed() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return missed_;
    }

    std::vector<std::string> Reminders() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reminders_;
    }
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (const TimedTaskRecord& row : rows) names.push_back(row.Name);
        return names;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> reminders_;
    std::vector<DueReminderList> missed_;
    std::vector<std::string> taskFailures_;
};

// The main window: its three menu marks (-1 until set; a Get reads
// MF_CHECKED for a mark set to 1), its notices and its version label.
class FakeMainWnd : public IMainWnd {
public:
    int hotkeys = -1, timedTasks = -1, autorun = -1;
    int CheckHotkeysItem(int state) override { return hotkeys = state == 1; }
    int CheckTimedTasksItem(int state) override { return timedTasks = state == 1; }
    int CheckAutorunItem(int state) override { return autorun = state == 1; }
    unsigned GetHotkeysItemState() override { return hotkeys == 1 ? 8u : 0; }
    unsigned GetTimedTasksItemState() override { return timedTasks == 1 ? 8u : 0; }
    unsigned GetAutorunItemState() override { return autorun == 1 ? 8u : 0; }
    int HideMainWindow() override { return 1; }
    int ShowMainWindow() override { return 1; }
    std::vector<std::string> versionTexts;  // SetVersionText texts
    void SetVersionText(const std::string& text) override { versionTexts.push_back(text); }
    std::vector<std::string> notices;  // ShowTrayNotice texts
    void ShowTrayNotice(const std::string& text) override { notices.push_back(text); }
    std::vector<std::string> infos;  // ShowTrayInfo texts
    void ShowTrayInfo(const std::string& text) override { infos.push_back(text); }
};

// The basic settings page: its four boxes (-1 until set, a Get reads 1 only
// for a box set to 1), the failures it was told, and a restore's questions,
// answered with `answer` ("确定" when true).
class FakeSetBasic : public ISetBasic {
public:
    int autorun = -1, autoBackup = -1, hotkeys = -1, timedTasks = -1;
    std::vector<std::string> failures;
    void SetAutorunCheck(int state) override { autorun = state; }
    void SetAutoBackupCheck(int state) override { autoBackup = state; }
    void SetHotkeysCheck(int state) override { hotkeys = state; }
    void SetTimedTasksCheck(int state) override { timedTasks = state; }
    int GetAutorunCheck() override { return autorun == 1; }
    int GetAutoBackupCheck() override { return autoBackup == 1; }
    int GetHotkeysCheck() override { return hotkeys == 1; }
    int GetTimedTasksCheck() override { return timedTasks == 1; }
    void ReportSettingFailure(const std::string& why) override { failures.push_back(why); }
    bool answer = true;
    std::vector<std::string> questions;
    bool ConfirmRestore(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
};

}  // namespace testsupport
