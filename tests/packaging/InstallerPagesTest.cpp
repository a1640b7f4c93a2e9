// The installer's and the uninstaller's pages, walked as a user walks them:
// each page is captured in BUILD/screenshots, the options start as offered
// (a Start-menu link, no desktop icon, no autorun), the finish page starts
// the program, a copy that will not quit is told to the user, and the
// uninstaller removes the user's data only when asked to.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/driver/Driver.h"
#include "tests/driver/TempDir.h"
#include "tests/driver/StubbornCopy.h"
#include "tests/packaging/PackageSupport.h"

namespace {

using namespace packaging;

constexpr int kNext = 1;  // the wizard's button that goes on: 下一步 / 安装 / 完成 / 卸载 / 关闭

struct ChildSearch {
    std::string text;
    HWND found = nullptr;
};

BOOL CALLBACK MatchChildText(HWND child, LPARAM data) {
    auto* search = reinterpret_cast<ChildSearch*>(data);
    if (driver::Text(child) != search->text) return TRUE;
    search->found = child;
    return FALSE;
}

// The control of `window` (at any depth) whose text is exactly `text`.
HWND ChildWithText(HWND window, const std::string& text) {
    ChildSearch search{text};
    EnumChildWindows(window, MatchChildText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK CollectText(HWND child, LPARAM data) {
    if (driver::Visible(child)) *reinterpret_cast<std::string*>(data) += driver::Text(child) + "\n";
    return TRUE;
}

// The texts of every visible control of `window`, at any depth: the wizard's
// pages are dialogs inside its window.
std::string AllTexts(HWND window) {
    std::string texts;
    EnumChildWindows(window, CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

bool Holds(HWND window, const std::string& text) {
    return window && AllTexts(window).find(text) != std::string::npos;
}

// A visible wizard window of process `pid` (any process when 0) showing `text`.
HWND WaitForWizard(DWORD pid, const std::string& text, unsigned timeoutMs = 15000) {
    HWND found = nullptr;
    driver::WaitUntil(
        [&] {
            for (HWND window : driver::FindWindows({"#32770", "", pid, true}))
                if (Holds(window, text)) found = window;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// Captures the screen once the page has painted.
void Capture(const std::string& name) {
    Sleep(400);
    EXPECT_TRUE(driver::SaveScreenshot(driver::ScreenshotPath(name))) << name;
}

// The option items of the options page, in order (the tree of check boxes).
HWND OptionTree(HWND wizard);
std::vector<HTREEITEM> OptionItems(HWND wizard) {
    std::vector<HTREEITEM> items;
    HWND tree = OptionTree(wizard);
    if (!tree) return items;
    for (auto item = reinterpret_cast<HTREEITEM>(driver::Send(tree, TVM_GETNEXTITEM, TVGN_ROOT)); item;
         item = reinterpret_cast<HTREEITEM>(
             driver::Send(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
        items.push_back(item);
    return items;
}
HWND OptionTree(HWND wizard) {
    for (HWND child = FindWindowExA(wizard, nullptr, "#32770", nullptr); child;
         child = FindWindowExA(wizard, child, "#32770", nullptr))
        if (HWND tree = FindWindowExA(child, nullptr, WC_TREEVIEWA, nullptr)) return tree;
    return nullptr;
}
// The check-box image an option item shows.
LRESULT OptionMark(HWND wizard, HTREEITEM item) {
    return driver::Send(OptionTree(wizard), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK);
}
// Ticks or unticks option `index` as the user does: a click on its box, the
// first thing in its row (the wizard is the only window on the test's display).
void ToggleOption(HWND wizard, int index) {
    HWND tree = OptionTree(wizard);
    const int height = static_cast<int>(driver::Send(tree, TVM_GETITEMHEIGHT));
    POINT box{8, index * height + height / 2};
    ClientToScreen(tree, &box);
    SetForegroundWindow(wizard);
    SetCursorPos(box.x, box.y);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
    Sleep(300);
}

bool NextEnabled(HWND wizard) { return IsWindowEnabled(driver::Item(wizard, kNext)) != FALSE; }

// Goes on from the page showing `from` to the page showing `to`.
bool GoOn(HWND wizard, const std::string& to) {
    if (!driver::WaitUntil([&] { return NextEnabled(wizard); })) return false;
    driver::Click(wizard, kNext);
    return driver::WaitUntil([&] { return Holds(wizard, to); }, 20000);
}

// "安装" on the options page, then the progress page until it is done.
bool Install(HWND wizard) {
    driver::Click(wizard, kNext);
    return driver::WaitUntil([&] { return Holds(wizard, "已完成") && NextEnabled(wizard); }, 30000);
}

// From the progress page, the finish page with "运行 Tikora" unticked, then
// "完成": the wizard ends and starts nothing.
bool FinishWithoutRunning(HWND wizard, const driver::Process& setup) {
    if (!GoOn(wizard, "运行 Tikora")) return false;
    HWND run = ChildWithText(wizard, "运行 Tikora");
    driver::Post(run, BM_CLICK);
    if (!driver::WaitUntil([&] { return driver::Send(run, BM_GETCHECK) == BST_UNCHECKED; })) return false;
    driver::Click(wizard, kNext);  // "完成"
    return setup.WaitForExit(10000);
}

class InstallerPages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Exists(SetupPath())) << "TIKORA_SETUP: e2e.packages runs these tests"; }
    void TearDown() override {
        if (AnyMainDialog()) ExitCommand(driver::ProgramPath());
        DeleteFileA(StartMenuLink().c_str());
        DeleteFileA(DesktopLink().c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kUninstallKey);
    }
    std::string Folder() const { return root_.File("Tikora"); }
    std::string File(const std::string& name) const { return Folder() + "\\" + name; }

    testsupport::TempDir root_{"tikora-pages"};
};

TEST_F(InstallerPages, EachPage_WithTheOfferedOptions_InstallsAndRunsTikora_ThenUninstallsWithTheData) {
    driver::Process setup = driver::Process::Launch(SetupPath(), "/D=" + Folder());
    ASSERT_TRUE(setup.ok());
    HWND wizard = WaitForWizard(setup.Pid(), "欢迎使用");
    ASSERT_NE(wizard, nullptr) << "no welcome page";
    Capture("installer-1-welcome");

    ASSERT_TRUE(GoOn(wizard, "不需要管理员权限")) << "no folder page";
    // The page fills its folder box a moment after its texts show.
    EXPECT_TRUE(driver::WaitUntil([&] { return Holds(wizard, Folder()); })) << AllTexts(wizard);
    Capture("installer-2-folder");

    // Its three options are the items of a tree of check boxes (seen in
    // the screenshot); what they start as shows in what gets installed.
    ASSERT_TRUE(GoOn(wizard, "勾选要为 Tikora 创建的项目")) << "no options page";
    const std::vector<HTREEITEM> options = OptionItems(wizard);
    ASSERT_EQ(options.size(), 3u) << "Start-menu link, desktop icon, autorun";
    EXPECT_NE(OptionMark(wizard, options[0]), OptionMark(wizard, options[1])) << "the Start-menu link is ticked";
    EXPECT_EQ(OptionMark(wizard, options[1]), OptionMark(wizard, options[2])) << "the other two are not";
    Capture("installer-3-options");

    ASSERT_TRUE(Install(wizard)) << "the install did not finish";
    EXPECT_TRUE(Exists(File("uninstall.exe")));
    Capture("installer-4-progress");

    ASSERT_TRUE(GoOn(wizard, "运行 Tikora")) << "no finish page";
    HWND run = ChildWithText(wizard, "运行 Tikora");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(driver::Send(run, BM_GETCHECK), BST_CHECKED);
    Capture("installer-5-finish");

    driver::Click(wizard, kNext);  // "完成"
    EXPECT_TRUE(setup.WaitForExit(10000));
    HWND main = nullptr;
    EXPECT_TRUE(driver::WaitUntil([&] { return (main = AnyMainDialog()) && driver::Visible(main); }, 20000))
        << "the finish page did not start Tikora";

    // The options as offered, untouched.
    EXPECT_TRUE(Exists(StartMenuLink()));
    EXPECT_FALSE(Exists(DesktopLink()));
    EXPECT_FALSE(UserValue(kRunKey, "Orbqikey").has_value());
    ASSERT_TRUE(driver::WaitUntil([&] { return Exists(File("config.db")); }));
    CreateDirectoryA(File("bak").c_str(), nullptr);  // the program may have made it
    ASSERT_TRUE(WriteBytes(File("bak\\ob_20261201.obbak"), "a backup"));
    ASSERT_TRUE(WriteBytes(File("config.obbak"), "a restore for the next start"));
    // A crash report the program left, and its log, which it writes as it runs.
    ASSERT_TRUE(CreateDirectoryA(File("crash").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(File("crash\\Tikora-20261201-120000-000-7.dmp"), "MDMP"));
    ASSERT_TRUE(driver::WaitUntil([&] { return Exists(File("Tikora.log")); }));

    // The uninstaller, with the running copy still there.
    driver::Process uninstall = driver::Process::Launch(File("uninstall.exe"), "");
    HWND unwizard = WaitForWizard(0, "同时删除我的数据");
    ASSERT_NE(unwizard, nullptr) << "no uninstall page";
    HWND deleteData = ChildWithText(unwizard, "同时删除我的数据");
    ASSERT_NE(deleteData, nullptr);
    EXPECT_EQ(driver::Send(deleteData, BM_GETCHECK), BST_UNCHECKED) << "the data is kept unless asked";
    driver::Post(deleteData, BM_CLICK);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Send(deleteData, BM_GETCHECK) == BST_CHECKED; }));
    Capture("uninstaller-1-data");

    driver::Click(unwizard, kNext);  // "卸载"
    ASSERT_TRUE(driver::WaitUntil([&] { return !Exists(File("Orbqikey.exe")) && NextEnabled(unwizard); }, 20000));
    Capture("uninstaller-2-progress");
    driver::Click(unwizard, kNext);  // "关闭"
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(unwizard); }));

    EXPECT_FALSE(AnyMainDialog()) << "the running copy was not asked to quit";
    EXPECT_FALSE(Exists(File("config.db")));
    EXPECT_FALSE(Exists(File("config.ini")));
    EXPECT_FALSE(Exists(File("bak")));
    EXPECT_FALSE(Exists(File("crash")));
    EXPECT_FALSE(Exists(File("Tikora.log")));
    EXPECT_FALSE(Exists(Folder())) << "an empty folder is left";
    EXPECT_FALSE(Exists(StartMenuLink()));
    EXPECT_FALSE(UserKeyExists(kUninstallKey));
}

TEST_F(InstallerPages, Upgrade_WhenTheCopyWillNotQuit_TellsTheUser_AndRetryGoesOn) {
    ASSERT_EQ(RunSetup("/S /D=" + Folder()), 0);
    ASSERT_TRUE(WriteBytes(File("Orbqikey.exe"), ReadBytes(driver::ProgramPath()) + "an older build"));
    driver::StubbornCopy stubborn;
    ASSERT_TRUE(stubborn.ok());

    driver::Process setup = driver::Process::Launch(SetupPath(), "/D=" + Folder());
    HWND wizard = WaitForWizard(setup.Pid(), "欢迎使用");
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(GoOn(wizard, "不需要管理员权限"));
    ASSERT_TRUE(GoOn(wizard, "勾选要为 Tikora 创建的项目"));
    driver::Click(wizard, kNext);  // "安装"

    // After the 5 s the exit command waits, the user is told.
    HWND told = WaitForWizard(setup.Pid(), "仍在运行", 20000);
    ASSERT_NE(told, nullptr) << "the user was not told that Tikora still runs";
    EXPECT_NE(told, wizard);
    Capture("installer-still-running");
    EXPECT_NE(ReadBytes(File("Orbqikey.exe")), ReadBytes(driver::ProgramPath())) << "replaced while it runs";

    // The copy ends; "重试" goes on with the install.
    ASSERT_TRUE(stubborn.Release());
    driver::Click(told, IDRETRY);
    ASSERT_TRUE(driver::WaitUntil(
        [&] { return NextEnabled(wizard) && ReadBytes(File("Orbqikey.exe")) == ReadBytes(driver::ProgramPath()); },
        20000))
        << "the retried install did not put the new program in place";
    EXPECT_TRUE(FinishWithoutRunning(wizard, setup));
    Sleep(1000);
    EXPECT_EQ(AnyMainDialog(), nullptr) << "unticked, the finish page starts nothing";
}

// Ticked, the desktop icon and "开机启动" make the link and the program's
// own Run value with its "autorun" setting, and the program, started, keeps
// autorun on. The next install over it starts with them ticked; unticked
// there, the links and the value go and "autorun" is "0".
TEST_F(InstallerPages, DesktopIconAndAutorun_Ticked_AreMade_KeptByTheNextInstall_AndUntickedTakenAway) {
    const std::string exe = File("Orbqikey.exe");
    auto autorunSetting = [&] {
        char text[8] = {};
        GetPrivateProfileStringA("basic", "autorun", "", text, sizeof text, File("config.ini").c_str());
        return std::string(text);
    };
    LRESULT ticked = 0, unticked = 0;
    // 0: tick the two, 1: keep what is offered, 2: untick all three.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        driver::Process setup = driver::Process::Launch(SetupPath(), "/D=" + Folder());
        HWND wizard = WaitForWizard(setup.Pid(), "欢迎使用");
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(GoOn(wizard, "不需要管理员权限"));
        ASSERT_TRUE(GoOn(wizard, "勾选要为 Tikora 创建的项目"));
        const std::vector<HTREEITEM> options = OptionItems(wizard);
        ASSERT_EQ(options.size(), 3u);
        auto marks = [&](LRESULT expected) {
            return driver::WaitUntil([&] {
                for (HTREEITEM option : options)
                    if (OptionMark(wizard, option) != expected) return false;
                return true;
            });
        };
        if (round == 0) {
            ticked = OptionMark(wizard, options[0]);
            unticked = OptionMark(wizard, options[1]);
            ToggleOption(wizard, 1);
            ToggleOption(wizard, 2);
            ASSERT_TRUE(marks(ticked)) << "the options could not be ticked";
            Capture("installer-3-options-ticked");
        } else {
            ASSERT_TRUE(marks(ticked)) << "the options do not start as the installed copy has them";
            if (round == 2) {
                for (int i = 0; i < 3; ++i) ToggleOption(wizard, i);
                ASSERT_TRUE(marks(unticked));
            }
        }
        ASSERT_TRUE(Install(wizard));
        ASSERT_TRUE(FinishWithoutRunning(wizard, setup));

        if (round == 2) {
            EXPECT_FALSE(Exists(DesktopLink()));
            EXPECT_FALSE(Exists(StartMenuLink()));
            EXPECT_FALSE(UserValue(kRunKey, "Orbqikey").has_value());
            EXPECT_EQ(autorunSetting(), "0");
            break;
        }
        EXPECT_TRUE(Exists(DesktopLink()));
        EXPECT_TRUE(Exists(StartMenuLink()));
        EXPECT_EQ(UserValue(kRunKey, "Orbqikey").value_or("<none>"), "\"" + exe + "\" -s");
        EXPECT_EQ(autorunSetting(), "1");
        // Started as Windows starts it at logon, the program finds the value
        // its own and keeps it as it is.
        driver::Process app = driver::Process::Launch(exe, "-s");
        ASSERT_NE(WaitForMainDialog(app.Pid()), nullptr);
        Sleep(1000);
        EXPECT_EQ(UserValue(kRunKey, "Orbqikey").value_or("<none>"), "\"" + exe + "\" -s");
        EXPECT_EQ(ExitCommand(exe), 0);
    }
}

// The folder edit of the folder page, and a folder typed into it as the
// user types (the page checks it at every change).
HWND FolderEdit(HWND wizard, const std::string& folder) { return ChildWithText(wizard, folder); }
bool TypeFolder(HWND edit, const std::string& folder) {
    driver::Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    return driver::Text(edit) == folder;
}

// A folder of Windows or a drive's root is refused on the folder page: it
// says why where it says where Tikora goes, and "下一步" stays off until a
// folder Tikora may use is typed.
TEST_F(InstallerPages, FolderPage_SaysWhyASystemFolderOrARootIsRefused_AndGoesOnOnlyWithAnother) {
    char windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    const std::string system32 = std::string(windows) + "\\system32";
    driver::Process setup = driver::Process::Launch(SetupPath(), "/D=" + system32);
    HWND wizard = WaitForWizard(setup.Pid(), "欢迎使用");
    ASSERT_NE(wizard, nullptr);
    driver::Click(wizard, kNext);
    ASSERT_TRUE(driver::WaitUntil([&] { return Holds(wizard, "Windows 的系统文件夹"); }, 20000)) << AllTexts(wizard);
    EXPECT_FALSE(NextEnabled(wizard));
    Capture("installer-2-folder-refused");

    HWND edit = FolderEdit(wizard, system32);
    ASSERT_NE(edit, nullptr) << AllTexts(wizard);
    ASSERT_TRUE(TypeFolder(edit, "C:\\"));
    EXPECT_TRUE(driver::WaitUntil([&] { return Holds(wizard, "根文件夹"); })) << AllTexts(wizard);
    EXPECT_FALSE(NextEnabled(wizard));

    ASSERT_TRUE(TypeFolder(edit, Folder()));
    EXPECT_TRUE(driver::WaitUntil([&] { return Holds(wizard, "不需要管理员权限") && NextEnabled(wizard); }))
        << AllTexts(wizard);
    EXPECT_FALSE(Holds(wizard, "根文件夹"));
    setup.Kill();
    EXPECT_FALSE(Exists(Folder()));
}

// A folder holding the user's readme.txt is used only after asking: "是"
// installs into a "Tikora" folder in it, "否" into the folder itself; either
// way the user's file is the same, byte for byte, after the uninstall.
TEST_F(InstallerPages, FolderHoldingTheUsersFiles_AsksFirst_AndTheUsersReadmeOutlivesInstallAndUninstall) {
    const std::string tools = root_.File("工具");
    ASSERT_TRUE(CreateDirectoryA(tools.c_str(), nullptr));
    const std::string readme = "我自己的说明\r\n";
    ASSERT_TRUE(WriteBytes(tools + "\\readme.txt", readme));
    for (int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "是" : "否");
        const std::string installed = answer == IDYES ? tools + "\\Tikora" : tools;
        driver::Process setup = driver::Process::Launch(SetupPath(), "/D=" + tools);
        HWND wizard = WaitForWizard(setup.Pid(), "欢迎使用");
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(GoOn(wizard, "不需要管理员权限"));
        driver::Click(wizard, kNext);
        HWND asked = WaitForWizard(setup.Pid(), "不属于 Tikora");
        ASSERT_NE(asked, nullptr) << "the user was not asked";
        EXPECT_NE(asked, wizard);
        EXPECT_TRUE(Holds(asked, "readme.txt")) << AllTexts(asked);
        if (answer == IDYES) Capture("installer-2-folder-ask");
        driver::Click(asked, answer);
        ASSERT_TRUE(driver::WaitUntil([&] { return Holds(wizard, "勾选要为 Tikora 创建的项目"); }, 20000));
        ASSERT_TRUE(Install(wizard));
        EXPECT_TRUE(ReadBytes(installed + "\\Orbqikey.exe") == ReadBytes(driver::ProgramPath()))
            << testing::PrintToString(FolderNames(tools)) << testing::PrintToString(FolderNames(tools + "\\Tikora"));
        EXPECT_EQ(ReadBytes(tools + "\\readme.txt"), readme);
        ASSERT_TRUE(FinishWithoutRunning(wizard, setup));

        driver::Process uninstall = driver::Process::Launch(installed + "\\uninstall.exe", "/S");
        ASSERT_TRUE(driver::WaitUntil([&] { return !Exists(installed + "\\uninstall.exe"); }, 30000));
        EXPECT_TRUE(driver::WaitUntil([&] { return FolderNames(tools) == std::vector<std::string>{"readme.txt"}; }))
            << "only the user's file is left";
        EXPECT_EQ(ReadBytes(tools + "\\readme.txt"), readme);
    }
}

// Over a newer Tikora the installer asks first, naming both versions, with
// "否" as the default: "否" stays on the folder page and replaces nothing,
// "是" installs.
TEST_F(InstallerPages, OverANewerVersion_AsksNamingBoth_NoByDefaultStaysOnTheFolderPage_YesInstalls) {
    ASSERT_EQ(RunSetup("/S /D=" + Folder()), 0);
    ASSERT_TRUE(WriteProgramOfVersion(File("Orbqikey.exe"), "1.0.0.2"));
    const std::string newer = ReadBytes(File("Orbqikey.exe"));
    driver::Process setup = driver::Process::Launch(SetupPath(), "/D=" + Folder());
    HWND wizard = WaitForWizard(setup.Pid(), "欢迎使用");
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(GoOn(wizard, "不需要管理员权限"));
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "是" : "否");
        driver::Click(wizard, kNext);
        HWND asked = WaitForWizard(setup.Pid(), "比这个安装程序的版本 1.0.0.1 新");
        ASSERT_NE(asked, nullptr) << "the user was not asked";
        EXPECT_NE(asked, wizard);
        EXPECT_TRUE(Holds(asked, "已安装了 Tikora 1.0.0.2")) << AllTexts(asked);
        EXPECT_EQ(GetWindowLongA(driver::Item(asked, IDNO), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON) << "否 is the default";
        if (answer == IDNO) Capture("installer-2-folder-newer");
        driver::Click(asked, answer);
        if (answer == IDNO) {
            ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(asked); }));
            EXPECT_TRUE(Holds(wizard, "不需要管理员权限")) << "not on the folder page any more";
            EXPECT_TRUE(ReadBytes(File("Orbqikey.exe")) == newer) << "the newer program was replaced";
        }
    }
    ASSERT_TRUE(driver::WaitUntil([&] { return Holds(wizard, "勾选要为 Tikora 创建的项目"); }, 20000));
    ASSERT_TRUE(Install(wizard));
    EXPECT_TRUE(ReadBytes(File("Orbqikey.exe")) == ReadBytes(driver::ProgramPath()));
    ASSERT_TRUE(FinishWithoutRunning(wizard, setup));
}

}  // namespace
