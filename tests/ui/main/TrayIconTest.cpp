// The tray icon lives exactly as long as its owner, and comes back when the
// shell restarts, on the real resources of Orbqikey.exe.
#include <gtest/gtest.h>

#include "tests/driver/Driver.h"
#include "tests/ui/ProgramResources.h"
#include "ui/main/MainDlg.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/resource.h"

namespace {

class TrayIconTest : public uitest::ProgramResources {};

// What a restarting shell does to every icon before it says
// "TaskbarCreated": it forgets them.
void ShellForgets(HWND owner, UINT id) {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = id;
    Shell_NotifyIconA(NIM_DELETE, &data);
}

TEST_F(TrayIconTest, IsThereForItsLifetime_AndAddedAgainAfterTheShellForgotIt) {
    HWND host = CreateHostWindow();
    ASSERT_NE(host, nullptr);
    {
        CTrayIcon icon(host, 7, WM_APP + 9, LoadIconA(CDialogBase::ResourceInstance(), MAKEINTRESOURCEA(IDI_TIKORA)),
                       "Tikora");
        ASSERT_TRUE(icon.Added());
        EXPECT_TRUE(driver::TrayIconExists(host, 7));
        ShellForgets(host, 7);
        EXPECT_FALSE(driver::TrayIconExists(host, 7));
        icon.AddAgain();
        EXPECT_TRUE(driver::TrayIconExists(host, 7));
        icon.AddAgain();  // while it is there: it stays, once
        EXPECT_TRUE(icon.Added());
        icon.ShowBalloon("提示", NIIF_INFO);
        EXPECT_TRUE(driver::TrayIconExists(host, 7));
    }
    EXPECT_FALSE(driver::TrayIconExists(host, 7)) << "gone with its owner, while the window still exists";
    DestroyWindow(host);
}

TEST_F(TrayIconTest, MainDialog_AddsItsIcon_TakesItBackAtTaskbarCreated_AndLosesItWithTheWindow) {
    HWND main = nullptr;
    {
        CMainDlg dialog;
        ASSERT_TRUE(dialog.Create(nullptr));
        main = dialog.hwnd();
        EXPECT_TRUE(driver::TrayIconExists(main, CMainDlg::kTrayIconId));
        ShellForgets(main, CMainDlg::kTrayIconId);
        EXPECT_EQ(SendMessageA(main, RegisterWindowMessageA("TaskbarCreated"), 0, 0), 1);
        EXPECT_TRUE(driver::TrayIconExists(main, CMainDlg::kTrayIconId)) << "back after the shell's restart";
    }
    EXPECT_FALSE(driver::TrayIconExists(main, CMainDlg::kTrayIconId)) << "gone with the dialog";

    // Removed on the way out, it stays away whatever the shell announces.
    CMainDlg leaving;
    ASSERT_TRUE(leaving.Create(nullptr));
    leaving.RemoveTrayIcon();
    EXPECT_FALSE(driver::TrayIconExists(leaving.hwnd(), CMainDlg::kTrayIconId));
    EXPECT_EQ(SendMessageA(leaving.hwnd(), RegisterWindowMessageA("TaskbarCreated"), 0, 0), 1);
    EXPECT_FALSE(driver::TrayIconExists(leaving.hwnd(), CMainDlg::kTrayIconId));
}

}  // namespace
