// What a new user meets in the first minutes, on the real Orbqikey.exe: the
// keyboard reaches both pages and their rows, a delete asks first, the
// window says where it went when it is put away, a bare web address gains
// its scheme, and an exact time already past is refused. Keys come from
// another process through SendInput, as the keyboard gives them. The
// hotkeys switch is off, so no test of global hotkeys meets this one.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"
#include "ui/main/resource.h"
#include "ui/pickers/resource.h"
#include "ui/shortcuts/resource.h"
#include "ui/timers/resource.h"

namespace {

constexpr int kShortcutColumns = 4;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The window with the keyboard focus in the program's main thread.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Presses a key (with modifiers, as RegisterHotKey flags) from another process.
bool Press(unsigned mod, unsigned key) {
    return testsupport::RunTool("send_keys", std::to_string(mod) + " " + std::to_string(key)) == 0;
}

void SetText(HWND window, const std::string& text) {
    driver::Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// DTM_SETSYSTEMTIME into another process's date picker.
bool SetRemoteDate(HWND picker, const SYSTEMTIME& date) {
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, driver::WindowPid(picker));
    if (!process) return false;
    void* remote = VirtualAllocEx(process, nullptr, sizeof date, MEM_COMMIT, PAGE_READWRITE);
    bool set = false;
    if (remote && WriteProcessMemory(process, remote, &date, sizeof date, nullptr))
        set = driver::Send(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(remote)) != 0;
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return set;
}

class FirstDay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.Write("config.ini", "[basic]\r\nontask=0\r\n")); }

    void Seed(const std::vector<std::string>& names) {
        CConfigStore store;
        store.Initialise(dir_.Path());
        for (size_t i = 0; i < names.size(); ++i) {
            ShortcutRecord record;
            record.Name = names[i];
            record.Mod = std::to_string(MOD_CONTROL | MOD_ALT);
            record.VirtKey = std::to_string('1' + i);
            record.HotKeyName = "Ctrl + Alt + " + std::to_string(1 + i);
            record.Type = "文件";
            record.Execute = "C:\\windows\\win.ini";
            record.Value = "无";
            ASSERT_EQ(store.AddShortcut(record), 1);
        }
    }

    void Start() {
        app_ = std::make_unique<driver::Tikora>(dir_);
        ASSERT_TRUE(app_->ok());
        main_ = app_->WaitForMainDialog();
        ASSERT_NE(main_, nullptr);
        shortcutPage_ = app_->Page(IDC_SHORTCUT_LIST);
        timerPage_ = app_->Page(IDC_TIMER_LIST);
        ASSERT_NE(shortcutPage_, nullptr);
        ASSERT_NE(timerPage_, nullptr);
        shortcutList_ = driver::Item(shortcutPage_, IDC_SHORTCUT_LIST);
        timerList_ = driver::Item(timerPage_, IDC_TIMER_LIST);
    }
    DWORD Pid() const { return app_->Pid(); }
    bool Shown() const { return driver::Visible(main_) && driver::Visible(app_->Skin()); }
    bool Hidden() const { return !driver::Visible(main_) && !driver::Visible(app_->Skin()); }

    // Brings the window up with the keyboard in it, as a click on the tray
    // icon does, so the next key reaches it.
    void ShowWithKeyboard(HWND expectedFocus) {
        ASSERT_TRUE(app_->TrayClick(WM_LBUTTONUP));
        ASSERT_TRUE(driver::WaitUntil([&] { return Shown() && FocusOf(main_) == expectedFocus; }))
            << "the focus is on " << driver::ClassOf(FocusOf(main_));
    }

    // The message box the program shows now (titled with its name, not the
    // main dialog); null when none comes within `timeoutMs`.
    HWND WaitForBox(unsigned timeoutMs = 5000) const {
        HWND found = nullptr;
        driver::WaitUntil(
            [&] {
                for (HWND box : driver::FindWindows({"#32770", "Tikora", Pid(), true}))
                    if (!driver::Item(box, IDC_VERSION_LABEL)) found = box;
                return found != nullptr;
            },
            timeoutMs);
        return found;
    }
    HWND WaitForDialog(const char* title) const {
        return driver::WaitForWindow({"#32770", title, Pid(), true}, 10000);
    }
    static bool WaitGone(HWND window) {
        return driver::WaitUntil([&] { return !IsWindow(window) || !driver::Visible(window); }, 10000);
    }
    std::vector<std::string> ShortcutNames() const {
        std::vector<std::string> names;
        for (const auto& row : driver::ListRows(shortcutList_, kShortcutColumns)) names.push_back(row[0]);
        return names;
    }
    size_t StoredShortcuts() const {
        CConfigStore store;
        store.Initialise(dir_.Path());
        ShortcutList list;
        store.LoadShortcuts(list);
        return list.size();
    }

    driver::AppDir dir_;
    std::unique_ptr<driver::Tikora> app_;
    HWND main_ = nullptr;
    HWND shortcutPage_ = nullptr;
    HWND timerPage_ = nullptr;
    HWND shortcutList_ = nullptr;
    HWND timerList_ = nullptr;
};

TEST_F(FirstDay, TheKeyboardReachesEverything_F2Edits_DeleteAsksWithCancelFirst_CtrlTabSwitches_EscapeHides) {
    Seed({"Row1", "Row2"});
    Start();
    ASSERT_TRUE(driver::WaitUntil([&] { return ShortcutNames().size() == 2; }));
    ShowWithKeyboard(shortcutList_);
    ASSERT_TRUE(driver::SelectListRow(shortcutList_, 1));

    // F2 (and Enter) edit the selected row.
    for (unsigned key : {unsigned(VK_F2), unsigned(VK_RETURN)}) {
        SCOPED_TRACE(key == VK_F2 ? "F2" : "Enter");
        ASSERT_TRUE(Press(0, key));
        HWND edit = WaitForDialog("修改任务");
        ASSERT_NE(edit, nullptr) << "the key opened no edit dialog";
        EXPECT_EQ(driver::Text(driver::Item(edit, IDC_EDIT_SHORTCUT_NAME)), "Row2");
        driver::Click(edit, IDCANCEL);
        ASSERT_TRUE(WaitGone(edit));
        ShowWithKeyboard(shortcutList_);
    }

    // Delete asks, naming the row; Enter takes "取消", the default, and the
    // row stays, listed and stored.
    ASSERT_TRUE(Press(0, VK_DELETE));
    HWND question = WaitForBox();
    ASSERT_NE(question, nullptr) << "Delete asked nothing";
    EXPECT_TRUE(Contains(driver::ChildTexts(question), "确定要删除快捷方式“Row2”吗？")) << driver::ChildTexts(question);
    EXPECT_EQ(driver::Text(driver::Item(question, IDCANCEL)), "取消");
    EXPECT_EQ(GetDlgCtrlID(FocusOf(question)), IDCANCEL) << "取消 is the default";
    Sleep(300);
    driver::SaveScreenshot(driver::ScreenshotPath("delete-question"));
    ASSERT_TRUE(Press(0, VK_RETURN));
    ASSERT_TRUE(WaitGone(question));
    Sleep(300);
    EXPECT_EQ(ShortcutNames(), (std::vector<std::string>{"Row1", "Row2"}));
    EXPECT_EQ(StoredShortcuts(), 2u);

    // Asked again, "确定" deletes that row only.
    ShowWithKeyboard(shortcutList_);
    ASSERT_TRUE(Press(0, VK_DELETE));
    question = WaitForBox();
    ASSERT_NE(question, nullptr);
    driver::Click(question, IDOK);
    EXPECT_TRUE(driver::WaitUntil([&] { return ShortcutNames() == std::vector<std::string>{"Row1"}; }));
    EXPECT_EQ(StoredShortcuts(), 1u);

    // Ctrl+Tab shows the other page with the keyboard in it; Ctrl+Shift+Tab
    // comes back.
    ShowWithKeyboard(shortcutList_);
    ASSERT_TRUE(Press(MOD_CONTROL, VK_TAB));
    EXPECT_TRUE(driver::WaitUntil([&] {
        return driver::Visible(timerPage_) && !driver::Visible(shortcutPage_) && FocusOf(main_) == timerList_;
    })) << "Ctrl+Tab did not switch";
    EXPECT_EQ(driver::Send(driver::Item(main_, IDC_TIMER_TAB), BM_GETCHECK), BST_CHECKED);
    ASSERT_TRUE(Press(MOD_CONTROL | MOD_SHIFT, VK_TAB));
    EXPECT_TRUE(driver::WaitUntil([&] {
        return driver::Visible(shortcutPage_) && !driver::Visible(timerPage_) && FocusOf(main_) == shortcutList_;
    })) << "Ctrl+Shift+Tab did not switch back";

    // The tabs are in the Tab order: Shift+Tab from the list goes back
    // through the page to the tab that shows it.
    HWND shortcutTab = driver::Item(main_, IDC_SHORTCUT_TAB);
    HWND focus = nullptr;
    for (int step = 0; step < 8 && focus != shortcutTab; ++step) {
        ASSERT_TRUE(Press(MOD_SHIFT, VK_TAB));
        driver::WaitUntil([&] { return FocusOf(main_) != focus; }, 1000);
        focus = FocusOf(main_);
    }
    EXPECT_EQ(focus, shortcutTab) << "Shift+Tab never reached the tab 快捷方式";
    ASSERT_TRUE(Press(MOD_SHIFT, VK_TAB));
    EXPECT_TRUE(driver::WaitUntil([&] { return FocusOf(main_) == driver::Item(main_, IDC_SETTINGS_BUTTON); }))
        << "the tabs come right after the header's buttons";

    // Escape puts the window away as its close button does.
    ShowWithKeyboard(shortcutList_);
    ASSERT_TRUE(Press(0, VK_ESCAPE));
    EXPECT_TRUE(driver::WaitUntil([&] { return Hidden(); })) << "Escape did not hide the window";
    ShowWithKeyboard(shortcutList_);
    ASSERT_TRUE(Press(MOD_ALT, VK_F4));
    EXPECT_TRUE(driver::WaitUntil([&] { return Hidden(); })) << "Alt+F4 did not hide the window";
    EXPECT_TRUE(app_->process().Running());
    EXPECT_TRUE(driver::TrayIconExists(main_));
}

// The first hide tells, once, that the program runs on in the tray and how
// to quit; config.ini remembers it for every later start.
TEST_F(FirstDay, TheFirstHideIsToldOnceInTheTray_AndTheNextStartsSayNothing) {
    Start();
    ASSERT_TRUE(driver::WaitUntil([&] { return Shown() && driver::TrayIconExists(main_); }));
    EXPECT_FALSE(Contains(dir_.Read("config.ini"), "traynotice")) << "nothing said before the first hide";
    ASSERT_TRUE(driver::Click(main_, 1008));  // "×"
    ASSERT_TRUE(driver::WaitUntil([&] { return Hidden(); }));
    EXPECT_TRUE(driver::WaitUntil([&] { return Contains(dir_.Read("config.ini"), "traynotice=1"); }))
        << dir_.Read("config.ini");
    Sleep(500);
    driver::SaveScreenshot(driver::ScreenshotPath("tray-notice-first-hide"));

    // The tray menu: its first item opens the window and is the default.
    SetCursorPos(700, 400);
    ASSERT_TRUE(app_->TrayClick(WM_RBUTTONUP));
    HWND menu = driver::WaitForPopupMenu(Pid());
    ASSERT_NE(menu, nullptr);
    Sleep(300);
    driver::SaveScreenshot(driver::ScreenshotPath("tray-menu-default-item"));
    for (WPARAM key : {VK_DOWN, VK_RETURN}) driver::Post(menu, WM_KEYDOWN, key, 1);  // the first item
    EXPECT_TRUE(driver::WaitUntil([&] { return Shown(); })) << "the first item did not open the window";
    const std::string after = dir_.Read("config.ini");
    app_.reset();

    Start();
    ASSERT_TRUE(driver::WaitUntil([&] { return Shown(); }));
    driver::Post(main_, WM_CLOSE);
    ASSERT_TRUE(driver::WaitUntil([&] { return Hidden(); }));
    Sleep(500);
    EXPECT_EQ(dir_.Read("config.ini"), after) << "written once";
}

// "example.com/page" gains its scheme in the web picker and is stored so;
// text with a blank is refused with a message and stays to be corrected.
TEST_F(FirstDay, ABareWebAddressIsStoredWithHttp_AndTextThatIsNoAddressIsRefused) {
    Start();
    ASSERT_TRUE(driver::Click(shortcutPage_, IDC_SHORTCUT_ADD_BUTTON));
    HWND add = WaitForDialog("添加任务");
    ASSERT_NE(add, nullptr);
    SetText(driver::Item(add, IDC_ADD_SHORTCUT_NAME), "Page");
    driver::Send(driver::Item(add, IDC_SHORTCUT_HOTKEY), HKM_SETHOTKEY, MAKEWORD('P', HOTKEYF_CONTROL | HOTKEYF_ALT));
    ASSERT_TRUE(driver::Click(add, IDC_ADD_SHORTCUT_WEB_BUTTON));
    HWND picker = WaitForDialog("添加网址");
    ASSERT_NE(picker, nullptr);
    SetText(driver::Item(picker, IDC_PICK_WEB_ADDRESS), "example page");
    driver::Click(picker, IDOK);
    HWND refusal = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
        for (HWND box : driver::FindWindows({"#32770", "Tikora", Pid(), true}))
            if (driver::Owner(box) == picker) refusal = box;
        return refusal != nullptr;
    })) << "no message";
    EXPECT_TRUE(Contains(driver::ChildTexts(refusal), "“example page”不是有效的网址")) << driver::ChildTexts(refusal);
    Sleep(300);
    driver::SaveScreenshot(driver::ScreenshotPath("picker-web-refused"));
    driver::Click(refusal, IDOK);
    ASSERT_TRUE(WaitGone(refusal));
    EXPECT_TRUE(driver::Visible(picker)) << "the picker stays open";
    EXPECT_EQ(driver::Text(driver::Item(picker, IDC_PICK_WEB_ADDRESS)), "example page");

    SetText(driver::Item(picker, IDC_PICK_WEB_ADDRESS), "example.com/page");
    driver::Click(picker, IDOK);
    ASSERT_TRUE(WaitGone(picker));
    EXPECT_EQ(driver::Text(driver::Item(add, IDC_ADD_SHORTCUT_LINK)), "http://example.com/page");
    driver::Click(add, IDC_ADD_SHORTCUT_CONFIRM);
    ASSERT_TRUE(WaitGone(add));
    EXPECT_TRUE(driver::WaitUntil([&] {
        const auto rows = driver::ListRows(shortcutList_, kShortcutColumns);
        return rows.size() == 1 && rows[0][2] == "http://example.com/page";
    }));
    CConfigStore store;
    store.Initialise(dir_.Path());
    ShortcutRecord stored;
    store.GetShortcut("Page", stored);
    EXPECT_EQ(stored.Execute, "http://example.com/page");
    EXPECT_EQ(stored.Type, "网址");
}

// An exact time of yesterday would be stored and never fire: the add
// dialog says so and stays open with what was typed.
TEST_F(FirstDay, AnExactTimeAlreadyPastIsRefusedWithItsMessage_AndTheDialogKeepsItsFields) {
    Start();
    ASSERT_TRUE(driver::Click(main_, IDC_TIMER_TAB));
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Visible(timerPage_); }));
    ASSERT_TRUE(driver::Click(timerPage_, IDC_TIMER_ADD));
    HWND add = WaitForDialog("添加任务");
    ASSERT_NE(add, nullptr);
    SetText(driver::Item(add, IDC_TADD_NAME), "昨天");
    driver::Click(add, IDC_TADD_MODE_POP);
    SetText(driver::Item(add, IDC_TADD_COMMENTS), "开会");
    driver::Click(add, IDC_TADD_EXACT);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Visible(driver::Item(add, IDC_TADD_DATE)); }));
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    ticks.QuadPart -= 24ull * 3600 * 10000000;  // a day earlier
    FILETIME yesterdayUtc{ticks.LowPart, ticks.HighPart}, yesterdayLocal{};
    FileTimeToLocalFileTime(&yesterdayUtc, &yesterdayLocal);
    SYSTEMTIME yesterday{};
    FileTimeToSystemTime(&yesterdayLocal, &yesterday);
    ASSERT_TRUE(SetRemoteDate(driver::Item(add, IDC_TADD_DATE), yesterday));
    driver::Click(add, IDC_TADD_CONFIRM);
    HWND message = WaitForBox();
    ASSERT_NE(message, nullptr) << "a past time was taken silently";
    char date[16];
    std::snprintf(date, sizeof date, "%04u-%02u-%02u", yesterday.wYear, yesterday.wMonth, yesterday.wDay);
    const std::string said = driver::ChildTexts(message);
    EXPECT_TRUE(Contains(said, std::string("精确时间 ") + date)) << said;
    EXPECT_TRUE(Contains(said, "已经过去，这个任务不会再执行。")) << said;
    Sleep(300);
    driver::SaveScreenshot(driver::ScreenshotPath("timer-add-past-exact-time"));
    driver::Click(message, IDOK);
    ASSERT_TRUE(WaitGone(message));
    EXPECT_TRUE(driver::Visible(add)) << "the dialog stays open";
    EXPECT_EQ(driver::Text(driver::Item(add, IDC_TADD_NAME)), "昨天");
    EXPECT_EQ(driver::Text(driver::Item(add, IDC_TADD_COMMENTS)), "开会");
    CConfigStore store;
    store.Initialise(dir_.Path());
    EXPECT_EQ(store.TimedTaskExists("昨天"), 0) << "nothing stored";
    driver::Click(add, IDCANCEL);
    ASSERT_TRUE(WaitGone(add));
}

}  // namespace
