// The four switches (autorun, automatic backup, hotkeys, timed tasks) and
// backup and restore. Every path keeps three things in step: the settings
// page's check boxes, the main menu's marks, and the effect itself.
#include <windows.h>

#include <ctime>

#include "controller/SettingsControl.h"
#include "controller/ControlShared.h"
#include "controller/ShortcutControl.h"
#include "controller/TimedTaskControl.h"
#include "core/ProductName.h"
#include "core/Clock.h"
#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "core/SystemCalls.h"
#include "storage/Backup.h"
#include "storage/ConfigStore.h"
#include "storage/DatabaseCheck.h"
#include "storage/Settings.h"
#include "update/UsageReport.h"

namespace {
constexpr unsigned kMenuChecked = 8;  // MF_CHECKED in a menu item's state


bool MenuChecked(unsigned state) { return (state & kMenuChecked) != 0; }
}  // namespace

SettingsControl::SettingsControl(ControlShared& shared, IMainWnd* mainWnd, ISetBasic* setBasic,
                                 ShortcutControl& shortcuts, TimedTaskControl& timedTasks, Wiring wiring)
    : shared_(shared), mainWnd_(mainWnd), setBasic_(setBasic), shortcuts_(shortcuts), timedTasks_(timedTasks),
      wiring_(std::move(wiring)) {}

// Brings the autorun value to `wanted` where it differs, and returns the
// state the registry really has afterwards, so that no mark claims more
// than Windows will do. A failure is told to the user, once.
AutorunTarget SettingsControl::AutorunTargetOf() const {
    AutorunTarget target;
    if (!wiring_.autorunValueName.empty()) target.valueName = wiring_.autorunValueName;
    target.exePath = wiring_.autorunExePath;
    return target;
}

bool SettingsControl::BringAutorunTo(bool wanted) {
    const AutorunTarget target = AutorunTargetOf();
    const bool isSet = IsAutorunSet(target);
    if (isSet == wanted) return isSet;
    std::string why;
    // A failure, or the notice of another copy that starts as well.
    wanted ? SetAutorun(target, &why) : ClearAutorun(target, &why);
    if (!why.empty() && setBasic_) shared_.Tell(setBasic_, &ISetBasic::ReportSettingFailure, why);
    return IsAutorunSet(target);
}

void SettingsControl::ShowAutorun(bool on) {
    if (setBasic_) setBasic_->SetAutorunCheck(on ? 1 : 0);
    if (mainWnd_) mainWnd_->CheckAutorunItem(on ? 1 : 0);
}

void SettingsControl::ShowHotkeys(bool on) {
    if (setBasic_) setBasic_->SetHotkeysCheck(on ? 1 : 0);
    if (mainWnd_) mainWnd_->CheckHotkeysItem(on ? 1 : 0);
}

void SettingsControl::ApplyHotkeys(bool on) {
    ShowHotkeys(on);
    if (on)
        shortcuts_.RegisterAllHotkeys();
    else
        shortcuts_.UnregisterAllHotkeys();
}

void SettingsControl::ShowTimedTasks(bool on) {
    if (setBasic_) setBasic_->SetTimedTasksCheck(on ? 1 : 0);
    if (mainWnd_) mainWnd_->CheckTimedTasksItem(on ? 1 : 0);
}

void SettingsControl::ApplyTimedTasks(bool on) {
    ShowTimedTasks(on);
    timedTasks_.SetTimedTasksEnabled(on);
}

namespace {
// The switches' keys as the settings page names them.
std::string SwitchName(const char* key) {
    const std::string k = key;
    if (k == kAutorunKey) return "开机启动本程序";
    if (k == kAutoBackupKey) return "自动备份";
    if (k == kHotkeysKey) return "启用快捷键";
    if (k == kOpenReportKey) return "发送使用统计";
    return "启用定时任务";
}
}  // namespace

// Writes one switch to "config.ini". A switch that could not be written
// is noted in `unsaved` (told by TellUnsaved, in one message for all), and
// its effect and marks stay as they were: the next start would read the old
// value back, so nothing may claim the new one.
bool SettingsControl::StoreSwitch(const std::string& ini, const char* key, bool on, SettingWrites& unsaved) {
    std::string why;
    if (WriteSwitch(ini, key, on, &why)) return true;
    unsaved.names += (unsaved.names.empty() ? "" : "、") + SwitchName(key);
    if (unsaved.why.empty()) unsaved.why = why;
    return false;
}

void SettingsControl::TellUnsaved(const std::string& ini, const SettingWrites& unsaved) {
    if (unsaved.names.empty() || !setBasic_) return;
    shared_.Tell(setBasic_, &ISetBasic::ReportSettingFailure,
         "无法写入设置文件 " + ini + "（" + unsaved.why + "）。\n以下设置没有保存，保持原样：" + unsaved.names);
}

std::string SettingsControl::DataDirectory() const { return shared_.DataDirectory(); }

std::string SettingsControl::BackupFolder() const { return BackupDirectoryIn(DataDirectory()) + "\\"; }

std::string SettingsControl::TodayBackupName() { return TodayBackupStem(); }

int SettingsControl::LoadSettings() {
    const std::string ini = SettingsFileIn(DataDirectory());
    EnsureSettingsFile(ini);
    const BasicSettings settings = ReadBasicSettings(ini);

    // The file keeps the user's wish even when the registry refused it, so
    // the next start tries again; the marks show what Windows will do.
    ShowAutorun(BringAutorunTo(settings.autorun));

    if (setBasic_) setBasic_->SetAutoBackupCheck(settings.autoBackup ? 1 : 0);
    if (settings.autoBackup) {
        // A skipped backup at start has been told already (a damaged or
        // missing database) or needs no word (just restored).
        const AutoBackupOutcome outcome = BackUpToday(true);
        if (outcome.kind == AutoBackupOutcome::Failed && setBasic_)
            shared_.Tell(setBasic_, &ISetBasic::ReportSettingFailure, outcome.why);
    }

    ApplyHotkeys(settings.hotkeys);
    ApplyTimedTasks(settings.timedTasks);
    timedTasks_.LookBack(settings.missedReminders);
    if (setBasic_) setBasic_->SetOpenReportCheck(settings.openReport ? 1 : 0);

    // The launcher box's hotkey; one another program holds leaves the box
    // without a hotkey, which the settings page shows.
    const LauncherHotkey launcher = ReadLauncherHotkey(ini);
    if (launcher.IsSet() &&
        shortcuts_.SetLauncherHotkey(HotkeyCombination::Stored(launcher.mod, launcher.key))) {
        launcherMod_ = launcher.mod;
        launcherKey_ = launcher.key;
    } else if (launcher.IsSet()) {
        shared_.Log("the launcher hotkey " + LauncherHotkeyText(launcher) + " is held by another program");
    }
    if (setBasic_) setBasic_->ShowLauncherHotkey();

    // Combinations another program holds are tried again from now on; the
    // user hears of them once, here, rather than finding a dead hotkey.
    shortcuts_.StartHotkeyRetry();
    // One notice for all that the start found amiss.
    std::string notice;
    if (const std::vector<ShortcutRecord> held = shortcuts_.ShortcutsHeldElsewhere(); !held.empty())
        notice = ShortcutControl::HeldHotkeysNotice(held);
    if (const std::string memory = timedTasks_.ForeignMemoryNotice(); !memory.empty())
        notice += (notice.empty() ? "" : "\n") + memory;
    if (!notice.empty() && mainWnd_) shared_.Tell(mainWnd_, &IMainWnd::ShowTrayNotice, notice);
    return 1;
}

int SettingsControl::ApplySettings() {
    if (!setBasic_) return 0;
    const bool autorun = setBasic_->GetAutorunCheck() != 0;
    const bool autoBackup = setBasic_->GetAutoBackupCheck() != 0;
    const bool hotkeys = setBasic_->GetHotkeysCheck() != 0;
    const bool timedTasks = setBasic_->GetTimedTasksCheck() != 0;
    const std::string ini = SettingsFileIn(DataDirectory());
    SettingWrites unsaved;

    // The file keeps what the user chose, also when Windows refuses it, so
    // the next start tries again; the marks show what Windows will do.
    if (StoreSwitch(ini, kAutorunKey, autorun, unsaved))
        ShowAutorun(BringAutorunTo(autorun));
    else
        ShowAutorun(IsAutorunSet(AutorunTargetOf()));

    if (autoBackup) {
        const AutoBackupOutcome outcome = BackUpToday(false);
        if (outcome.kind != AutoBackupOutcome::Written) shared_.Tell(setBasic_, &ISetBasic::ReportSettingFailure, outcome.why);
    }
    if (!StoreSwitch(ini, kAutoBackupKey, autoBackup, unsaved))
        setBasic_->SetAutoBackupCheck(ReadBasicSettings(ini).autoBackup ? 1 : 0);

    if (StoreSwitch(ini, kHotkeysKey, hotkeys, unsaved))
        ApplyHotkeys(hotkeys);
    else
        ShowHotkeys(ReadBasicSettings(ini).hotkeys);

    if (StoreSwitch(ini, kTimedTasksKey, timedTasks, unsaved))
        ApplyTimedTasks(timedTasks);
    else
        ShowTimedTasks(timedTasks_.TimedTasksEnabled());

    // The statistics program reads it at its next start.
    if (const int openReport = setBasic_->GetOpenReportCheck(); openReport >= 0 &&
        !StoreSwitch(ini, kOpenReportKey, openReport != 0, unsaved))
        setBasic_->SetOpenReportCheck(ReadBasicSettings(ini).openReport ? 1 : 0);

    TellUnsaved(ini, unsaved);
    return 1;
}

int SettingsControl::ToggleHotkeys() {
    const bool on = !(mainWnd_ && MenuChecked(mainWnd_->GetHotkeysItemState()));
    const std::string ini = SettingsFileIn(DataDirectory());
    SettingWrites unsaved;
    if (StoreSwitch(ini, kHotkeysKey, on, unsaved)) ApplyHotkeys(on);
    TellUnsaved(ini, unsaved);
    return 1;
}

int SettingsControl::ToggleTimedTasks() {
    const bool on = !(mainWnd_ && MenuChecked(mainWnd_->GetTimedTasksItemState()));
    const std::string ini = SettingsFileIn(DataDirectory());
    SettingWrites unsaved;
    if (StoreSwitch(ini, kTimedTasksKey, on, unsaved)) ApplyTimedTasks(on);
    TellUnsaved(ini, unsaved);
    return 1;
}

int SettingsControl::ToggleAutorun() {
    const bool wanted = !(mainWnd_ && MenuChecked(mainWnd_->GetAutorunItemState()));
    const std::string ini = SettingsFileIn(DataDirectory());
    SettingWrites unsaved;
    if (StoreSwitch(ini, kAutorunKey, wanted, unsaved)) ShowAutorun(BringAutorunTo(wanted));
    TellUnsaved(ini, unsaved);
    return 1;
}

int SettingsControl::AutoBackup() { return BackUpToday(false).kind == AutoBackupOutcome::Written ? 1 : 0; }

// Today's automatic backup, unless it could replace a good backup with
// worse data: never from a database the store could not open, create or
// migrate, and at start never from one it has just created (the file was
// missing or empty) or just restored (today's backup then still holds the
// data from before the restore).
AutoBackupOutcome SettingsControl::BackUpToday(bool atStart) {
    AutoBackupOutcome outcome;
    if (shared_.store && !shared_.store->DatabaseReady()) {
        outcome.why = "配置数据库没有打开，未做自动备份。";
        return outcome;
    }
    if (shared_.store && shared_.store->Guard() != CConfigStore::WriteGuard::Writable) {
        outcome.why = "配置数据库已损坏或是其他程序的文件，未做自动备份。";
        return outcome;
    }
    if (atStart && shared_.store && (shared_.store->CreatedDatabase() || shared_.store->RestoredDatabase())) return outcome;
    const std::string directory = DataDirectory();
    // The directory usually exists already; a failure shows in the copy.
    os::CreateDirectoryA(BackupDirectoryIn(directory).c_str(), nullptr);
    const std::tm today = shared_.clock.ToLocal(NowSeconds(shared_.clock));
    return WriteAutoBackup(DatabaseFileIn(directory), AutoBackupFileIn(directory, today));
}

bool SettingsControl::BackupToFile(const std::string& path, std::string* why) {
    return CopyFileSafely(DatabaseFileIn(DataDirectory()), path, why);
}

int SettingsControl::RestoreFromFile(const std::string& path, std::string* why) {
    const std::string directory = DataDirectory();
    std::string reason;
    if (!IsProgramDatabase(path, &reason)) {
        if (why) *why = "所选文件不是本程序的备份文件，未做任何更改。\n" + reason;
        return RestoreRefused;
    }
    // One question before anything changes; without an answer of yes
    // nothing does.
    if (!setBasic_ || !setBasic_->ConfirmRestore(RestoreQuestion(path, DatabaseFileIn(directory))))
        return RestoreCancelled;
    if (!StageRestore(path, PendingRestoreFileIn(directory), why)) return RestoreRefused;
    // The restored file brings data, not its own memory of what was shown:
    // the scheduler ends here (nothing shows between this and the new
    // copy's start) and what it examined and showed goes into the staged
    // file, so the new copy looks back only on the seconds of the hand-over.
    // A file that cannot take it costs reminders shown again, not the restore.
    // Without a restart the staged file waits for the next start, and this
    // copy goes on as it was.
    if (wiring_.relaunch) {
        timedTasks_.HandOverInto(PendingRestoreFileIn(directory));
        wiring_.relaunch();
    }
    return RestoreRelaunched;
}

int SettingsControl::StartEmptyDatabase(std::string* why) {
    if (!shared_.store || !shared_.store->StartEmpty(why)) return 0;
    timedTasks_.OpenJournal();
    return 1;
}

const char* const SettingsControl::kHiddenToTrayNotice =
    TIKORA_PRODUCT_NAME " 仍在通知区域运行，快捷键和定时任务照常工作。\n"
    "单击图标打开窗口；要结束程序，请右键单击图标并选择“退出”。";

void SettingsControl::NoticeHiddenToTray() {
    const std::string ini = SettingsFileIn(DataDirectory());
    if (ReadBasicSettings(ini).trayNoticeShown) return;
    if (mainWnd_) shared_.Tell(mainWnd_, &IMainWnd::ShowTrayInfo, std::string(kHiddenToTrayNotice));
    // A file that cannot be written only means the notice comes once more
    // at the next hide; the window has nothing to tell about it.
    WriteSwitch(ini, kTrayNoticeShownKey, true);
}

TimedTaskControl::HolidayImport SettingsControl::ImportHolidayCalendar(const std::string& source) {
    return timedTasks_.ImportHolidayCalendar(source);
}

SettingsControl::LauncherKeyOutcome SettingsControl::SetLauncherHotkey(unsigned mod, unsigned key,
                                                                       std::string* detail) {
    const HotkeyCombination wanted = HotkeyCombination::Stored(mod, key);
    const bool none = wanted.Id() < 0;
    // Alt+Space opens every window's system menu.
    if (!none && wanted == HotkeyCombination::Pressed(1, 0x20)) return LauncherKeyOutcome::WindowMenu;
    if (!none) {
        // Windows gives one combination to one registration: a shortcut's
        // would silently keep it from the box.
        const std::vector<const ShortcutRecord*> holders = shortcuts_.WithCombination(wanted);
        if (!holders.empty()) {
            if (detail) *detail = holders.front()->Name;
            return LauncherKeyOutcome::UsedByShortcut;
        }
    }
    const HotkeyCombination before = shortcuts_.LauncherHotkey();
    if (!shortcuts_.SetLauncherHotkey(none ? HotkeyCombination{} : wanted)) {
        shortcuts_.SetLauncherHotkey(before);
        return LauncherKeyOutcome::HeldElsewhere;
    }
    const LauncherHotkey stored = none ? LauncherHotkey{} : LauncherHotkey{mod & (1 | 2 | 4 | HotkeyCombination::kStoredWin), key};
    if (!WriteLauncherHotkey(SettingsFileIn(DataDirectory()), stored, detail)) {
        shortcuts_.SetLauncherHotkey(before);
        return LauncherKeyOutcome::NotSaved;
    }
    launcherMod_ = stored.mod;
    launcherKey_ = stored.key;
    return none ? LauncherKeyOutcome::Cleared : LauncherKeyOutcome::Set;
}

void SettingsControl::SuspendHotkeys() { shortcuts_.SuspendAllHotkeys(); }
void SettingsControl::ResumeHotkeys() { shortcuts_.ResumeAllHotkeys(); }

bool SettingsControl::TypesTexts() const { return ReadBasicSettings(SettingsFileIn(DataDirectory())).typeTexts; }

bool SettingsControl::SetTypesTexts(bool typed, std::string* why) {
    return WriteSwitch(SettingsFileIn(DataDirectory()), kTypeTextsKey, typed, why);
}
