#include "core/VokimoApp.h"

#include <winsock2.h>
#include <commctrl.h>

#include <cstring>

#include "core/RunningCopy.h"
#include "core/VokimoControl.h"
#include "storage/ConfigStore.h"
#include "ui/AppWindows.h"
#include "ui/kit/DialogBase.h"
#include "ui/main/MainDlg.h"
#include "ui/main/MainFrame.h"
#include "ui/main/resource.h"
#include "ui/settings/SetBasicDlg.h"
#include "ui/settings/SetDlg.h"
#include "ui/shortcuts/TaskAddDlg.h"
#include "ui/shortcuts/TaskEditDlg.h"
#include "ui/shortcuts/VokimoDlg.h"
#include "ui/timers/CorvaneTimerDlg.h"
#include "ui/timers/TimerAddDlg.h"
#include "ui/timers/TimerEditDlg.h"

CVokimoApp::CVokimoApp(HINSTANCE instance) : instance_(instance) {}

CVokimoApp::~CVokimoApp() = default;

int CVokimoApp::Run(const std::string& commandLine) {
    commandLine_ = commandLine;
    // Asked by the installer, the uninstaller or the updater to end the
    // running copy: this process is only the messenger and starts nothing.
    if (IsExitCommand(commandLine)) return QuitRunningCopy(IDM_EXIT);
    // A false start is a failure (1), except for a second copy, which ends
    // normally once it has activated the first (0).
    const bool ran = InitInstance();
    ExitInstance();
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
    // 7. The mutex existed: another copy runs. Bring it forward and end.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        secondCopy_ = true;
        ActivateRunningCopy();
        // This copy never owned it, so only the handle goes.
        instanceMutex_.reset();
        return false;
    }

    // 9.-11. The store, the window objects, the controller.
    BuildObjects();

    // 12.-13. The skin window, which builds the main dialog and the pages.
    CMainFrame* frame = g_windows.mainFrame;
    frame->SetStartFlag(StartsHidden(commandLine_) ? 0 : 1);
    if (frame->Create(nullptr)) {
        ShowWindow(frame->hwnd(), StartsHidden(commandLine_) ? SW_HIDE : SW_SHOW);
        UpdateWindow(frame->hwnd());
        ShowStoreError();
        // 14. Until the exit command ends the skin window's dialog.
        frame->RunModalLoop();
    }
    // 15.
    TearDown();
    return true;
}

void CVokimoApp::ActivateRunningCopy() {
    kit::UniqueHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, kInstanceMappingName));
    if (!mapping) return;  // the first copy has no main dialog yet
    kit::MappedView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(DWORD)));
    if (!view) return;
    DWORD value = 0;
    std::memcpy(&value, view.get(), sizeof value);
    HWND running = reinterpret_cast<HWND>(static_cast<UINT_PTR>(value));
    if (!IsWindow(running)) return;  // a stale handle: nothing to activate
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    if (!IsWindowVisible(running)) ShowWindow(running, SW_SHOW);
    SetForegroundWindow(running);
}

void CVokimoApp::BuildObjects() {
    store_ = new CConfigStore();
    // Each with its default construction, no window yet, in this order.
    g_windows.mainDlg = new CMainDlg();
    g_windows.mainFrame = new CMainFrame();
    g_windows.shortcutPage = new CVokimoDlg();
    g_windows.taskAdd = new CTaskAddDlg();
    g_windows.taskEdit = new CTaskEditDlg();
    g_windows.timerPage = new CCorvaneTimerDlg();
    g_windows.timerAdd = new CTimerAddDlg();
    g_windows.timerEdit = new CTimerEditDlg();
    g_windows.setDlg = new CSetDlg();
    g_windows.setBasic = new CSetBasicDlg();
    g_windows.setDlg->SetBasicPage(g_windows.setBasic);
    // The controller writes itself into every contract, creates the backup
    // folder and has the store open "config.db".
    control_ = new VokimoControl(store_, g_windows.mainDlg, g_windows.shortcutPage, g_windows.taskAdd,
                                 g_windows.taskEdit, g_windows.timerPage, g_windows.timerAdd, g_windows.timerEdit,
                                 g_windows.setDlg, g_windows.setBasic);
    // A restore starts a new copy and ends this one. Before the new copy
    // starts, this one lets go of everything the new one needs: the
    // database (its start swaps the restored file in), the tray icon and the
    // single-instance mutex (else it would only bring this copy forward).
    control_->SetPrepareRelaunch([this] {
        if (g_windows.mainDlg) g_windows.mainDlg->RemoveTrayIcon();
        if (store_) store_->db.Close();
        if (instanceMutex_) {
            ReleaseMutex(instanceMutex_.get());
            instanceMutex_.reset();
        }
    });
}

void CVokimoApp::ShowStoreError() {
    // One message for what went wrong with the data at start: a refused or
    // failed pending restore (the old data is kept), a database found empty
    // or damaged, and one that could not be opened or is locked.
    std::string text;
    if (!store_->RestoreError().empty()) text = store_->RestoreError();
    // An empty, missing or damaged file found at start, with the newest
    // backup that can bring the data back.
    if (!store_->StartNotice().empty()) text += (text.empty() ? "" : "\n\n") + store_->StartNotice();
    const std::string& reason = store_->InitialiseError();
    if (!reason.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "无法打开或创建数据库文件：\n" + store_->DatabasePath() + "\n\n原因：" + reason +
                "\n\n程序将继续运行，但快捷方式和定时任务的修改无法保存。";
    }
    if (text.empty()) return;
    HWND owner = g_windows.mainDlg && IsWindowVisible(g_windows.mainDlg->hwnd()) ? g_windows.mainDlg->hwnd() : nullptr;
    MessageBoxA(owner, text.c_str(), "Tikora", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void CVokimoApp::TearDown() {
    // The controller's threads end and are joined first (an update
    // download is aborted); then nothing uses the controller or the store.
    if (control_) control_->Stop();
    delete control_;
    delete store_;
    control_ = nullptr;
    store_ = nullptr;
    delete g_windows.shortcutPage;
    g_windows.shortcutPage = nullptr;
    // Closes the skin window's dialog, removes the tray icon.
    delete g_windows.mainDlg;
    g_windows.mainDlg = nullptr;
    delete g_windows.taskAdd;
    g_windows.taskAdd = nullptr;
    // The skin window and the other window objects end with the process.
    // (Destroying the skin window here would only cost time: hiding a
    // top-level window waits for the window manager.)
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
