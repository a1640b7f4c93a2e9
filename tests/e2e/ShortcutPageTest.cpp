// The shortcut page and its dialogs as a user meets them: the real
// Orbqikey.exe in a temporary folder, driven through its control ids, with
// hotkeys pressed from another process (SendInput) and targets that leave a
// line in a marker file each time they run.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"
#include "tests/update/UpdateTestSupport.h"

namespace {

// The page, its dialogs and the pickers, by the ids users' files and the
// program have always used.
constexpr int kPageAdd = 1007, kList = 1009, kPageEdit = 1010, kPageDelete = 1011, kTree = 1097;
constexpr int kHotkey = 1006;
constexpr int kAddName = 1012, kAddLink = 1014, kAddParameters = 1015, kAddConfirm = 1007;
constexpr int kAddFile = 1016, kAddFolder = 1017, kAddWeb = 1018, kAddSystem = 1091, kAddCustom = 1019;
constexpr int kEditName = 1026, kEditLink = 1027, kEditConfirm = 1025;
constexpr int kWebAddress = 1006;
constexpr int kCustomProgram = 1021, kCustomBrowse = 1007, kCustomArguments = 1022;
constexpr int kSystemTabs = 1092, kSystemItems = 1093;
constexpr int kHotkeysSwitch = 32790;  // the tray menu's "启动快捷键"
constexpr int kColumns = 4;            // name, hotkey, link, parameters
// Before the name of a shortcut whose combination another program holds.
const std::string kHeldMark = "× ";

constexpr WORD kCtrlAlt = HOTKEYF_CONTROL | HOTKEYF_ALT;
constexpr unsigned kModCtrlAlt = MOD_CONTROL | MOD_ALT;

using Rows = std::vector<std::vector<std::string>>;

// --- reading and writing the other process's controls ---

// Sends `message` with `data` copied into the program's memory and back,
// for the messages whose lParam points at a structure.
template <class T>
LRESULT SendRemote(HWND window, UINT message, WPARAM wParam, T& data) {
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                                 driver::WindowPid(window));
    if (!process) return 0;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(T), MEM_COMMIT, PAGE_READWRITE);
    LRESULT result = 0;
    if (remote && WriteProcessMemory(process, remote, &data, sizeof(T), nullptr)) {
        result = driver::Send(window, message, wParam, reinterpret_cast<LPARAM>(remote));
        ReadProcessMemory(process, remote, &data, sizeof(T), nullptr);
    }
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return result;
}

void SetText(HWND window, const std::string& text) {
    driver::Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// A click of the mouse at `at` (client coordinates of `window`): the cursor
// goes there for real, since the page reads the cursor position.
void MouseClick(HWND window, POINT at) {
    POINT screen = at;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    driver::Post(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    driver::Post(window, WM_LBUTTONUP, 0, where);
}

void SelectRow(HWND list, int row) { driver::SelectListRow(list, row); }

void DeselectAll(HWND list) { driver::SelectListRow(list, -1); }

int SelectedRow(HWND list) {
    return static_cast<int>(driver::Send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// The tree's nodes in display order: "全部", then its six children.
std::vector<HTREEITEM> TreeNodes(HWND tree) {
    std::vector<HTREEITEM> nodes;
    auto root = reinterpret_cast<HTREEITEM>(driver::Send(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (!root) return nodes;
    nodes.push_back(root);
    for (auto child = reinterpret_cast<HTREEITEM>(driver::Send(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                               reinterpret_cast<LPARAM>(root)));
         child; child = reinterpret_cast<HTREEITEM>(driver::Send(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                  reinterpret_cast<LPARAM>(child)))) {
        nodes.push_back(child);
    }
    return nodes;
}

// The index of each category in the tree.
enum Category { kAll, kFile, kFolder, kWeb, kSystem, kCustom, kText };

// The tree never collapses and its seven nodes fit, so node i is row i.
void ClickCategory(HWND tree, Category category) {
    ASSERT_EQ(TreeNodes(tree).size(), 7u);
    const int height = static_cast<int>(driver::Send(tree, TVM_GETITEMHEIGHT));
    ASSERT_GT(height, 0);
    RECT client = {};
    GetClientRect(tree, &client);
    MouseClick(tree, {client.right / 2, height * category + height / 2});
}

// The message box the program shows now (titled with its name, not the
// main dialog); null when none comes within `timeoutMs`.
HWND WaitForNotice(DWORD pid, unsigned timeoutMs = 5000) {
    HWND found = nullptr;
    driver::WaitUntil(
        [&] {
            for (HWND box : driver::FindWindows({"#32770", "Tikora", pid, true}))
                if (!driver::Item(box, 1023)) found = box;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// Closes the program's message box and returns what it said.
std::string DismissNotice(DWORD pid) {
    HWND box = WaitForNotice(pid);
    if (!box) return "(no message)";
    const std::string text = driver::ChildTexts(box);
    driver::Click(box, IDOK);
    driver::WaitUntil([&] { return !IsWindow(box) || !driver::Visible(box); });
    return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The colour on the screen at `at` (screen coordinates), as a user sees it.
COLORREF ScreenPixel(POINT at) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP pixel = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ old = SelectObject(memory, pixel);
    BitBlt(memory, 0, 0, 1, 1, screen, at.x, at.y, SRCCOPY);
    const COLORREF colour = GetPixel(memory, 0, 0);
    SelectObject(memory, old);
    DeleteObject(pixel);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colour;
}

std::string Rgb(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// --- stored data and targets ---

ShortcutRecord Shortcut(const std::string& name, unsigned mod, unsigned key, const std::string& type,
                        const std::string& execute, const std::string& value = "无") {
    ShortcutRecord record;
    record.Name = name;
    record.Mod = std::to_string(mod);
    record.VirtKey = std::to_string(key);
    record.HotKeyName = name + " key";
    record.Type = type;
    record.Execute = execute;
    record.Value = value;
    return record;
}

// The marker tool as a custom target that appends `word` to `file`.
ShortcutRecord MarkerShortcut(const std::string& name, unsigned mod, unsigned key, const std::string& file,
                              const std::string& word) {
    return Shortcut(name, mod, key, "自定义", testsupport::ToolPath("append_mark"), "\"" + file + "\" " + word);
}

// The marker file's runs: the word of each line, in the order the runs
// were started (each line carries its process's creation time).
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::pair<unsigned long long, std::string>> runs;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = bytes.substr(start, end - start);
        const size_t space = line.rfind(' ');
        runs.emplace_back(space == std::string::npos ? 0 : std::strtoull(line.c_str() + space + 1, nullptr, 10),
                          line.substr(0, space));
    }
    std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> words;
    for (const auto& run : runs) words.push_back(run.second);
    return words;
}

// Presses the combination from another process, as the keyboard would.
bool Press(unsigned mod, unsigned key) {
    return testsupport::RunTool("send_keys", std::to_string(mod) + " " + std::to_string(key)) == 0;
}

// Another program that holds a hotkey (this test process, on a window of
// its own), so the program under test finds it taken.
// --- the running program ---

class ShortcutPage : public ::testing::Test {
protected:
    // Stores `shortcuts` before the program starts, as an earlier run would have.
    void Seed(const std::vector<ShortcutRecord>& shortcuts) {
        CConfigStore store;
        store.Initialise(dir_.Path());
        for (const ShortcutRecord& record : shortcuts) ASSERT_EQ(store.AddShortcut(record), 1) << record.Name;
    }
    void HotkeysOff() { ASSERT_TRUE(dir_.Write("config.ini", "[basic]\r\nontask=0\r\n")); }

    void Start() {
        app_ = std::make_unique<driver::Tikora>(dir_);
        ASSERT_TRUE(app_->ok());
        ASSERT_NE(app_->WaitForMainDialog(), nullptr);
        page_ = app_->Page(kList);
        ASSERT_NE(page_, nullptr);
        list_ = driver::Item(page_, kList);
        tree_ = driver::Item(page_, kTree);
    }
    DWORD Pid() const { return app_->Pid(); }

    // Presses the combination once and waits until the marker file shows
    // `word`. A dialog gives the program's hotkeys back as it is destroyed,
    // a moment after it hides: the press waits for `closed` to be gone.
    bool PressAndSee(unsigned mod, unsigned key, const std::string& word, HWND closed = nullptr) {
        auto ran = [&] {
            for (const std::string& line : Lines(dir_.Read("marks.txt")))
                if (line == word) return true;
            return false;
        };
        if (closed && !driver::WaitUntil([&] { return !IsWindow(closed); })) return false;
        return Press(mod, key) && driver::WaitUntil(ran, 5000);
    }

    Rows ListedRows() const { return driver::ListRows(list_, kColumns); }
    // The names as listed, without the mark of a shortcut held elsewhere.
    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        for (const auto& row : ListedRows())
            names.push_back(row[0].rfind(kHeldMark, 0) == 0 ? row[0].substr(kHeldMark.size()) : row[0]);
        return names;
    }
    bool WaitForNames(const std::vector<std::string>& names) const {
        return driver::WaitUntil([&] { return ListedNames() == names; }, 5000);
    }

    // What the store holds, read from the database file as it is now.
    std::vector<ShortcutRecord> Stored() const {
        std::vector<ShortcutRecord> records;
        try {
            Corvane::Kernel::DB::CppSQLite3DB db;
            db.Open(AnsiToUtf8(dir_.File("config.db")));
            auto query = db.ExecuteQuery("select Name,HotKeyName,Mod,VirtKey,Execute,Value,Type from config_info order by id");
            for (; !query.IsEof(); query.NextRow()) {
                auto field = [&](int i) { return Utf8ToAnsi(query.FieldValue(i) ? query.FieldValue(i) : ""); };
                ShortcutRecord r;
                r.Name = field(0);
                r.HotKeyName = field(1);
                r.Mod = field(2);
                r.VirtKey = field(3);
                r.Execute = field(4);
                r.Value = field(5);
                r.Type = field(6);
                records.push_back(r);
            }
        } catch (...) {
            ADD_FAILURE() << "config.db could not be read";
        }
        return records;
    }

    HWND WaitForDialog(const char* title, unsigned timeoutMs = 10000) const {
        return driver::WaitForWindow({"#32770", title, Pid(), true}, timeoutMs);
    }
    static bool WaitGone(HWND window) {
        return driver::WaitUntil([&] { return !IsWindow(window) || !driver::Visible(window); }, 10000);
    }

    // Opens the add dialog and fills the name and the hotkey.
    HWND OpenAdd(const std::string& name, WORD hotkey) {
        EXPECT_TRUE(driver::Click(page_, kPageAdd));
        HWND add = WaitForDialog("添加任务");
        if (!add) return nullptr;
        SetText(driver::Item(add, kAddName), name);
        driver::Send(driver::Item(add, kHotkey), HKM_SETHOTKEY, hotkey);
        return add;
    }
    // Chooses a web address through "网址" and its picker.
    void ChooseWeb(HWND dialog, int button, const std::string& address, const char* screenshot = nullptr) {
        ASSERT_TRUE(driver::Click(dialog, button));
        HWND picker = WaitForDialog("添加网址");
        ASSERT_NE(picker, nullptr);
        SetText(driver::Item(picker, kWebAddress), address);
        if (screenshot) {
            Sleep(300);
            driver::SaveScreenshot(driver::ScreenshotPath(screenshot));
        }
        driver::Click(picker, IDOK);
        ASSERT_TRUE(WaitGone(picker));
    }
    // Chooses item `row` of tab `tab` through "系统命令" and its picker.
    void ChooseSystem(HWND dialog, int tab, int row, const char* screenshot = nullptr) {
        ASSERT_TRUE(driver::Click(dialog, kAddSystem));
        HWND picker = WaitForDialog("系统命令");
        ASSERT_NE(picker, nullptr);
        HWND tabs = driver::Item(picker, kSystemTabs);
        for (int i = 0; i < tab; ++i) driver::Post(tabs, WM_KEYDOWN, VK_RIGHT, 0);
        ASSERT_TRUE(driver::WaitUntil([&] { return driver::Send(tabs, TCM_GETCURSEL) == tab; }));
        HWND items = driver::Item(picker, kSystemItems);
        RECT box = {};
        box.left = LVIR_ICON;
        ASSERT_TRUE(driver::WaitUntil([&] { return SendRemote(items, LVM_GETITEMRECT, row, box) != 0; }));
        if (screenshot) {
            Sleep(300);
            driver::SaveScreenshot(driver::ScreenshotPath(screenshot));
        }
        MouseClick(items, {(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        ASSERT_TRUE(WaitGone(picker)) << "one click chooses and closes";
    }
    // The chooser `owner` opened now (an open dialog, a folder browser).
    HWND OwnedChooser(HWND owner) const {
        HWND chooser = nullptr;
        driver::WaitUntil([&] {
            for (HWND w : driver::FindWindows({"#32770", "", Pid(), true}))
                if (driver::Owner(w) == owner) chooser = w;
            return chooser != nullptr;
        });
        return chooser;
    }
    // Types `path` into the open dialog that `owner` shows and opens it.
    void PickInOpenDialog(HWND owner, const std::string& path) {
        HWND open = OwnedChooser(owner);
        ASSERT_NE(open, nullptr) << "no open dialog";
        // The file name box of the open dialog: a combo box (1148) or an edit (1152).
        HWND name = driver::Item(open, 1148) ? driver::Item(open, 1148) : driver::Item(open, 1152);
        ASSERT_NE(name, nullptr);
        SetText(name, path);
        driver::Click(open, IDOK);
        ASSERT_TRUE(WaitGone(open));
    }
    // Chooses a program through "自定义", its "浏览" and the open dialog.
    void ChooseCustom(HWND dialog, const std::string& program, const std::string& arguments) {
        ASSERT_TRUE(driver::Click(dialog, kAddCustom));
        HWND picker = WaitForDialog("自定义");
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(driver::Click(picker, kCustomBrowse));
        PickInOpenDialog(picker, program);
        ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(driver::Item(picker, kCustomProgram)) == program; }))
            << driver::Text(driver::Item(picker, kCustomProgram));
        SetText(driver::Item(picker, kCustomArguments), arguments);
        Sleep(300);
        driver::SaveScreenshot(driver::ScreenshotPath("picker-custom"));
        driver::Click(picker, IDOK);
        ASSERT_TRUE(WaitGone(picker));
    }
    // A point of row `row`'s name cell with no text on it (its right end,
    // halfway down), on the screen; the cell lies inside the list's
    // visible width.
    POINT NameCellBlank(int row) const {
        RECT cell = {};
        cell.left = LVIR_LABEL;
        EXPECT_TRUE(SendRemote(list_, LVM_GETITEMRECT, row, cell));
        RECT client = {};
        GetClientRect(list_, &client);
        EXPECT_GE(cell.left, 0);
        EXPECT_LE(cell.right, client.right) << "the name cell is cut off by the list's edge";
        POINT at = {cell.right - 4, (cell.top + cell.bottom) / 2};
        ClientToScreen(list_, &at);
        return at;
    }
    // The shortcut at `held` is held by another program, the one at `free`
    // is ours: the held row shows it in its first column, marked and red,
    // selected or not, within the list's visible width.
    void ExpectHeldRowShowsInTheVisibleWidth(int held, int free) {
        DeselectAll(list_);
        Sleep(400);
        driver::SaveScreenshot(driver::ScreenshotPath("shortcut-page-held"));
        EXPECT_EQ(Rgb(ScreenPixel(NameCellBlank(held))), Rgb(RGB(255, 226, 226))) << "a pale red row";
        EXPECT_EQ(Rgb(ScreenPixel(NameCellBlank(free))), Rgb(GetSysColor(COLOR_WINDOW))) << "an ordinary row";
        SelectRow(list_, held);
        Sleep(400);
        driver::SaveScreenshot(driver::ScreenshotPath("shortcut-page-held-selected"));
        EXPECT_EQ(Rgb(ScreenPixel(NameCellBlank(held))), Rgb(RGB(192, 0, 0))) << "red while selected";
        EXPECT_EQ(ListedRows()[held][0].rfind(kHeldMark, 0), 0u) << "marked while selected";
        SelectRow(list_, free);
        Sleep(400);
        EXPECT_NE(Rgb(ScreenPixel(NameCellBlank(free))), Rgb(ScreenPixel(NameCellBlank(held))))
            << "an ordinary selected row looks different";
    }

    // Confirms a dialog that is expected to close.
    void ConfirmAndClose(HWND dialog, int confirm) {
        ASSERT_TRUE(driver::Click(dialog, confirm));
        ASSERT_TRUE(WaitGone(dialog)) << "still open; it says: " << driver::ChildTexts(WaitForNotice(Pid(), 500));
    }

    driver::AppDir dir_;
    std::unique_ptr<driver::Tikora> app_;
    HWND page_ = nullptr;
    HWND list_ = nullptr;
    HWND tree_ = nullptr;
};

TEST_F(ShortcutPage, AddThroughTheDialog_IsStoredListedAndRunsOncePerPress) {
    const std::string marks = dir_.File("marks.txt");
    const std::string program = testsupport::ToolPath("append_mark");
    const std::string arguments = "\"" + marks + "\" pressed";
    Start();
    Sleep(300);
    driver::SaveScreenshot(driver::ScreenshotPath("shortcut-page-empty"));

    HWND add = OpenAdd("Marker", MAKEWORD('A', kCtrlAlt));
    ASSERT_NE(add, nullptr);
    ChooseCustom(add, program, arguments);
    EXPECT_EQ(driver::Text(driver::Item(add, kAddLink)), program);
    EXPECT_EQ(driver::Text(driver::Item(add, kAddParameters)), arguments);

    // The folder browser asks "请选择文件夹"; cancelling it changes nothing.
    ASSERT_TRUE(driver::Click(add, kAddFolder));
    HWND browser = OwnedChooser(add);
    ASSERT_NE(browser, nullptr) << "no folder browser";
    EXPECT_TRUE(Contains(driver::ChildTexts(browser), "请选择文件夹")) << driver::ChildTexts(browser);
    driver::Click(browser, IDCANCEL);
    ASSERT_TRUE(WaitGone(browser));
    EXPECT_EQ(driver::Text(driver::Item(add, kAddLink)), program);
    EXPECT_EQ(driver::Text(driver::Item(add, kAddParameters)), arguments);
    Sleep(300);
    driver::SaveScreenshot(driver::ScreenshotPath("shortcut-add-dialog"));
    ConfirmAndClose(add, kAddConfirm);

    ASSERT_TRUE(WaitForNames({"Marker"}));
    const auto row = ListedRows()[0];
    EXPECT_NE(row[1].find(" + A"), std::string::npos) << row[1];
    EXPECT_EQ(row[2], program);
    EXPECT_EQ(row[3], arguments);
    EXPECT_EQ(row[0], "Marker") << "unmarked: the program holds the combination";

    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Mod, "3") << "Ctrl+Alt as RegisterHotKey flags";
    EXPECT_EQ(stored[0].VirtKey, "65");
    EXPECT_EQ(stored[0].HotKeyName, row[1]);
    EXPECT_EQ(stored[0].Type, "自定义");
    EXPECT_EQ(stored[0].Execute, program);
    EXPECT_EQ(stored[0].Value, arguments);

    ASSERT_TRUE(Press(kModCtrlAlt, 'A'));
    ASSERT_TRUE(driver::WaitUntil([&] { return Lines(dir_.Read("marks.txt")).size() >= 1; }, 10000))
        << "the target did not run";
    Sleep(1500);
    EXPECT_EQ(Lines(dir_.Read("marks.txt")), (std::vector<std::string>{"pressed"})) << "ran more than once";
    ASSERT_TRUE(Press(kModCtrlAlt, 'A'));
    EXPECT_TRUE(driver::WaitUntil([&] { return Lines(dir_.Read("marks.txt")).size() == 2; }, 10000));

    // The edit dialog shows the same combination again.
    SelectRow(list_, 0);
    ASSERT_TRUE(driver::Click(page_, kPageEdit));
    HWND edit = WaitForDialog("修改任务");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(driver::Text(driver::Item(edit, kEditName)), "Marker");
    EXPECT_EQ(driver::Send(driver::Item(edit, kHotkey), HKM_GETHOTKEY), MAKEWORD('A', kCtrlAlt));
    driver::Send(edit, WM_CLOSE);
    ASSERT_TRUE(WaitGone(edit));
}

// As at logon: a hidden start answers a stored hotkey, stays hidden, and
// lists the shortcut as holding it; with the hotkeys switched off it holds
// nothing.
TEST_F(ShortcutPage, AHiddenStartAnswersAStoredHotkey_AndWithTheSwitchOffHoldsNone) {
    ShortcutRecord record;
    record.Name = "登录后";
    record.Mod = std::to_string(kModCtrlAlt);
    record.VirtKey = std::to_string('H');
    record.HotKeyName = "Ctrl + Alt + H";
    record.Type = "自定义";
    record.Execute = testsupport::ToolPath("append_mark");
    record.Value = "\"" + dir_.File("marks.txt") + "\" logon";
    Seed({record});

    app_ = std::make_unique<driver::Tikora>(dir_, "-s");
    ASSERT_TRUE(app_->ok());
    HWND main = app_->WaitForMainDialog();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(PressAndSee(kModCtrlAlt, 'H', "logon"));
    EXPECT_FALSE(driver::Visible(main)) << "a hidden start stays hidden";
    page_ = app_->Page(kList);
    ASSERT_NE(page_, nullptr);
    list_ = driver::Item(page_, kList);
    EXPECT_TRUE(WaitForNames({"登录后"})) << "listed unmarked: the program holds the combination";
    ASSERT_TRUE(app_->Exit());
    app_.reset();

    HotkeysOff();
    app_ = std::make_unique<driver::Tikora>(dir_, "-s");
    ASSERT_TRUE(app_->ok());
    ASSERT_NE(app_->WaitForMainDialog(), nullptr);
    EXPECT_TRUE(driver::CombinationFree(kModCtrlAlt, 'H'));
}

TEST_F(ShortcutPage, Refusals_DuplicateNameAndMissingTargetOrHotkey_CaseOnlyDifferenceAccepted) {
    Start();
    HWND add = OpenAdd("Site", MAKEWORD('S', kCtrlAlt));
    ASSERT_NE(add, nullptr);
    ChooseWeb(add, kAddWeb, "www.example.com", "picker-web");
    ConfirmAndClose(add, kAddConfirm);
    ASSERT_TRUE(WaitForNames({"Site"}));

    // One opening, refused again and again as the user corrects it; the
    // dialog stays open with its input each time. It starts empty, so the
    // earlier add leaves no target behind.
    HWND dialog = OpenAdd("Other", MAKEWORD('T', kCtrlAlt));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(driver::Text(driver::Item(dialog, kAddLink)), "") << "every opening starts empty";
    struct Step {
        const char* what;
        const char* name;     // typed before confirming
        WORD hotkey;
        bool chooseTarget;    // choose a web address first
        const char* message;  // what confirming says
    } refusals[] = {
        {"no target, after an earlier add", "Other", MAKEWORD('T', kCtrlAlt), false, "请填写完整信息！"},
        {"an existing name", "Site", MAKEWORD('T', kCtrlAlt), true, "名字不能重复"},
        {"no hotkey", "Other", 0, false, "请填写完整信息！"},
        {"modifiers without a key", "Other", MAKEWORD(0, kCtrlAlt), false, "请填写完整信息！"},
        {"no name", "", MAKEWORD('T', kCtrlAlt), false, "请填写完整信息！"},
    };
    for (const Step& step : refusals) {
        SCOPED_TRACE(step.what);
        SetText(driver::Item(dialog, kAddName), step.name);
        driver::Send(driver::Item(dialog, kHotkey), HKM_SETHOTKEY, step.hotkey);
        if (step.chooseTarget) ChooseWeb(dialog, kAddWeb, "www.example.org");
        ASSERT_TRUE(driver::Click(dialog, kAddConfirm));
        EXPECT_TRUE(Contains(DismissNotice(Pid()), step.message));
        EXPECT_TRUE(driver::Visible(dialog)) << "the dialog stays open";
    }
    EXPECT_EQ(Stored().size(), 1u) << "nothing refused is stored";

    // A name that differs only in letter case is another name.
    SetText(driver::Item(dialog, kAddName), "site");
    driver::Send(driver::Item(dialog, kHotkey), HKM_SETHOTKEY, MAKEWORD('T', kCtrlAlt));
    ConfirmAndClose(dialog, kAddConfirm);
    EXPECT_TRUE(WaitForNames({"Site", "site"}));
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].Name, "site");
    EXPECT_EQ(stored[1].Value, "无");
    EXPECT_EQ(stored[1].Type, "网址");
}

TEST_F(ShortcutPage, Edit_RowKeepsItsPlace_CancelKeepsTheHotkey_AndTheShortcutIsLastAfterTheNextListing) {
    const std::string marks = dir_.File("marks.txt");
    Seed({MarkerShortcut("One", kModCtrlAlt, 'O', marks, "one"), MarkerShortcut("Two", kModCtrlAlt, 'W', marks, "two"),
          Shortcut("Three", kModCtrlAlt, 'R', "网址", "www.example.com")});
    Start();
    ASSERT_TRUE(WaitForNames({"One", "Two", "Three"}));
    EXPECT_EQ(SelectedRow(list_), -1) << "no row is selected at start";
    ASSERT_TRUE(Press(kModCtrlAlt, 'O'));
    ASSERT_TRUE(driver::WaitUntil([&] { return Lines(dir_.Read("marks.txt")) == std::vector<std::string>{"one"}; }, 10000))
        << "a stored shortcut does not run: " << dir_.Read("marks.txt");

    // Cancel: the combination is taken again.
    SelectRow(list_, 1);
    ASSERT_TRUE(driver::Click(page_, kPageEdit));
    HWND edit = WaitForDialog("修改任务");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(driver::Text(driver::Item(edit, kEditName)), "Two");
    EXPECT_TRUE(driver::CombinationFree(kModCtrlAlt, 'W')) << "free while the dialog is open";
    EXPECT_EQ(driver::Text(driver::Item(edit, IDCANCEL)), "取消");
    ASSERT_TRUE(driver::Click(edit, IDCANCEL));
    ASSERT_TRUE(WaitGone(edit));
    EXPECT_TRUE(PressAndSee(kModCtrlAlt, 'W', "two", edit)) << "the hotkey does not work after cancelling";

    // Confirm with a new combination and a new target.
    ASSERT_TRUE(driver::Click(page_, kPageEdit));
    edit = WaitForDialog("修改任务");
    ASSERT_NE(edit, nullptr);
    driver::Send(driver::Item(edit, kHotkey), HKM_SETHOTKEY, MAKEWORD(VK_HOME, kCtrlAlt | HOTKEYF_EXT));
    ChooseWeb(edit, 1030, "www.example.net");
    EXPECT_EQ(driver::Text(driver::Item(edit, kEditLink)), "http://www.example.net") << "a bare address gains its scheme";
    ConfirmAndClose(edit, kEditConfirm);

    ASSERT_TRUE(driver::WaitUntil([&] { return ListedRows().size() == 3 && ListedRows()[1][2] == "http://www.example.net"; }));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"One", "Two", "Three"})) << "the row keeps its place";
    const std::string homeName = ListedRows()[1][1];
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].Name, "Two");
    EXPECT_EQ(stored[1].Mod, "3") << "the extended-key flag is not stored";
    EXPECT_EQ(stored[1].VirtKey, std::to_string(VK_HOME));
    EXPECT_EQ(stored[1].HotKeyName, homeName);
    EXPECT_TRUE(driver::CombinationFree(kModCtrlAlt, 'W')) << "the old combination is let go";
    EXPECT_FALSE(driver::CombinationFree(kModCtrlAlt, VK_HOME)) << "the new one is taken";

    ClickCategory(tree_, kAll);
    EXPECT_TRUE(WaitForNames({"One", "Three", "Two"})) << "the edited shortcut comes last in the next listing";

    // The edit dialog shows Home under its own name again.
    SelectRow(list_, 2);
    ASSERT_TRUE(driver::Click(page_, kPageEdit));
    edit = WaitForDialog("修改任务");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(driver::Send(driver::Item(edit, kHotkey), HKM_GETHOTKEY), MAKEWORD(VK_HOME, kCtrlAlt | HOTKEYF_EXT));
    ConfirmAndClose(edit, kEditConfirm);
    EXPECT_TRUE(driver::WaitUntil([&] { return ListedRows().size() == 3 && ListedRows()[2][1] == homeName; }));
}

TEST_F(ShortcutPage, EditWithHotkeysSwitchedOff_StillRegistersTheEditedShortcut_AndWithoutASelectedRowOpensNothing) {
    const std::string marks = dir_.File("marks.txt");
    HotkeysOff();
    Seed({MarkerShortcut("Quiet", kModCtrlAlt, 'Q', marks, "quiet")});
    Start();
    ASSERT_TRUE(WaitForNames({"Quiet"}));
    EXPECT_TRUE(driver::CombinationFree(kModCtrlAlt, 'Q')) << "switch off: nothing registered";

    // With no row selected, neither the button nor a double click opens anything.
    DeselectAll(list_);
    ASSERT_EQ(SelectedRow(list_), -1);
    ASSERT_TRUE(driver::Click(page_, kPageEdit));
    driver::Post(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, 200));
    EXPECT_EQ(WaitForDialog("修改任务", 1500), nullptr) << "修改 without a selected row opened a dialog";

    SelectRow(list_, 0);
    ASSERT_TRUE(driver::Click(page_, kPageEdit));
    HWND edit = WaitForDialog("修改任务");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(driver::Text(driver::Item(edit, kEditName)), "Quiet");
    ConfirmAndClose(edit, kEditConfirm);

    EXPECT_TRUE(PressAndSee(kModCtrlAlt, 'Q', "quiet", edit)) << "the edited shortcut's hotkey does not work";
}

TEST_F(ShortcutPage, Delete_RemovesRowStoredRowAndRegistrationAtOnce_AndAFailedStoreWriteIsSaidAndChangesNothing) {
    const std::string marks = dir_.File("marks.txt");
    Seed({MarkerShortcut("Keep", kModCtrlAlt, 'K', marks, "keep"), MarkerShortcut("Gone", kModCtrlAlt, 'G', marks, "gone")});
    Start();
    ASSERT_TRUE(WaitForNames({"Keep", "Gone"}));
    EXPECT_FALSE(driver::CombinationFree(kModCtrlAlt, 'G'));

    // The list's context menu, opened on the row: "修改", then "删除".
    RECT row = {};
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendRemote(list_, LVM_GETITEMRECT, 1, row));
    const POINT at = {row.left + 20, (row.top + row.bottom) / 2};
    POINT screen = at;
    ClientToScreen(list_, &screen);
    SetCursorPos(screen.x, screen.y);
    driver::Post(list_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    driver::Post(list_, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    HWND menu = driver::WaitForPopupMenu(Pid());
    ASSERT_NE(menu, nullptr) << "no context menu";
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) driver::Post(menu, WM_KEYDOWN, key, 0);
    // Asked once, naming the row; "确定" deletes.
    const std::string question = DismissNotice(Pid());
    EXPECT_TRUE(Contains(question, "确定要删除快捷方式“Gone”吗？\n删除后无法恢复。")) << question;
    ASSERT_TRUE(WaitForNames({"Keep"}));
    EXPECT_EQ(WaitForNotice(Pid(), 300), nullptr) << "asked once only";
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name, "Keep");
    EXPECT_TRUE(driver::CombinationFree(kModCtrlAlt, 'G')) << "the hotkey is let go";
    EXPECT_FALSE(driver::CombinationFree(kModCtrlAlt, 'K')) << "the other shortcut keeps its own";

    // With no row selected, delete does nothing.
    DeselectAll(list_);
    ASSERT_EQ(SelectedRow(list_), -1);
    ASSERT_TRUE(driver::Click(page_, kPageDelete));
    Sleep(300);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Keep"});
    EXPECT_EQ(Stored().size(), 1u);

    {
        // The table goes away under the program: its next write fails.
        Corvane::Kernel::DB::CppSQLite3DB db;
        db.Open(AnsiToUtf8(dir_.File("config.db")));
        db.ExecuteStatement("drop table config_info");
    }
    HWND add = OpenAdd("New", MAKEWORD('N', kCtrlAlt));
    ASSERT_NE(add, nullptr);
    ChooseWeb(add, kAddWeb, "www.example.org");
    ASSERT_TRUE(driver::Click(add, kAddConfirm));
    const std::string said = DismissNotice(Pid());
    EXPECT_TRUE(Contains(said, "New")) << said;
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Keep"}) << "the list is unchanged";
    EXPECT_TRUE(driver::CombinationFree(kModCtrlAlt, 'N')) << "nothing registered for the refused shortcut";
}

TEST_F(ShortcutPage, DeleteWhileAnotherProgramLocksTheDatabase_AnswersWithinSecondsWithAMessage_AndTheRowStays) {
    Seed({Shortcut("Locked1", kModCtrlAlt, '1', "文件", "C:\\windows\\win.ini"),
          Shortcut("Locked2", kModCtrlAlt, '2', "文件", "C:\\windows\\win.ini")});
    Start();
    ASSERT_TRUE(WaitForNames({"Locked1", "Locked2"}));
    // Another program holds the database as the sqlite3 shell does with
    // BEGIN EXCLUSIVE: no one else may read or write it meanwhile.
    auto holder = std::make_unique<Corvane::Kernel::DB::CppSQLite3DB>();
    holder->Open(AnsiToUtf8(dir_.File("config.db")));
    holder->ExecuteStatement("begin exclusive");

    SelectRow(list_, 0);
    const ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(driver::Click(page_, kPageDelete));
    EXPECT_TRUE(Contains(DismissNotice(Pid()), "确定要删除")) << "the question comes first";
    const std::string said = DismissNotice(Pid());
    EXPECT_LT(GetTickCount64() - start, 6000u) << "the window waited on the lock";
    EXPECT_TRUE(Contains(said, "锁定")) << said;
    EXPECT_TRUE(Contains(said, "Locked1")) << said;
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Locked1", "Locked2"})) << "the row stays";

    holder->ExecuteStatement("rollback");
    holder.reset();
    EXPECT_EQ(Stored().size(), 2u) << "and so does the stored row";
}

TEST_F(ShortcutPage, TreeFilter_ShowsOneLinkType_AndAnAddWhileItShowsAppendsTheRow_SystemItemsYieldTheTable) {
    Seed({Shortcut("Doc", kModCtrlAlt, '1', "文件", "C:\\windows\\win.ini"),
          Shortcut("Web1", kModCtrlAlt, '2', "网址", "www.example.com"),
          Shortcut("Cmd", kModCtrlAlt, '3', "系统", "CMD命令"),
          Shortcut("Web2", kModCtrlAlt, '4', "网址", "www.example.org")});
    Start();
    ASSERT_TRUE(WaitForNames({"Doc", "Web1", "Cmd", "Web2"}));
    EXPECT_EQ(TreeNodes(tree_).size(), 7u);

    ClickCategory(tree_, kWeb);
    ASSERT_TRUE(WaitForNames({"Web1", "Web2"}));
    Sleep(300);
    driver::SaveScreenshot(driver::ScreenshotPath("shortcut-page-web"));

    // The keyboard moves the tree's selection but does not filter.
    driver::Post(tree_, WM_KEYDOWN, VK_DOWN, 0);
    Sleep(300);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Web1", "Web2"}));

    // Collapsing is refused: a double click on "全部" leaves it open, and
    // the list as it was.
    const int height = static_cast<int>(driver::Send(tree_, TVM_GETITEMHEIGHT));
    RECT client = {};
    GetClientRect(tree_, &client);
    driver::Post(tree_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(client.right / 2, height / 2));
    Sleep(300);
    EXPECT_TRUE(driver::Send(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(TreeNodes(tree_)[0]), TVIS_EXPANDED) &
                TVIS_EXPANDED);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Web1", "Web2"}));

    HWND add = OpenAdd("Notes", MAKEWORD('7', kCtrlAlt));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(driver::Click(add, kAddFile));
    PickInOpenDialog(add, "C:\\windows\\win.ini");
    EXPECT_EQ(driver::Text(driver::Item(add, kAddParameters)), "无");
    ConfirmAndClose(add, kAddConfirm);
    EXPECT_TRUE(WaitForNames({"Web1", "Web2", "Notes"})) << "appended whatever the tree shows";

    add = OpenAdd("Computer", MAKEWORD('5', kCtrlAlt));
    ASSERT_NE(add, nullptr);
    ChooseSystem(add, 0, 0, "picker-system-links");  // "我的电脑"
    EXPECT_EQ(driver::Text(driver::Item(add, kAddLink)), "Explorer.exe");
    EXPECT_EQ(driver::Text(driver::Item(add, kAddParameters)), "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
    ConfirmAndClose(add, kAddConfirm);
    EXPECT_TRUE(WaitForNames({"Web1", "Web2", "Notes", "Computer"}));

    add = OpenAdd("Prompt", MAKEWORD('6', kCtrlAlt));
    ASSERT_NE(add, nullptr);
    ChooseSystem(add, 2, 2, "picker-system-tools");  // "CMD命令" on "系统工具"
    EXPECT_EQ(driver::Text(driver::Item(add, kAddLink)), "CMD命令");
    EXPECT_EQ(driver::Text(driver::Item(add, kAddParameters)), "无");
    ConfirmAndClose(add, kAddConfirm);

    ClickCategory(tree_, kWeb);
    EXPECT_TRUE(WaitForNames({"Web1", "Web2"})) << "the next click drops it again";
    ClickCategory(tree_, kSystem);
    EXPECT_TRUE(WaitForNames({"Cmd", "Computer", "Prompt"}));
    ClickCategory(tree_, kFile);
    EXPECT_TRUE(WaitForNames({"Doc", "Notes"}));
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 7u);
    EXPECT_EQ(stored[4].Type, "文件");
    EXPECT_EQ(stored[4].Execute, "C:\\windows\\win.ini");
    EXPECT_EQ(stored[4].Value, "无");
    EXPECT_EQ(stored[5].Type, "系统");
    EXPECT_EQ(stored[5].Execute, "Explorer.exe");
    EXPECT_EQ(stored[6].Execute, "CMD命令");
    EXPECT_EQ(stored[6].Value, "无");
}

TEST_F(ShortcutPage, SharedCombinationsRunInListOrder_WhileOneHeldByAnotherProgramIsSavedMarkedAndSaid) {
    const std::string marks = dir_.File("marks.txt");
    driver::ForeignHotkey other(kModCtrlAlt, 'H');
    ASSERT_TRUE(other.held());
    Seed({MarkerShortcut("First", kModCtrlAlt, 'D', marks, "first")});
    Start();
    ASSERT_TRUE(WaitForNames({"First"}));

    // A second shortcut of our own with the same combination: no warning.
    HWND add = OpenAdd("Second", MAKEWORD('D', kCtrlAlt));
    ASSERT_NE(add, nullptr);
    ChooseCustom(add, testsupport::ToolPath("append_mark"), "\"" + marks + "\" second");
    ASSERT_TRUE(driver::Click(add, kAddConfirm));
    ASSERT_TRUE(WaitGone(add)) << driver::ChildTexts(WaitForNotice(Pid(), 500));
    ASSERT_TRUE(WaitForNames({"First", "Second"}));
    EXPECT_EQ(ListedRows()[1][0], "Second") << "unmarked";

    ASSERT_TRUE(Press(kModCtrlAlt, 'D'));
    ASSERT_TRUE(driver::WaitUntil([&] { return Lines(dir_.Read("marks.txt")).size() >= 2; }, 10000));
    Sleep(500);
    EXPECT_EQ(Lines(dir_.Read("marks.txt")), (std::vector<std::string>{"first", "second"}));

    // A combination another program holds: said on confirming, saved, marked.
    add = OpenAdd("Taken", MAKEWORD('H', kCtrlAlt));
    ASSERT_NE(add, nullptr);
    ChooseWeb(add, kAddWeb, "www.example.com");
    ASSERT_TRUE(driver::Click(add, kAddConfirm));
    EXPECT_TRUE(Contains(DismissNotice(Pid()), "热键已被其他程序占用"));
    ASSERT_TRUE(WaitGone(add));
    ASSERT_TRUE(WaitForNames({"First", "Second", "Taken"}));
    EXPECT_TRUE(driver::WaitUntil([&] { return ListedRows()[2][0] == kHeldMark + "Taken"; }))
        << "name column: " << ListedRows()[2][0];
    EXPECT_EQ(ListedRows()[0][0], "First");
    EXPECT_EQ(Stored().size(), 3u) << "saved all the same";
    ExpectHeldRowShowsInTheVisibleWidth(2, 0);
}

TEST_F(ShortcutPage, APlainKeyIsRefusedInBothDialogs_F9AloneIsAccepted_AndAStoredPlainKeyStillLoadsAndRuns) {
    const std::string marks = dir_.File("marks.txt");
    // Stored by an earlier version, which took a plain key: it still works.
    Seed({MarkerShortcut("Plain", 0, VK_OEM_3, marks, "plain")});
    Start();
    ASSERT_TRUE(WaitForNames({"Plain"}));
    EXPECT_TRUE(PressAndSee(0, VK_OEM_3, "plain")) << "a stored plain key no longer runs";

    const struct {
        const char* what;
        WORD hotkey;
    } refused[] = {{"Q alone", MAKEWORD('Q', 0)},
                   {"Shift + Q", MAKEWORD('Q', HOTKEYF_SHIFT)},
                   {"Shift + Left", MAKEWORD(VK_LEFT, HOTKEYF_SHIFT | HOTKEYF_EXT)}};
    HWND add = OpenAdd("Quiet", MAKEWORD('Q', 0));
    ASSERT_NE(add, nullptr);
    ChooseWeb(add, kAddWeb, "www.example.com");
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        driver::Send(driver::Item(add, kHotkey), HKM_SETHOTKEY, c.hotkey);
        ASSERT_TRUE(driver::Click(add, kAddConfirm));
        const std::string said = DismissNotice(Pid());
        EXPECT_TRUE(Contains(said, "Ctrl、Alt 或 Win")) << said;
        EXPECT_TRUE(driver::Visible(add)) << "the dialog stays open";
    }
    EXPECT_EQ(Stored().size(), 1u) << "nothing refused is stored";
    Sleep(200);
    driver::SaveScreenshot(driver::ScreenshotPath("shortcut-add-refused-plain-key"));

    // A key that typing never produces may stand alone.
    driver::Send(driver::Item(add, kHotkey), HKM_SETHOTKEY, MAKEWORD(VK_F9, 0));
    ConfirmAndClose(add, kAddConfirm);
    ASSERT_TRUE(WaitForNames({"Plain", "Quiet"}));
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].Mod, "0");
    EXPECT_EQ(stored[1].VirtKey, std::to_string(VK_F9));
    EXPECT_FALSE(driver::CombinationFree(0, VK_F9)) << "F9 is registered";

    // The edit dialog refuses a plain key too, also the unchanged one of
    // the stored shortcut; cancelling keeps it working.
    SelectRow(list_, 1);
    ASSERT_TRUE(driver::Click(page_, kPageEdit));
    HWND edit = WaitForDialog("修改任务");
    ASSERT_NE(edit, nullptr);
    driver::Send(driver::Item(edit, kHotkey), HKM_SETHOTKEY, MAKEWORD('Q', 0));
    ASSERT_TRUE(driver::Click(edit, kEditConfirm));
    EXPECT_TRUE(Contains(DismissNotice(Pid()), "Ctrl、Alt 或 Win"));
    EXPECT_TRUE(driver::Visible(edit));
    driver::Click(edit, IDCANCEL);
    ASSERT_TRUE(WaitGone(edit));

    SelectRow(list_, 0);
    ASSERT_TRUE(driver::Click(page_, kPageEdit));
    edit = WaitForDialog("修改任务");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(driver::Click(edit, kEditConfirm));
    EXPECT_TRUE(Contains(DismissNotice(Pid()), "Ctrl、Alt 或 Win")) << "the stored plain key is not confirmed again";
    driver::Click(edit, IDCANCEL);
    ASSERT_TRUE(WaitGone(edit));
    stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Mod, "0");
    EXPECT_EQ(stored[1].VirtKey, std::to_string(VK_F9)) << "the refused edit changed nothing";
    EXPECT_TRUE(PressAndSee(0, VK_OEM_3, "plain", edit)) << "cancelling keeps the stored plain key working";
}

TEST_F(ShortcutPage, CtrlAltHomeHasOneNameAfterAddAndAfterAnUnchangedEdit_AndTheNameFitsItsColumn) {
    Start();
    // Once pressed into the control as the keyboard sends it (with the
    // extended flag), once as the control reports a Home key whose press
    // came without it (as some X keyboards deliver it): one name.
    for (const bool pressKeys : {true, false}) {
        const std::string name = pressKeys ? "Pressed" : "Reported";
        SCOPED_TRACE(name);
        HWND add = OpenAdd(name, 0);
        ASSERT_NE(add, nullptr);
        HWND hotkey = driver::Item(add, kHotkey);
        if (pressKeys) {
            driver::Post(add, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hotkey), TRUE);
            SetForegroundWindow(add);
            Sleep(200);
            ASSERT_TRUE(Press(kModCtrlAlt, VK_HOME));
            ASSERT_TRUE(driver::WaitUntil([&] { return LOBYTE(driver::Send(hotkey, HKM_GETHOTKEY)) == VK_HOME; }, 3000))
                << "the keys did not reach the hotkey control";
        } else {
            driver::Send(hotkey, HKM_SETHOTKEY, MAKEWORD(VK_HOME, kCtrlAlt));
        }
        ChooseWeb(add, kAddWeb, "www.example.com");
        ConfirmAndClose(add, kAddConfirm);
    }
    ASSERT_TRUE(WaitForNames({"Pressed", "Reported"}));
    const std::string added = ListedRows()[0][1];
    EXPECT_EQ(ListedRows()[1][1], added);
    EXPECT_EQ(added.find("KP_"), std::string::npos) << added;
    EXPECT_EQ(added.find("Num"), std::string::npos) << added;

    SelectRow(list_, 1);
    ASSERT_TRUE(driver::Click(page_, kPageEdit));
    HWND edit = WaitForDialog("修改任务");
    ASSERT_NE(edit, nullptr);
    ConfirmAndClose(edit, kEditConfirm);
    ASSERT_TRUE(driver::WaitUntil([&] { return ListedRows().size() == 2; }));
    Sleep(300);
    EXPECT_EQ(ListedRows()[1][1], added) << "one name after add and after edit";
    for (const ShortcutRecord& stored : Stored()) EXPECT_EQ(stored.HotKeyName, added) << stored.Name;

    // The name fits its column.
    const int needed = static_cast<int>(driver::SendWithText(list_, LVM_GETSTRINGWIDTHA, added));
    EXPECT_GT(static_cast<int>(driver::Send(list_, LVM_GETCOLUMNWIDTH, 1)), needed) << added;
    driver::SaveScreenshot(driver::ScreenshotPath("shortcut-page-home"));
}

TEST_F(ShortcutPage, TypedBoxesTakeNoMoreThanTheStoreKeeps_AndCancelStoresNothing) {
    Start();
    HWND add = OpenAdd("", 0);
    ASSERT_NE(add, nullptr);
    // 300 characters, 200 of them Chinese (名).
    EXPECT_EQ(driver::TypeInto(driver::Item(add, kAddName), std::wstring(100, L'n') + std::wstring(200, L'\x540D')), 255)
        << "the name box takes the store's 255 characters";

    ASSERT_TRUE(driver::Click(add, kAddWeb));
    HWND picker = WaitForDialog("添加网址");
    ASSERT_NE(picker, nullptr);
    // An address that names its scheme, so that nothing is put before it.
    EXPECT_EQ(driver::TypeInto(driver::Item(picker, kWebAddress), L"https://w.cn/" + std::wstring(287, L'w')), 255);
    driver::Click(picker, IDOK);
    ASSERT_TRUE(WaitGone(picker));

    ASSERT_TRUE(driver::Click(add, kAddCustom));
    picker = WaitForDialog("自定义");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(driver::TypeInto(driver::Item(picker, kCustomArguments), std::wstring(300, L'a')), 255);
    driver::Post(picker, WM_CLOSE);
    ASSERT_TRUE(WaitGone(picker));

    EXPECT_EQ(driver::Text(driver::Item(add, IDCANCEL)), "取消");
    driver::Send(driver::Item(add, kHotkey), HKM_SETHOTKEY, MAKEWORD('L', kCtrlAlt));
    ASSERT_TRUE(driver::Click(add, IDCANCEL));
    ASSERT_TRUE(WaitGone(add));
    Sleep(300);
    EXPECT_TRUE(ListedNames().empty());
    EXPECT_TRUE(Stored().empty()) << "取消 stores nothing";
}

TEST_F(ShortcutPage, ACutOffCellShowsItsWholeTextAsATooltip) {
    const std::string longLink = "C:\\" + std::string(40, 'd') + "\\" + std::string(60, 'f') + ".txt";
    Seed({Shortcut("Long", kModCtrlAlt, 'J', "文件", longLink)});
    Start();
    ASSERT_TRUE(WaitForNames({"Long"}));
    RECT cell = {};
    cell.top = 2;  // the link column
    cell.left = LVIR_LABEL;
    ASSERT_TRUE(SendRemote(list_, LVM_GETSUBITEMRECT, 0, cell));
    const POINT at = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    POINT screen = at;
    ClientToScreen(list_, &screen);
    SetCursorPos(screen.x, screen.y);
    HWND tip = nullptr;
    // The mouse comes to rest on the cell.
    driver::Post(list_, WM_MOUSEMOVE, 0, MAKELPARAM(at.x - 2, at.y));
    driver::Post(list_, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(driver::WaitUntil(
        [&] {
            for (HWND w : driver::FindWindows({"tooltips_class32", "", Pid(), true})) tip = w;
            return tip != nullptr;
        },
        5000))
        << "no tooltip over the cut-off link; tooltips of the program: "
        << driver::FindWindows({"tooltips_class32", "", Pid(), false}).size() << " under the cursor: "
        << driver::ClassOf(WindowFromPoint(screen));
    Sleep(300);
    driver::SaveScreenshot(driver::ScreenshotPath("shortcut-page-tooltip"));
    const RECT shown = driver::WindowRectOf(tip);
    EXPECT_GT(shown.right - shown.left, cell.right - cell.left) << "wider than the cell it explains";
    EXPECT_EQ(driver::Text(tip), longLink);
}

// A link of 260 characters or more: under the ANSI shell it would start the
// program launched before once more, with the link as its command line. The
// press is refused and said, and nothing else starts.
TEST_F(ShortcutPage, ATargetTooLongForTheShell_StartsNothingElse_AndSaysWhy) {
    const std::string recorder = dir_.File("recorder.exe");
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ToolPath("fake_statistics"), recorder));
    const std::string tooLong = dir_.Path() + "\\" + std::string(300 - dir_.Path().size() - 5, 'x') + ".exe";
    ASSERT_EQ(tooLong.size(), 300u);
    Seed({Shortcut("Recorder", kModCtrlAlt, 'D', "自定义", recorder, "无"),
          Shortcut("Long", kModCtrlAlt, 'L', "文件", tooLong, "无")});
    Start();
    ASSERT_TRUE(WaitForNames({"Recorder", "Long"}));

    ASSERT_TRUE(Press(kModCtrlAlt, 'D'));
    ASSERT_TRUE(update_test::WaitForStarts(recorder, 1)) << "the first shortcut did not run";
    ASSERT_TRUE(Press(kModCtrlAlt, 'L'));
    ASSERT_NE(WaitForNotice(Pid()), nullptr) << "the refusal was not said";
    driver::SaveScreenshot(driver::ScreenshotPath("long-target-refused"));
    const std::string said = DismissNotice(Pid());
    EXPECT_TRUE(Contains(said, "“Long”的目标路径有 300 个字符")) << said;
    Sleep(1500);  // a wrongly started copy would have recorded itself by now
    EXPECT_EQ(update_test::RecordedStarts(recorder).size(), 1u) << "the earlier program was started again";
}

// Held for a second, the keyboard repeats the key ten times; the shortcut
// runs once, and the next press runs it again. (Under Wine the started
// target's window also resets the injected keys, so this run alone would not
// see repeats let through; RealHotkeys.HeldThroughTenRepeats_* does.)
TEST_F(ShortcutPage, HoldingACombinationThroughTenRepeats_RunsItsTargetOnce) {
    const std::string marks = dir_.File("marks.txt");
    Seed({MarkerShortcut("Held", kModCtrlAlt, 'R', marks, "held")});
    Start();
    ASSERT_TRUE(WaitForNames({"Held"}));

    ASSERT_EQ(testsupport::RunTool("send_keys", std::to_string(kModCtrlAlt) + " " + std::to_string('R') + " 100 10"), 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return !Lines(dir_.Read("marks.txt")).empty(); }, 10000));
    Sleep(1500);  // repeats that ran would have marked by now
    EXPECT_EQ(Lines(dir_.Read("marks.txt")), std::vector<std::string>{"held"});

    ASSERT_TRUE(Press(kModCtrlAlt, 'R'));
    EXPECT_TRUE(driver::WaitUntil([&] { return Lines(dir_.Read("marks.txt")).size() == 2; }, 10000))
        << "the next press did not run";
}

}  // namespace
