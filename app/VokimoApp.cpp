#include "app/VokimoApp.h"

#include <winsock2.h>
#include <commctrl.h>

#include <string>

#include "TikoraVersion.h"
#include "core/ProductName.h"
#include "core/CrashReport.h"
#include "core/Helpers.h"
#include "core/ProgramLog.h"
#include "core/RunningCopy.h"
#include "controller/VokimoControl.h"
#include "storage/Backup.h"
#include "storage/ConfigStore.h"
#include "storage/Settings.h"
#include "ui/kit/DialogBase.h"
#include "ui/kit/Message.h"
#include "ui/launcher/LauncherBox.h"
#include "ui/main/MainDlg.h"
#include "ui/main/MainFrame.h"
#include "ui/main/resource.h"
#include "ui/settings/FeedBackDlg.h"
#include "ui/settings/SetBasicDlg.h"
#include "ui/settings/SetDlg.h"
#include "ui/shortcuts/TaskAddDlg.h"
#include "ui/shortcuts/TaskEditDlg.h"
#include "ui/shortcuts/VokimoDlg.h"
#include "ui/timers/CorvaneTimerDlg.h"
#include "ui/timers/TimerAddDlg.h"
#include "ui/timers/TimerEditDlg.h"

// Every object of the program, in the order each needs the ones before it;
// they go in reverse. The windows get what they open or contain; the
// controller comes last, writes itself into the nine contracts, creates the
// backup folder and has the store open "config.db".
struct CVokimoApp::Objects {
    // `relaunch` ends the program's loop at a restore and has it start again
    // once everything has stopped (see Run).
    explicit Objects(std::function<void()> relaunch)
        : control{&store,
                  {&mainDlg, &shortcutPage, &taskAdd, &taskEdit, &timerPage, &timerAdd, &timerEdit, &setDlg, &setBasic},
                  {.relaunch = std::move(relaunch)}} {}

    // First, so it outlives every registration the others let go of.
    CHotkeyWindow hotkeys;
    CConfigStore store;
    CTaskAddDlg taskAdd;
    CTaskEditDlg taskEdit;
    CVokimoDlg shortcutPage{&taskAdd, &taskEdit};
    CTimerAddDlg timerAdd;
    CTimerEditDlg timerEdit;
    CCorvaneTimerDlg timerPage{&timerAdd, &timerEdit};
    CSetBasicDlg setBasic;
    CSetDlg setDlg{&setBasic};
    CMainDlg mainDlg{&shortcutPage, &timerPage, &setDlg};
    CMainFrame mainFrame{&mainDlg};
    CLauncherBox launcher;
    VokimoControl control;
};

CVokimoApp::CVokimoApp(HINSTANCE instance) : instance_(instance) {}

CVokimoApp::~CVokimoApp() = default;

int CVokimoApp::Run(const std::string& commandLine) {
    commandLine_ = commandLine;
    InstallCrashHandler(GetAppDirectory(), TIKORA_VERSION_TEXT);
    // Asked by the installer, the uninstaller or the updater to end the
    // running copy: this process is only the messenger and starts nothing.
    if (IsExitCommand(commandLine)) return QuitRunningCopy(IDM_EXIT);
    // A false start is a failure (1), except for a second copy, which ends
    // normally once it has activated the first (0).
    const bool ran = InitInstance();
    ExitInstance();
    // A restore starts the program again only now: every thread joined, the
    // state saved, the database closed and the mutex released, so the new
    // copy's start finds nothing of this one and applies the restore.
    if (restartAfterStop_ && !RelaunchSelf())
        kit::Warn(nullptr, "程序未能重新启动。所选数据已准备好，将在下次启动本程序时恢复。", kit::Front::Foreground);
    return ran || secondCopy_ ? 0 : 1;
}

bool CVokimoApp::InitInstance() {
    // 1. Windows Sockets; without them the program does not start.
    WSADATA wsa{};
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
    socketsStarted_ = true;

    // 2. GDI+, version 1, default background thread and codecs.
    graphics_.emplace();

    // 3. Every class of the common controls (0xFF).
    INITCOMMONCONTROLSEX controls{sizeof controls, 0xFF};
    InitCommonControlsEx(&controls);

    CDialogBase::SetResourceInstance(instance_);

    // 6. One copy per user session.
    instanceMutex_.reset(CreateMutexA(nullptr, TRUE, kInstanceMutexName));
    if (!instanceMutex_) return false;
    // 7. The mutex existed: another copy runs, or something else holds it.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        const InstanceHolder holder = FindInstanceHolder(instanceMutex_.get());
        if (holder.kind == InstanceHolder::Kind::RunningCopy) {
            secondCopy_ = true;
            ActivateRunningCopy(holder.window);
            // This copy never owned it, so only the handle goes.
            instanceMutex_.reset();
            return false;
        }
        if (holder.kind != InstanceHolder::Kind::Released) {
            // Nothing of ours answers: ending silently would leave the user
            // with no program and no reason.
            instanceMutex_.reset();
            ShowHolderMessage(holder);
            return false;
        }
        // Its holder let go while this start waited: this is the one copy now.
    }

    // Only the copy that runs keeps the log: a second start that hands over
    // to it has nothing to say there.
    log_.emplace(GetAppDirectory(), kProgramLogName);
    log_->Write(std::string("start: " TIKORA_PRODUCT_NAME " ") + TIKORA_VERSION_TEXT + ", command line \"" + AnsiToUtf8(commandLine_) +
                "\"");

    // 9.-15. Everything of the program, its loop, and its end.
    if (Start()) {
        // Until the exit command asks the thread to quit.
        objects_->mainFrame.RunModalLoop();
    }
    Stop();
    log_->Write("stop");
    return true;
}

void CVokimoApp::ActivateRunningCopy(HWND running) {
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    if (!IsWindowVisible(running)) ShowWindow(running, SW_SHOW);
    SetForegroundWindow(running);
}

void CVokimoApp::ShowHolderMessage(const InstanceHolder& holder) {
    const std::string process =
        holder.pid ? (holder.processName.empty() ? std::string("未知程序") : holder.processName) + "，进程 " +
                         std::to_string(holder.pid)
                   : std::string();
    std::string text;
    switch (holder.kind) {
    case InstanceHolder::Kind::NotAnswering:
        text = TIKORA_PRODUCT_NAME " 已在运行（" + process + "），但它没有响应。\n\n请等它恢复响应，或在任务管理器中结束它，然后再启动 " TIKORA_PRODUCT_NAME "。";
        break;
    case InstanceHolder::Kind::ForeignWindow:
        text = "另一个程序（" + process + "）占用了 " TIKORA_PRODUCT_NAME " 的运行标志“" + std::string(kInstanceMutexName) +
               "”，" TIKORA_PRODUCT_NAME " 无法启动。\n\n请关闭该程序，然后再启动 " TIKORA_PRODUCT_NAME "。";
        break;
    default:
        text = TIKORA_PRODUCT_NAME " 的运行标志“" + std::string(kInstanceMutexName) + "”已被占用，" TIKORA_PRODUCT_NAME " 无法启动。\n\n";
        text += holder.pid ? "占用它的可能是没有窗口、也没有响应的 " TIKORA_PRODUCT_NAME "（" + process +
                                 "）。请在任务管理器中结束它，然后再启动 " TIKORA_PRODUCT_NAME "。"
                           : "占用它的是另一个程序，Windows 不提供它的名字。请关闭最近启动的其他程序，或注销后重新登录，然后再启动 " TIKORA_PRODUCT_NAME "。";
        break;
    }
    kit::Fail(nullptr, text, kit::Front::Foreground);
}

bool CVokimoApp::Start() {
    // The store (opened as the controller is made).
    // A restore ends this copy as "退出" does, and starts the new one once
    // this one has let go of everything (see Run).
    objects_ = std::make_unique<Objects>([this] {
        restartAfterStop_ = true;
        objects_->mainDlg.Exit();
    });
    VokimoControl& control = objects_->control;
    control.UseLog(&*log_);
    AskAboutGuardedDatabase();

    // The launcher box is made when its hotkey first opens it.
    ShortcutControl& shortcuts = control.Shortcuts();
    objects_->launcher.control = &shortcuts;
    shortcuts.UseLauncherBox(&objects_->launcher);

    // The hotkeys on a window of their own (without it they wait for the
    // page's, as before). A hidden start, as at logon, registers them as
    // soon as the shortcuts are read, so it answers them before any other
    // window or image is made; a start that shows the window shows it
    // first. The settings apply the switch once the windows exist, which
    // registers nothing twice.
    CHotkeyWindow& hotkeys = objects_->hotkeys;
    const bool ownWindow = hotkeys.Create(instance_, [&shortcuts](unsigned modifiers, unsigned key) {
        shortcuts.RunShortcutHotkey(modifiers, key);
    });
    if (ownWindow) objects_->shortcutPage.UseHotkeyWindow(&hotkeys);
    shortcuts.LoadShortcutList();
    if (ownWindow && StartsHidden(commandLine_) &&
        ReadBasicSettings(SettingsFileIn(control.Settings().DataDirectory())).hotkeys)
        shortcuts.RegisterAllHotkeys();
    hotkeys.AnswerWaitingPresses();

    // The timed tasks, before their page lists them.
    control.TimedTasks().LoadTimedTaskList();
    hotkeys.AnswerWaitingPresses();

    // The windows: the skin window creates the main dialog, which creates
    // the pages (they list "全部") and the settings window; a hotkey
    // pressed meanwhile is answered between the steps.
    CMainFrame& frame = objects_->mainFrame;
    frame.SetStartFlag(StartsHidden(commandLine_) ? 0 : 1);
    frame.SetStartPause([&hotkeys] { hotkeys.AnswerWaitingPresses(); });
    if (!frame.Create(nullptr)) return false;
    ShowWindow(frame.hwnd(), StartsHidden(commandLine_) ? SW_HIDE : SW_SHOW);
    UpdateWindow(frame.hwnd());
    objects_->mainDlg.PublishInstanceWindow();
    control.ReportUsage("open", "");
    control.ShowVersion();

    // The hotkeys, with the other stored switches, once the lists are loaded
    // and the check boxes exist.
    control.Settings().LoadSettings();

    // The scheduler, whether or not the page is ever shown.
    if (!control.TimedTasks().StartScheduler()) {
        TellUser(objects_->mainDlg.hwnd(), "定时任务的计划线程无法启动，定时任务将不会按时执行。\n请重新启动本程序。");
    }

    // Last, the update check.
    control.StartUpdateCheck();
    ShowStoreError();
    ShowCrashNotice();
    return true;
}

void CVokimoApp::ShowCrashNotice() {
    const std::string directory = GetAppDirectory();
    const std::string last = TakeUnannouncedCrash(directory);
    if (last.empty()) return;
    VokimoControl& control = objects_->control;
    control.Log("the last run ended unexpectedly: " + last);
    const std::string folder = CrashFolderIn(directory);
    const std::string text = TIKORA_PRODUCT_NAME " 上次意外退出。\n\n错误报告只保存在这台电脑上，不会自动发送：\n" + folder +
                             "\n\n可以打开这个文件夹，或把最新的错误报告附到“意见反馈”中，由您决定是否发送。";
    HWND main = objects_->mainDlg.hwnd();
    HWND owner = main && IsWindowVisible(main) ? main : nullptr;
    static const std::string kAnswers[3] = {"打开文件夹", "附到意见反馈", "关闭"};
    switch (kit::Choose(owner, text, kAnswers, {.warning = true, .front = kit::Front::Foreground})) {
    case 0: control.OpenFolder(folder); break;
    // Only attached: the dialog sends nothing before its "提交".
    case 1: CFeedBackDlg::Run(owner, &control, control.NewestCrashReport()); break;
    default: break;
    }
}

void CVokimoApp::Stop() {
    if (!objects_) return;
    // In reverse: the update check and the scheduler end and are joined (a
    // download is aborted, a reminder on its way answered), the hotkeys are
    // let go (the page that shows them is not told: it goes too), and the
    // tray icon goes before the windows, the lists and the store (which
    // closes the database) go with the objects.
    objects_->control.Stop();
    objects_->control.Shortcuts().ReleaseHotkeysAtStop();
    objects_->mainDlg.RemoveTrayIcon();
    objects_.reset();
}

void CVokimoApp::AskAboutGuardedDatabase() {
    // Asked before the lists load, so that starting empty needs no reload.
    CConfigStore& store = objects_->store;
    if (store.Guard() == CConfigStore::WriteGuard::Writable) return;
    const std::string kind = store.Guard() == CConfigStore::WriteGuard::Damaged ? "damaged" : "foreign";
    // "否" is the default: nothing is renamed unless the user says so.
    const std::string question = store.StartNotice() +
                                 "\n\n要改用一个新的空数据库吗？\n“是”：将该文件改名为 config.db." + kind +
                                 "-日期-时间 保存在原处（不会删除），从空数据库开始。\n“否”：只读使用该文件。";
    if (!kit::Ask(nullptr, question,
                  {.buttons = kit::Question::Buttons::YesNo, .warning = true, .front = kit::Front::Foreground})) {
        guardedNoticeShown_ = true;  // once is enough
        return;
    }
    std::string why;
    if (!objects_->control.Settings().StartEmptyDatabase(&why))
        TellUser(nullptr, "无法改用新的空数据库：" + why + "\n\n将只读使用原来的文件。");
    guardedNoticeShown_ = true;
}

void CVokimoApp::ShowStoreError() {
    // One message for what went wrong with the data at start: a refused or
    // failed pending restore (the old data is kept), a database found empty
    // or damaged, and one that could not be opened or is locked.
    std::string text;
    if (!objects_->store.RestoreError().empty()) text = objects_->store.RestoreError();
    // An empty, missing or damaged file found at start, with the newest
    // backup that can bring the data back.
    if (!objects_->store.StartNotice().empty() && !guardedNoticeShown_)
        text += (text.empty() ? "" : "\n\n") + objects_->store.StartNotice();
    const std::string& reason = objects_->store.InitialiseError();
    if (!reason.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "无法打开或创建数据库文件：\n" + objects_->store.DatabasePath() + "\n\n原因：" + reason +
                "\n\n程序将继续运行，但快捷方式和定时任务的修改无法保存。";
    }
    if (text.empty()) return;
    HWND main = objects_->mainDlg.hwnd();
    TellUser(main && IsWindowVisible(main) ? main : nullptr, text);
}

void CVokimoApp::TellUser(HWND owner, const std::string& text) {
    objects_->control.Log("told: " + text);
    kit::Fail(owner, text, kit::Front::Foreground);
}

int CVokimoApp::ExitInstance() {
    if (instanceMutex_) {
        ReleaseMutex(instanceMutex_.get());
        instanceMutex_.reset();
    }
    graphics_.reset();
    if (socketsStarted_) WSACleanup();
    socketsStarted_ = false;
    return 0;
}
