// Every window of the real Orbqikey.exe, shown as a user opens it and shot
// for looking at: the main window on both pages (every time type listed, its
// 时间 and 下次), the shortcut dialogs with their capture box and pickers,
// the task dialogs in every time type, a row's menu and "导出为日历 (.ics)",
// settings and "导入节假日日历", feedback, about, the
// quick-timer dialog, the launcher box and the missed-reminder popup. Each
// shown dialog also keeps every control inside itself. Not listed by ctest:
// tests/e2e/scaled_screen.sh runs it at 100 %, 150 % and 200 % when
// TIKORA_SCREEN_TOUR=1 is set, and the shots go to BUILD/screenshots
// (scaled ones under at-150 and at-200).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/Clock.h"
#include "core/Records.h"
#include "storage/ConfigStore.h"
#include "storage/ReminderJournal.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"
#include "ui/launcher/resource.h"
#include "ui/main/resource.h"
#include "ui/settings/resource.h"
#include "ui/shortcuts/resource.h"
#include "ui/timers/resource.h"

namespace {

using namespace std::chrono;

bool Press(unsigned mod, unsigned key) {
    return testsupport::RunTool("send_keys", std::to_string(mod) + " " + std::to_string(key)) == 0;
}

struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK MatchControl(HWND child, LPARAM data) {
    auto* s = reinterpret_cast<ControlSearch*>(data);
    if (GetDlgCtrlID(child) != s->id) return TRUE;
    s->found = GetParent(child);
    return FALSE;
}

// The page (at any depth: the settings page sits in its tab) of `dialog`
// that holds control `id`; null when none does.
HWND PageHolding(HWND dialog, int id) {
    ControlSearch search{id, nullptr};
    EnumChildWindows(dialog, MatchControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TimedTaskRecord Task(const char* name, const char* type, const char* at) {
    TimedTaskRecord t;
    t.Name = name;
    t.Comments = std::string(name) + "的提醒";
    t.Execute = "C:\\Users\\Public\\notes.txt";
    t.Value = "无";
    t.Type = "文件";
    t.ExactTime = at;
    t.TimeType = type;
    t.ModeType = "executepop";
    return t;
}

class ScreenTour : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        CConfigStore store;
        store.Initialise(dir_.Path());
        const struct {
            const char* name;
            const char* hotkey;
            unsigned mod, key;
        } shortcuts[] = {{"打开记事本", "Control + Shift + Alt + Page Down", 7, VK_NEXT},
                         {"工作文件夹", "Control + Alt + Home", 3, VK_HOME},
                         {"周报", "Win + Alt + F7", HotkeyCombination::kStoredWin | MOD_ALT, VK_F7}};
        for (const auto& s : shortcuts) {
            ShortcutRecord r;
            r.Name = s.name;
            r.HotKeyName = s.hotkey;
            r.Mod = std::to_string(s.mod);
            r.VirtKey = std::to_string(s.key);
            r.Execute = "C:\\Program Files\\Example\\" + std::string(s.name) + ".exe";
            r.Value = "无";
            r.Type = "文件";
            ASSERT_EQ(store.AddShortcut(r), 1) << s.name;
        }
        TimedTaskRecord weekly = Task("周会", "每周", "09-30-00");
        weekly.Week = "1`3`5";
        TimedTaskRecord monthly = Task("交房租", "每月", "20-00-00");
        monthly.Day = "15";
        TimedTaskRecord yearly = Task("周年", "每年", "08-00-00");
        yearly.Month = "12";
        yearly.Day = "18";
        TimedTaskRecord exact = Task("出发", "精确时间", "07-15-00");
        exact.Year = "2030";
        exact.Month = "01";
        exact.Day = "02";
        TimedTaskRecord lunar = Task("中秋", "农历每年", "19-00-00");
        lunar.Month = "08";
        lunar.Day = "15";
        for (const TimedTaskRecord& t :
             {Task("喝水", "每日", "10-00-00"), weekly, monthly, yearly, exact, Task("打卡", "工作日", "08-55-00"), lunar})
            ASSERT_EQ(store.AddTimedTask(t), 1) << t.Name;
        // Missed while the program was stopped: "错过的提醒" at start.
        TimedTaskRecord missed = Task("错过的会", "每日", testsupport::ExactTimeMinutesAgo(2).c_str());
        missed.ModeType = "pop";
        missed.Execute = "";
        missed.Type = "";
        ASSERT_EQ(store.AddTimedTask(missed), 1);
        CReminderJournal journal;
        ASSERT_TRUE(journal.Open(dir_.File("config.db")));
        ASSERT_TRUE(journal.SaveLastExamined((NowSeconds(RealClock()) - minutes(5)).time_since_epoch().count()));
        // The launcher box's hotkey, Ctrl+Alt+Space.
        ASSERT_TRUE(dir_.Write("config.ini", "[basic]\r\nlauncherkey=3,32\r\n"));
    }

    HWND Dialog(const char* title) {
        return driver::WaitForWindow({"#32770", title, app_->Pid(), true}, 10000);
    }

    // Every child of `dialog` ends inside its client area, and the dialog
    // inside the screen's work area.
    static void ExpectInside(HWND dialog, const std::string& name) {
        RECT client{};
        GetClientRect(dialog, &client);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child)) continue;
            RECT r = driver::WindowRectOf(child);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                << name << ": control " << GetDlgCtrlID(child) << " \"" << driver::Text(child) << "\" at (" << r.left
                << "," << r.top << ")-(" << r.right << "," << r.bottom << ") outside " << client.right << "x"
                << client.bottom;
        }
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        const RECT box = driver::WindowRectOf(dialog);
        EXPECT_TRUE(box.left >= work.left && box.top >= work.top && box.right <= work.right && box.bottom <= work.bottom)
            << name << " is not wholly on the screen";
    }

    // `ours` false: a dialog of the system's (the file dialogs), only shot.
    void Shot(const std::string& name, HWND dialog = nullptr, bool ours = true) {
        Sleep(300);  // for the shot only: let the window finish painting
        EXPECT_TRUE(driver::SaveScreenshot(driver::ScreenshotPath("tour-" + name))) << name;
        if (!dialog) return;
        if (ours) ExpectInside(dialog, name);
        // Where the window is in the shot, for cutting it out to look at.
        const RECT box = driver::WindowRectOf(dialog);
        std::printf("shot tour-%s %ldx%ld+%ld+%ld\n", name.c_str(), box.right - box.left, box.bottom - box.top,
                    box.left, box.top);
    }

    void Close(HWND dialog, const std::string& name) {
        if (driver::Item(dialog, IDCANCEL))
            driver::Click(dialog, IDCANCEL);
        else
            driver::Command(dialog, IDCANCEL);
        EXPECT_TRUE(driver::WaitUntil([&] { return !driver::Visible(dialog); })) << name << " stayed open";
    }

    // Opens the picker `button` of `owner` titled `title`, shoots it, closes it.
    void Picker(HWND owner, int button, const char* title, const std::string& name) {
        driver::Command(owner, button);
        HWND picker = Dialog(title);
        ASSERT_NE(picker, nullptr) << title;
        Shot(name, picker);
        Close(picker, name);
    }

    // The open or save dialog `command` of `owner` opens (a dialog with a
    // file name box), shot and cancelled.
    void FileDialog(HWND owner, int command, const std::string& name) {
        driver::Command(owner, command);
        constexpr int kFileNameBox = 1148, kFileNameEdit = 1152;  // cmb13, edt1
        HWND found = nullptr;
        ASSERT_TRUE(driver::WaitUntil([&] {
            for (HWND w : driver::FindWindows({"#32770", "", app_->Pid(), true}))
                if (driver::Item(w, kFileNameBox) || driver::Item(w, kFileNameEdit)) found = w;
            return found != nullptr;
        })) << name;
        Shot(name, found, false);
        Close(found, name);
    }

    driver::AppDir dir_;
    std::unique_ptr<driver::Tikora> app_;
};

}  // namespace

TEST_F(ScreenTour, EveryWindowIsShot_AndKeepsItsControlsInside) {
    app_ = std::make_unique<driver::Tikora>(dir_);
    ASSERT_TRUE(app_->ok());
    HWND main = app_->WaitForMainDialog();
    ASSERT_NE(main, nullptr);

    HWND missed = Dialog("错过的提醒");
    ASSERT_NE(missed, nullptr);
    Shot("missed-popup", missed);
    driver::Command(missed, IDC_REMINDER_CLOSE);
    ASSERT_TRUE(driver::WaitUntil([&] { return !driver::Visible(missed); }));

    // The shortcut page and its dialogs.
    HWND shortcuts = app_->Page(IDC_SHORTCUT_LIST);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListCount(driver::Item(shortcuts, IDC_SHORTCUT_LIST)) == 3; }));
    Shot("shortcut-page", main);
    driver::Command(shortcuts, IDC_SHORTCUT_ADD_BUTTON);
    HWND add = Dialog("添加任务");
    ASSERT_NE(add, nullptr);
    Shot("shortcut-add", add);
    Picker(add, IDC_ADD_SHORTCUT_WEB_BUTTON, "添加网址", "picker-web");
    Picker(add, IDC_SHORTCUT_SYSTEM_BUTTON, "系统命令", "picker-system");
    Picker(add, IDC_ADD_SHORTCUT_CUSTOM_BUTTON, "自定义", "picker-custom");
    Close(add, "shortcut-add");
    ASSERT_TRUE(driver::SelectListRow(driver::Item(shortcuts, IDC_SHORTCUT_LIST), 2));
    driver::Command(shortcuts, IDC_SHORTCUT_EDIT_BUTTON);
    HWND edit = Dialog("修改任务");
    ASSERT_NE(edit, nullptr);
    Shot("shortcut-edit", edit);
    Close(edit, "shortcut-edit");

    // The timed-task page and its dialogs, in every time type.
    driver::Command(main, IDC_TIMER_TAB);
    HWND timers = app_->Page(IDC_TIMER_LIST);
    HWND list = driver::Item(timers, IDC_TIMER_LIST);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Visible(timers) && driver::ListCount(list) == 8; }));
    Shot("timer-page", main);
    driver::Command(timers, IDC_TIMER_ADD);
    add = Dialog("添加任务");
    ASSERT_NE(add, nullptr);
    const struct {
        int radio;
        const char* name;
    } addTypes[] = {{IDC_TADD_DAILY, "daily"},   {IDC_TADD_WEEKLY, "weekly"},   {IDC_TADD_MONTHLY, "monthly"},
                    {IDC_TADD_YEARLY, "yearly"}, {IDC_TADD_EXACT, "exact"},     {IDC_TADD_WORKDAY, "workday"},
                    {IDC_TADD_LUNAR_YEARLY, "lunar"}};
    for (const auto& type : addTypes) {
        driver::Send(driver::Item(add, type.radio), BM_CLICK);
        Shot(std::string("timer-add-") + type.name, add);
    }
    Close(add, "timer-add");
    // The row's menu, on a real right click on the first row.
    ASSERT_TRUE(driver::SelectListRow(list, 0));
    const RECT header = driver::WindowRectOf(reinterpret_cast<HWND>(driver::Send(list, LVM_GETHEADER)));
    ASSERT_TRUE(SetCursorPos(header.left + (header.right - header.left) / 4, header.bottom + 6));
    INPUT clicks[2]{};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ASSERT_EQ(SendInput(2, clicks, sizeof clicks[0]), 2u);
    HWND menu = driver::WaitForPopupMenu(app_->Pid());
    ASSERT_NE(menu, nullptr) << "no menu on a right click on a row";
    Shot("timer-row-menu");
    ASSERT_TRUE(Press(0, VK_ESCAPE));
    ASSERT_TRUE(driver::WaitUntil([&] { return !driver::Visible(menu); }));
    FileDialog(timers, ID_TIMER_MENU_EXPORT_CALENDAR, "timer-export-calendar");
    for (int row = 0; row < driver::ListCount(list); ++row) {
        ASSERT_TRUE(driver::SelectListRow(list, row));
        driver::Command(timers, IDC_TIMER_EDIT);
        edit = Dialog("修改任务");
        ASSERT_NE(edit, nullptr) << row;
        Shot("timer-edit-" + std::to_string(row), edit);
        Close(edit, "timer-edit-" + std::to_string(row));
    }

    // The windows of the menu.
    const struct {
        int command;
        const char* title;
        const char* name;
    } menuWindows[] = {{IDM_SETTINGS, "设置", "settings"},
                       {IDM_FEEDBACK, "意见反馈", "feedback"},
                       {IDM_ABOUT, "关于 Tikora", "about"},
                       {IDM_QUICK_TIMER_CUSTOM, "稍后提醒我", "quick-timer"}};
    for (const auto& w : menuWindows) {
        driver::Command(main, w.command);
        HWND dialog = Dialog(w.title);
        ASSERT_NE(dialog, nullptr) << w.title;
        Shot(w.name, dialog);
        if (w.command == IDM_ABOUT) {
            // Its longest answer: this folder has no updater.
            driver::Click(dialog, IDC_ABOUT_CHECK);
            HWND status = driver::Item(dialog, IDC_ABOUT_STATUS);
            EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(status).rfind("未能检查更新", 0) == 0; }))
                << driver::Text(status);
            Shot("about-answered", dialog);
        }
        if (HWND page = PageHolding(dialog, IDC_HOLIDAY_IMPORT_BUTTON)) {
            ExpectInside(page, "settings page");
            FileDialog(page, IDC_HOLIDAY_IMPORT_BUTTON, "settings-holiday-import");
        }
        Close(dialog, w.name);
    }

    // The launcher box, on its hotkey.
    ASSERT_TRUE(Press(MOD_CONTROL | MOD_ALT, VK_SPACE));
    HWND box = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
        HWND front = GetForegroundWindow();
        if (front && driver::WindowPid(front) == app_->Pid() && driver::Item(front, IDC_LAUNCHER_QUERY)) box = front;
        return box != nullptr;
    }));
    Shot("launcher", box);
    ASSERT_TRUE(Press(0, VK_ESCAPE));
    EXPECT_TRUE(driver::WaitUntil([&] { return !driver::Visible(box); }));
    EXPECT_TRUE(app_->Exit());
}
