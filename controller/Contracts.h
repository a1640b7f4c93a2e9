#pragma once
// The contracts through which the controller reaches its windows. A window
// inherits its dialog base first and its contract second; the controller
// holds only the contract part and never names a window class.
//
// No contract has a virtual destructor: windows are destroyed through their
// dialog base, never through a contract pointer.
//
// Each window gets the part of the controller it works with: the main
// window the whole controller, the shortcut page and its dialogs the
// shortcuts, the timed-task page and its dialogs the timed tasks, the
// settings pages the settings.
#include <cstdint>
#include <string>

#include "core/Records.h"
#include "scheduling/HotkeyRegistry.h"

class VokimoControl;
class ShortcutControl;
class TimedTaskControl;
class SettingsControl;

// What became of a feedback report: sent, kept for a later start, or why
// neither.
// AttachmentRefused: an attachment was gone or beyond its bound when the
// statistics program read it.
enum class FeedbackOutcome { Sent, Queued, Refused, Lost, NoProgram, NotStarted, Stopped, AttachmentRefused };

// What a feedback carries beside its text, as the user chose it.
struct FeedbackAttachments {
    bool log = false;         // the program's log
    std::string crashReport;  // a crash report's name (crash\NAME.txt and .dmp); empty: none
};
// One attachment as the feedback dialog shows it, or why it cannot go.
struct FeedbackAttachmentSize {
    enum class Status { Ready, Missing, TooLarge, Unreadable };
    Status status = Status::Missing;
    std::string name;  // as the receiver gets it
    std::uint64_t bytes = 0;
    std::uint64_t limit = 0;
};

// The main dialog: its tray menu's check marks, showing and hiding, and the
// version label.
class IMainWnd {
public:
    virtual int CheckHotkeysItem(int state) = 0;     // 1 checks item 32790, anything else clears it
    virtual int CheckTimedTasksItem(int state) = 0;  // item 32791
    virtual int CheckAutorunItem(int state) = 0;     // item 32793
    virtual unsigned GetHotkeysItemState() = 0;      // menu state flags; MF_CHECKED (8) when on
    virtual unsigned GetTimedTasksItemState() = 0;
    virtual unsigned GetAutorunItemState() = 0;
    virtual int HideMainWindow() = 0;
    virtual int ShowMainWindow() = 0;
    virtual void SetVersionText(const std::string& text) = 0;
    // A notice from the tray icon (a balloon) that needs no answer. The
    // default shows nothing, for views without a tray icon.
    virtual void ShowTrayNotice(const std::string& text) {}
    // The same for a piece of information rather than a warning.
    virtual void ShowTrayInfo(const std::string& text) {}

    VokimoControl* control = nullptr;

protected:
    ~IMainWnd() = default;
};

// The shortcut page: hotkey registration on its window and its list rows.
class IVokimoView : public IHotkeyWindow {
public:
    virtual void AddShortcutRow(ShortcutRecord record) = 0;
    // The controller registers the record's combination (RegisterHotkey with
    // ShortcutControl::HotkeyIdOf) before it calls these two, and reports the
    // result through ShowHotkeyState: they only show the row and must not
    // register again, or the shared per-combination registration breaks.
    virtual void AddRegisteredShortcutRow(ShortcutRecord record) = 0;
    virtual void UpdateRegisteredShortcutRow(ShortcutRecord record, int row) = 0;  // row is 1-based
    virtual void ClearShortcutRows() = 0;
    // A store write failed; the list and the rows were left as they were.
    virtual void ReportStoreFailure(const std::string& what) = 0;
    // The registration state of `shortcut` changed. Kept by its row id, so
    // two rows of one name never share a mark; the record also gives the
    // name and the combination that a notice about it names.
    virtual void ShowHotkeyState(const ShortcutRecord& shortcut, HotkeyState state) = 0;
    // A pressed shortcut's target was refused and nothing was started;
    // `why` tells the user.
    virtual void ReportLaunchRefused(const std::string& why) = 0;

    ShortcutControl* control = nullptr;

protected:
    ~IVokimoView() = default;
};

class ITaskAdd {
public:
    ShortcutControl* control = nullptr;
};

class ITaskEdit {
public:
    ShortcutControl* control = nullptr;
};

// The timed-task page: its list rows and the reminder popup.
class ICorvaneTimerView {
public:
    virtual void AddTaskRow(TimedTaskRecord record) = 0;
    // Called on the scheduler thread with the reminder falling due and its
    // due minute ("2026-12-18 09:30"). Returns once the main thread has
    // shown it (or a stopping main thread has answered).
    virtual long ShowReminder(const TimedTaskRecord& task, const std::string& dueText) = 0;
    virtual void UpdateTaskRow(TimedTaskRecord record, int row) = 0;  // row is 1-based
    virtual void ClearTaskRows() = 0;
    // A store write failed; the list and the rows were left as they were.
    virtual void ReportStoreFailure(const std::string& what) = 0;
    // Called on the scheduler thread, at a start or a resume, with the
    // reminders that fell due while the program was not running or the
    // machine slept, oldest first, each with its due time; returns, as
    // ShowReminder, once the main thread has shown them in one popup. They
    // are already recorded as shown. The default shows nothing.
    virtual long ShowMissedReminders(const DueReminderList& reminders) { return 0; }
    // The tasks' next due times may have moved (a holiday calendar came in):
    // the rows show them afresh. The default shows nothing.
    virtual void RefreshNextDueTimes() {}
    // Called on the scheduler thread when a task that runs by itself could
    // not (its target is gone); `why` names it. The page hands it to
    // TimedTaskControl::TellTaskFailure on the main thread, without waiting.
    // The default tells no one.
    virtual void ReportTaskFailure(const std::string& why) {}

    TimedTaskControl* control = nullptr;

protected:
    ~ICorvaneTimerView() = default;
};

class ITimerAdd {
public:
    TimedTaskControl* control = nullptr;
};

class ITimerEdit {
public:
    TimedTaskControl* control = nullptr;
};

class ISetView {
public:
    SettingsControl* control = nullptr;
};

// The basic settings page's four check boxes. A setter does nothing and a
// getter returns 0 while the page's window does not exist.
class ISetBasic {
public:
    virtual void SetAutorunCheck(int state) = 0;      // 1095
    virtual void SetAutoBackupCheck(int state) = 0;   // 1096
    virtual void SetHotkeysCheck(int state) = 0;      // 1112
    virtual void SetTimedTasksCheck(int state) = 0;   // 1113
    virtual int GetAutorunCheck() = 0;
    virtual int GetAutoBackupCheck() = 0;
    virtual int GetHotkeysCheck() = 0;
    virtual int GetTimedTasksCheck() = 0;
    // The box that lets the "open" usage report go (section "basic",
    // "openreport"). A view without it ignores the setter and answers -1,
    // and the stored value is then left alone.
    virtual void SetOpenReportCheck(int state) {}
    virtual int GetOpenReportCheck() { return -1; }

    // A switch could not be applied (the autorun value could not be written
    // or removed); `why` tells the user what happened. The default shows
    // nothing, for views that have no one to tell.
    virtual void ReportSettingFailure(const std::string& why) {}
    // Asks the user `question` (what a restore or an import will replace)
    // with "确定" and "取消"; true for "确定". The default asks no one and
    // answers no, so a view without a user changes nothing.
    virtual bool ConfirmRestore(const std::string& question) { return false; }
    // The launcher box's hotkey changed in the controller (read at start):
    // the page shows SettingsControl's LauncherHotkeyMod and Key. The
    // default shows nothing.
    virtual void ShowLauncherHotkey() {}

    SettingsControl* control = nullptr;

protected:
    ~ISetBasic() = default;
};
