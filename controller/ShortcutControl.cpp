// The shortcuts' list operations, their hotkeys and the launch of a pressed
// shortcut.
#include "controller/ShortcutControl.h"

#include <windows.h>

#include "controller/ControlShared.h"
#include "core/ProductName.h"
#include "core/Helpers.h"
#include "core/Keyboard.h"
#include "scheduling/Launcher.h"
#include "scheduling/SystemOperations.h"
#include "scheduling/TextSnippet.h"
#include "storage/ConfigStore.h"
#include "storage/Settings.h"

ShortcutControl::ShortcutControl(ControlShared& shared, IVokimoView* page, IKeyboard& keyboard)
    : shared_(shared),
      page_(page),
      keyboard_(keyboard),
      shortcuts_(shared.store),
      hotkeys_(page),
      programHotkeys_(page, shared.system),
      hotkeyRepeats_(keyboard) {}

ShortcutControl::~ShortcutControl() {
    StopHotkeyRetry();
    UnregisterLauncherHotkey();
}

void ShortcutControl::ShowShortcutRow(const ShortcutRecord& record) {
    page_->AddShortcutRow(record);
    page_->ShowHotkeyState(record, HotkeyStateOf(record.id));
}

HotkeyState ShortcutControl::HotkeyStateOf(int id) const {
    const HotkeyState limited = programHotkeys_.StateOf(id);
    return limited != HotkeyState::Inactive ? limited : hotkeys_.StateOf(id);
}

void ShortcutControl::ReleaseCombination(int id) {
    hotkeys_.Release(id);
    programHotkeys_.Release(id);
}

void ShortcutControl::ShowHotkeyStates() {
    // Every change of what is held comes through here, so the retry timer
    // follows it from here.
    KeepHotkeyRetryToHeld();
    std::set<int> changed = hotkeys_.TakeChanged();
    changed.merge(programHotkeys_.TakeChanged());
    if (!page_) return;
    // Only shortcuts still in the list have a row to show it in.
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (changed.count(shortcut.id)) page_->ShowHotkeyState(shortcut, HotkeyStateOf(shortcut.id));
}

HotkeyState ShortcutControl::HotkeyStateOf(const std::string& name) const {
    for (const ShortcutRecord& shortcut : shortcuts_.Items())
        if (shortcut.Name == name) return HotkeyStateOf(shortcut.id);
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
    uses_.clear();
    // Without counts the box lists in the store's order; no one need hear of it.
    if (!shared_.store->LoadShortcutUses(uses_)) shared_.Log("the shortcuts' use counts could not be read: " + shared_.store->LastFailure());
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
    TakeCombinationOfEntry(shortcuts_.Items().size() - 1);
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
    for (const int id : replaced) ReleaseCombination(id);
    record = shortcuts_.Items().back();  // with the id of the row it rewrote
    TakeCombinationOfEntry(shortcuts_.Items().size() - 1);
    // The row keeps its place; the record now stands last in the list.
    if (page_) page_->UpdateRegisteredShortcutRow(record, row);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::RemoveShortcuts(const std::string& name) {
    const std::vector<int> removed = ShortcutIdsOf(name);
    if (shortcuts_.Remove(name) == 0) return 1;
    for (const int id : removed) ReleaseCombination(id);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::DeleteShortcut(const std::string& name) {
    const std::vector<int> removed = ShortcutIdsOf(name);
    if (!shortcuts_.Delete(name)) {
        shared_.Tell(page_, &IVokimoView::ReportStoreFailure, shared_.DeleteRefused("快捷键", name));
        return 0;
    }
    for (const int id : removed) {
        ReleaseCombination(id);
        uses_.erase(id);
    }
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
    ReleaseCombination(id);
    uses_.erase(id);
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
    for (std::size_t i = 0; i < shortcuts_.Items().size(); ++i) TakeCombinationOfEntry(i);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::UnregisterAllHotkeys() {
    for (const ShortcutRecord& shortcut : shortcuts_.Items()) hotkeys_.Release(shortcut.id);
    // Anything held by a shortcut no longer listed goes as well.
    hotkeys_.ReleaseAll();
    programHotkeys_.ReleaseAll();
    ShowHotkeyStates();
    return 1;
}

void ShortcutControl::ReleaseHotkeysAtStop() {
    StopHotkeyRetry();
    hotkeys_.ReleaseAll();
    hotkeys_.TakeChanged();
    programHotkeys_.ReleaseAll();
    programHotkeys_.TakeChanged();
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
    // The first of nested suspensions lets the box's hotkey go as well.
    if (!hotkeys_.Suspended()) UnregisterLauncherHotkey();
    hotkeys_.Suspend();
    programHotkeys_.Suspend();
    ShowHotkeyStates();
}

void ShortcutControl::ResumeAllHotkeys() {
    hotkeys_.Resume();
    programHotkeys_.Resume();
    if (!hotkeys_.Suspended()) RegisterLauncherHotkey();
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
    return text + "暂时不能使用。" TIKORA_PRODUCT_NAME " 会每 " + std::to_string(kHotkeyRetryInterval.count()) +
           " 秒自动重试，空出后即可使用。";
}

int ShortcutControl::SuspendHotkey(const std::string& name) {
    for (const int id : ShortcutIdsOf(name)) ReleaseCombination(id);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::ResumeHotkey(const std::string& name) {
    int resumed = 0;
    for (const int id : ShortcutIdsOf(name)) resumed += ResumeHotkey(id);
    return resumed > 0 ? 1 : 0;
}

int ShortcutControl::SuspendHotkey(int id) {
    ReleaseCombination(id);
    ShowHotkeyStates();
    return 1;
}

int ShortcutControl::ResumeHotkey(int id) {
    const ShortcutList& items = shortcuts_.Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id) {
            TakeCombinationOfEntry(i);
            ShowHotkeyStates();
            return 1;
        }
    return 0;
}

void ShortcutControl::TakeCombinationOfEntry(std::size_t position) {
    const ShortcutRecord& shortcut = shortcuts_.Items()[position];
    if (CProgramHotkeys::Folded(shortcut.program).empty()) {
        programHotkeys_.Release(shortcut.id);
        hotkeys_.Take(shortcut.id, shortcuts_.CombinationAt(position));
    } else {
        hotkeys_.Release(shortcut.id);
        programHotkeys_.Take(shortcut.id, shortcuts_.CombinationAt(position), shortcut.program);
    }
}

// --- launching ---

int ShortcutControl::RunShortcutHotkey(unsigned modifiers, unsigned key) {
    // A hotkey box is recording: what was pressed is the box's.
    if (hotkeys_.Suspended()) return 1;
    if (hotkeyRepeats_.IsRepeat(modifiers, key)) return 1;
    if (launcherRegistered_ && HotkeyCombination::Pressed(modifiers, key) == launcherKeys_) {
        if (launcherBox_) launcherBox_->OpenLauncher();
        return 1;
    }
    // Copies first: a target may take long (the lock waits), and the copies
    // stay as they were even if something changed the list meanwhile.
    std::vector<ShortcutRecord> pressed;
    for (const ShortcutRecord* shortcut : shortcuts_.WithCombination(HotkeyCombination::Pressed(modifiers, key)))
        if (hotkeys_.StateOf(shortcut->id) == HotkeyState::Registered) pressed.push_back(*shortcut);
    for (const ShortcutRecord& shortcut : pressed) Launch(shortcut);
    return 1;
}

LaunchStatus ShortcutControl::PutText(const ShortcutRecord& shortcut) {
    // Read at each press, so the choice on the settings page holds at once.
    const bool typed = ReadBasicSettings(SettingsFileIn(shared_.DataDirectory())).typeTexts;
    return PutSnippet(keyboard_, shortcut.Execute, typed ? SnippetEntry::Type : SnippetEntry::Paste);
}

int ShortcutControl::RunProgramHotkey(int id) {
    // Posted before a hotkey box began to record, or before the shortcut
    // changed: what holds now decides.
    if (hotkeys_.Suspended() || programHotkeys_.StateOf(id) != HotkeyState::Registered) return 1;
    const ShortcutRecord* found = shortcuts_.Find(id);
    if (!found) return 1;
    const ShortcutRecord shortcut = *found;  // the list may change while the target starts
    Launch(shortcut);
    return 1;
}

bool ShortcutControl::Launch(const ShortcutRecord& shortcut) {
    const LaunchStatus status = shortcut.Type == LinkType::Text ? PutText(shortcut) : RunShortcut(shared_.system, shortcut);
    if (status != LaunchStatus::Started) {
        shared_.Tell(page_, &IVokimoView::ReportLaunchRefused, LaunchRefusedText(shortcut, status));
        return false;
    }
    ++uses_[shortcut.id];
    // A count that cannot be kept only orders the box less well.
    if (!shared_.store->CountShortcutUse(shortcut.id))
        shared_.Log("the start of a shortcut could not be counted: " + shared_.store->LastFailure());
    return true;
}

int ShortcutControl::StartShortcut(int id) {
    const ShortcutRecord* found = shortcuts_.Find(id);
    if (!found) return 0;
    const ShortcutRecord shortcut = *found;  // the list may change while the target starts
    return Launch(shortcut) ? 1 : 0;
}

bool ShortcutControl::SetLauncherHotkey(HotkeyCombination combination) {
    UnregisterLauncherHotkey();
    launcherKeys_ = combination.Id() < 0 ? HotkeyCombination{} : combination;
    if (launcherKeys_.Id() < 0) return true;
    if (!hotkeys_.Suspended()) {
        RegisterLauncherHotkey();
        if (!launcherRegistered_) launcherKeys_ = HotkeyCombination{};
        return launcherRegistered_;
    }
    // While a hotkey box records (the settings page's own), the combination
    // is only tried, so the user hears now whether another program has it;
    // it is taken for good at the Resume.
    if (!page_) return true;
    if (!page_->RegisterHotkey(kLauncherHotkeyId, launcherKeys_.modifiers, launcherKeys_.key)) {
        launcherKeys_ = HotkeyCombination{};
        return false;
    }
    page_->UnregisterHotkey(kLauncherHotkeyId);
    return true;
}

void ShortcutControl::RegisterLauncherHotkey() {
    if (launcherRegistered_ || launcherKeys_.Id() < 0 || !page_) return;
    launcherRegistered_ = page_->RegisterHotkey(kLauncherHotkeyId, launcherKeys_.modifiers, launcherKeys_.key);
}

void ShortcutControl::UnregisterLauncherHotkey() {
    if (!launcherRegistered_) return;
    if (page_) page_->UnregisterHotkey(kLauncherHotkeyId);
    launcherRegistered_ = false;
}

std::string ShortcutControl::LaunchRefusedText(const ShortcutRecord& shortcut, LaunchStatus status) {
    const std::string named = "快捷键" + ControlShared::Quoted(shortcut.Name);
    if (status == LaunchStatus::ClipboardUnavailable)
        return named + "的文本没有输入：剪贴板正被其他程序占用，请稍后再按一次。";
    if (status == LaunchStatus::InputRefused)
        return named + "的文本没有输入：系统拒绝了模拟按键（前台窗口可能属于以管理员身份运行的程序）。";
    if (status == LaunchStatus::TargetMissing)
        return named + ControlShared::MissingTargetText(MissingTargetPath(shared_.system, shortcut.Type, shortcut.Execute));
    return named + "的" + LinkTooLongText(shortcut.Execute) + "，没有执行。";
}

int ShortcutControl::RunSystemOperation(const std::string& operation) {
    return ::RunSystemOperation(shared_.system, operation);
}

void ShortcutControl::BeginLauncherSearch() {
    launcherRows_ = shortcuts_.Items();
    // Names are in the ANSI code page; only GBK's double-byte characters have pinyin.
    launcherFilter_ = std::make_unique<CShortcutFilter>(launcherRows_, GetACP() == 936);
}

std::vector<std::size_t> ShortcutControl::FindForLauncher(std::string_view query) const {
    if (!launcherFilter_) return {};
    return launcherFilter_->Find(query, uses_);
}

const ShortcutRecord* ShortcutControl::LauncherRow(std::size_t position) const {
    return position < launcherRows_.size() ? &launcherRows_[position] : nullptr;
}

void ShortcutControl::EndLauncherSearch() {
    launcherFilter_.reset();
    launcherRows_ = ShortcutList();
}
