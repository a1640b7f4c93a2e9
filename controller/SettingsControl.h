#pragma once
// The controller's settings: the four switches (autorun, automatic backup,
// hotkeys, timed tasks) and the usage report's box, backup, restore,
// import and export, and the notices of the main window. Every switch is
// kept in step in three places: the settings page's check boxes, the main
// menu's marks, and its effect. The settings pages work through this part
// alone.
#include <functional>
#include <string>

#include "controller/Contracts.h"
#include "controller/TimedTaskControl.h"

struct AutoBackupOutcome;
struct AutorunTarget;
struct ControlShared;
class ShortcutControl;
class TimedTaskControl;

class SettingsControl {
public:
    // The autorun value's name (empty: the program's own) and the
    // executable it names (empty: the running one); `relaunch` ends the
    // application's loop and starts the program again once everything has
    // stopped (none: a restore is only staged for the next start).
    struct Wiring {
        std::string autorunValueName;
        std::string autorunExePath;
        std::function<void()> relaunch;
    };
    SettingsControl(ControlShared& shared, IMainWnd* mainWnd, ISetBasic* setBasic, ShortcutControl& shortcuts,
                    TimedTaskControl& timedTasks, Wiring wiring);
    SettingsControl(const SettingsControl&) = delete;
    SettingsControl& operator=(const SettingsControl&) = delete;

    // --- the switches (main thread) ---
    // At start: applies the stored switches, starts the hotkey retry and
    // says (ShowTrayNotice) how many stored hotkeys another program holds.
    int LoadSettings();
    int ApplySettings();
    int ToggleHotkeys();
    int ToggleTimedTasks();
    int ToggleAutorun();
    int AutoBackup();

    // --- backup, restore, import and export from the settings page (main
    // thread). The page asks for the file; these do the work. ---
    // Copies "config.db" to `path`, replacing a file there; false with a
    // reason in `why` when no good copy was written.
    bool BackupToFile(const std::string& path, std::string* why);
    // Restore and import. Checks that `path` is one of our databases before
    // anything changes; refuses anything else (returns RestoreRefused, `why`
    // says why, nothing touched). Before anything changes it asks the
    // settings page's ConfirmRestore, naming what the chosen file and the
    // current data hold; RestoreCancelled when the answer is no. Otherwise
    // it stages the file as "config.obbak" and asks the application to stop
    // and start again (the relaunch), which it does as every exit does:
    // threads joined, state saved, database closed, mutex released, and
    // then a new visible copy started, whose start applies the restore.
    // RestoreRelaunched without a relaunch means only that the file is
    // staged for the next start.
    enum RestoreResult { RestoreRefused = 0, RestoreRelaunched = 1, RestoreCancelled = 3 };
    int RestoreFromFile(const std::string& path, std::string* why);
    // A damaged or foreign database found at start (the store only reads
    // it): sets it aside and starts with an empty one, the journal opened
    // on that. Before the lists are loaded and the scheduler started. 1 when
    // done; 0 with the store's reason in `why`, everything as it was.
    int StartEmptyDatabase(std::string* why);
    // The directory of the data files (config.db, config.ini, bak): the
    // store's directory, else the application directory.
    std::string DataDirectory() const;
    // The folder of the backups, with a closing backslash, where the backup
    // and restore dialogs open.
    std::string BackupFolder() const;
    // The file name a backup made today is offered under.
    static std::string TodayBackupName();

    // "导入节假日日历" on the settings page: the timed tasks' part takes the
    // calendar (TimedTaskControl::ImportHolidayCalendar).
    TimedTaskControl::HolidayImport ImportHolidayCalendar(const std::string& source);

    // The user hid the main window (its close button, Escape, Alt+F4): the
    // first time ever, a tray notice says that the program runs on there
    // and how to quit, and "config.ini" remembers that it was said.
    void NoticeHiddenToTray();
    static const char* const kHiddenToTrayNotice;

    // --- the launcher box's hotkey (main thread) ---
    // `mod` in the numbers a shortcut stores (Alt 1, Ctrl 2, Shift 4, Win
    // 16); key 0 takes the hotkey away. Stored in "config.ini" and taken at
    // once; on any outcome but Set and Cleared nothing changes, and `detail`
    // (may be null) names the shortcut that has the combination or says why
    // the file refused it.
    enum class LauncherKeyOutcome { Set, Cleared, WindowMenu, UsedByShortcut, HeldElsewhere, NotSaved };
    LauncherKeyOutcome SetLauncherHotkey(unsigned mod, unsigned key, std::string* detail = nullptr);
    // The box's hotkey as stored: Mod (as above) and key, 0 and 0 for none.
    unsigned LauncherHotkeyMod() const { return launcherMod_; }
    unsigned LauncherHotkeyKey() const { return launcherKey_; }
    // Around the recording of the box's hotkey on the settings page: every
    // hotkey of the program is let go, so the keys reach the box (see
    // ShortcutControl::SuspendAllHotkeys); one Resume for each Suspend.
    void SuspendHotkeys();
    void ResumeHotkeys();
    // How a "文本" shortcut puts its text in: typed key by key (true) or
    // pasted (false, the default), as config.ini says ("typetext"). The
    // choice is written at once; false with the reason in `why` when
    // config.ini could not be written.
    bool TypesTexts() const;
    bool SetTypesTexts(bool typed, std::string* why = nullptr);

    // What the settings suggest to a user who has none: Ctrl+Alt+Space.
    static constexpr unsigned kSuggestedLauncherMod = 1 | 2;
    static constexpr unsigned kSuggestedLauncherKey = 0x20;  // VK_SPACE

private:
    // The switches that one settings path could not write, and why.
    struct SettingWrites {
        std::string names;
        std::string why;
    };
    bool BringAutorunTo(bool wanted);
    AutoBackupOutcome BackUpToday(bool atStart);
    void ShowAutorun(bool on);
    void ShowHotkeys(bool on);
    void ApplyHotkeys(bool on);
    void ShowTimedTasks(bool on);
    void ApplyTimedTasks(bool on);
    AutorunTarget AutorunTargetOf() const;
    bool StoreSwitch(const std::string& ini, const char* key, bool on, SettingWrites& unsaved);
    void TellUnsaved(const std::string& ini, const SettingWrites& unsaved);

    ControlShared& shared_;
    IMainWnd* mainWnd_;
    ISetBasic* setBasic_;
    ShortcutControl& shortcuts_;
    TimedTaskControl& timedTasks_;
    Wiring wiring_;
    unsigned launcherMod_ = 0, launcherKey_ = 0;
};
