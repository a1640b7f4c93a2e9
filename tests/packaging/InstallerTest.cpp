// The installer, the uninstaller and the portable zip, as a user meets them:
// silent installs and upgrades over a running copy, a silent uninstall that
// keeps the user's data, the zip run from wherever it was unpacked, and the
// version resources of what is shipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Records.h"
#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "tests/driver/TempDir.h"
#include "tests/driver/StubbornCopy.h"
#include "tests/packaging/PackageSupport.h"
#include "core/VersionReader.h"

namespace {

using namespace packaging;

constexpr int kShortcutList = 1009;

// The program as the build made it, byte for byte.
std::string BuiltProgram() { return ReadBytes(driver::ProgramPath()); }
std::string BuiltUpdater() { return ReadBytes(driver::BuildFile("OrbUpdate.exe")); }
std::string BuiltStatistics() { return ReadBytes(driver::BuildFile("Orbstatistics.exe")); }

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
    // Puts the build's program into the folder as version `version`, as a
    // release other than this installer's would be.
    void MakeInstalledProgramVersion(const std::string& version) {
        ASSERT_TRUE(WriteProgramOfVersion(File("Orbqikey.exe"), version));
        ASSERT_EQ(ReadProductVersion(File("Orbqikey.exe")), version);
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
    EXPECT_TRUE(Exists(defaultFolder_ + "\\" + kReadme));
    EXPECT_EQ(ReadFileList(defaultFolder_ + "\\" + kFileList),
              (std::vector<std::string>{"Orbqikey.exe", "OrbUpdate.exe", "Orbstatistics.exe", kReadme, kGuide, "uninstall.exe", kFileList}))
        << "the files the install wrote";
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
    // This build names no website: the entry has no links to one.
    EXPECT_FALSE(UserValue(kUninstallKey, "URLInfoAbout").has_value());
    EXPECT_FALSE(UserValue(kUninstallKey, "HelpLink").has_value());
    // In KB: the program, its updater, its statistics program and the
    // uninstaller.
    const unsigned long size = std::stoul(UserValue(kUninstallKey, "EstimatedSize").value_or("0"));
    const std::size_t programs = BuiltProgram().size() + BuiltUpdater().size() + BuiltStatistics().size();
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

// An older installer never replaces a newer program silently: it ends with
// its own exit code and writes nothing. The same version installs again.
TEST_F(Installer, SilentInstall_OverANewerVersion_IsRefusedWithItsOwnCode_AndReplacesNothing) {
    InstallSilently();
    MakeInstalledProgramVersion("1.0.0.2");
    const std::string newer = ReadBytes(File("Orbqikey.exe"));
    const std::vector<std::string> names = FolderNames(Folder());
    SetUserValue(kUninstallKey, "DisplayVersion", "1.0.0.2");

    EXPECT_EQ(RunSetup("/S /D=" + Folder()), 4);
    EXPECT_TRUE(ReadBytes(File("Orbqikey.exe")) == newer) << "the newer program was replaced";
    EXPECT_EQ(FolderNames(Folder()), names);
    EXPECT_EQ(UserValue(kUninstallKey, "DisplayVersion").value_or("<none>"), "1.0.0.2");

    MakeInstalledProgramVersion("1.0.0.1");
    EXPECT_EQ(RunSetup("/S /D=" + Folder()), 0) << "the same version is installed again";
    EXPECT_TRUE(ReadBytes(File("Orbqikey.exe")) == BuiltProgram());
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
    for (const char* name : {"Orbqikey.exe", kReadme, kFileList}) EXPECT_FALSE(Exists(File(name))) << name;
    EXPECT_FALSE(Exists(StartMenuLink()));
    EXPECT_FALSE(Exists(DesktopLink()));
    EXPECT_FALSE(UserValue(kRunKey, "Orbqikey").has_value());
    EXPECT_FALSE(UserKeyExists(kUninstallKey));

    EXPECT_EQ(DatabaseRows(File("config.db")), rows);
    EXPECT_EQ(ReadBytes(File("config.ini")), ini);
    EXPECT_EQ(ReadBytes(File("bak\\ob_20261201.obbak")), backup);
}

// No program runs here, so no updater makes the folder again meanwhile.
TEST_F(Installer, SilentUninstall_RemovesTheUpdatersFolderUnderTemp) {
    InstallSilently();
    // What the updater left in its folder under %TEMP%: a download, a backup.
    char temp[MAX_PATH] = "";
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string updates = std::string(temp) + "TikoraUpdate";
    ASSERT_TRUE(CreateDirectoryA(updates.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryA((updates + "\\backup").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(WriteBytes(updates + "\\Tikora-1.0.0.2-setup.exe.dl", "part of a download"));
    ASSERT_TRUE(WriteBytes(updates + "\\backup\\Orbqikey.exe", "a backed-up program"));

    // "_?=" keeps the uninstaller in place, so its end is its work's end.
    driver::Process uninstall = driver::Process::Launch(File("uninstall.exe"), "/S _?=" + Folder());
    DWORD code = 99;
    ASSERT_TRUE(uninstall.WaitForExit(30000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(Exists(File("Orbqikey.exe")));
    EXPECT_FALSE(Exists(updates)) << "the updater's downloads stay behind";
    DeleteFileA(File("uninstall.exe").c_str());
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

// Runs the uninstaller of `folder` silently, as Windows does, and waits for
// its work: it goes on from a copy of itself.
bool UninstallSilently(const std::string& folder) {
    driver::Process uninstall = driver::Process::Launch(folder + "\\uninstall.exe", "/S");
    return uninstall.ok() &&
           driver::WaitUntil([&] { return !Exists(folder + "\\uninstall.exe") && !UserKeyExists(kUninstallKey); },
                             30000);
}

// The user's own files, in a folder given to a silent install: none of them
// is overwritten or removed, by the install or by the uninstall.
TEST_F(Installer, SilentInstall_IntoAFolderHoldingTheUsersFiles_GoesIntoATikoraFolderInIt_AndLeavesThemAsTheyWere) {
    const std::string tools = root_.File("工具");
    ASSERT_TRUE(CreateDirectoryA(tools.c_str(), nullptr));
    const std::string readme = "我自己的说明\r\n", uninstaller = "another program's uninstaller";
    ASSERT_TRUE(WriteBytes(tools + "\\readme.txt", readme));
    ASSERT_TRUE(WriteBytes(tools + "\\uninstall.exe", uninstaller));

    ASSERT_EQ(RunSetup("/S /D=" + tools), 0);
    const std::string installed = tools + "\\Tikora";
    EXPECT_EQ(ReadBytes(installed + "\\Orbqikey.exe"), BuiltProgram());
    EXPECT_EQ(UserValue(kUninstallKey, "InstallLocation").value_or("<none>"), installed);
    EXPECT_EQ(FolderNames(tools), (std::vector<std::string>{"readme.txt", "Tikora", "uninstall.exe"}));
    EXPECT_EQ(ReadBytes(tools + "\\readme.txt"), readme);
    EXPECT_EQ(ReadBytes(tools + "\\uninstall.exe"), uninstaller);

    ASSERT_TRUE(UninstallSilently(installed));
    EXPECT_FALSE(Exists(installed)) << "its own folder goes when empty";
    EXPECT_EQ(FolderNames(tools), (std::vector<std::string>{"readme.txt", "uninstall.exe"}));
    EXPECT_EQ(ReadBytes(tools + "\\readme.txt"), readme);
    EXPECT_EQ(ReadBytes(tools + "\\uninstall.exe"), uninstaller);
}

// A folder of Windows, of every user or a drive's root can never hold
// Tikora: a silent install given one ends with 3 before it writes anything,
// and does not go to another folder instead.
TEST_F(Installer, SilentInstall_IntoASystemFolderOrARoot_IsRefused_AndWritesNothing) {
    defaultFolder_ = LocalAppData() + "\\Programs\\Tikora";
    char windows[MAX_PATH] = {}, programFiles[MAX_PATH] = {}, profile[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    ASSERT_GT(GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH), 0u);
    ASSERT_GT(GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH), 0u);
    char shortProgramFiles[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA(programFiles, shortProgramFiles, MAX_PATH), 0u);
    const std::string system32 = std::string(windows) + "\\system32";
    struct Case {
        std::string folder;
        std::string looked;  // the folder that must stay as it was
    } cases[] = {
        {system32, system32},
        {"C:\\WINDOWS\\System32\\", system32},
        {std::string(windows) + "\\Tikora", windows},
        {"C:\\", "C:\\"},
        {"C:", "C:\\"},
        {"Tikora", LocalAppData()},
        {std::string(programFiles) + "\\Tikora", programFiles},
        {std::string(shortProgramFiles) + "\\Tikora", programFiles},
        {profile, profile},
        {std::string(profile) + "\\..", std::string(profile) + "\\.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::vector<std::string> before = FolderNames(c.looked);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(RunSetup("/S /D=" + c.folder), 3);
        EXPECT_EQ(FolderNames(c.looked), before);
        EXPECT_FALSE(Exists(defaultFolder_));
        EXPECT_FALSE(UserKeyExists(kUninstallKey));
        EXPECT_FALSE(Exists(StartMenuLink()));
    }
}

// The uninstaller removes the files the list names and the install wrote:
// a file left off the list stays, and a name the install never writes
// stays too, even when a damaged list names it.
TEST_F(Installer, Uninstall_RemovesExactlyTheListedFilesThatTheInstallWrites) {
    InstallSilently();
    const std::string list = File(kFileList);
    ASSERT_EQ(ReadFileList(list),
              (std::vector<std::string>{"Orbqikey.exe", "OrbUpdate.exe", "Orbstatistics.exe", kReadme, kGuide, "uninstall.exe", kFileList}));
    ASSERT_TRUE(WriteFileList(list, {"Orbqikey.exe", kReadme, "notes.txt", "config.ini", "..\\outside.txt",
                                     "uninstall.exe", kFileList}));
    ASSERT_TRUE(WriteBytes(File("notes.txt"), "the user's notes"));
    ASSERT_TRUE(WriteBytes(File("config.ini"), "[basic]\r\n"));
    ASSERT_TRUE(WriteBytes(root_.File("outside.txt"), "beside the folder"));

    ASSERT_TRUE(UninstallSilently(Folder()));
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{kGuide, "config.ini", "notes.txt", "Orbstatistics.exe", "OrbUpdate.exe"}));
    EXPECT_EQ(ReadBytes(File("notes.txt")), "the user's notes");
    EXPECT_TRUE(Exists(root_.File("outside.txt")));
}

// A folder an earlier version installed into has no list: its program's
// files are taken as the install's, and its readme.txt while it is still
// the one that version wrote. An upgrade moves to the read-me's new name,
// writes the list, and the uninstall then leaves only the user's.
TEST_F(Installer, Upgrade_FromTheLayoutWithoutAList_TakesItsFilesAsItsOwn_AndKeepsAReadmeTheUserWrote) {
    const std::string earlierReadme = "\xEF\xBB\xBFTikora 1.0.0.0\r\n\r\nTikora ...\r\n";
    const std::string usersReadme = "我改写过的说明\r\n";
    for (const std::string& readme : {earlierReadme, usersReadme}) {
        const bool ours = readme == earlierReadme;
        SCOPED_TRACE(ours ? "the earlier version's readme.txt" : "the user's readme.txt");
        InstallSilently();
        ASSERT_TRUE(DeleteFileA(File(kFileList).c_str()));
        ASSERT_TRUE(DeleteFileA(File(kReadme).c_str()));
        ASSERT_TRUE(WriteBytes(File("readme.txt"), readme));
        MakeInstalledProgramOlder();
        SeedUserData();
        const std::vector<std::string> rows = DatabaseRows(File("config.db"));

        ASSERT_EQ(RunSetup("/S /D=" + Folder()), 0);
        EXPECT_EQ(ReadBytes(File("Orbqikey.exe")), BuiltProgram());
        EXPECT_TRUE(Exists(File(kReadme)));
        EXPECT_EQ(ReadFileList(File(kFileList)),
                  (std::vector<std::string>{"Orbqikey.exe", "OrbUpdate.exe", "Orbstatistics.exe", kReadme, kGuide, "uninstall.exe", kFileList}));
        EXPECT_EQ(Exists(File("readme.txt")), !ours);
        EXPECT_EQ(DatabaseRows(File("config.db")), rows);

        ASSERT_TRUE(UninstallSilently(Folder()));
        std::vector<std::string> left = {"bak", "config.db", "config.ini"};
        if (!ours) left.push_back("readme.txt");
        EXPECT_EQ(FolderNames(Folder()), left);
        if (!ours) {
            EXPECT_EQ(ReadBytes(File("readme.txt")), usersReadme);
        }
        testsupport::RemoveTree(Folder());
    }
}

TEST(PortableZip, UnpackedAnywhere_RunsFromItsFolder_AndInstallsNothing) {
    const std::string folder = PortableFolder();
    ASSERT_FALSE(folder.empty()) << "TIKORA_PORTABLE is not set: e2e.packages runs these tests";
    const std::string exe = folder + "\\Orbqikey.exe";
    ASSERT_TRUE(Exists(exe)) << exe;
    EXPECT_EQ(ReadBytes(exe), BuiltProgram());
    const std::string readme = ReadBytes(folder + "\\" + kReadme);
    EXPECT_EQ(readme.rfind("\xEF\xBB\xBFTikora 1.0.0.1\r\n", 0), 0u) << "UTF-8 with its mark, CRLF lines";
    const std::string guide = ReadBytes(folder + "\\" + kGuide);
    EXPECT_EQ(guide.rfind("<!DOCTYPE html>\r\n", 0), 0u) << "the user's guide is in the zip, under its Chinese name";
    EXPECT_NE(guide.find("<meta charset=\"utf-8\">"), std::string::npos);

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

    // Every program's version texts read as Windows shows versions, dotted.
    const std::string updater = driver::BuildFile("OrbUpdate.exe");
    const std::string statistics = driver::BuildFile("Orbstatistics.exe");
    for (const std::string& file : {exe, updater, statistics, setup}) {
        for (const char* name : {"FileVersion", "ProductVersion"}) {
            SCOPED_TRACE(file + " " + name);
            EXPECT_EQ(VersionString(file, name), "1.0.0.1");
        }
        EXPECT_EQ(VersionString(file, "ProductName"), "Tikora") << file;
    }
    EXPECT_EQ(VersionString(statistics, "OriginalFilename"), "Orbstatistics.exe");
    EXPECT_EQ(VersionString(updater, "OriginalFilename"), "OrbUpdate.exe");

    for (const std::string& file : {exe, setup}) {
        SCOPED_TRACE(file);
        const std::string manifest = ManifestOf(file);
        EXPECT_NE(manifest.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << manifest;
    }
}

}  // namespace
