#pragma once
// The controller: the one place between the store and the windows. It
// writes every change to the store, keeps the in-memory lists in step and
// tells the windows what to show through their contracts. It names no
// window class.
//
// It is made of three parts, each owning its state: the shortcuts (list,
// hotkeys, launch), the timed tasks (list, scheduler, reminders) and the
// settings. Each window's contract holds the part it works with; the main
// window holds the controller, which keeps the update check, the usage
// reports and the version, and the program log.
#include <functional>
#include <memory>
#include <string>

#include "controller/Contracts.h"
#include "controller/ControlShared.h"
#include "controller/SettingsControl.h"
#include "controller/ShortcutControl.h"
#include "controller/TimedTaskControl.h"
#include "core/WorkerThread.h"

class CConfigStore;
class CRotatingLog;
class CUpdateService;
class IClock;
class IKeyboard;
class ISystemCalls;

// The windows the controller tells what to show; any may be missing.
struct ControlViews {
    IMainWnd* mainWnd = nullptr;
    IVokimoView* shortcutPage = nullptr;
    ITaskAdd* taskAdd = nullptr;
    ITaskEdit* taskEdit = nullptr;
    ICorvaneTimerView* timerPage = nullptr;
    ITimerAdd* timerAdd = nullptr;
    ITimerEdit* timerEdit = nullptr;
    ISetView* setView = nullptr;
    ISetBasic* setBasic = nullptr;
};

// What the controller reaches the system through. Left empty, each is the
// real one: the system's calls, the clock, the keyboard, the directory of
// the program (where the store opens "config.db" and the backup directory
// "bak" is made; tests that run in parallel give each controller one of its
// own), a thread starter of the scheduler's own, the program's own autorun
// value naming the running executable, and no relaunch after a restore.
struct ControlSeams {
    ISystemCalls* system = nullptr;
    IClock* clock = nullptr;
    IKeyboard* keyboard = nullptr;
    std::string appDirectory;
    CWorkerThread::Starter schedulerThreadStarter;
    std::string autorunValueName;
    std::string autorunExePath;
    std::function<void()> relaunch;
};

class VokimoControl {
public:
    VokimoControl(CConfigStore* store, const ControlViews& views, ControlSeams seams = {});
    // Stops every thread before the lists they read go.
    ~VokimoControl();
    VokimoControl(const VokimoControl&) = delete;
    VokimoControl& operator=(const VokimoControl&) = delete;

    ShortcutControl& Shortcuts() { return shortcuts_; }
    const ShortcutControl& Shortcuts() const { return shortcuts_; }
    TimedTaskControl& TimedTasks() { return timedTasks_; }
    const TimedTaskControl& TimedTasks() const { return timedTasks_; }
    SettingsControl& Settings() { return settings_; }

    // Ends the hotkey retry, the scheduler and the update service and joins
    // their threads (main thread; a reminder on its way is answered
    // meanwhile). From here no task fires and no reminder is shown.
    void Stop();

    // --- update and reporting ---
    int CheckForUpdates();  // the update thread's body, on the calling thread
    bool StartUpdateCheck();
    // "检查更新" in the about box: the updater's check runs now on the
    // update thread, as at start, and is waited for; `done` then gets there
    // the words for what it found (ByHandCheckText). False when it cannot
    // run now (one runs already, or the program is stopping).
    bool CheckForUpdatesByHand(std::function<void(const std::string& said)> done);
    // "已是最新版本", "发现新版本 1.2.0.0", or why the check failed, for the
    // last outcome line of the updater's log ("[not-newer] ..."; empty: the
    // updater did not run its check).
    static std::string ByHandCheckText(const std::string& outcome);
    int ReportUsage(const std::string& action, const std::string& data);
    // The "feedback" report, waited for: `done` hears on the report's thread
    // whether the statistics program sent or kept it. False when no report
    // thread could start (then `done` is never called).
    // With `attachments`, their hand-over is written for this text first,
    // and removed again when the report never reached the statistics program.
    bool SendFeedback(const std::string& text, const FeedbackAttachments& attachments,
                      std::function<void(FeedbackOutcome)> done);
    // What the feedback dialog offers to attach: the log's size, a crash
    // report's, and the newest crash report's name (empty: none).
    FeedbackAttachmentSize ProgramLogSize() const;
    FeedbackAttachmentSize CrashReportSize(const std::string& crashReport) const;
    std::string NewestCrashReport() const;
    // The version label; at the first start after an update (config.db
    // recorded another version until this start), also the tray's
    // "已更新到 VERSION", once.
    int ShowVersion();
    static std::string UpdatedText(const std::string& version);
    // The version of the program file beside the store ("" when unknown).
    std::string ProgramVersion() const;
    int OpenWebsite();
    // Opens `folder` in the shell's file window (a crash report's folder).
    int OpenFolder(const std::string& folder);
    // Opens the user's guide beside the program in the default browser (F1,
    // the about box). The window says the words when it is not there.
    enum class GuideOutcome { Opened, Missing, NotOpened };
    GuideOutcome OpenUserGuide();
    // Where the guide is looked for, for those words.
    std::string UserGuidePath() const;

    // --- the program log (any thread) ---
    // The log the application keeps beside the program; without one nothing
    // is logged. Set before Start.
    void UseLog(CRotatingLog* log) { shared_.log = log; }
    // One line of ANSI text into the log.
    void Log(const std::string& text) { shared_.Log(text); }

private:
    void LogUpdateCheck(int result);

    IMainWnd* mainWnd_;
    ControlShared shared_;
    // The parts, in the order they depend on each other; destroyed in
    // reverse, after Stop has ended every thread.
    ShortcutControl shortcuts_;
    TimedTaskControl timedTasks_;
    SettingsControl settings_;
    std::unique_ptr<CUpdateService> update_;
    bool toldUpdated_ = false;
};
