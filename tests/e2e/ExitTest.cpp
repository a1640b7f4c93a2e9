// "退出" on the real Orbqikey.exe whatever is open, and modal dialogs that
// stay modal while the tray icon and its menu are used.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "storage/ConfigStore.h"
#include "storage/ReminderJournal.h"
#include "tests/driver/Driver.h"
#include "tests/driver/LoopbackServer.h"
#include "tests/driver/Tools.h"
#include "ui/main/resource.h"
#include "ui/shortcuts/resource.h"

namespace {

// The visible top-level dialogs of the program owned by its main dialog:
// its modal dialogs, message boxes and the settings window.
std::vector<HWND> OwnedDialogs(driver::Tikora& app) {
    driver::WindowQuery query;
    query.className = "#32770";
    query.pid = app.Pid();
    query.visibleOnly = true;
    std::vector<HWND> owned;
    for (HWND window : driver::FindWindows(query))
        if (window != app.MainDialog() && driver::Owner(window) == app.MainDialog()) owned.push_back(window);
    return owned;
}

HWND WaitForOwnedDialog(driver::Tikora& app) {
    std::vector<HWND> owned;
    driver::WaitUntil([&] { return !(owned = OwnedDialogs(app)).empty(); });
    return owned.empty() ? nullptr : owned.front();
}

// What is open when "退出" comes.
enum class Open { AddDialog, AboutBox, Settings, Feedback, StalledDownload };

struct ExitCase {
    const char* what;
    Open open;
};

}  // namespace

TEST(Exit, EndsTheProcessWithinOneSecond_AndTakesTheTrayIcon_WhateverIsOpen) {
    const ExitCase cases[] = {{"the add dialog", Open::AddDialog},
                              {"the about box", Open::AboutBox},
                              {"the settings window", Open::Settings},
                              {"the feedback dialog", Open::Feedback},
                              {"a stalled update download", Open::StalledDownload}};
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        driver::AppDir dir;
        ASSERT_TRUE(dir.ok());
        if (c.open == Open::StalledDownload) {
            LoopbackResource file;
            file.body = std::string(4096, 'x');
            file.get = LoopbackResource::Get::Stall;
            server.Serve("/OrbUpdate.exe", file);
            LoopbackResource answer;
            answer.body = "ok}1}" + server.Url("/OrbUpdate.exe") + "}" + std::string(32, '0');
            server.Serve("/goto.php", answer);
            ASSERT_TRUE(dir.Write("config.ini",
                                  "[server]\r\nupdate=http://127.0.0.1:" + std::to_string(server.Port()) + "\r\n"));
        }
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        HWND main = app.WaitForMainDialog();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(driver::WaitUntil([&] { return driver::TrayIconExists(main); }));
        switch (c.open) {
        case Open::AddDialog:
            ASSERT_TRUE(driver::Click(app.Page(IDC_SHORTCUT_LIST), IDC_SHORTCUT_ADD_BUTTON));
            ASSERT_NE(WaitForOwnedDialog(app), nullptr);
            break;
        case Open::AboutBox:
            ASSERT_TRUE(driver::Command(main, IDM_ABOUT));
            ASSERT_NE(WaitForOwnedDialog(app), nullptr);
            break;
        case Open::Settings:
            ASSERT_TRUE(driver::Command(main, IDM_SETTINGS));
            ASSERT_NE(WaitForOwnedDialog(app), nullptr);
            break;
        case Open::Feedback:
            ASSERT_TRUE(driver::Command(main, IDM_FEEDBACK));
            ASSERT_NE(WaitForOwnedDialog(app), nullptr);
            break;
        case Open::StalledDownload:
            ASSERT_TRUE(driver::WaitUntil([&] { return server.Requests("GET").size() >= 2; }, 15000))
                << "the download never started";
            break;
        }
        DWORD code = 1;
        EXPECT_TRUE(app.Exit(1000, &code)) << "still running 1 s after 退出";
        EXPECT_EQ(code, 0u);
        EXPECT_FALSE(driver::TrayIconExists(main));
        if (app.process().Running()) app.process().Kill();
    }
}

TEST(Exit, EndsTheProcessWithinOneSecond_WithAReminderPopupOpen) {
    using namespace std::chrono;
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    {
        // A reminder due two minutes ago, while the program was stopped: the
        // start shows it in a popup.
        CConfigStore store;
        store.Initialise(dir.Path());
        const std::tm due = RealClock().ToLocal(floor<minutes>(NowSeconds(RealClock())) - minutes(2));
        char exactTime[16];
        std::snprintf(exactTime, sizeof exactTime, "%02d-%02d-00", due.tm_hour, due.tm_min);
        TimedTaskRecord task;
        task.Name = "退出时的提醒";
        task.Comments = "提醒还开着";
        task.Value = kNoParameters;
        task.Type = LinkType::File;
        task.ExactTime = exactTime;
        task.TimeType = TimeType::Daily;
        task.ModeType = ModeType::Pop;
        ASSERT_EQ(store.AddTimedTask(task), 1);
        CReminderJournal journal;
        ASSERT_TRUE(journal.Open(dir.File("config.db")));
        ASSERT_TRUE(journal.SaveLastExamined((NowSeconds(RealClock()) - minutes(5)).time_since_epoch().count()));
    }
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    // The popup: a visible window of the program that is neither the main
    // dialog nor its skin.
    driver::WindowQuery query;
    query.pid = app.Pid();
    query.visibleOnly = true;
    HWND popup = nullptr;
    ASSERT_TRUE(driver::WaitUntil(
        [&] {
            for (HWND window : driver::FindWindows(query))
                if (window != main && window != app.Skin() && driver::ClassOf(window) == "#32770") popup = window;
            return popup != nullptr;
        },
        15000))
        << "no reminder popup came";
    DWORD code = 1;
    EXPECT_TRUE(app.Exit(1000, &code)) << "still running 1 s after 退出";
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(driver::TrayIconExists(main));
    if (app.process().Running()) app.process().Kill();
}

TEST(Exit, WithAModalDialogOpen_TheTrayAndItsMenuOpenNothingNew_AndTheMainWindowStaysDisabled) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(driver::Command(main, IDM_ABOUT));
    HWND about = WaitForOwnedDialog(app);
    ASSERT_NE(about, nullptr);
    ASSERT_FALSE(IsWindowEnabled(main));

    for (int item : {IDM_ABOUT, IDM_SETTINGS, IDM_FEEDBACK, IDM_HOTKEYS_SWITCH}) ASSERT_TRUE(driver::Command(main, item));
    ASSERT_TRUE(app.TrayClick(WM_LBUTTONUP));
    // Whatever was asked for has had time to open.
    Sleep(500);
    EXPECT_EQ(OwnedDialogs(app), std::vector<HWND>{about}) << "a second window opened under the about box";
    EXPECT_FALSE(IsWindowEnabled(main)) << "the main window was enabled under the about box";
    EXPECT_TRUE(driver::Visible(main));

    // The about box closes as usual, and afterwards the menu works again.
    ASSERT_TRUE(driver::Command(about, IDOK));
    ASSERT_TRUE(driver::WaitUntil([&] { return OwnedDialogs(app).empty() && IsWindowEnabled(main); }));
    ASSERT_TRUE(driver::Command(main, IDM_ABOUT));
    EXPECT_NE(WaitForOwnedDialog(app), nullptr);
    EXPECT_TRUE(app.Exit(5000));
}

namespace {
// The window with the keyboard focus in the program's main thread.
HWND FocusOf(HWND main) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) ? info.hwndFocus : nullptr;
}
}  // namespace

TEST(Keyboard, AfterTheWindowShows_TheListHasTheFocus_AndTabReachesTheImageButtons) {
    driver::AppDir dir;
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    HWND page = app.Page(IDC_SHORTCUT_LIST);
    HWND list = driver::Item(page, IDC_SHORTCUT_LIST);
    // At start the skin window is shown last; the keyboard still goes to
    // the main dialog, not to the skin.
    EXPECT_TRUE(driver::WaitUntil([&] { return FocusOf(main) == list; }))
        << "the focus is on " << driver::ClassOf(FocusOf(main)) << " at start";

    // Tab goes on to an image button of the main dialog.
    ASSERT_EQ(testsupport::RunTool("send_keys", "0 " + std::to_string(VK_TAB)), 0);
    HWND focus = nullptr;
    EXPECT_TRUE(driver::WaitUntil([&] {
        focus = FocusOf(main);
        return focus && driver::ClassOf(focus) == "Button" && GetParent(focus) == main;
    })) << "Tab went to " << driver::ClassOf(focus);

    // Hidden into the tray and shown again by a click on the icon: the
    // keyboard is in the list again.
    ASSERT_TRUE(driver::Post(main, WM_CLOSE));
    ASSERT_TRUE(driver::WaitUntil([&] { return !driver::Visible(main); }));
    ASSERT_TRUE(app.TrayClick(WM_LBUTTONUP));
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Visible(main); }));
    EXPECT_TRUE(driver::WaitUntil([&] { return FocusOf(main) == list; }))
        << "the focus is on " << driver::ClassOf(FocusOf(main)) << " after the tray click";
    EXPECT_TRUE(app.Exit(5000));
}
