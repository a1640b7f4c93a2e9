// The settings window, backups, restores, feedback and about box of the real
// Orbqikey.exe, driven from outside as a user meets them.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Helpers.h"
#include "storage/Backup.h"
#include "storage/ConfigStore.h"
#include "storage/ReminderJournal.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"
#include "tests/storage/SettingsTestSupport.h"
#include "ui/timers/resource.h"

namespace {
constexpr int kSettingsMenu = 32796, kFeedbackMenu = 32787, kAboutMenu = 32798;
// The feedback dialog's "附上程序日志".
constexpr int kAttachLogBox = 1220;
constexpr int kHotkeysMenu = 32790, kTimedTasksMenu = 32791;
constexpr int kAutorunBox = 1095, kAutoBackupBox = 1096, kHotkeysBox = 1112, kTimedTasksBox = 1113;
constexpr int kBackupButton = 1007, kRestoreButton = 1091, kImportButton = 1035, kExportButton = 1031;
// Besides naming the list to read, this id marks the main dialog: message boxes share its title
// "Tikora" but hold no such list.
constexpr int kShortcutList = 1009;
constexpr int kFileNameBox = 1148;  // the file dialogs' name box (cmb13)
constexpr int kFileNameEdit = 1152; // edt1, where the dialog has no combo box

// A missing key and an empty value both give "", which is how the tests show that a key was not
// written. The buffer keeps at most 63 characters. The path must include its folder, because
// Windows looks for a bare file name in its own directory.
std::string IniValue(const driver::AppDir& dir, const char* key) {
    char value[64] = {};
    GetPrivateProfileStringA("basic", key, "", value, sizeof value, dir.File("config.ini").c_str());
    return value;
}

HWND WaitForDialogTitled(const std::string& title, DWORD pid, unsigned timeoutMs = 15000) {
    return driver::WaitForWindow({"#32770", title, pid, true}, timeoutMs);
}

// An open or save dialog of `pid`: a visible dialog with a file name box.
HWND WaitForFileDialog(DWORD pid) {
    // Stays null when no such dialog appears within 15 seconds, so callers assert on the result.
    // If several dialogs match in one pass, the last one found wins. A previous file dialog must
    // therefore be gone before the next is awaited.
    HWND found = nullptr;
    driver::WaitUntil(
        [&] {
            for (HWND w : driver::FindWindows({"#32770", "", pid, true}))
                if (driver::Item(w, kFileNameBox) || driver::Item(w, kFileNameEdit)) found = w;
            return found != nullptr;
        },
        15000);
    return found;
}

// Types `path` into the file dialog and presses its OK button.
void ChooseFile(HWND dialog, const std::string& path) {
    HWND name = driver::Item(dialog, kFileNameBox);
    if (!name) name = driver::Item(dialog, kFileNameEdit);
    // Windows copies the string of WM_SETTEXT into the receiving process, so a pointer into this
    // test's memory works there. A bare name is resolved by the dialog against the folder it is
    // showing.
    driver::Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    driver::Click(dialog, IDOK);
}

void CancelFileDialog(HWND dialog) { driver::Click(dialog, IDCANCEL); }

// The message text of a message box of `pid` titled "Tikora" (null when
// none came), and closes it with `button`.
std::string TakeMessage(DWORD pid, int button = IDOK) {
    HWND box = nullptr;
    driver::WaitUntil(
        [&] {
            // The list sits on a page inside the main dialog, as ShortcutNames also finds it, so
            // the inner test through ChildDialogHolding is what rules that dialog out. Without it
            // the main dialog itself could be taken for the message and clicked.
            for (HWND w : driver::FindWindows({"#32770", "Tikora", pid, true}))
                if (driver::Item(w, 0xFFFF) || !driver::Item(w, kShortcutList)) {
                    // The main dialog is titled "Tikora" too; a message box has no list.
                    if (!driver::ChildDialogHolding(w, kShortcutList)) box = w;
                }
            return box != nullptr;
        },
        10000);
    // This text equals none of the expected messages, so a caller that compares the result fails
    // and prints it.
    if (!box) return "<no message>";
    std::string text;
    // The icon of a message box is a Static too, but without text, hence the skip of empty ones.
    // The text has to be read before the click below, which makes the box go away.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (driver::ClassOf(child) == "Static" && !driver::Text(child).empty()) text = driver::Text(child);
    driver::Click(box, button);
    // Waits for the box to go, so that a following search for a message or dialog does not meet
    // this one again.
    driver::WaitUntil([&] { return !IsWindow(box) || !driver::Visible(box); }, 5000);
    return text;
}

// The running Tikora's settings window and its basic page.
struct SettingsWindow {
    // Both handles belong to the program and are merely looked up here. The page holds the
    // switches and the backup and restore buttons, so tests assert that it was found before they
    // read or click anything on it.
    HWND window = nullptr;
    HWND page = nullptr;
    int Check(int id) const { return static_cast<int>(driver::Send(driver::Item(page, id), BM_GETCHECK)); }
};

// Picks the menu entry on the main dialog, waits for the window, then walks its children until one
// leads to the dialog holding the autorun box. On failure the window or the page stays null and
// the caller has to check. Calling it again after the window was closed looks both handles up
// afresh.
SettingsWindow OpenSettings(driver::Tikora& app) {
    SettingsWindow settings;
    driver::Command(app.MainDialog(), kSettingsMenu);
    settings.window = WaitForDialogTitled("设置", app.Pid());
    if (!settings.window) return settings;
    for (HWND child = GetWindow(settings.window, GW_CHILD); child && !settings.page;
         child = GetWindow(child, GW_HWNDNEXT))
        settings.page = driver::ChildDialogHolding(child, kAutorunBox);
    return settings;
}

// Takes the first of four columns from each row, in the order shown. Tests compare the whole
// vector, so an extra, missing or reordered row counts as a difference.
std::vector<std::string> ShortcutNames(HWND main) {
    std::vector<std::string> names;
    HWND page = driver::ChildDialogHolding(main, kShortcutList);
    for (const auto& row : driver::ListRows(driver::Item(page, kShortcutList), 4))
        if (!row.empty()) names.push_back(row[0]);
    return names;
}

// The shortcut names stored in the database at `path` (ANSI), read beside
// the running program.
std::vector<std::string> StoredShortcutNames(const std::string& path) {
    // SQLite takes its path as UTF-8 and the names are stored as UTF-8, while the tests' strings
    // are ANSI, hence a conversion each way. A database error becomes an entry starting with
    // "<error>" instead of an exception, so the comparison fails and shows the reason.
    std::vector<std::string> names;
    try {
        Corvane::Kernel::DB::CppSQLite3DB db;
        db.Open(AnsiToUtf8(path));
        for (auto query = db.ExecuteQuery("select Name from config_info order by id"); !query.IsEof(); query.NextRow())
            names.push_back(Utf8ToAnsi(query.FieldValue(0) ? query.FieldValue(0) : ""));
    } catch (const Corvane::Kernel::DB::CppSQLite3Exception& e) {
        names.push_back(std::string("<error> ") + e.ErrorMessage());
    }
    return names;
}

// The rows of `table` in the database at `path` (ANSI); -1 when it cannot be read.
int StoredCount(const std::string& path, const std::string& table) {
    try {
        Corvane::Kernel::DB::CppSQLite3DB db;
        db.Open(AnsiToUtf8(path));
        return db.ExecuteScalar("select count(*) from " + table);
    } catch (const Corvane::Kernel::DB::CppSQLite3Exception&) {
        return -1;
    }
}

// A program database holding one shortcut called `name`, written by the
// store itself into `dir`; returns its path.
std::string MakeBackup(const TempDir& dir, const std::string& name) {
    // The store is local, so it is destroyed before the caller copies the file whose path is
    // returned. That file lives in `dir`, which must outlast its use. The check is an EXPECT
    // because the ASSERT macros do not compile in a function that returns a value.
    CConfigStore store;
    store.Initialise(dir.Path());
    EXPECT_EQ(store.AddShortcut(SampleShortcut(name)), 1);
    return store.DatabasePath();
}

// The main dialog of the copy a restore started in place of process
// `oldPid`, once it is visible; null when none came.
HWND WaitForRelaunchedCopy(DWORD oldPid) {
    HWND fresh = nullptr;
    driver::WaitUntil(
        [&] {
            for (HWND w : driver::FindWindows({"#32770", "Tikora", 0, true}))
                if (driver::WindowPid(w) != oldPid && driver::ChildDialogHolding(w, kShortcutList)) fresh = w;
            return fresh != nullptr;
        },
        30000);
    return fresh;
}

// Started with the given config.ini lines (and a copy of `database` as its
// config.db), main dialog found.
struct Started {
    // Both files must be in place before the program starts, since it takes its switches and data
    // from them at start-up. A failed start leaves `main` null, which each test asserts first.
    explicit Started(const std::string& ini = "", const std::string& database = "") {
        if (!ini.empty()) dir.Write("config.ini", ini);
        if (!database.empty()) testsupport::CopyFileTo(database, dir.File("config.db"));
        app = std::make_unique<driver::Tikora>(dir);
        if (app->ok()) main = app->WaitForMainDialog();
    }
    // Members are destroyed in reverse order, so `app` goes before the folder it runs in. It is a
    // pointer so that its creation can wait until the files are written.
    driver::AppDir dir;
    std::unique_ptr<driver::Tikora> app;
    HWND main = nullptr;
};
}  // namespace

TEST(SettingsE2E, SettingsWindow_ShowsTheStoredSwitches_CancelKeepsTheFile_OkWritesItAndBacksUp) {
    Started run("[basic]\r\nontask=0\r\nontimer=yes\r\n");
    ASSERT_NE(run.main, nullptr);
    SettingsWindow settings = OpenSettings(*run.app);
    ASSERT_NE(settings.window, nullptr) << "no window titled 设置";
    ASSERT_NE(settings.page, nullptr);
    EXPECT_EQ(settings.Check(kAutorunBox), BST_UNCHECKED);
    EXPECT_EQ(settings.Check(kAutoBackupBox), BST_UNCHECKED);
    EXPECT_EQ(settings.Check(kHotkeysBox), BST_UNCHECKED) << "ontask=0";
    EXPECT_EQ(settings.Check(kTimedTasksBox), BST_CHECKED) << "an odd ontimer counts as on";
    driver::SaveScreenshot(driver::ScreenshotPath("settings_window"));

    // The click turns the box from unchecked to checked. It is not clicked again, so the "1"
    // written after OK comes from this click, kept while the window was cancelled.
    driver::Send(driver::Item(settings.page, kAutoBackupBox), BM_CLICK);
    driver::Click(settings.window, IDCANCEL);
    ASSERT_TRUE(driver::WaitUntil([&] { return !driver::Visible(settings.window); }));
    EXPECT_EQ(IniValue(run.dir, "autobak"), "") << "Cancel applies nothing";
    EXPECT_FALSE(run.dir.Exists("bak\\" + TodayBackupStem() + ".obbak"));

    settings = OpenSettings(*run.app);
    EXPECT_EQ(settings.Check(kAutoBackupBox), BST_CHECKED) << "the box keeps its state";
    driver::Click(settings.window, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !driver::Visible(settings.window); }));
    EXPECT_EQ(IniValue(run.dir, "autobak"), "1");
    EXPECT_EQ(IniValue(run.dir, "ontask"), "0");
    EXPECT_EQ(IniValue(run.dir, "ontimer"), "1");
    // The ini values and the backup are read once, without polling, so the program has to finish
    // writing them before it hides the window.
    const std::string today = "bak\\" + TodayBackupStem() + ".obbak";
    EXPECT_EQ(run.dir.Read(today), run.dir.Read("config.db")) << "OK with automatic backup copies config.db";
}

namespace {
// Whether this test process could take the combination now (and gives it
// back at once): false while the program holds it.
bool CombinationFree(UINT modifiers, UINT key) {
    // Hotkeys are system-wide, so registration fails while any other process holds the
    // combination, not just Tikora. It must be given back immediately, or the test itself would
    // keep the program from getting it.
    if (!RegisterHotKey(nullptr, 0x7A11, modifiers, key)) return false;
    UnregisterHotKey(nullptr, 0x7A11);
    return true;
}
}  // namespace

TEST(SettingsE2E, FirstStart_AppliesTheDefaults_MenuTogglesWriteAtOnce_AndTheNextStartReproducesThem) {
    // A shortcut on Ctrl+Alt+Shift+F7, which nothing else in the tests uses.
    TempDir source("tikora_e_hk");
    ShortcutRecord record = SampleShortcut("热键测试");
    const UINT modifiers = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
    // Both fields are numbers stored as text. Ctrl is 2, Alt 1 and Shift 4, so Mod becomes "7";
    // VK_F7 is 0x76, so VirtKey becomes "118".
    record.Mod = std::to_string(modifiers);
    record.VirtKey = std::to_string(VK_F7);
    std::string database;
    {
        // The braces end the store's life before its database is copied into the program's folder.
        CConfigStore store;
        store.Initialise(source.Path());
        ASSERT_EQ(store.AddShortcut(record), 1);
        database = store.DatabasePath();
    }
    driver::AppDir dir;
    ASSERT_TRUE(testsupport::CopyFileTo(database, dir.File("config.db")));
    // Checked before the program starts, so that a combination found taken later can be put down
    // to the program.
    ASSERT_TRUE(CombinationFree(modifiers, VK_F7)) << "someone else holds the test's combination";
    {
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        HWND main = app.WaitForMainDialog();
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(dir.Exists("config.ini"));
        // The switches checked below therefore get their values from the program's defaults, not
        // from the file.
        EXPECT_EQ(dir.Read("config.ini"), "") << "start-up writes nothing into the new file";
        SettingsWindow settings = OpenSettings(app);
        ASSERT_NE(settings.page, nullptr);
        EXPECT_EQ(settings.Check(kAutorunBox), BST_UNCHECKED);
        EXPECT_EQ(settings.Check(kAutoBackupBox), BST_UNCHECKED);
        EXPECT_EQ(settings.Check(kHotkeysBox), BST_CHECKED);
        EXPECT_EQ(settings.Check(kTimedTasksBox), BST_CHECKED);
        EXPECT_FALSE(dir.Exists("bak\\" + TodayBackupStem() + ".obbak")) << "no automatic backup by default";
        EXPECT_TRUE(driver::WaitUntil([&] { return !CombinationFree(modifiers, VK_F7); }))
            << "with the defaults the program holds its shortcut's hotkey";

        // The settings window stays open during both menu commands, because the checks below read
        // the same boxes again to see them follow the menu.
        driver::Command(main, kHotkeysMenu);
        EXPECT_TRUE(driver::WaitUntil([&] { return IniValue(dir, "ontask") == "0"; })) << "written at once";
        EXPECT_TRUE(driver::WaitUntil([&] { return CombinationFree(modifiers, VK_F7); })) << "released at once";
        EXPECT_EQ(settings.Check(kHotkeysBox), BST_UNCHECKED) << "the box follows the menu";
        driver::Command(main, kTimedTasksMenu);
        EXPECT_TRUE(driver::WaitUntil([&] { return IniValue(dir, "ontimer") == "0"; }));
        EXPECT_EQ(settings.Check(kTimedTasksBox), BST_UNCHECKED);
        // The first copy must be gone before the second starts on the same folder. Otherwise its
        // hotkey or its files could blur what the next start is checked for.
        EXPECT_TRUE(app.Exit());
    }
    // The next start reproduces both switches; "ontask" "0" keeps the
    // hotkeys unregistered from the start on.
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    SettingsWindow settings = OpenSettings(app);
    ASSERT_NE(settings.page, nullptr);
    EXPECT_EQ(settings.Check(kHotkeysBox), BST_UNCHECKED);
    EXPECT_EQ(settings.Check(kTimedTasksBox), BST_UNCHECKED);
    EXPECT_TRUE(CombinationFree(modifiers, VK_F7)) << "ontask=0 leaves the hotkeys unregistered";
    EXPECT_TRUE(app.Exit());
}

TEST(SettingsE2E, BackupAndExport_WriteCopiesEqualToTheDatabase_AndCancelWritesNothing) {
    Started run;
    ASSERT_NE(run.main, nullptr);
    SettingsWindow settings = OpenSettings(*run.app);
    ASSERT_NE(settings.page, nullptr);

    // Each dialog has to disappear before the next button is pressed, or WaitForFileDialog could
    // return the one just cancelled.
    for (int button : {kBackupButton, kExportButton}) {
        SCOPED_TRACE(button);
        driver::Click(settings.page, button);
        HWND dialog = WaitForFileDialog(run.app->Pid());
        ASSERT_NE(dialog, nullptr) << "no save dialog";
        CancelFileDialog(dialog);
        ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }));
    }
    {
        WIN32_FIND_DATAA found{};
        // INVALID_HANDLE_VALUE is the wanted result here: it comes back when no file matches and
        // also when the folder does not exist.
        HANDLE search = FindFirstFileA(run.dir.File("bak\\*.obbak").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a cancelled backup writes nothing";
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }

    // A bare name lands in the folder each dialog opens in: "bak" for the
    // backup, the desktop for the export.
    driver::Click(settings.page, kBackupButton);
    HWND dialog = WaitForFileDialog(run.app->Pid());
    ASSERT_NE(dialog, nullptr);
    ChooseFile(dialog, "manual.obbak");
    ASSERT_TRUE(driver::WaitUntil([&] { return run.dir.Exists("bak\\manual.obbak"); }));
    EXPECT_EQ(run.dir.Read("bak\\manual.obbak"), run.dir.Read("config.db"));

    char desktop[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOP, FALSE));
    // The export goes to the real desktop, outside the test's own folder, so the name must be
    // unique and the file is deleted at the end. The checks in between are EXPECTs, so a failure
    // there still reaches the deletion.
    const std::string name = UniqueName("exported");
    const std::string exported = std::string(desktop) + "\\" + name + ".obbak";
    driver::Click(settings.page, kExportButton);
    dialog = WaitForFileDialog(run.app->Pid());
    ASSERT_NE(dialog, nullptr);
    ChooseFile(dialog, name);  // the dialog adds ".obbak"
    EXPECT_TRUE(driver::WaitUntil([&] { return PathExists(exported); })) << exported;
    EXPECT_EQ(ReadFileBytes(exported), run.dir.Read("config.db"));
    DeleteFileA(exported.c_str());
}

TEST(SettingsE2E, RestoreOfATextFile_IsRefused_AndCancelChangesNothing) {
    Started run;
    ASSERT_NE(run.main, nullptr);
    SettingsWindow settings = OpenSettings(*run.app);
    ASSERT_NE(settings.page, nullptr);
    // Taken once the program is up and its settings window open, so that start-up's own writes to
    // the database are not mistaken for changes made by the restore.
    const std::string before = run.dir.Read("config.db");
    run.dir.Write("bak\\notes.obbak", "this is not a database\r\n");

    // Both buttons run the same restore; one is cancelled, the other is
    // given the text file.
    driver::Click(settings.page, kRestoreButton);
    HWND dialog = WaitForFileDialog(run.app->Pid());
    ASSERT_NE(dialog, nullptr) << "no open dialog";
    CancelFileDialog(dialog);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(run.app->process().Running()) << "a cancelled restore does not restart";

    driver::Click(settings.page, kImportButton);
    dialog = WaitForFileDialog(run.app->Pid());
    ASSERT_NE(dialog, nullptr);
    ChooseFile(dialog, "notes.obbak");  // found in "bak", where the dialog opens
    const std::string message = TakeMessage(run.app->Pid());
    EXPECT_NE(message.find("不是本程序的备份文件"), std::string::npos) << message;
    EXPECT_TRUE(run.app->process().Running());
    // config.obbak is the pending file that the next start takes in, as the following test shows.
    // Its absence means that the refused file will not be applied later either.
    EXPECT_FALSE(run.dir.Exists("config.obbak"));
    EXPECT_EQ(run.dir.Read("config.db"), before);
}

TEST(SettingsE2E, RestoreOfAnOlderBackup_AsksFirst_RelaunchesVisible_AndKeepsThePreRestoreData) {
    TempDir source("tikora_e_bk"), current("tikora_e_cur");
    const std::string backup = MakeBackup(source, "恢复的快捷方式");
    const std::string mine = MakeBackup(current, "当前的快捷方式");
    Started run("[basic]\r\nautorun=0\r\nautobak=1\r\n", mine);
    ASSERT_NE(run.main, nullptr);
    const std::string today = "bak\\" + TodayBackupStem() + ".obbak";
    ASSERT_TRUE(driver::WaitUntil([&] { return run.dir.Exists(today); })) << "the start's automatic backup";
    EXPECT_EQ(StoredShortcutNames(run.dir.File(today)), std::vector<std::string>{"当前的快捷方式"});
    ASSERT_TRUE(testsupport::CopyFileTo(backup, run.dir.File("bak\\chosen.obbak")));
    const std::string before = run.dir.Read("config.db");
    SettingsWindow settings = OpenSettings(*run.app);
    ASSERT_NE(settings.page, nullptr);

    // The question names both sides; "取消" changes nothing.
    driver::Click(settings.page, kImportButton);
    HWND dialog = WaitForFileDialog(run.app->Pid());
    ASSERT_NE(dialog, nullptr);
    ChooseFile(dialog, "chosen.obbak");  // found in "bak", where the dialog opens
    const std::string question = TakeMessage(run.app->Pid(), IDCANCEL);
    EXPECT_NE(question.find("所选文件：快捷键 1 个，定时任务 0 个"), std::string::npos) << question;
    EXPECT_NE(question.find("当前数据：快捷键 1 个，定时任务 0 个"), std::string::npos) << question;
    EXPECT_TRUE(run.app->process().Running()) << "a cancelled restore does not restart";
    EXPECT_FALSE(run.dir.Exists("config.obbak"));
    EXPECT_EQ(run.dir.Read("config.db"), before);

    driver::Click(settings.page, kRestoreButton);
    dialog = WaitForFileDialog(run.app->Pid());
    ASSERT_NE(dialog, nullptr);
    ChooseFile(dialog, "chosen.obbak");
    TakeMessage(run.app->Pid(), IDOK);
    DWORD code = 99;
    ASSERT_TRUE(run.app->process().WaitForExit(20000, &code)) << "the old copy must end";
    EXPECT_EQ(code, 0u);

    HWND fresh = WaitForRelaunchedCopy(run.app->Pid());
    ASSERT_NE(fresh, nullptr) << "no new visible copy";
    const DWORD freshPid = driver::WindowPid(fresh);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, freshPid);
    EXPECT_EQ(GetPriorityClass(process), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_FALSE(run.dir.Exists("config.obbak")) << "the new start took the pending file in";
    EXPECT_EQ(StoredShortcutNames(run.dir.File("config.db")), std::vector<std::string>{"恢复的快捷方式"})
        << "the running copy works on the restored data";
    EXPECT_TRUE(driver::WaitUntil([&] { return ShortcutNames(fresh) == std::vector<std::string>{"恢复的快捷方式"}; }))
        << "the restored rows are shown: " << testing::PrintToString(ShortcutNames(fresh));
    driver::SaveScreenshot(driver::ScreenshotPath("after_restore"));

    // The data from before the restore survives twice: in the day's
    // automatic backup, which the relaunch left alone, and in the file kept
    // by the restore itself.
    EXPECT_EQ(StoredShortcutNames(run.dir.File(today)), std::vector<std::string>{"当前的快捷方式"});
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(run.dir.File("bak\\before-restore-*.obbak").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << "no bak\\before-restore-*.obbak";
    FindClose(search);
    const std::string kept = run.dir.File(std::string("bak\\") + found.cFileName);
    EXPECT_EQ(StoredShortcutNames(kept), std::vector<std::string>{"当前的快捷方式"});
    // The old copy stopped as every exit does, its scheduler joined and its
    // state saved, before the new copy started and kept that file.
    EXPECT_EQ(StoredCount(kept, "scheduler_state"), 1);

    driver::Command(fresh, 32775);  // 退出
    if (process && WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
    if (process) CloseHandle(process);
}

// A restore brings back data, not the backup's memory of what was shown:
// the backup was taken before a reminder popped up, and the relaunched copy
// does not pop it up again.
TEST(SettingsE2E, RestoreOfABackupTakenBeforeAReminderShowed_DoesNotShowItAgain) {
    using namespace std::chrono;
    TempDir source("tikora_e_rem");
    int taskId = 0;
    const sys_seconds stopped = NowSeconds(RealClock()) - minutes(5);
    {
        CConfigStore store;
        store.Initialise(source.Path());
        // Due two minutes ago; the last copy stopped five minutes ago.
        const TimedTaskRecord task = testsupport::MarkerTask("晨会", "pop", testsupport::ExactTimeMinutesAgo(2),
                                                             "晨会的提醒", source.File("marks.txt"), "pop");
        ASSERT_EQ(store.AddTimedTask(task, &taskId), 1);
        CReminderJournal journal;
        ASSERT_TRUE(journal.Open(store.DatabasePath()));
        ASSERT_TRUE(journal.SaveLastExamined(stopped.time_since_epoch().count()));
    }
    Started run("", source.File("config.db"));
    ASSERT_NE(run.main, nullptr);
    // The backup holds the data as it was before the reminder showed.
    ASSERT_TRUE(testsupport::CopyFileTo(source.File("config.db"), run.dir.File("bak\\chosen.obbak")));
    auto missedPopup = [](DWORD pid) -> HWND {
        for (HWND w : driver::FindWindows({"#32770", "错过的提醒", pid, true}))
            if (driver::Item(w, IDC_REMINDER_TEXT)) return w;
        return nullptr;
    };
    ASSERT_TRUE(driver::WaitUntil([&] { return missedPopup(run.app->Pid()) != nullptr; }, 15000))
        << "the missed reminder did not show at start";

    SettingsWindow settings = OpenSettings(*run.app);
    ASSERT_NE(settings.page, nullptr);
    driver::Click(settings.page, kRestoreButton);
    HWND dialog = WaitForFileDialog(run.app->Pid());
    ASSERT_NE(dialog, nullptr);
    ChooseFile(dialog, "chosen.obbak");
    TakeMessage(run.app->Pid(), IDOK);
    ASSERT_TRUE(run.app->process().WaitForExit(20000)) << "the old copy must end";

    HWND fresh = WaitForRelaunchedCopy(run.app->Pid());
    ASSERT_NE(fresh, nullptr) << "no new visible copy";
    const DWORD freshPid = driver::WindowPid(fresh);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, freshPid);
    EXPECT_FALSE(run.dir.Exists("config.obbak")) << "the new start took the pending file in";
    Sleep(2500);  // its first pass, which would look back, comes at once
    EXPECT_EQ(missedPopup(freshPid), nullptr) << "the reminder this copy showed showed again";
    driver::SaveScreenshot(driver::ScreenshotPath("after_restore_no_reminder"));
    {
        // What the restored file remembers is this copy's: the reminder
        // shown, and a last examined second after the backup's.
        CReminderJournal journal;
        ASSERT_TRUE(journal.Open(run.dir.File("config.db")));
        const auto states = journal.TaskStates();
        EXPECT_EQ(states.count(taskId), 1u);
        EXPECT_GT(journal.LastExamined().value_or(0), stopped.time_since_epoch().count());
    }
    driver::Command(fresh, 32775);  // 退出
    if (process && WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
    if (process) CloseHandle(process);
}

TEST(SettingsE2E, Feedback_RefusesAnEmptySuggestion_AndSendsSuggestionPlusContact) {
    driver::AppDir dir;
    // fake_statistics takes the place of the program that sends feedback, and what it was called
    // with is read back from Orbstatistics.exe.args.txt.
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ToolPath("fake_statistics"), dir.File("Orbstatistics.exe")));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    HWND main = app.WaitForMainDialog();
    ASSERT_NE(main, nullptr);

    driver::Command(main, kFeedbackMenu);
    HWND feedback = WaitForDialogTitled("意见反馈", app.Pid());
    ASSERT_NE(feedback, nullptr);
    // 1115 is the contact box and 1114, filled further down, the suggestion. With the contact
    // alone, OK must refuse; the contact then stays and goes out with the second attempt.
    driver::Send(driver::Item(feedback, 1115), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("qq 10001"));
    driver::SaveScreenshot(driver::ScreenshotPath("feedback_dialog"));
    driver::Click(feedback, IDOK);
    EXPECT_EQ(TakeMessage(app.Pid()), "请填写意见及建议！");
    EXPECT_TRUE(driver::Visible(feedback)) << "the dialog stays open";
    EXPECT_EQ(driver::Text(driver::Item(feedback, 1115)), "qq 10001");

    driver::Send(driver::Item(feedback, 1114), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("希望支持皮肤"));
    driver::Click(feedback, IDOK);
    EXPECT_EQ(TakeMessage(app.Pid()), "谢谢您的反馈！");
    const std::string expected = "希望支持皮肤+qq 10001";
    // Each argument is logged as its length in bytes, a colon and the text. "feedback" gives
    // "arg=8:feedback"; the text here, at two bytes per Chinese character, has 12 + 1 + 8 = 21.
    // The length and the line end make the match cover the whole argument, not a part of a longer
    // one.
    const std::string wanted = "arg=" + std::to_string(expected.size()) + ":" + expected + "\n";
    EXPECT_TRUE(driver::WaitUntil([&] { return dir.Read("Orbstatistics.exe.args.txt").find(wanted) != std::string::npos; }))
        << dir.Read("Orbstatistics.exe.args.txt");
    EXPECT_NE(dir.Read("Orbstatistics.exe.args.txt").find("arg=8:feedback\n"), std::string::npos);

    driver::Command(main, kAboutMenu);
    HWND about = WaitForDialogTitled("关于 Tikora", app.Pid());
    ASSERT_NE(about, nullptr);
    driver::SaveScreenshot(driver::ScreenshotPath("about_box"));
    driver::Click(about, IDOK);
    // The about box has to be destroyed, while the settings window above merely has to leave the
    // screen.
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(about); }));
}

// The feedback on its way to a real receiver (packaging/report-receiver),
// which tests/e2e/report_receiver.sh starts on a loopback port with a
// certificate of its own CA, handing over where it listens, where a
// receiver is not, its CA and the file it writes the reports to.
namespace {
struct Receiver {
    std::string url;      // https://localhost:PORT
    std::string downUrl;  // the same with a port nobody listens on
    std::string caFile;   // the receiver's CA, for config.ini's cafile
    std::string out;      // one JSON line per report received
    bool ok() const { return !url.empty() && !downUrl.empty() && !caFile.empty() && !out.empty(); }
};

Receiver ReceiverFromEnvironment() {
    auto get = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return {get("TIKORA_RECEIVER_URL"), get("TIKORA_RECEIVER_DOWN_URL"), get("TIKORA_RECEIVER_CA"),
            get("TIKORA_RECEIVER_OUT")};
}

bool PointAt(const driver::AppDir& dir, const std::string& server, const std::string& caFile) {
    return dir.Write("config.ini", "[server]\r\nupdate=" + server + "\r\ncafile=" + caFile + "\r\n");
}

// The receiver's lines for `action` whose data is `utf8Data`.
int ReceivedReports(const Receiver& receiver, const std::string& action, const std::string& utf8Data) {
    const std::string lines = testsupport::ReadFileBytes(receiver.out);
    int count = 0;
    for (std::size_t start = 0; start < lines.size();) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(start, end - start);
        if (line.find("\"action\": \"" + action + "\"") != std::string::npos &&
            line.find("\"data\": \"" + utf8Data + "\"") != std::string::npos)
            ++count;
        start = end + 1;
    }
    return count;
}

// The bytes of the attachment `name` the receiver took with a report, or
// "<none>".
std::string ReceivedAttachment(const Receiver& receiver, const std::string& name) {
    const std::string lines = testsupport::ReadFileBytes(receiver.out);
    const std::size_t entry = lines.find("\"attachment\": \"" + name + "\"");
    if (entry == std::string::npos) return "<none>";
    const std::size_t start = lines.rfind('\n', entry) == std::string::npos ? 0 : lines.rfind('\n', entry) + 1;
    const std::string key = "{\"id\": \"";
    if (lines.compare(start, key.size(), key) != 0) return "<none>";
    const std::string id = lines.substr(start + key.size(), lines.find('"', start + key.size()) - start - key.size());
    return testsupport::ReadFileBytes(receiver.out + ".files\\" + id + "\\" + name);
}

// Runs the feedback dialog of `app` with `suggestion` (and "附上程序日志"
// ticked when `attachLog`) and returns what the program said after "提交".
std::string SubmitFeedback(driver::Tikora& app, const std::string& suggestion, bool attachLog = false) {
    HWND main = app.WaitForMainDialog();
    if (!main) return "<no main window>";
    driver::Command(main, kFeedbackMenu);
    HWND feedback = WaitForDialogTitled("意见反馈", app.Pid());
    if (!feedback) return "<no feedback dialog>";
    driver::Send(driver::Item(feedback, 1114), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(suggestion.c_str()));
    driver::Send(driver::Item(feedback, 1115), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("qq 10001"));
    if (attachLog) driver::Click(feedback, kAttachLogBox);
    driver::Click(feedback, IDOK);
    return TakeMessage(app.Pid());
}
}  // namespace

TEST(ReportReceiver, FeedbackAndTheOpenReport_ReachTheReceiverOverHttps) {
    const Receiver receiver = ReceiverFromEnvironment();
    if (!receiver.ok()) GTEST_SKIP() << "run by tests/e2e/report_receiver.sh";
    driver::AppDir dir;
    ASSERT_TRUE(testsupport::CopyFileTo(driver::BuildFile("Orbstatistics.exe"), dir.File("Orbstatistics.exe")));
    ASSERT_TRUE(PointAt(dir, receiver.url, receiver.caFile));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());

    EXPECT_EQ(SubmitFeedback(app, "希望支持皮肤 一", true), "谢谢您的反馈！");
    EXPECT_EQ(ReceivedReports(receiver, "feedback", AnsiToUtf8("希望支持皮肤 一+qq 10001")), 1)
        << testsupport::ReadFileBytes(receiver.out);
    // The log as it was at "提交": what the program wrote since comes after.
    const std::string attached = ReceivedAttachment(receiver, "Tikora.log");
    EXPECT_NE(attached.find("start: Tikora"), std::string::npos) << attached;
    EXPECT_EQ(dir.Read("Tikora.log").rfind(attached, 0), 0u) << attached;
    EXPECT_FALSE(dir.Exists("Orbstatistics.attachments")) << "nothing kept once sent";
    EXPECT_TRUE(driver::WaitUntil([&] { return ReceivedReports(receiver, "open", "") >= 1; }))
        << "the start's report";
    EXPECT_FALSE(dir.Exists("Orbstatistics.queue"));
    EXPECT_NE(dir.Read("Orbstatistics.log").find(AnsiToUtf8("已发送 feedback")), std::string::npos)
        << dir.Read("Orbstatistics.log");
}

TEST(ReportReceiver, FeedbackWithTheReceiverDown_IsKept_AndArrivesAtTheNextStart) {
    const Receiver receiver = ReceiverFromEnvironment();
    if (!receiver.ok()) GTEST_SKIP() << "run by tests/e2e/report_receiver.sh";
    driver::AppDir dir;
    ASSERT_TRUE(testsupport::CopyFileTo(driver::BuildFile("Orbstatistics.exe"), dir.File("Orbstatistics.exe")));
    const std::string utf8Report = AnsiToUtf8("希望支持皮肤 二+qq 10001");
    {
        ASSERT_TRUE(PointAt(dir, receiver.downUrl, receiver.caFile));
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        const std::string said = SubmitFeedback(app, "希望支持皮肤 二");
        EXPECT_EQ(said.rfind("谢谢您的反馈！\n", 0), 0u) << said;
        EXPECT_NE(said.find("下次启动"), std::string::npos) << said;
        EXPECT_TRUE(dir.Exists("Orbstatistics.queue"));
        EXPECT_EQ(ReceivedReports(receiver, "feedback", utf8Report), 0);
        driver::Command(app.MainDialog(), driver::Tikora::kExitCommand);
        EXPECT_TRUE(app.process().WaitForExit(20000));
    }
    ASSERT_TRUE(PointAt(dir, receiver.url, receiver.caFile));
    driver::Tikora again(dir);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(driver::WaitUntil([&] { return ReceivedReports(receiver, "feedback", utf8Report) == 1; }, 20000))
        << testsupport::ReadFileBytes(receiver.out);
    EXPECT_TRUE(driver::WaitUntil([&] { return !dir.Exists("Orbstatistics.queue"); })) << "sent, so no longer kept";
}
