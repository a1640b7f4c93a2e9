// The shortcuts' list operations, their hotkeys and the launch of a pressed
// shortcut.
#include "controller/ShortcutControl.h"

#include "controller/ControlShared.h"
#include "core/Helpers.h"
#include "core/Keyboard.h"
#include "scheduling/Launcher.h"
#include "scheduling/SystemOperations.h"
#include "storage/ConfigStore.h"

ShortcutControl::ShortcutControl(ControlShared& shared, IVokimoView* page, IKeyboard& keyboard)
    : shared_(shared), page_(page), shortcuts_(shared.store), hotkeys_(page), hotkeyRepeats_(keyboard) {}

ShortcutControl::~ShortcutControl() { StopHotkeyRetry(); }

void ShortcutControl::ShowShortcutRow(const ShortcutRecord& record) {
    page_->AddShortcutRow(record);
    page_->ShowHotkeyState(record, hotkeys_.StateOf(record.id));
}

void ShortcutControl::ShowHotkeyStates() {
    // Every change of what is held comes through here, so the retry timer
    // follows it from here.
    KeepHotkeyRetryToHeld();
    const std::set<int> changed = hotkeys_.TakeChanged();
    if (!page_) return;
    // Only shortcuts still in the list have a row to show it in.
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (changed.count(shortcut.id)) page_->ShowHotkeyState(shortcut, hotkeys_.StateOf(shortcut.id));
}

HotkeyState ShortcutControl::HotkeyStateOf(const std::string& name) const {
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (shortcut.Name == name) return hotkeys_.StateOf(shortcut.id);
    return HotkeyState::Inactive;
}

std::vector<int> ShortcutControl::ShortcutIdsOf(const std::string& name) const {
    std::vector<int> ids;
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (shortcut.Name == name) ids.push_back(shortcut.id);
    return ids;
}

int ShortcutControl::ListShortcuts(const std::string& category) {
    if (!page_) return 1;
    page_->ClearShortcutRows();
    const bool all = category == kCategoryAll;
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (all || shortcut.Type == category) ShowShortcutRow(shortcut);
    return 1;
}

int ShortcutControl::LoadShortcutList() {
    UnregisterAllHotkeys();
    if (shortcuts_.Load()) return 1;
    if (page_ && !shared_.ToldAtStart())
        shared_.Tell(page_, &IVokimoView::ReportStoreFailure,
                     "读取快捷键时出错（" + shared_.store->LastFailure() + "），下面的列表可能不完整。");
    return 0;
}

int ShortcutControl::CreateShortcut(ShortcutRecord record) {
    if (!shortcuts_.Add(record)) {
        shared_.Tell(page_, &IVokimoView::ReportStoreFailure,
                     "快捷键" + ControlShared::Quoted(record.Name) + "未能保存到数据库，没有添加。");
        return 0;
    }
    record = shortcuts_.Items().back();  // with its new row id
    // Registered whatever the switch, and the row appended whatever
    // category the page shows.
    hotkeys_.Take(record);
    if (page_) page_->AddRegisteredShortcutRow(record);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::EditShortcut(int row, ShortcutRecord record) {
    // The entries the edit replaces: the row of its id, else those of its name.
    const std::vector<int> replaced =
        record.id > 0 && shortcuts_.Find(record.id) ? std::vector<int>{record.id} : ShortcutIdsOf(record.Name);
    if (!shortcuts_.Replace(record)) {
        // Everything stays as before the edit dialog opened, its hotkey too.
        for (const int id : replaced) ResumeHotkey(id);
        shared_.Tell(page_, &IVokimoView::ReportStoreFailure,
                     "快捷键" + ControlShared::Quoted(record.Name) + "的修改未能保存到数据库，保持原样。");
        return 0;
    }
    // The old entries' combination goes, the record's is taken.
    for (const int id : replaced) hotkeys_.Release(id);
    record = shortcuts_.Items().back();  // with the id of the row it rewrote
    hotkeys_.Take(record);
    // The row keeps its place; the record now stands last in the list.
    if (page_) page_->UpdateRegisteredShortcutRow(record, row);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::RemoveShortcuts(const std::string& name) {
    const std::vector<int> removed = ShortcutIdsOf(name);
    if (shortcuts_.Remove(name) == 0) return 1;
    for (const int id : removed) hotkeys_.Release(id);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::DeleteShortcut(const std::string& name) {
    const std::vector<int> removed = ShortcutIdsOf(name);
    if (!shortcuts_.Delete(name)) {
        shared_.Tell(page_, &IVokimoView::ReportStoreFailure, shared_.DeleteRefused("快捷键", name));
        return 0;
    }
    for (const int id : removed) hotkeys_.Release(id);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::DeleteShortcut(int id) {
    const ShortcutRecord* entry = shortcuts_.Find(id);
    const std::string name = entry ? entry->Name : std::string();
    if (!shortcuts_.Delete(id)) {
        shared_.Tell(page_, &IVokimoView::ReportStoreFailure, shared_.DeleteRefused("快捷键", name));
        return 0;
    }
    // A twin whose name reads alike holds its combination under its own id.
    hotkeys_.Release(id);
    ShowHotkeyStates();
    return 1;
}

ShortcutRecord ShortcutControl::ShortcutById(int id) const {
    const ShortcutRecord* entry = shortcuts_.Find(id);
    return entry ? *entry : ShortcutRecord{};
}

ShortcutRecord ShortcutControl::GetShortcut(const std::string& name) const { return shortcuts_.Stored(name); }
bool ShortcutControl::ShortcutExists(const std::string& name) const { return shortcuts_.IsStored(name); }

// --- hotkeys ---

int ShortcutControl::RegisterAllHotkeys() {
    for (const ShortcutRecord& shortcut : shortcuts_.Items()) hotkeys_.Take(shortcut);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::UnregisterAllHotkeys() {
    for (const ShortcutRecord& shortcut : shortcuts_.Items()) hotkeys_.Release(shortcut.id);
    // Anything held by a shortcut no longer listed goes as well.
    hotkeys_.ReleaseAll();
    ShowHotkeyStates();
    return 1;
}

bool ShortcutControl::StartHotkeyRetry(std::chrono::milliseconds interval) {
    hotkeyRetry_.Stop();  // a new interval counts from now
    hotkeyRetryInterval_ = interval.count() > 0 ? interval : std::chrono::milliseconds(1);
    return KeepHotkeyRetryToHeld();
}

void ShortcutControl::StopHotkeyRetry() {
    hotkeyRetryInterval_ = std::chrono::milliseconds(0);
    hotkeyRetry_.Stop();
}

bool ShortcutControl::KeepHotkeyRetryToHeld() {
    const bool wanted = hotkeyRetryInterval_.count() > 0 && hotkeys_.AnyHeldElsewhere();
    if (!wanted) {
        hotkeyRetry_.Stop();
        return true;
    }
    if (hotkeyRetry_.Running()) return true;
    return hotkeyRetry_.Start(hotkeyRetryInterval_, [this] { RetryHotkeys(); });
}

int ShortcutControl::RetryHotkeys() {
    const int gained = hotkeys_.RetryHeldElsewhere();
    ShowHotkeyStates();
    return gained;
}

void ShortcutControl::SuspendAllHotkeys() {
    hotkeys_.Suspend();
    ShowHotkeyStates();
}

void ShortcutControl::ResumeAllHotkeys() {
    hotkeys_.Resume();
    ShowHotkeyStates();
}

std::vector<ShortcutRecord> ShortcutControl::ShortcutsHeldElsewhere() const {
    std::vector<ShortcutRecord> held;
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (hotkeys_.StateOf(shortcut.id) == HotkeyState::HeldElsewhere) held.push_back(shortcut);
    return held;
}

std::string ShortcutControl::HeldHotkeyText(const ShortcutRecord& shortcut) {
    return "“" + shortcut.Name + "” 的 " + shortcut.HotKeyName + " 已被其他程序占用";
}

std::string ShortcutControl::HeldHotkeysNotice(const std::vector<ShortcutRecord>& held) {
    // A balloon holds a few lines; the rows of the page name every one.
    std::string text;
    for (std::size_t i = 0; i < held.size() && i < kNamedInHeldNotice; ++i) text += HeldHotkeyText(held[i]) + "\n";
    if (held.size() > kNamedInHeldNotice)
        text += "另有 " + std::to_string(held.size() - kNamedInHeldNotice) + " 个快捷键的组合键也被占用\n";
    return text + "暂时不能使用。Tikora 会每 " + std::to_string(kHotkeyRetryInterval.count()) +
           " 秒自动重试，空出后即可使用。";
}

int ShortcutControl::SuspendHotkey(const std::string& name) {
    for (const int id : ShortcutIdsOf(name)) hotkeys_.Release(id);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::ResumeHotkey(const std::string& name) {
    int resumed = 0;
    for (const int id : ShortcutIdsOf(name)) resumed += ResumeHotkey(id);
    return resumed > 0 ? 1 : 0;
}

int ShortcutControl::SuspendHotkey(int id) {
    hotkeys_.Release(id);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::ResumeHotkey(int id) {
    const ShortcutRecord* shortcut = shortcuts_.Find(id);
    if (!shortcut) return 0;
    hotkeys_.Take(*shortcut);
    ShowHotkeyStates();
    return 1;
}

// --- launching ---

int ShortcutControl::RunShortcutHotkey(unsigned modifiers, unsigned key) {
    // A hotkey box is recording: what was pressed is the box's.
    if (hotkeys_.Suspended()) return 1;
    if (hotkeyRepeats_.IsRepeat(modifiers, key)) return 1;
    // Copies first: a target may take long (the lock waits), and the copies
    // stay as they were even if something changed the list meanwhile.
    std::vector<ShortcutRecord> pressed;
    for (const ShortcutRecord* shortcut : shortcuts_.WithCombination(HotkeyCombination::Pressed(modifiers, key)))
        if (hotkeys_.StateOf(shortcut->id) == HotkeyState::Registered) pressed.push_back(*shortcut);
    for (const ShortcutRecord& shortcut : pressed) {
        const LaunchStatus status = RunShortcut(shared_.system, shortcut);
        if (status == LaunchStatus::Started || !page_) continue;
        shared_.Tell(page_, &IVokimoView::ReportLaunchRefused, LaunchRefusedText(shortcut, status));
    }
    return 1;
}

std::string ShortcutControl::LaunchRefusedText(const ShortcutRecord& shortcut, LaunchStatus status) {
    const std::string named = "快捷键" + ControlShared::Quoted(shortcut.Name);
    if (status == LaunchStatus::TargetMissing)
        return named + ControlShared::MissingTargetText(MissingTargetPath(shared_.system, shortcut.Type, shortcut.Execute));
    return named + "的" + LinkTooLongText(shortcut.Execute) + "，没有执行。";
}

int ShortcutControl::RunSystemOperation(const std::string& operation) {
    return ::RunSystemOperation(shared_.system, operation);
}
