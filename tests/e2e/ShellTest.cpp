// The application shell as a user meets it: the real Orbqikey.exe started
// in a temporary folder, its main window, tray icon and menu, single
// instance and exit.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include "core/Records.h"
#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"
#include "ui/kit/Scale.h"

namespace {

constexpr int kShortcutList = 1009;   // a control of the shortcut page
constexpr int kTimerList = 1032;      // a control of the timed-task page
constexpr int kCloseButton = 1008;
constexpr int kVersionLabel = 1023;
constexpr int kSpareLabel = 1024;
constexpr int kShortcutTab = 1002;
constexpr int kTimerTab = 1003;
constexpr int kTimedTasksSwitch = 32791;
constexpr int kAddButton = 1007, kEditButton = 1010, kDeleteButton = 1011;  // of the shortcut page

bool BothShown(driver::Tikora& app) { return driver::Visible(app.MainDialog()) && driver::Visible(app.Skin()); }
bool BothHidden(driver::Tikora& app) { return !driver::Visible(app.MainDialog()) && !driver::Visible(app.Skin()); }

// The pixels `text` takes in `list`'s font, as the program measures it.
int TextWidthIn(HWND list, const std::string& text) {
    return static_cast<int>(driver::SendWithText(list, LVM_GETSTRINGWIDTHA, text));
}

std::string IniValue(const driver::AppDir& dir, const char* key) {
    char value[64] = {};
    GetPrivateProfileStringA("basic", key, "", value, sizeof value, dir.File("config.ini").c_str());
    return value;
}

TEST(Shell, PlainStart_ShowsSkinAndMainDialogTitledTikora_WithTheSkinTenPixelsAround) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr) << "no dialog titled Tikora";
    ASSERT_TRUE(driver::WaitUntil([&] { return BothShown(app); })) << "main dialog or skin window not shown";

    EXPECT_EQ(driver::Text(main), "Tikora");
    EXPECT_EQ(driver::Text(app.Skin()), "") << "the skin window has no title";
    // All of it scaled with the screen (e2e.scaled_screen starts it at 150 %
    // and 200 %), the image buttons sized to their drawings for that scale.
    const int dpi = kit::ScreenDpi();
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    const auto scaled = [dpi](int pixels) { return kit::Scaled(pixels, dpi); };
    const RECT dialog = driver::WindowRectOf(main);
    const RECT skin = driver::WindowRectOf(app.Skin());
    EXPECT_EQ(skin.left, dialog.left - scaled(10));
    EXPECT_EQ(skin.top, dialog.top - scaled(10));
    EXPECT_EQ(skin.right - skin.left, scaled(577));
    EXPECT_EQ(skin.bottom - skin.top, scaled(365));
    EXPECT_EQ(dialog.right - dialog.left, scaled(557));
    EXPECT_EQ(dialog.bottom - dialog.top, scaled(350));
    for (int tab : {kShortcutTab, kTimerTab}) {
        const RECT box = driver::WindowRectOf(driver::Item(main, tab));
        EXPECT_EQ(box.right - box.left, scaled(85)) << "tab " << tab;
        EXPECT_EQ(box.bottom - box.top, scaled(27)) << "tab " << tab;
        EXPECT_EQ(box.bottom, dialog.top + scaled(75)) << "tab " << tab << " stands on the page";
    }
    for (int button : {kAddButton, kEditButton, kDeleteButton}) {
        const RECT box = driver::WindowRectOf(driver::Item(app.Page(kShortcutList), button));
        EXPECT_EQ(box.right - box.left, scaled(60)) << "page button " << button;
        EXPECT_EQ(box.bottom - box.top, scaled(24)) << "page button " << button;
    }

    EXPECT_EQ(driver::Text(driver::Item(main, kShortcutTab)), "快捷方式");
    EXPECT_EQ(driver::Text(driver::Item(main, kTimerTab)), "任务计划");
    EXPECT_EQ(driver::Send(driver::Item(main, kShortcutTab), BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(driver::Send(driver::Item(main, kTimerTab), BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(driver::Text(driver::Item(main, kVersionLabel)).rfind("版本:", 0), 0u)
        << driver::Text(driver::Item(main, kVersionLabel));
    EXPECT_EQ(driver::Text(driver::Item(main, kSpareLabel)), "");
    EXPECT_TRUE(driver::Visible(app.Page(kShortcutList))) << "shortcut page";
    EXPECT_FALSE(driver::Visible(app.Page(kTimerList))) << "timed-task page";
    EXPECT_TRUE(driver::TrayIconExists(main));

    Sleep(500);  // let the layered skin and the buttons finish painting
    EXPECT_TRUE(driver::SaveScreenshot(driver::ScreenshotPath("main-window-at-" + std::to_string(dpi * 100 / 96))));
}

TEST(Shell, TabButtons_SwitchPages_AndACheckedTabStaysChecked) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    struct Case {
        int click;
        bool shortcutPageShown;
    } cases[] = {{kTimerTab, false}, {kTimerTab, false}, {kShortcutTab, true}, {kShortcutTab, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(driver::Click(main, c.click));
        const int shown = c.shortcutPageShown ? kShortcutList : kTimerList;
        const int hidden = c.shortcutPageShown ? kTimerList : kShortcutList;
        EXPECT_TRUE(driver::WaitUntil([&] {
            return driver::Visible(app.Page(shown)) && !driver::Visible(app.Page(hidden));
        })) << "after clicking " << c.click;
        EXPECT_EQ(driver::Send(driver::Item(main, c.click), BM_GETCHECK), BST_CHECKED);
        EXPECT_EQ(driver::Send(driver::Item(main, c.click == kShortcutTab ? kTimerTab : kShortcutTab), BM_GETCHECK),
                  BST_UNCHECKED);
    }
}

// Only exactly "-s" starts hidden; the tray icon is there in every case.
// The two pages place their tree, buttons and list alike, so switching tabs
// moves nothing but the content.
TEST(Shell, BothPages_HaveOneTreeWidthAndOneListPlace) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    HWND shortcuts = app.Page(kShortcutList), timers = app.Page(kTimerList);
    ASSERT_TRUE(shortcuts && timers);
    const struct {
        const char* what;
        int shortcutId, timerId;
    } controls[] = {{"tree", 1097, 1098}, {"list", kShortcutList, kTimerList}, {"add", 1007, 1007},
                    {"edit", 1010, 1034}, {"delete", 1011, 1035}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        const RECT a = driver::WindowRectOf(driver::Item(shortcuts, c.shortcutId));
        const RECT b = driver::WindowRectOf(driver::Item(timers, c.timerId));
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.right, b.right);
        EXPECT_EQ(a.bottom, b.bottom);
    }
}

// Whatever the screen's scale, both pages use the room the dialog gives
// them: every tree node reads whole, the columns fill the list exactly, and
// every hotkey name fits its column. Run at 100 % here and at 150 % by the
// scaled-screen script, each with its screenshots.
TEST(Shell, Pages_ShowEveryNodeAndColumnWhole_AtThisScreensScale) {
    driver::AppDir dir;
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        const char* const hotkeys[] = {"Control + Shift + Alt + Page Down", "Control + Alt + Home", "F9"};
        const char* const names[] = {"打开记事本", "工作文件夹", "快捷方式3"};
        int key = 0;
        for (const char* name : hotkeys) {
            ShortcutRecord r;
            r.Name = names[key++];
            r.HotKeyName = name;
            r.Mod = "7";
            r.VirtKey = std::to_string(VK_F13 + key);
            r.Execute = "C:\\Program Files\\Example\\program" + std::to_string(key) + ".exe";
            r.Value = "无";
            r.Type = "文件";
            ASSERT_EQ(store.AddShortcut(r), 1);
        }
        TimedTaskRecord t;
        t.Name = "每天提醒";
        t.Comments = "喝水";
        t.Execute = "C:\\notes.txt";
        t.Value = "无";
        t.Type = "文件";
        t.ExactTime = "09-00-00";
        t.TimeType = "精确时间";
        t.Year = "2030";
        t.Month = "01";
        t.Day = "01";
        t.ModeType = "pop";
        ASSERT_EQ(store.AddTimedTask(t), 1);
    }
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
    const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int value = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        return value;
    }();
    const std::string scale = std::to_string(dpi * 100 / 96);
    const struct {
        int tab, tree, list, columns, nodes;
        const char* name;
    } pages[] = {{kShortcutTab, 1097, kShortcutList, 4, 7, "shortcut-page-at-"},
                 {kTimerTab, 1098, kTimerList, 6, 9, "timer-page-at-"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        driver::Command(main, p.tab);
        HWND page = app.Page(p.list);
        ASSERT_TRUE(driver::WaitUntil([&] { return driver::Visible(page); }));
        HWND tree = driver::Item(page, p.tree), list = driver::Item(page, p.list);
        ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListCount(list) > 0; }));
        Sleep(400);
        EXPECT_TRUE(driver::SaveScreenshot(driver::ScreenshotPath(p.name + scale)));

        // The tree's nodes end inside it.
        RECT treeClient{};
        GetClientRect(tree, &treeClient);
        const int count = static_cast<int>(driver::Send(tree, TVM_GETCOUNT));
        EXPECT_EQ(count, p.nodes);
        const RECT pageRect = driver::WindowRectOf(page), listRect = driver::WindowRectOf(list);
        EXPECT_LE(pageRect.right - listRect.right, 8 * dpi / 96) << "the list reaches the page's right edge";
        EXPECT_LE(pageRect.bottom - listRect.bottom, 8 * dpi / 96) << "the list reaches the page's bottom";

        // The columns fill the list.
        RECT listClient{};
        GetClientRect(list, &listClient);
        int sum = 0;
        for (int i = 0; i < p.columns; ++i) {
            const int width = static_cast<int>(driver::Send(list, LVM_GETCOLUMNWIDTH, i));
            EXPECT_GT(width, 30 * dpi / 96) << "column " << i << " is too narrow to read";
            sum += width;
        }
        const bool vscroll = GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL;
        EXPECT_EQ(sum, listClient.right - (vscroll ? 0 : GetSystemMetrics(SM_CXVSCROLL)));
        EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL) << "no horizontal scroll bar";
        if (p.tab != kShortcutTab) continue;
        // Names and hotkey names fit their columns, the longest too, at
        // every scale: the window grows with its text.
        const int nameWidth = static_cast<int>(driver::Send(list, LVM_GETCOLUMNWIDTH, 0));
        const int hotkeyWidth = static_cast<int>(driver::Send(list, LVM_GETCOLUMNWIDTH, 1));
        const auto rows = driver::ListRows(list, 4);
        ASSERT_EQ(rows.size(), 3u);
        for (const auto& row : rows) {
            SCOPED_TRACE(row[0] + " " + row[1]);
            EXPECT_LT(TextWidthIn(list, row[0]), nameWidth);
            EXPECT_LT(TextWidthIn(list, row[1]), hotkeyWidth);
        }
    }
}

TEST(Shell, CommandLine_OnlyExactDashLowercaseS_StartsHiddenInTheTray) {
    struct Case {
        const char* arguments;
        bool hidden;
    } cases[] = {{"-s", true}, {"-S", false}, {"/s", false}, {"", false}, {"-s2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("arguments \"") + c.arguments + "\"");
        driver::AppDir dir;
        driver::Tikora app(dir, c.arguments);
        HWND main = app.WaitForMainDialog();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(driver::WaitUntil([&] { return driver::TrayIconExists(main); }));
        Sleep(300);  // the showing happens after the dialog exists
        if (c.hidden) {
            EXPECT_TRUE(BothHidden(app));
        } else {
            EXPECT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
        }
    }
}

TEST(Shell, TrayLeftClick_ShowsBothWindows_AfterAHiddenStart) {
    driver::AppDir dir;
    driver::Tikora app(dir, "-s");
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::TrayIconExists(app.MainDialog()); }));
    EXPECT_TRUE(BothHidden(app));
    ASSERT_TRUE(app.TrayClick(WM_LBUTTONUP));
    EXPECT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
    // Other mouse actions on the icon do nothing.
    ASSERT_TRUE(driver::Post(app.MainDialog(), WM_CLOSE));
    ASSERT_TRUE(driver::WaitUntil([&] { return BothHidden(app); }));
    ASSERT_TRUE(app.TrayClick(WM_MOUSEMOVE));
    ASSERT_TRUE(app.TrayClick(WM_LBUTTONDOWN));
    Sleep(300);
    EXPECT_TRUE(BothHidden(app));
}

// WM_CLOSE, the close button, Escape and Alt+F4 hide the window into the
// tray; Enter does nothing. The program keeps running in every case.
TEST(Shell, CloseAndKeys_OnlyHideOrDoNothing_AndTheProgramKeepsRunning) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int button;  // clicked instead of posting when non-zero
        bool hides;
    } cases[] = {
        {"WM_CLOSE", WM_CLOSE, 0, 0, 0, true},
        {"close button 1008", 0, 0, 0, kCloseButton, true},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(1u << 29), 0, true},
        {"Enter", WM_KEYDOWN, VK_RETURN, 1, 0, false},
        {"Escape", WM_KEYDOWN, VK_ESCAPE, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(app.TrayClick(WM_LBUTTONUP));
        ASSERT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
        if (c.button) {
            ASSERT_TRUE(driver::Click(main, c.button));
        } else {
            ASSERT_TRUE(driver::Post(main, c.message, c.wParam, c.lParam));
        }
        if (c.hides) {
            EXPECT_TRUE(driver::WaitUntil([&] { return BothHidden(app); }));
        } else {
            Sleep(500);
            EXPECT_TRUE(BothShown(app));
        }
        EXPECT_TRUE(app.process().Running());
        EXPECT_TRUE(driver::TrayIconExists(main));
    }
    // Keys aimed at a control inside the main dialog count as well.
    HWND list = driver::Item(app.Page(kShortcutList), kShortcutList);
    ASSERT_NE(list, nullptr);
    for (auto [message, key] : {std::pair{WM_SYSKEYDOWN, VK_F4}, std::pair{WM_KEYDOWN, VK_ESCAPE}}) {
        ASSERT_TRUE(app.TrayClick(WM_LBUTTONUP));
        ASSERT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
        ASSERT_TRUE(driver::Post(list, message, key, message == WM_SYSKEYDOWN ? static_cast<LPARAM>(1u << 29) : 1));
        EXPECT_TRUE(driver::WaitUntil([&] { return BothHidden(app); })) << "key " << key << " in the list";
    }
    EXPECT_TRUE(app.process().Running());
}

// F1 in the window opens the user's guide beside the program; where there
// is none (a build never packaged, as here) it says where it looked, and the
// window stays as it was.
TEST(Shell, F1WithoutTheGuide_SaysWhereItLooked) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(app.TrayClick(WM_LBUTTONUP));
    ASSERT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
    HWND list = driver::Item(app.Page(kShortcutList), kShortcutList);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driver::Post(list, WM_KEYDOWN, VK_F1, 1));
    HWND box = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
        // A message box the main dialog owns (the main dialog has the same
        // class and title).
        for (HWND found : driver::FindWindows({"#32770", "Tikora", app.process().Pid(), true}))
            if (GetWindow(found, GW_OWNER) == main) box = found;
        return box != nullptr;
    }));
    const std::string said = driver::ChildTexts(box);
    EXPECT_NE(said.find("找不到使用说明"), std::string::npos) << said;
    EXPECT_NE(said.find("使用说明.html"), std::string::npos) << said;
    driver::Click(box, IDOK);
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(box); }));
    EXPECT_TRUE(BothShown(app));
}

// The task bar's "close window" reaches the skin window, not the main
// dialog: it hides both as the main dialog's close does, the tray brings
// them back, and only "退出" ends the program.
TEST(Shell, CloseSentToTheSkinWindow_HidesBoth_AndOnlyExitQuits) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
    HWND skin = app.Skin();
    ASSERT_NE(skin, nullptr);
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    } cases[] = {{"WM_CLOSE", WM_CLOSE, 0}, {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(driver::Post(skin, c.message, c.wParam));
        EXPECT_TRUE(driver::WaitUntil([&] { return BothHidden(app); }));
        // Answered, so the message has been handled and the loop goes on.
        ASSERT_TRUE(driver::Send(main, WM_GETTEXTLENGTH) > 0) << "the program ended";
        EXPECT_TRUE(app.process().Running());
        EXPECT_TRUE(driver::TrayIconExists(main));
        ASSERT_TRUE(app.TrayClick(WM_LBUTTONUP));
        EXPECT_TRUE(driver::WaitUntil([&] { return BothShown(app); })) << "the tray did not bring it back";
    }
    DWORD code = 99;
    EXPECT_TRUE(app.Exit(20000, &code)) << "\"退出\" did not end the program";
    EXPECT_EQ(code, 0u);
}

TEST(Shell, SecondCopy_BringsTheFirstForwardAndEnds_WhetherShownHiddenOrMinimised) {
    struct Case {
        const char* state;
        UINT prepare;  // posted to the main dialog first: 0, WM_CLOSE or a minimise
    } cases[] = {{"shown", 0}, {"hidden in the tray", WM_CLOSE}, {"minimised", WM_SYSCOMMAND}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        driver::AppDir dir;
        driver::Tikora app(dir);
        HWND main = app.WaitForMainDialog();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
        if (c.prepare == WM_CLOSE) {
            driver::Post(main, WM_CLOSE);
            ASSERT_TRUE(driver::WaitUntil([&] { return BothHidden(app); }));
        } else if (c.prepare == WM_SYSCOMMAND) {
            driver::Post(main, WM_SYSCOMMAND, SC_MINIMIZE);
            ASSERT_TRUE(driver::WaitUntil([&] { return IsIconic(main) != FALSE; }));
        }
        // The second copy: from another folder, as a second install would be.
        driver::AppDir other;
        driver::Process second = driver::Process::Launch(other.Exe(), "");
        ASSERT_TRUE(second.ok());
        DWORD code = 1;
        ASSERT_TRUE(second.WaitForExit(20000, &code)) << "the second copy kept running";
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(driver::WaitUntil([&] { return BothShown(app) && !IsIconic(main); }));
        EXPECT_TRUE(driver::FindWindows({"#32770", "Tikora", second.Pid(), false}).empty());
        EXPECT_FALSE(other.Exists("config.db")) << "the second copy must not open a database";
    }
}

TEST(Shell, TimedTasksMenuItem_TogglesTheStoredSwitch_BothWays) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::TrayIconExists(main); }));
    const std::string before = IniValue(dir, "ontimer");
    const std::string flipped = before == "0" ? "1" : "0";
    ASSERT_TRUE(driver::Command(main, kTimedTasksSwitch));
    EXPECT_TRUE(driver::WaitUntil([&] { return IniValue(dir, "ontimer") == flipped; }))
        << "ontimer stayed \"" << IniValue(dir, "ontimer") << "\"";
    ASSERT_TRUE(driver::Command(main, kTimedTasksSwitch));
    EXPECT_TRUE(driver::WaitUntil([&] { return IniValue(dir, "ontimer") == (before.empty() ? "1" : before); }));
}

TEST(Shell, TrayRightClick_OpensTheMenuAtTheCursor) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
    SetCursorPos(900, 500);
    ASSERT_TRUE(app.TrayClick(WM_RBUTTONUP));
    HWND menu = driver::WaitForPopupMenu(app.Pid());
    ASSERT_NE(menu, nullptr) << "no pop-up menu opened";
    const RECT at = driver::WindowRectOf(menu);
    EXPECT_LE(std::abs(at.left - 900), 2);
    EXPECT_LE(std::abs(at.top - 500), 2);
    Sleep(300);
    EXPECT_TRUE(driver::SaveScreenshot(driver::ScreenshotPath("tray-menu")));
    // Dismissed without a choice: nothing happens, the program runs on.
    driver::Post(main, WM_CANCELMODE);
    driver::Post(menu, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(driver::WaitUntil([&] { return !driver::Visible(menu); }));
    EXPECT_TRUE(app.process().Running());
}

// The tray menu closes on the Escape key as menus do: the keyboard's own
// key, pressed from another process, while the window is hidden, and again
// after the shell restarted and the icon was added anew.
TEST(Shell, TrayMenu_ClosesOnEscape_WhileHidden_AndAfterTheIconWasAddedAgain) {
    driver::AppDir dir;
    driver::Tikora app(dir, "-s");
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::TrayIconExists(main); }));
    EXPECT_TRUE(BothHidden(app));
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    for (const bool readded : {false, true}) {
        SCOPED_TRACE(readded ? "after TaskbarCreated" : "at start");
        if (readded) {
            ASSERT_TRUE(driver::Post(main, taskbarCreated));
            ASSERT_TRUE(driver::WaitUntil([&] { return driver::TrayIconExists(main); }));
        }
        SetCursorPos(700, 400);
        ASSERT_TRUE(app.TrayClick(WM_RBUTTONUP));
        HWND menu = driver::WaitForPopupMenu(app.Pid());
        ASSERT_NE(menu, nullptr) << "no pop-up menu opened";
        Sleep(300);
        if (!readded) {
            EXPECT_TRUE(driver::SaveScreenshot(driver::ScreenshotPath("tray-menu-hidden")));
        }
        ASSERT_EQ(testsupport::RunTool("send_keys", std::to_string(0) + " " + std::to_string(VK_ESCAPE)), 0);
        EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(menu) || !driver::Visible(menu); }, 5000))
            << "Escape left the menu open";
        EXPECT_TRUE(BothHidden(app)) << "closing the menu shows nothing";
        // The menu's loop is over: the dialog answers again.
        EXPECT_TRUE(driver::WaitUntil([&] { return driver::Send(main, WM_NULL, 0, 0, 500) == 0 && app.process().Running(); }));
    }
}

TEST(Shell, Exit_RemovesTheTrayIconAndEndsTheProcess_WithTheDatabaseClosed) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::TrayIconExists(main); }));
    DWORD code = 1;
    ASSERT_TRUE(app.Exit(20000, &code)) << "still running after 退出";
    EXPECT_EQ(code, 0u) << "ended another way than its exit path";
    EXPECT_FALSE(driver::TrayIconExists(main));
    ASSERT_TRUE(dir.Exists("config.db"));
    EXPECT_EQ(dir.Read("config.db").substr(0, 15), "SQLite format 3");
    EXPECT_FALSE(dir.Exists("config.db-journal")) << "an open transaction was left behind";
    // Closed: nobody holds it open any more.
    HANDLE file = CreateFileA(dir.File("config.db").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// A database that cannot be opened is named in one message box at start;
// the program keeps running with what it has.
TEST(Shell, UnopenableDatabase_IsNamedWithItsReasonInOneMessage_AndTheProgramRunsOn) {
    driver::AppDir dir;
    // A folder where the database file should be: SQLite cannot open it.
    ASSERT_TRUE(CreateDirectoryA(dir.File("config.db").c_str(), nullptr));
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    std::vector<HWND> boxes;
    ASSERT_TRUE(driver::WaitUntil([&] { return !(boxes = driver::MessageBoxes(app.Pid())).empty(); }))
        << "no message about the database";
    EXPECT_EQ(boxes.size(), 1u);
    const std::string said = driver::ChildTexts(boxes.front());
    EXPECT_NE(said.find(dir.File("config.db")), std::string::npos) << said;
    EXPECT_NE(said.find("原因"), std::string::npos) << said;
    ASSERT_TRUE(driver::Click(boxes.front(), IDOK));
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::MessageBoxes(app.Pid()).empty(); }));
    EXPECT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
    Sleep(500);
    EXPECT_TRUE(app.process().Running());
    EXPECT_TRUE(driver::MessageBoxes(app.Pid()).empty()) << "a second message";
}

TEST(Shell, RefusedPendingRestore_IsSaidInOneMessage_AndTheOldRowsStay) {
    driver::AppDir dir;
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        ShortcutRecord kept;
        kept.Name = "kept";
        kept.Mod = "3";
        kept.VirtKey = "75";
        kept.Execute = "C:\\kept.txt";
        kept.Value = kNoParameters;
        kept.Type = LinkType::File;
        ASSERT_EQ(store.AddShortcut(kept), 1);
    }
    {
        std::ofstream pending(dir.File("config.obbak"), std::ios::binary);
        pending << "not a database";
    }
    driver::Tikora app(dir);
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    std::vector<HWND> boxes;
    ASSERT_TRUE(driver::WaitUntil([&] { return !(boxes = driver::MessageBoxes(app.Pid())).empty(); }))
        << "no message about the refused restore";
    EXPECT_EQ(boxes.size(), 1u);
    const std::string said = driver::ChildTexts(boxes.front());
    EXPECT_NE(said.find("config.obbak"), std::string::npos) << said;
    ASSERT_TRUE(driver::Click(boxes.front(), IDOK));
    app.process().Kill();
    CConfigStore reopened;
    reopened.Initialise(dir.Path());
    EXPECT_EQ(reopened.ShortcutExists("kept"), 1);
}

TEST(Shell, DraggingTheMainDialog_MovesTheSkinAlongAtMinusTenMinusTen) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(driver::WaitUntil([&] { return BothShown(app); }));
    Sleep(300);
    const RECT start = driver::WindowRectOf(main);
    // Grab the header, away from the buttons, and drag by (+60, +40).
    POINT grab{start.left + 300, start.top + 20};
    // Every step is real input, as a hand on the mouse gives: Wine's own move
    // loop does not see pointer warps (SetCursorPos) as mouse motion.
    auto mouse = [](DWORD flags, POINT at) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &input, sizeof input);
    };
    mouse(0, grab);
    Sleep(100);
    mouse(MOUSEEVENTF_LEFTDOWN, grab);
    Sleep(150);
    POINT at = grab;
    for (int step = 1; step <= 6; ++step) {
        at = {grab.x + step * 10, grab.y + step * 40 / 6};
        mouse(0, at);
        Sleep(40);
    }
    Sleep(100);
    mouse(MOUSEEVENTF_LEFTUP, at);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::WindowRectOf(main).left != start.left; }, 5000))
        << "the dialog did not move";
    Sleep(300);
    const RECT moved = driver::WindowRectOf(main);
    EXPECT_EQ(moved.left - start.left, 60);
    EXPECT_EQ(moved.top - start.top, 40);
    const RECT skin = driver::WindowRectOf(app.Skin());
    EXPECT_EQ(skin.left, moved.left - 10);
    EXPECT_EQ(skin.top, moved.top - 10);
    EXPECT_EQ(skin.right - skin.left, 577);
}

}  // namespace
