// The installer, the uninstaller and the portable zip, as a user meets them:
// silent installs and upgrades over a running copy, a silent uninstall that
// keeps the user's data, the zip run from wherever it was unpacked, and the
// version resources of what is shipped.
#include <gtest/gtest.h>

#include <string>

#include "core/Records.h"
#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "tests/driver/TempDir.h"
#include "tests/driver/StubbornCopy.h"
#include "tests/packaging/PackageSupport.h"
#include "update/VersionReader.h"

namespace {

using namespace packaging;

constexpr int kShortcutList = 1009;

// The program as the build made it, byte for byte.
std::string BuiltProgram() { return ReadBytes(driver::ProgramPath()); }
std::string BuiltUpdater() { return ReadBytes(driver::BuildFile("OrbUpdate.exe")); }

std::string VersionString(const std::string& file, const char* name) {
    CGetFileVersion reader;
    char value[CGetFileVersion::kValueBuffer] = {};
    if (!reader.LoadFile(file) || !reader.QueryString(name, value)) return "<none>";
    return value;
}

std::string ManifestOf(const std::string& file) {
    HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "";
    std::string text;
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        if (HGLOBAL loaded = LoadResource(module, found))
            text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(SetupPath().empty()) << "TIKORA_SETUP is not set: e2e.packages runs these tests";
        ASSERT_TRUE(Exists(SetupPath())) << SetupPath();
    }
    // Leaves the prefix as the next test expects it: nothing installed.
    void TearDown() override {
        if (HWND main = AnyMainDialog()) {
            DWORD pid = driver::WindowPid(main);
            ExitCommand(driver::ProgramPath());
            driver::WaitUntil([&] { return driver::FindWindows({"", "", pid, false}).empty(); });
        }
        DeleteFileA(StartMenuLink().c_str());
        DeleteFileA(DesktopLink().c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kUninstallKey);
        HKEY run = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
            RegDeleteValueA(run, "Orbqikey");
            RegCloseKey(run);
        }
        if (!defaultFolder_.empty()) {
            // The updater the installed program started may still run from
            // there, and the folder must be gone for the next test.
            EXPECT_TRUE(WaitUntilNothingRunsFrom(defaultFolder_)) << "a program still runs from " << defaultFolder_;
            EXPECT_TRUE(testsupport::RemoveTree(defaultFolder_)) << defaultFolder_ << " stays for the next test";
        }
    }

    // An install folder whose path has a blank and Chinese in it, not made yet.
    std::string Folder() const { return root_.File("我的 Tikora"); }
    std::string File(const std::string& name) const { return Folder() + "\\" + name; }
    void InstallSilently() {
        ASSERT_EQ(RunSetup("/S /D=" + Folder()), 0);
        ASSERT_TRUE(Exists(File("Orbqikey.exe")));
    }
    // Makes the installed program differ from the build's, as an older
    // version would (bytes after the image change nothing when it runs).
    void MakeInstalledProgramOlder() {
        ASSERT_TRUE(WriteBytes(File("Orbqikey.exe"), BuiltProgram() + "an older build"));
    }
    // An earlier run's data: two shortcuts, a timed task, settings, a backup.
    void SeedUserData() {
        CConfigStore store;
        store.Initialise(Folder());
        for (auto [name, key] : {std::pair{"记事本", 'N'}, std::pair{"Notes", 'M'}}) {
            ShortcutRecord shortcut;
            shortcut.Name = name;
            shortcut.HotKeyName = std::string("Ctrl + Alt + ") + key;
            shortcut.Mod = "3";
            shortcut.VirtKey = std::to_string(static_cast<int>(key));
            shortcut.Execute = "C:\\windows\\win.ini";
            shortcut.Value = "无";
            shortcut.Type = "文件";
            ASSERT_EQ(store.AddShortcut(shortcut), 1);
        }
        TimedTaskRecord task;
        task.Name = "晨会";
        task.Comments = "九点开会";
        task.Execute = "C:\\windows\\win.ini";
        task.Value = "无";
        task.Type = "文件";
        task.ExactTime = "09-00-00";
        task.TimeType = "每周";
        task.Week = "1`3`5";
        task.ModeType = "pop";
        ASSERT_EQ(store.AddTimedTask(task), 1);
        ASSERT_TRUE(WriteBytes(File("config.ini"), "[basic]\r\nautobak=0\r\nontask=1\r\n"));
        ASSERT_TRUE(CreateDirectoryA(File("bak").c_str(), nullptr));
        ASSERT_TRUE(WriteBytes(File("bak\\ob_20261201.obbak"), "an earlier backup"));
    }
    // Starts the installed program; its main dialog once it lists `rows` shortcuts.
    HWND StartInstalled(driver::Process& process, int rows) {
        process = driver::Process::Launch(File("Orbqikey.exe"), "");
        if (!process.ok()) return nullptr;
        HWND main = WaitForMainDialog(process.Pid());
        if (!main) return nullptr;
        HWND list = nullptr;
        const bool listed = driver::WaitUntil([&] {
            list = driver::Item(driver::ChildDialogHolding(main, kShortcutList), kShortcutList);
            return list && driver::ListCount(list) == rows;
        });
        return listed ? main : nullptr;
    }

    testsupport::TempDir root_{"tikora-install"};
    std::string defaultFolder_;
};

TEST_F(Installer, SilentInstall_GoesPerUserUnderLocalAppData_RegistersItself_AndTheProgramStarts) {
    defaultFolder_ = LocalAppData() + "\\Programs\\Tikora";
    ASSERT_FALSE(Exists(defaultFolder_));
    ASSERT_EQ(RunSetup("/S"), 0);
    const std::string exe = defaultFolder_ + "\\Orbqikey.exe";
    ASSERT_TRUE(Exists(exe)) << "not in " << defaultFolder_;
    EXPECT_EQ(ReadBytes(exe), BuiltProgram());
    EXPECT_TRUE(Exists(defaultFolder_ + "\\uninstall.exe"));
    EXPECT_TRUE(Exists(defaultFolder_ + "\\readme.txt"));
    EXPECT_FALSE(Exists(defaultFolder_ + "\\config.db")) << "the installer makes no data";
    EXPECT_FALSE(Exists(defaultFolder_ + "\\config.ini"));

    // The options as they start: a Start-menu link, no desktop icon, no autorun.
    EXPECT_TRUE(Exists(StartMenuLink())) << StartMenuLink();
    EXPECT_FALSE(Exists(DesktopLink()));
    EXPECT_FALSE(UserValue(kRunKey, "Orbqikey").has_value());

    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"DisplayName", "Tikora"},
        {"DisplayVersion", ReadProductVersion(exe)},
        {"Publisher", VersionString(exe, "CompanyName")},
        {"DisplayIcon", exe + ",0"},
        {"InstallLocation", defaultFolder_},
        {"UninstallString", "\"" + defaultFolder_ + "\\uninstall.exe\""},
        {"QuietUninstallString", "\"" + defaultFolder_ + "\\uninstall.exe\" /S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserValue(kUninstallKey, c.name).value_or("<none>"), c.expected);
    }
    EXPECT_EQ(ReadProductVersion(exe), "1.0.0.1");
    // In KB: the program, its updater and the uninstaller.
    const unsigned long size = std::stoul(UserValue(kUninstallKey, "EstimatedSize").value_or("0"));
    const std::size_t programs = BuiltProgram().size() + BuiltUpdater().size();
    EXPECT_GE(size, programs / 1024);
    EXPECT_LE(size, programs / 1024 + 1024);

    driver::Process app = driver::Process::Launch(exe, "");
    HWND main = WaitForMainDialog(app.Pid());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Visible(main); }));
    EXPECT_TRUE(driver::WaitUntil([&] { return Exists(defaultFolder_ + "\\config.db"); }))
        << "the installed program keeps its data beside itself";
    EXPECT_EQ(ExitCommand(exe), 0);
    EXPECT_TRUE(app.WaitForExit(5000));
}

TEST_F(Installer, Upgrade_OverARunningCopyWithShortcuts_QuitsIt_ReplacesTheProgram_KeepsEveryRow) {
    InstallSilently();
    MakeInstalledProgramOlder();
    SeedUserData();
    driver::Process old;
    ASSERT_NE(StartInstalled(old, 2), nullptr) << "the older copy did not list its two shortcuts";
    const std::vector<std::string> rows = DatabaseRows(File("config.db"));
    ASSERT_GE(rows.size(), 3u) << "two shortcuts and a task";
    const std::string ini = ReadBytes(File("config.ini"));
    const std::string backup = ReadBytes(File("bak\\ob_20261201.obbak"));

    ASSERT_EQ(RunSetup("/S /D=" + Folder()), 0);
    EXPECT_TRUE(old.WaitForExit(0)) << "the running copy was not asked to quit";
    EXPECT_EQ(ReadBytes(File("Orbqikey.exe")), BuiltProgram()) << "the new program is not in place";
    EXPECT_EQ(DatabaseRows(File("config.db")), rows);
    EXPECT_EQ(ReadBytes(File("config.ini")), ini);
    EXPECT_EQ(ReadBytes(File("bak\\ob_20261201.obbak")), backup);
    EXPECT_TRUE(Exists(StartMenuLink()));
    EXPECT_FALSE(UserValue(kRunKey, "Orbqikey").has_value()) << "autorun stays off";

    driver::Process upgraded;
    EXPECT_NE(StartInstalled(upgraded, 2), nullptr) << "the new copy does not list the same shortcuts";
    EXPECT_EQ(ExitCommand(File("Orbqikey.exe")), 0);
}

TEST_F(Installer, Upgrade_WithoutAFolder_GoesWhereTheLastInstallWent) {
    InstallSilently();
    MakeInstalledProgramOlder();
    defaultFolder_ = LocalAppData() + "\\Programs\\Tikora";
    ASSERT_EQ(RunSetup("/S"), 0);
    EXPECT_EQ(ReadBytes(File("Orbqikey.exe")), BuiltProgram());
    EXPECT_FALSE(Exists(defaultFolder_)) << "a second install was made";
    EXPECT_EQ(UserValue(kUninstallKey, "InstallLocation").value_or("<none>"), Folder());
}

// Autorun chosen at an earlier install stays chosen through a silent upgrade,
// and the Run value is the program's own: the quoted path and "-s".
TEST_F(Installer, Upgrade_KeepsAutorunAsTheInstalledCopyHasIt) {
    InstallSilently();
    ASSERT_TRUE(WriteBytes(File("config.ini"), "[basic]\r\nautorun=1\r\n"));
    SetUserValue(kRunKey, "Orbqikey", "\"" + File("Orbqikey.exe") + "\" -s");
    ASSERT_EQ(RunSetup("/S /D=" + Folder()), 0);
    EXPECT_EQ(UserValue(kRunKey, "Orbqikey").value_or("<none>"), "\"" + File("Orbqikey.exe") + "\" -s");
    EXPECT_EQ(ReadBytes(File("config.ini")), "[basic]\r\nautorun=1\r\n");
}

TEST_F(Installer, Upgrade_WhileTheCopyWillNotQuit_SilentRunStops_AndReplacesNothing) {
    InstallSilently();
    MakeInstalledProgramOlder();
    const std::string older = ReadBytes(File("Orbqikey.exe"));
    driver::StubbornCopy stubborn;
    ASSERT_TRUE(stubborn.ok());

    EXPECT_EQ(RunSetup("/S /D=" + Folder()), 2) << "a silent run that cannot go on is aborted";
    EXPECT_EQ(ReadBytes(File("Orbqikey.exe")), older);
    EXPECT_TRUE(stubborn.Running());
    EXPECT_TRUE(stubborn.Release());
}

TEST_F(Installer, SilentUninstall_QuitsTheCopy_RemovesProgramLinksRunValueAndEntry_KeepsTheData) {
    InstallSilently();
    SeedUserData();
    // The program itself writes the Run value when autorun is on.
    ASSERT_TRUE(WriteBytes(File("config.ini"), "[basic]\r\nautorun=1\r\n"));
    ASSERT_TRUE(CopyFileA(StartMenuLink().c_str(), DesktopLink().c_str(), FALSE)) << "a desktop icon too";
    driver::Process app;
    ASSERT_NE(StartInstalled(app, 2), nullptr);
    ASSERT_TRUE(driver::WaitUntil([] { return UserValue(kRunKey, "Orbqikey").has_value(); }));
    const std::vector<std::string> rows = DatabaseRows(File("config.db"));
    ASSERT_GE(rows.size(), 3u);
    const std::string ini = ReadBytes(File("config.ini"));
    const std::string backup = ReadBytes(File("bak\\ob_20261201.obbak"));

    // The quiet command Windows runs, as registered.
    const std::string quiet = UserValue(kUninstallKey, "QuietUninstallString").value_or("");
    ASSERT_EQ(quiet, "\"" + File("uninstall.exe") + "\" /S");
    driver::Process uninstall = driver::Process::Launch(File("uninstall.exe"), "/S");
    ASSERT_TRUE(uninstall.ok());
    // The uninstaller goes on from a copy of itself, so wait for its work.
    EXPECT_TRUE(driver::WaitUntil([&] { return !Exists(File("uninstall.exe")) && !UserKeyExists(kUninstallKey); },
                                  30000));
    EXPECT_TRUE(app.WaitForExit(0)) << "the running copy was not asked to quit";
    EXPECT_FALSE(Exists(File("Orbqikey.exe")));
    EXPECT_FALSE(Exists(File("readme.txt")));
    EXPECT_FALSE(Exists(StartMenuLink()));
    EXPECT_FALSE(Exists(DesktopLink()));
    EXPECT_FALSE(UserValue(kRunKey, "Orbqikey").has_value());
    EXPECT_FALSE(UserKeyExists(kUninstallKey));

    EXPECT_EQ(DatabaseRows(File("config.db")), rows);
    EXPECT_EQ(ReadBytes(File("config.ini")), ini);
    EXPECT_EQ(ReadBytes(File("bak\\ob_20261201.obbak")), backup);
}

TEST_F(Installer, SilentUninstall_WhileTheCopyWillNotQuit_StopsAndRemovesNothing) {
    InstallSilently();
    driver::StubbornCopy stubborn;
    ASSERT_TRUE(stubborn.ok());
    // "_?=" keeps the uninstaller in place, so its own exit code is seen.
    driver::Process uninstall = driver::Process::Launch(File("uninstall.exe"), "/S _?=" + Folder());
    DWORD code = 99;
    ASSERT_TRUE(uninstall.WaitForExit(30000, &code));
    EXPECT_EQ(code, 2u) << "a silent run that cannot go on is aborted";
    EXPECT_TRUE(Exists(File("Orbqikey.exe")));
    EXPECT_TRUE(Exists(StartMenuLink()));
    EXPECT_TRUE(UserKeyExists(kUninstallKey));
    EXPECT_TRUE(stubborn.Release());
}

// A Run value that names another copy of Tikora is that copy's: the
// uninstaller leaves it, and an entry another install wrote stays too.
TEST_F(Installer, Uninstall_LeavesAnotherCopysRunValue) {
    InstallSilently();
    SetUserValue(kRunKey, "Orbqikey", "\"D:\\Portable\\Orbqikey.exe\" -s");
    driver::Process uninstall = driver::Process::Launch(File("uninstall.exe"), "/S");
    ASSERT_TRUE(driver::WaitUntil([&] { return !Exists(File("uninstall.exe")); }, 30000));
    EXPECT_EQ(UserValue(kRunKey, "Orbqikey").value_or("<none>"), "\"D:\\Portable\\Orbqikey.exe\" -s");
}

TEST(PortableZip, UnpackedAnywhere_RunsFromItsFolder_AndInstallsNothing) {
    const std::string folder = PortableFolder();
    ASSERT_FALSE(folder.empty()) << "TIKORA_PORTABLE is not set: e2e.packages runs these tests";
    const std::string exe = folder + "\\Orbqikey.exe";
    ASSERT_TRUE(Exists(exe)) << exe;
    EXPECT_EQ(ReadBytes(exe), BuiltProgram());
    const std::string readme = ReadBytes(folder + "\\readme.txt");
    EXPECT_EQ(readme.rfind("\xEF\xBB\xBFTikora 1.0.0.1\r\n", 0), 0u) << "UTF-8 with its mark, CRLF lines";

    driver::Process app = driver::Process::Launch(exe, "");
    HWND main = WaitForMainDialog(app.Pid());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Visible(main); }));
    EXPECT_TRUE(driver::WaitUntil([&] { return Exists(folder + "\\config.db") && Exists(folder + "\\config.ini"); }))
        << "its data goes beside it";
    EXPECT_FALSE(UserKeyExists(kUninstallKey));
    EXPECT_FALSE(Exists(StartMenuLink()));
    EXPECT_EQ(ExitCommand(exe), 0);
    EXPECT_TRUE(app.WaitForExit(5000));
}

TEST(ShippedFiles, ProgramAndInstaller_CarryTheSameVersionResource_AndAskForNoElevation) {
    const std::string exe = driver::ProgramPath();
    const std::string setup = SetupPath();
    ASSERT_FALSE(setup.empty());
    EXPECT_EQ(VersionString(exe, "ProductName"), "Tikora");
    for (const char* name : {"CompanyName", "FileDescription", "LegalCopyright"})
        EXPECT_NE(VersionString(exe, name), "<none>") << name;
    EXPECT_NE(VersionString(exe, "LegalCopyright").find("Tikora"), std::string::npos);
    for (const char* name : {"ProductName", "CompanyName", "LegalCopyright", "ProductVersion", "FileVersion"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(VersionString(setup, name), VersionString(exe, name));
    }
    EXPECT_NE(VersionString(setup, "FileDescription"), "<none>");
    EXPECT_EQ(ReadProductVersion(setup), ReadProductVersion(exe));

    for (const std::string& file : {exe, setup}) {
        SCOPED_TRACE(file);
        const std::string manifest = ManifestOf(file);
        EXPECT_NE(manifest.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << manifest;
    }
}

}  // namespace
