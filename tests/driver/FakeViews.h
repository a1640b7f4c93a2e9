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
    long ShowMissedReminders(const DueReminderList& reminders) override {
        std::lock_guard<std::mutex> lock(mutex_);
        missed_.push_back(reminders);
        changed_.notify_all();
        return 0;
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
};

// The settings page with no box ticked; a restore's question is answered
// with `confirm` ("确定" when true).
class QuietSetBasic : public ISetBasic {
public:
    bool confirm = false;
    void SetAutorunCheck(int) override {}
    void SetAutoBackupCheck(int) override {}
    void SetHotkeysCheck(int) override {}
    void SetTimedTasksCheck(int) override {}
    int GetAutorunCheck() override { return 0; }
    int GetAutoBackupCheck() override { return 0; }
    int GetHotkeysCheck() override { return 0; }
    int GetTimedTasksCheck() override { return 0; }
    bool ConfirmRestore(const std::string&) override { return confirm; }
};

}  // namespace testsupport
