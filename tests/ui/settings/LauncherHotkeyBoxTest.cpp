// The launcher box's hotkey on the basic settings page: the suggestion
// while there is none, the stored one shown, a combination taken as it is
// recorded, and Alt+Space refused with a message.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "controller/VokimoControl.h"
#include "storage/ConfigStore.h"
#include "storage/Settings.h"
#include "tests/driver/Driver.h"
#include "tests/driver/FakeViews.h"
#include "tests/storage/SettingsTestSupport.h"
#include "tests/ui/ProgramResources.h"
#include "ui/settings/SetBasicDlg.h"
#include "ui/settings/SetDlg.h"
#include "ui/settings/resource.h"
#include "ui/shortcuts/HotkeyText.h"

namespace {

// Drives the launcher hotkey box on a real settings window, with the real store and controller but
// fake main window and shortcut page. Open() creates the window and loads the settings into it;
// Record() stands in for typing, after which the tests compare the box, its hint, config.ini and
// the fake page's registrations. Settings a test wants loaded must be written before Open().
class LauncherHotkeyBox : public uitest::ProgramResources {
protected:
    void SetUp() override {
        // The tab control's class has to be registered before a template that uses it is created.
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        uitest::ProgramResources::SetUp();
    }
    void TearDown() override {
        // The window goes first, while the page, the controller and the program's resources are
        // still there.
        setDlg.Destroy();
        uitest::ProgramResources::TearDown();
    }
    void Open() {
        // The page is handed over before Create, and LoadSettings comes last because it needs
        // existing controls to fill.
        setDlg.SetBasicPage(&basic);
        control.Shortcuts().LoadShortcutList();
        ASSERT_TRUE(setDlg.Create(nullptr));
        control.Settings().LoadSettings();
    }
    std::string Hint() const {
        char text[128] = {};
        GetDlgItemTextA(basic.hwnd(), IDC_LAUNCHER_HINT, text, sizeof text);
        return text;
    }
    // The low byte is the virtual key and the high byte the HOTKEYF flags; 0 means no hotkey.
    LRESULT Shown() const { return SendDlgItemMessageA(basic.hwnd(), IDC_LAUNCHER_HOTKEY, HKM_GETHOTKEY, 0, 0); }
    // The box recorded MAKEWORD(key, flags), as the keys would leave it.
    void Record(BYTE key, BYTE flags) {
        SendDlgItemMessageA(basic.hwnd(), IDC_LAUNCHER_HOTKEY, HKM_SETHOTKEY, MAKEWORD(key, flags), 0);
        basic.OnLauncherHotkeyChanged();
    }

    TempDir dir{"tikora_launcherkey_ui"};
    CConfigStore store;
    testsupport::FakeMainWnd mainWnd;
    testsupport::FakeShortcutView page;
    FixedClock clock;
    CSetBasicDlg basic;
    CSetDlg setDlg;
    // Declared last because it takes pointers to the members above: it is built after them and
    // destroyed before them.
    VokimoControl control{&store,
                          {.mainWnd = &mainWnd, .shortcutPage = &page, .setView = &setDlg, .setBasic = &basic},
                          {.clock = &clock,
                           .appDirectory = dir.Path(),
                           .autorunValueName = UniqueName("TikoraUiLauncher"),
                           .autorunExePath = dir.File("Orbqikey.exe")}};
};

}  // namespace

TEST_F(LauncherHotkeyBox, SuggestsCtrlAltSpace_TakesARecordedOne_AndShowsTheStoredOneAtTheNextStart) {
    Open();
    EXPECT_EQ(Shown(), 0);
    // In the names the keyboard layout gives ("Ctrl + Alt + Space" on Windows).
    EXPECT_EQ(Hint(), "建议：" + HotkeyText(VK_SPACE, HOTKEYF_CONTROL | HOTKEYF_ALT));
    // Shown for the picture only, without taking the foreground from
    // tests that type into other windows meanwhile.
    ShowWindow(setDlg.hwnd(), SW_SHOWNOACTIVATE);
    // Handles what is already queued, so that the window is settled before it is redrawn for the
    // picture.
    for (MSG msg; PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&msg);
    RedrawWindow(setDlg.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    driver::SaveScreenshot(driver::ScreenshotPath("settings_launcher_hotkey"));

    Record(VK_SPACE, HOTKEYF_CONTROL | HOTKEYF_ALT);
    // The stored form uses the modifiers of RegisterHotKey, not those of the box: MOD_ALT 1 +
    // MOD_CONTROL 2 = 3, where the HOTKEYF flags give 4 + 2 = 6. 32 is VK_SPACE.
    EXPECT_EQ(ReadSetting(dir.File("config.ini"), kLauncherHotkeyKey), "3,32");
    EXPECT_EQ(page.registered[ShortcutControl::kLauncherHotkeyId], (std::pair<unsigned, unsigned>{3, 32}));
    EXPECT_EQ(Hint(), "");
    EXPECT_EQ(Shown(), MAKEWORD(VK_SPACE, HOTKEYF_CONTROL | HOTKEYF_ALT));
}

TEST_F(LauncherHotkeyBox, AltSpaceIsRefusedWithAMessage_AndTheBoxShowsTheHotkeyItHad) {
    ASSERT_TRUE(WriteSetting(dir.File("config.ini"), kLauncherHotkeyKey, "3,32"));
    Open();
    EXPECT_EQ(Shown(), MAKEWORD(VK_SPACE, HOTKEYF_CONTROL | HOTKEYF_ALT));

    std::string said;
    // Record() does not return while the message box is open, so another thread has to answer it.
    // The wait ends after 10 seconds.
    std::thread answer([&] {
        HWND box = driver::WaitForWindow({.className = "#32770", .title = "Tikora", .pid = GetCurrentProcessId(),
                                          .visibleOnly = true},
                                         10000);
        if (!box) return;
        said = driver::ChildTexts(box);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Record(VK_SPACE, HOTKEYF_ALT);
    // `said` is written by the thread and may be read only after the join.
    answer.join();
    EXPECT_NE(said.find("Alt + Space 用于打开窗口的系统菜单"), std::string::npos) << said;
    EXPECT_EQ(Shown(), MAKEWORD(VK_SPACE, HOTKEYF_CONTROL | HOTKEYF_ALT));
    EXPECT_EQ(ReadSetting(dir.File("config.ini"), kLauncherHotkeyKey), "3,32");
}
