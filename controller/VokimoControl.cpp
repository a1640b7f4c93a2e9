// The controller's wiring, its list operations and the launch, scheduler,
// update and reporting entry points it hands to its services.
#include "controller/VokimoControl.h"

#include <windows.h>

#include "core/Clock.h"
#include "core/Helpers.h"
#include "core/Keyboard.h"
#include "core/OsCalls.h"
#include "core/RotatingLog.h"
#include "core/SystemCalls.h"
#include "scheduling/DueTimes.h"
#include "scheduling/Launcher.h"
#include "scheduling/SystemOperations.h"
#include "storage/ConfigStore.h"
#include "storage/ReminderJournal.h"
#include "storage/Settings.h"
#include "update/ServerSettings.h"
#include "update/UsageReport.h"
#include "core/VersionReader.h"

namespace {
template <class Contract>
void Wire(Contract* contract, VokimoControl* control) {
    if (contract) contract->control = control;
}

std::string Quoted(const std::string& name) { return "“" + name + "”"; }

// One text for both pages when the store keeps a row the user deleted.
std::string DeleteRefused(const char* what, const std::string& name, const CConfigStore* store) {
    const std::string reason = store && !store->LastFailure().empty() ? "（" + store->LastFailure() + "）" : "";
    return what + Quoted(name) + "未能从数据库删除" + reason + "，保持原样。";
}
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
    : store_(store), mainWnd_(mainWnd), shortcutPage_(shortcutPage), taskAdd_(taskAdd), taskEdit_(taskEdit),
      timerPage_(timerPage), timerAdd_(timerAdd), timerEdit_(timerEdit), setView_(setView),
      setBasic_(setBasic), system_(system), clock_(clock), appDirectory_(appDirectory), shortcuts_(store),
      timedTasks_(store), hotkeys_(shortcutPage), hotkeyRepeats_(RealKeyboard()), update_(system),
      scheduler_(clock, timedTasks_, [this](const TimedTaskRecord& task) { RunTimedTask(task); },
                 {[this](const TimedTaskRecord& task) { ShowReminderOnPage(task); },
                  [this](const DueReminderList& reminders) { ShowMissedOnPage(reminders); }}) {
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
    // Read now rather than with the other settings: the scheduler's first
    // pass, which looks back, may come before those are applied.
    scheduler_.SetLookBack(SettingOnUnlessZero(ReadSetting(SettingsFileIn(DataDirectory()), kMissedRemindersKey)));
    OpenJournal();
}

void VokimoControl::OpenJournal() {
    journal_.reset();
    // A damaged file, or another program's, gets no state tables either.
    if (store_ && store_->InitialiseError().empty() && !store_->DatabasePath().empty() &&
        store_->Guard() == CConfigStore::WriteGuard::Writable) {
        journal_ = std::make_unique<CReminderJournal>();
        if (!journal_->Open(store_->DatabasePath())) journal_.reset();
    }
    const std::string ini = SettingsFileIn(DataDirectory());
    scheduler_.UseMemory(journal_.get(), SettingOnUnlessZero(ReadSetting(ini, kTimedTasksKey)));
    logTexts_ = SettingOnWhenOne(ReadSetting(ini, kLogTextsKey));
}

void VokimoControl::Log(const std::string& text) {
    if (log_) log_->Write(AnsiToUtf8(text));
}

VokimoControl::~VokimoControl() { Stop(); }

void VokimoControl::Stop() {
    StopHotkeyRetry();
    scheduler_.Stop();
    update_.Stop();
}

// --- lists ---

void VokimoControl::ShowShortcutRow(const ShortcutRecord& record) {
    shortcutPage_->AddShortcutRow(record);
    shortcutPage_->ShowHotkeyState(record, hotkeys_.StateOf(record.id));
}

void VokimoControl::ShowHotkeyStates() {
    // Every change of what is held comes through here, so the retry timer
    // follows it from here.
    KeepHotkeyRetryToHeld();
    const std::set<int> changed = hotkeys_.TakeChanged();
    if (!shortcutPage_) return;
    // Only shortcuts still in the list have a row to show it in.
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (changed.count(shortcut.id)) shortcutPage_->ShowHotkeyState(shortcut, hotkeys_.StateOf(shortcut.id));
}

HotkeyState VokimoControl::HotkeyStateOf(const std::string& name) const {
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (shortcut.Name == name) return hotkeys_.StateOf(shortcut.id);
    return HotkeyState::Inactive;
}

std::vector<int> VokimoControl::ShortcutIdsOf(const std::string& name) const {
    std::vector<int> ids;
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (shortcut.Name == name) ids.push_back(shortcut.id);
    return ids;
}

int VokimoControl::ListShortcuts(const std::string& category) {
    if (!shortcutPage_) return 1;
    shortcutPage_->ClearShortcutRows();
    const bool all = category == kCategoryAll;
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (all || shortcut.Type == category) ShowShortcutRow(shortcut);
    return 1;
}

int VokimoControl::ListTimedTasks(const std::string& category) {
    if (!timerPage_) return 1;
    timerPage_->ClearTaskRows();
    const bool all = category == kCategoryAll;
    // Only the main thread changes the list, so reading it here needs no
    // lock; the page must not be called with the mutex held anyway.
    for (const TimedTaskRecord& task : timedTasks_.Items())
        if (all || task.TimeType == category) timerPage_->AddTaskRow(task);
    return 1;
}

bool VokimoControl::ToldAtStart() const {
    // A database that did not open, or that is only read because it is
    // damaged or another program's, is told once at start already.
    return !store_ || !store_->DatabaseReady() || store_->Guard() != CConfigStore::WriteGuard::Writable;
}

int VokimoControl::LoadShortcutList() {
    UnregisterAllHotkeys();
    if (shortcuts_.Load()) return 1;
    if (shortcutPage_ && !ToldAtStart())
        Tell(shortcutPage_, &IVokimoView::ReportStoreFailure,
             "读取快捷键时出错（" + store_->LastFailure() + "），下面的列表可能不完整。");
    return 0;
}

int VokimoControl::LoadTimedTaskList() {
    const bool whole = timedTasks_.Load();
    scheduler_.Wake();
    if (whole) return 1;
    if (timerPage_ && !ToldAtStart())
        Tell(timerPage_, &ICorvaneTimerView::ReportStoreFailure,
             "读取定时任务时出错（" + store_->LastFailure() + "），下面的列表可能不完整。");
    return 0;
}

int VokimoControl::CreateShortcut(ShortcutRecord record) {
    if (!shortcuts_.Add(record)) {
        if (shortcutPage_)
            Tell(shortcutPage_, &IVokimoView::ReportStoreFailure,
                 "快捷键" + Quoted(record.Name) + "未能保存到数据库，没有添加。");
        return 0;
    }
    record = shortcuts_.Items().back();  // with its new row id
    // Registered whatever the switch, and the row appended whatever
    // category the page shows.
    hotkeys_.Take(record);
    if (shortcutPage_) shortcutPage_->RegisterAndAddShortcutRow(record);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::EditShortcut(int row, ShortcutRecord record) {
    // The entries the edit replaces: the row of its id, else those of its name.
    const std::vector<int> replaced =
        record.id > 0 && shortcuts_.Find(record.id) ? std::vector<int>{record.id} : ShortcutIdsOf(record.Name);
    if (!shortcuts_.Replace(record)) {
        // Everything stays as before the edit dialog opened, its hotkey too.
        for (const int id : replaced) ResumeHotkey(id);
        if (shortcutPage_)
            Tell(shortcutPage_, &IVokimoView::ReportStoreFailure,
                 "快捷键" + Quoted(record.Name) + "的修改未能保存到数据库，保持原样。");
        return 0;
    }
    // The old entries' combination goes, the record's is taken.
    for (const int id : replaced) hotkeys_.Release(id);
    record = shortcuts_.Items().back();  // with the id of the row it rewrote
    hotkeys_.Take(record);
    // The row keeps its place; the record now stands last in the list.
    if (shortcutPage_) shortcutPage_->RegisterAndUpdateShortcutRow(record, row);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::RemoveShortcuts(const std::string& name) {
    const std::vector<int> removed = ShortcutIdsOf(name);
    if (shortcuts_.Remove(name) == 0) return 1;
    for (const int id : removed) hotkeys_.Release(id);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::DeleteShortcut(const std::string& name) {
    const std::vector<int> removed = ShortcutIdsOf(name);
    if (!shortcuts_.Delete(name)) {
        if (shortcutPage_) Tell(shortcutPage_, &IVokimoView::ReportStoreFailure, DeleteRefused("快捷键", name, store_));
        return 0;
    }
    for (const int id : removed) hotkeys_.Release(id);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::CreateTimedTask(TimedTaskRecord record) {
    if (!timedTasks_.Add(record)) {
        if (timerPage_)
            Tell(timerPage_, &ICorvaneTimerView::ReportStoreFailure,
                 "定时任务" + Quoted(record.Name) + "未能保存到数据库，没有添加。");
        return 0;
    }
    record = timedTasks_.Items().back();  // with its new row id (main thread: no lock needed)
    scheduler_.Wake();
    if (timerPage_) timerPage_->AddTaskRow(record);
    return 1;
}

int VokimoControl::EditTimedTask(TimedTaskRecord record, int row) {
    if (!timedTasks_.Replace(record)) {
        if (timerPage_)
            Tell(timerPage_, &ICorvaneTimerView::ReportStoreFailure,
                 "定时任务" + Quoted(record.Name) + "的修改未能保存到数据库，保持原样。");
        return 0;
    }
    scheduler_.Wake();
    if (timerPage_) timerPage_->UpdateTaskRow(record, row);
    return 1;
}

void VokimoControl::ForgetTimedTasks(const std::vector<TimedTaskRecord>& removed) {
    // A removed task's snooze and shown reminder go with it.
    for (const TimedTaskRecord& task : removed) scheduler_.Forget(task.id);
}

int VokimoControl::RemoveTimedTasks(const std::string& name) {
    const auto named = [&](const TimedTaskRecord& t) { return t.Name == name; };
    const std::vector<TimedTaskRecord> removed = timedTasks_.CopyIf(named);
    timedTasks_.Remove(name);
    ForgetTimedTasks(removed);
    return 1;
}

int VokimoControl::DeleteTimedTask(const std::string& name) {
    const auto named = [&](const TimedTaskRecord& t) { return t.Name == name; };
    const std::vector<TimedTaskRecord> removed = timedTasks_.CopyIf(named);
    if (!timedTasks_.Delete(name)) {
        // The task is still stored, so it stays listed and keeps firing.
        if (timerPage_)
            Tell(timerPage_, &ICorvaneTimerView::ReportStoreFailure, DeleteRefused("定时任务", name, store_));
        return 0;
    }
    ForgetTimedTasks(removed);
    return 1;
}

int VokimoControl::DeleteShortcut(int id) {
    const ShortcutRecord* entry = shortcuts_.Find(id);
    const std::string name = entry ? entry->Name : std::string();
    if (!shortcuts_.Delete(id)) {
        if (shortcutPage_) Tell(shortcutPage_, &IVokimoView::ReportStoreFailure, DeleteRefused("快捷键", name, store_));
        return 0;
    }
    // A twin whose name reads alike holds its combination under its own id.
    hotkeys_.Release(id);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::DeleteTimedTask(int id) {
    TimedTaskRecord entry;
    timedTasks_.Find(id, entry);
    if (!timedTasks_.Delete(id)) {
        if (timerPage_)
            Tell(timerPage_, &ICorvaneTimerView::ReportStoreFailure, DeleteRefused("定时任务", entry.Name, store_));
        return 0;
    }
    scheduler_.Forget(id);
    return 1;
}

ShortcutRecord VokimoControl::ShortcutById(int id) const {
    const ShortcutRecord* entry = shortcuts_.Find(id);
    return entry ? *entry : ShortcutRecord{};
}

TimedTaskRecord VokimoControl::TimedTaskById(int id) const {
    TimedTaskRecord entry;
    timedTasks_.Find(id, entry);
    return entry;
}

ShortcutRecord VokimoControl::GetShortcut(const std::string& name) const { return shortcuts_.Stored(name); }
bool VokimoControl::ShortcutExists(const std::string& name) const { return shortcuts_.IsStored(name); }
TimedTaskRecord VokimoControl::GetTimedTask(const std::string& name) const { return timedTasks_.Stored(name); }
bool VokimoControl::TimedTaskExists(const std::string& name) const { return timedTasks_.IsStored(name); }

// --- hotkeys ---

int VokimoControl::RegisterAllHotkeys() {
    for (const ShortcutRecord& shortcut : shortcuts_.Items()) hotkeys_.Take(shortcut);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::UnregisterAllHotkeys() {
    for (const ShortcutRecord& shortcut : shortcuts_.Items()) hotkeys_.Release(shortcut.id);
    // Anything held by a shortcut no longer listed goes as well.
    hotkeys_.ReleaseAll();
    ShowHotkeyStates();
    return 1;
}

bool VokimoControl::StartHotkeyRetry(std::chrono::milliseconds interval) {
    hotkeyRetry_.Stop();  // a new interval counts from now
    hotkeyRetryInterval_ = interval.count() > 0 ? interval : std::chrono::milliseconds(1);
    return KeepHotkeyRetryToHeld();
}

void VokimoControl::StopHotkeyRetry() {
    hotkeyRetryInterval_ = std::chrono::milliseconds(0);
    hotkeyRetry_.Stop();
}

bool VokimoControl::KeepHotkeyRetryToHeld() {
    const bool wanted = hotkeyRetryInterval_.count() > 0 && hotkeys_.AnyHeldElsewhere();
    if (!wanted) {
        hotkeyRetry_.Stop();
        return true;
    }
    if (hotkeyRetry_.Running()) return true;
    return hotkeyRetry_.Start(hotkeyRetryInterval_, [this] { RetryHotkeys(); });
}

int VokimoControl::RetryHotkeys() {
    const int gained = hotkeys_.RetryHeldElsewhere();
    ShowHotkeyStates();
    return gained;
}

void VokimoControl::SuspendAllHotkeys() {
    hotkeys_.Suspend();
    ShowHotkeyStates();
}

void VokimoControl::ResumeAllHotkeys() {
    hotkeys_.Resume();
    ShowHotkeyStates();
}

std::vector<ShortcutRecord> VokimoControl::ShortcutsHeldElsewhere() const {
    std::vector<ShortcutRecord> held;
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (hotkeys_.StateOf(shortcut.id) == HotkeyState::HeldElsewhere) held.push_back(shortcut);
    return held;
}

int VokimoControl::SuspendHotkey(const std::string& name) {
    for (const int id : ShortcutIdsOf(name)) hotkeys_.Release(id);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::ResumeHotkey(const std::string& name) {
    int resumed = 0;
    for (const int id : ShortcutIdsOf(name)) resumed += ResumeHotkey(id);
    return resumed > 0 ? 1 : 0;
}

int VokimoControl::SuspendHotkey(int id) {
    hotkeys_.Release(id);
    ShowHotkeyStates();
    return 1;
}

int VokimoControl::ResumeHotkey(int id) {
    const ShortcutRecord* shortcut = shortcuts_.Find(id);
    if (!shortcut) return 0;
    hotkeys_.Take(*shortcut);
    ShowHotkeyStates();
    return 1;
}

// --- launching ---

int VokimoControl::RunShortcutHotkey(unsigned modifiers, unsigned key) {
    // A hotkey box is recording: what was pressed is the box's.
    if (hotkeys_.Suspended()) return 1;
    if (hotkeyRepeats_.IsRepeat(modifiers, key)) return 1;
    // Copies first: a target may take long (the lock waits), and the copies
    // stay as they were even if something changed the list meanwhile.
    std::vector<ShortcutRecord> pressed;
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (HasCombination(shortcut, modifiers, key) && hotkeys_.StateOf(shortcut.id) == HotkeyState::Registered)
            pressed.push_back(shortcut);
    for (const ShortcutRecord& shortcut : pressed) {
        if (RunShortcut(system_, shortcut) || !shortcutPage_) continue;
        // The one target the launcher refuses is a link too long for the shell.
        Tell(shortcutPage_, &IVokimoView::ReportLaunchRefused,
             "快捷键" + Quoted(shortcut.Name) + "的" + LinkTooLongText(shortcut.Execute) + "，没有执行。");
    }
    return 1;
}

int VokimoControl::RunTimedTask(const TimedTaskRecord& task) {
    ::RunTimedTask(system_, task, [this](const TimedTaskRecord& due) { ShowReminderOnPage(due); });
    return 1;
}

void VokimoControl::ShowReminderOnPage(const TimedTaskRecord& task) {
    if (!timerPage_ || scheduler_.Stopping()) return;
    // Read here, on the scheduler's thread, as the reminder falls due; its
    // minute, since the dialogs make every time a whole minute.
    const auto local = LocalSecondsOf(clock_, NowSeconds(clock_));
    const std::string dueText = local ? DueTimeText(std::chrono::floor<std::chrono::minutes>(*local)) : std::string();
    {
        std::lock_guard<std::mutex> lock(reminderMutex_);
        publishedReminder_ = &task;
        publishedDueText_ = dueText;
    }
    // Sent, not posted: `task` is the caller's copy and lives until the
    // main thread has shown it (or a stopping main thread has answered).
    timerPage_->ShowReminder(&task);
    std::lock_guard<std::mutex> lock(reminderMutex_);
    publishedReminder_ = nullptr;
}

void VokimoControl::ShowMissedOnPage(const DueReminderList& reminders) {
    if (!timerPage_ || scheduler_.Stopping()) return;
    std::string line = "missed reminders shown: " + std::to_string(reminders.size());
    for (const DueReminder& missed : reminders) {
        line += "; " + Quoted(missed.task.Name) + " due " + missed.dueText;
        if (logTexts_) line += " text " + Quoted(missed.task.Comments) + " target " + Quoted(missed.task.Execute);
    }
    Log(line);
    {
        std::lock_guard<std::mutex> lock(reminderMutex_);
        publishedMissed_ = &reminders;
    }
    timerPage_->ShowMissedReminders(&reminders);
    std::lock_guard<std::mutex> lock(reminderMutex_);
    publishedMissed_ = nullptr;
}

bool VokimoControl::TakeMissedReminders(const void* sent, DueReminderList& reminders) {
    std::lock_guard<std::mutex> lock(reminderMutex_);
    if (!sent || sent != publishedMissed_ || scheduler_.Stopping()) return false;
    reminders = *publishedMissed_;
    return true;
}

int VokimoControl::SnoozeReminder(const TimedTaskRecord& task, int minutes) {
    if (minutes != 5 && minutes != 10 && minutes != CScheduler::kLongestSnoozeMinutes) return 0;
    // The popup's record carries its row id; a record without one (made
    // before it was stored) is found by its name.
    const std::vector<TimedTaskRecord> listed = timedTasks_.CopyIf([&](const TimedTaskRecord& t) {
        return task.id > 0 ? t.id == task.id : t.Name == task.Name;
    });
    if (listed.empty()) return 0;
    scheduler_.Snooze(listed.front().id, NowSeconds(clock_) + std::chrono::minutes(minutes));
    return 1;
}

bool VokimoControl::TakeReminder(const void* sent, TimedTaskRecord& task, std::string& dueText) {
    if (!TakeReminder(sent, task)) return false;
    std::lock_guard<std::mutex> lock(reminderMutex_);
    dueText = publishedDueText_;
    return true;
}

bool VokimoControl::TakeReminder(const void* sent, TimedTaskRecord& task) {
    std::lock_guard<std::mutex> lock(reminderMutex_);
    // Only the address this controller is sending right now is read: any
    // other value (another process's message, a stale one) is never
    // dereferenced, and nothing is shown once the program is stopping.
    if (!sent || sent != publishedReminder_ || scheduler_.Stopping()) return false;
    task = *publishedReminder_;
    return true;
}

int VokimoControl::RunSystemOperation(const std::string& operation) { return ::RunSystemOperation(system_, operation); }

int VokimoControl::OpenReminderTarget(const TimedTaskRecord& task) { return ::OpenReminderTarget(system_, task) ? 1 : 0; }

// --- update and reporting ---

int VokimoControl::CheckForUpdates() {
    LogUpdateCheck(update_.RunCheck(GetAppDirectory()));
    return 1;
}

bool VokimoControl::StartUpdateCheck() {
    const bool started = update_.StartCheck(GetAppDirectory(), [this](int result) { LogUpdateCheck(result); });
    if (!started) Log("update check: not started");
    return started;
}

void VokimoControl::LogUpdateCheck(int result) {
    // The updater it starts writes what it found about the program itself
    // to OrbUpdate.log.
    Log(result == 1 ? "update check: a new updater was downloaded and started"
                    : "update check: no new updater; the updater was started where it exists");
}

int VokimoControl::ReportUsage(const std::string& action, const std::string& data) {
    update_.StartReport(GetAppDirectory(), action, data);
    return 1;
}

bool VokimoControl::SendFeedback(const std::string& text, std::function<void(ReportOutcome)> done) {
    return update_.StartReport(GetAppDirectory(), "feedback", text, std::move(done));
}

int VokimoControl::ShowVersion() {
    const std::string version = store_ != nullptr ? store_->CurrentVersion() : std::string();
    if (mainWnd_ != nullptr) mainWnd_->SetVersionText("版本:" + version);
    return 1;
}

int VokimoControl::OpenFolder(const std::string& folder) {
    return system_.ShellExecute("open", folder, "", "", SW_SHOWNORMAL) > 32 ? 1 : 0;
}

int VokimoControl::OpenWebsite() {
    // The version the label shows, read where the label reads it.
    const std::string version = store_ != nullptr ? store_->CurrentVersion() : std::string();
    OpenWebAddress(system_, WebsiteAddress(LoadServerSettings().websiteServer, version));
    return 1;
}
