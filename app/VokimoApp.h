#pragma once
// The application object: makes sure one copy runs, starts the libraries the
// windows need, builds every object of the program in order, runs the skin
// window's loop and tears down again. The one place where the controller and
// the window classes meet.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "core/RotatingLog.h"
#include "core/RunningCopy.h"
#include "ui/kit/Gdi.h"
#include "ui/kit/Images.h"


class CVokimoApp {
public:
    explicit CVokimoApp(HINSTANCE instance);
    ~CVokimoApp();
    CVokimoApp(const CVokimoApp&) = delete;
    CVokimoApp& operator=(const CVokimoApp&) = delete;

    // Start-up, the loop, the teardown and the exit routine; returns the
    // process exit code (0, also when another copy was activated; 1 when the
    // libraries or the instance mutex could not be had, or when the mutex is
    // held and no copy of ours answers).
    int Run(const std::string& commandLine);

    // The text after the program name on the command line.
    const std::string& CommandLine() const { return commandLine_; }
    // Exactly "-s" (case-sensitive, untrimmed) starts hidden in the tray.
    static bool StartsHidden(const std::string& commandLine) { return commandLine == "-s"; }

private:
    bool InitInstance();
    int ExitInstance();
    // Builds every object and starts them in one order: store, lists,
    // windows, hotkeys and settings, scheduler, update check. False when the
    // main window could not be created.
    bool Start();
    // The reverse: every thread joined, every object gone. Safe after a
    // failed or missing Start.
    void Stop();
    void ShowStoreError();
    // A database the store only reads (damaged, or another program's): says
    // so, and lets the user start with an empty one instead.
    void AskAboutGuardedDatabase();
    // The last run crashed and no start has said so yet: says it once, and
    // offers to open the folder of the reports.
    void ShowCrashNotice();
    // Tells the user `text` in a message box and puts it into the log.
    void TellUser(HWND owner, const std::string& text);
    // Another copy holds the mutex: bring its main dialog `running` forward.
    static void ActivateRunningCopy(HWND running);
    // The mutex is held and no main dialog of ours answered: say who holds
    // it, as far as Windows tells.
    static void ShowHolderMessage(const InstanceHolder& holder);

    HINSTANCE instance_;
    std::string commandLine_;
    bool socketsStarted_ = false;
    bool secondCopy_ = false;
    bool restartAfterStop_ = false;
    bool guardedNoticeShown_ = false;
    std::optional<kit::GdiplusSession> graphics_;
    kit::UniqueHandle instanceMutex_;
    // The program log beside the program, kept by the one copy that runs.
    std::optional<CRotatingLog> log_;
    struct Objects;
    std::unique_ptr<Objects> objects_;
};
