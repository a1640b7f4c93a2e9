// The configuration store: start-up (creation, migration, version row,
// pending restore), the twelve data operations, and how it fails.
#include "storage/ConfigStore.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include "core/Helpers.h"
#include "tests/driver/TempDir.h"
#include "tests/storage/StoreTestSupport.h"
#include "core/VersionReader.h"

using namespace storetest;
using testsupport::TempDir;
using Rowset = std::vector<std::vector<std::string>>;

namespace {

// SQLite keeps a create statement as written, except for its first two
// words, which it writes in capitals.
std::string AsSqliteKeepsIt(const std::string& create) { return "CREATE TABLE" + create.substr(12); }

class StoreTest : public testing::Test {
protected:
    // The application folder holds the versioned tool as the program, so
    // the store reads a known version ("2, 5, 0, 17").
    void PlaceProgram(const char* tool = "tools/versioned.exe") {
        ASSERT_TRUE(testsupport::CopyFileTo(BuildFile(tool), dir.File("Orbqikey.exe"))) << BuildFile(tool);
    }
    // A database the way an older program left it: no ModeType, no version.
    void MakeOldDatabase(const std::string& file) {
        CppSQLite3DB db = OpenRaw(dir.File(file));
        db.ExecuteStatement(kShortcutTable);
        db.ExecuteStatement(kOldTaskTable);
        db.ExecuteStatement("insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type) values(?,?,?,?,?,?,?)",
                            {AnsiToUtf8("记事本"), "Ctrl + N", "2", "78", "notepad.exe", AnsiToUtf8("无"), AnsiToUtf8("文件")});
        db.ExecuteStatement(
            "insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType)"
            " values(?,?,?,?,?,?,?,?,?,?,?)",
            {AnsiToUtf8("早会"), "it's 9", "calc.exe", AnsiToUtf8("无"), AnsiToUtf8("文件"), "", "", "", "", "09:00:00",
             AnsiToUtf8("每日")});
    }
    void Initialise() { store.Initialise(dir.Path()); }

    TempDir dir{"tikora-store"};
    CConfigStore store;
};

}  // namespace

// ---- start-up ---------------------------------------------------------------

TEST_F(StoreTest, FreshStart_CreatesTheTablesFromTheirTemplates_AndOneVersionRow) {
    PlaceProgram();
    Initialise();
    EXPECT_EQ(store.InitialiseError(), "");
    EXPECT_EQ(store.DatabasePath(), dir.File("config.db"));
    CppSQLite3DB db = OpenRaw(dir.File("config.db"));
    EXPECT_EQ(Rows(db, "select name, sql from sqlite_master where type='table' and name not like 'sqlite_%' order by name"),
              (Rowset{{"config_info", AsSqliteKeepsIt(kShortcutTable)},
                      {"config_version", AsSqliteKeepsIt(kVersionTable)},
                      {"timer_info", AsSqliteKeepsIt(kTaskTable)}}));
    EXPECT_EQ(Rows(db, "select * from config_version"), (Rowset{{"2.5.0.17"}}));
    EXPECT_EQ(store.StoredVersion(), "2.5.0.17");
    EXPECT_EQ(store.VersionChanged(), 0);
    EXPECT_EQ(store.CurrentVersion(), "2.5.0.17");
}

TEST_F(StoreTest, WithoutAProgramFile_TheVersionIsEmpty) {
    Initialise();
    EXPECT_EQ(store.InitialiseError(), "");
    EXPECT_EQ(store.CurrentVersion(), "");
    CppSQLite3DB db = OpenRaw(dir.File("config.db"));
    EXPECT_EQ(Rows(db, "select * from config_version"), (Rowset{{""}}));
}

TEST_F(StoreTest, AnOldTaskTable_GetsModeTypeAtItsEnd_AndOldTasksReadAsEmptyMode) {
    PlaceProgram();
    MakeOldDatabase("config.db");
    Initialise();
    ASSERT_EQ(store.InitialiseError(), "");
    CppSQLite3DB db = OpenRaw(dir.File("config.db"));
    const auto columns = Columns(db, "timer_info");
    ASSERT_EQ(columns.size(), 13u);
    EXPECT_EQ(columns.back(), "ModeType");
    EXPECT_EQ(Rows(db, "select ModeType is null from timer_info"), (Rowset{{"1"}}));
    EXPECT_EQ(Rows(db, "select * from config_version"), (Rowset{{"2.5.0.17"}}));

    TimedTaskList tasks;
    store.LoadTimedTasks(tasks);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].Name, "早会");
    EXPECT_EQ(tasks[0].Comments, "it's 9");
    EXPECT_EQ(tasks[0].TimeType, TimeType::Daily);
    EXPECT_EQ(tasks[0].ModeType, "");
    ShortcutList shortcuts;
    store.LoadShortcuts(shortcuts);
    ASSERT_EQ(shortcuts.size(), 1u);
    EXPECT_EQ(shortcuts[0].Name, "记事本");

    // A second start finds the column and leaves the table alone.
    CConfigStore again;
    again.Initialise(dir.Path());
    EXPECT_EQ(again.InitialiseError(), "");
    EXPECT_EQ(Columns(db, "timer_info").size(), 13u);
}

TEST_F(StoreTest, AModeTypeColumnSpelledInOtherLetterCase_IsNotAddedTwice) {
    {
        CppSQLite3DB db = OpenRaw(dir.File("config.db"));
        db.ExecuteStatement(std::string(kOldTaskTable).replace(std::string(kOldTaskTable).size() - 1, 1,
                                                                 ",modetype varchar(255))"));
    }
    Initialise();
    EXPECT_EQ(store.InitialiseError(), "");
    CppSQLite3DB db = OpenRaw(dir.File("config.db"));
    EXPECT_EQ(Columns(db, "timer_info").size(), 13u);
}

TEST_F(StoreTest, AnotherStoredVersion_IsRewrittenToTheCurrentOne_AndNothingElseChanges) {
    PlaceProgram();
    MakeOldDatabase("config.db");
    {
        CppSQLite3DB db = OpenRaw(dir.File("config.db"));
        db.ExecuteStatement(kVersionTable);
        db.ExecuteStatement("insert into config_version (version) values ('0.9''beta')");
        db.ExecuteStatement("insert into config_version (version) values ('0.9')");
    }
    CppSQLite3DB db = OpenRaw(dir.File("config.db"));
    const Rowset shortcutsBefore = Rows(db, "select * from config_info");
    Initialise();
    ASSERT_EQ(store.InitialiseError(), "");
    EXPECT_EQ(Rows(db, "select * from config_version"), (Rowset{{"2.5.0.17"}, {"2.5.0.17"}}));
    EXPECT_EQ(Rows(db, "select * from config_info"), shortcutsBefore);
}

TEST_F(StoreTest, AnEmptiedVersionTable_GetsItsRowBack) {
    PlaceProgram();
    {
        CppSQLite3DB db = OpenRaw(dir.File("config.db"));
        db.ExecuteStatement(kVersionTable);
    }
    Initialise();
    CppSQLite3DB db = OpenRaw(dir.File("config.db"));
    EXPECT_EQ(Rows(db, "select * from config_version"), (Rowset{{"2.5.0.17"}}));
}

TEST_F(StoreTest, AVersionTextWithApostrophesAndSql_IsStoredAsPlainData) {
    PlaceProgram("tools/quoteversion.exe");
    const std::string version = "3.0');droptableconfig_info;--";
    Initialise();  // inserts the row
    ASSERT_EQ(store.InitialiseError(), "");
    {
        CppSQLite3DB db = OpenRaw(dir.File("config.db"));
        EXPECT_EQ(Rows(db, "select * from config_version"), (Rowset{{version}}));
        db.ExecuteStatement("update config_version set version = 'old'");
    }
    CConfigStore again;
    again.Initialise(dir.Path());  // updates the row
    EXPECT_EQ(again.InitialiseError(), "");
    CppSQLite3DB db = OpenRaw(dir.File("config.db"));
    EXPECT_EQ(Rows(db, "select * from config_version"), (Rowset{{version}}));
    EXPECT_TRUE(db.TableExists("config_info"));
}

// ---- pending restore ----------------------------------------------------------

TEST_F(StoreTest, APendingRestore_ReplacesTheDatabase_AndIsThenCreatedMigratedAndVersioned) {
    PlaceProgram();
    {
        CConfigStore current;  // today's data, which the restore replaces
        current.Initialise(dir.Path());
        ASSERT_EQ(current.AddShortcut(TrickyShortcut("今天的")), 1);
    }
    MakeOldDatabase("config.obbak");
    // A journal the replaced file left behind must not reach the restored one.
    ASSERT_TRUE(dir.Write("config.db-journal", "left over"));
    Initialise();
    EXPECT_EQ(store.InitialiseError(), "");
    EXPECT_EQ(store.RestoreError(), "");
    EXPECT_FALSE(PathExists(dir.File("config.obbak")));
    EXPECT_FALSE(PathExists(dir.File("config.db-journal")));
    ShortcutList shortcuts;
    store.LoadShortcuts(shortcuts);
    ASSERT_EQ(shortcuts.size(), 1u);
    EXPECT_EQ(shortcuts[0].Name, "记事本");
    CppSQLite3DB db = OpenRaw(dir.File("config.db"));
    EXPECT_EQ(Columns(db, "timer_info").back(), "ModeType");
    EXPECT_EQ(Rows(db, "select * from config_version"), (Rowset{{"2.5.0.17"}}));
}

TEST_F(StoreTest, APendingRestoreWithoutADatabase_BecomesTheDatabase) {
    MakeOldDatabase("config.obbak");
    Initialise();
    EXPECT_EQ(store.RestoreError(), "");
    EXPECT_FALSE(PathExists(dir.File("config.obbak")));
    EXPECT_EQ(store.ShortcutExists("记事本"), 1);
}

TEST_F(StoreTest, APendingFileThatIsNotOurDatabase_IsSetAside_AndTheOldDataStays) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> make;
    };
    const Case cases[] = {
        {"a text file", [](TempDir& d) { d.Write("config.obbak", "this is not a database\r\n"); }},
        {"an empty file", [](TempDir& d) { d.Write("config.obbak", ""); }},
        {"a folder", [](TempDir& d) { CreateDirectoryA(d.File("config.obbak").c_str(), nullptr); }},
        {"a database of another program",
         [](TempDir& d) { OpenRaw(d.File("config.obbak")).ExecuteStatement("create table other (x)"); }},
        {"a cut-off copy of a database",
         [](TempDir& d) {
             {
                 CppSQLite3DB db = OpenRaw(d.File("full.db"));
                 db.ExecuteStatement(kShortcutTable);
                 db.ExecuteStatement(kTaskTable);
                 for (int i = 0; i < 200; ++i)
                     db.ExecuteStatement("insert into config_info (Name) values (?)", {std::string(300, 'x') + std::to_string(i)});
             }
             const std::string bytes = d.Read("full.db");
             d.Write("config.obbak", bytes.substr(0, bytes.size() / 2));
         }},
    };
    PlaceProgram();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir fresh("tikora-store");
        ASSERT_TRUE(testsupport::CopyFileTo(dir.File("Orbqikey.exe"), fresh.File("Orbqikey.exe")));
        {
            CConfigStore current;
            current.Initialise(fresh.Path());
            ASSERT_EQ(current.AddShortcut(TrickyShortcut("保留")), 1);
        }
        const std::string before = fresh.Read("config.db");
        c.make(fresh);

        CConfigStore restarted;
        restarted.Initialise(fresh.Path());
        EXPECT_EQ(restarted.InitialiseError(), "");
        EXPECT_NE(restarted.RestoreError(), "");
        EXPECT_EQ(fresh.Read("config.db"), before);
        EXPECT_EQ(restarted.ShortcutExists("保留"), 1);
        EXPECT_FALSE(PathExists(fresh.File("config.obbak")));
        // Kept for the user under a name no later start picks up.
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA(fresh.File("config.obbak.rejected-*").c_str(), &found);
        EXPECT_NE(find, INVALID_HANDLE_VALUE);
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    }
}

TEST_F(StoreTest, ARestoreThatCannotBeMoved_LeavesTheOldDatabaseAndTriesAgainNextStart) {
    {
        CConfigStore current;
        current.Initialise(dir.Path());
        ASSERT_EQ(current.AddShortcut(TrickyShortcut("保留")), 1);
    }
    MakeOldDatabase("config.obbak");
    {
        // Another program holds config.db open without sharing deletion.
        HANDLE holder = CreateFileA(dir.File("config.db").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        CConfigStore blocked;
        blocked.Initialise(dir.Path());
        CloseHandle(holder);
        EXPECT_NE(blocked.RestoreError(), "");
        EXPECT_EQ(blocked.ShortcutExists("保留"), 1);
        EXPECT_TRUE(PathExists(dir.File("config.obbak")));
    }
    Initialise();
    EXPECT_EQ(store.RestoreError(), "");
    EXPECT_EQ(store.ShortcutExists("保留"), 0);
    EXPECT_EQ(store.ShortcutExists("记事本"), 1);
}

// ---- shortcuts ----------------------------------------------------------------

TEST_F(StoreTest, AShortcutWithChineseApostrophesAndPercentSigns_RoundTripsThroughEveryOperation) {
    Initialise();
    ShortcutRecord added = TrickyShortcut("打开'记事本' 100%");
    ASSERT_EQ(store.AddShortcut(added), 1);
    EXPECT_EQ(store.ShortcutExists(added.Name), 1);

    // The file holds UTF-8, column by column in the record's order.
    {
        CppSQLite3DB db = OpenRaw(dir.File("config.db"));
        EXPECT_EQ(Rows(db, "select Name,HotKeyName,Mod,VirtKey,Execute,Value,Type from config_info"),
                  (Rowset{{AnsiToUtf8(added.Name), added.HotKeyName, "3", "78", AnsiToUtf8(added.Execute),
                           AnsiToUtf8(added.Value), AnsiToUtf8(LinkType::File)}}));
    }
    ShortcutRecord got;
    store.GetShortcut(added.Name, got);
    EXPECT_GT(got.id, 0);
    added.id = got.id;
    EXPECT_EQ(got, added);

    ShortcutRecord edited = added;
    edited.HotKeyName = "Ctrl + Shift + 全";
    edited.Execute = "http://例子.cn/?q=100%25&x='1'";
    edited.Type = LinkType::Web;
    ASSERT_EQ(store.UpdateShortcut(edited), 1);
    ShortcutList all;
    store.LoadShortcuts(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], edited);

    ASSERT_EQ(store.DeleteShortcut(added.Name), 1);
    EXPECT_EQ(store.ShortcutExists(added.Name), 0);
}

TEST_F(StoreTest, ShortcutOperationsOnNamesThatMatchNothing_ChangeNothing) {
    Initialise();
    ASSERT_EQ(store.AddShortcut(TrickyShortcut("Notes")), 1);
    ShortcutRecord stranger = TrickyShortcut("Nobody");
    stranger.Execute = "changed";
    // An edit that reaches no row did not happen, so it is a failure; a
    // delete of a row that is gone already leaves what was asked for.
    EXPECT_EQ(store.UpdateShortcut(stranger), 0);
    EXPECT_NE(store.LastFailure(), "");
    EXPECT_EQ(store.DeleteShortcut("Nobody"), 1);
    ShortcutRecord untouched = TrickyShortcut("as it was");
    untouched.id = 77;
    ShortcutRecord record = untouched;
    store.GetShortcut("Nobody", record);
    EXPECT_EQ(record, untouched);
    // Names compare exactly: other letter case, blanks or width are other names.
    for (const char* other : {"notes", "NOTES", "Notes ", " Notes", "Ｎotes", "Note%", "Note_"})
        EXPECT_EQ(store.ShortcutExists(other), 0) << other;
    ShortcutList all;
    store.LoadShortcuts(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Execute, TrickyShortcut("Notes").Execute);
}

TEST_F(StoreTest, LoadingAppendsInRowOrder_AndGetTakesTheLastOfTwinRows) {
    Initialise();
    ShortcutRecord first = TrickyShortcut("twin");
    ShortcutRecord second = first;
    second.Execute = "second.exe";
    ASSERT_EQ(store.AddShortcut(first), 1);
    ASSERT_EQ(store.AddShortcut(TrickyShortcut("other")), 1);
    ASSERT_EQ(store.AddShortcut(second), 1);  // the schema does not forbid twins
    ShortcutRecord got;
    store.GetShortcut("twin", got);
    EXPECT_EQ(got.Execute, "second.exe");

    ShortcutList list{TrickyShortcut("already in memory")};
    store.LoadShortcuts(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].Name, "already in memory");
    EXPECT_EQ(list[1].Name, "twin");
    EXPECT_EQ(list[2].Name, "other");
    EXPECT_EQ(list[3].Execute, "second.exe");
    EXPECT_LT(list[1].id, list[2].id);
    EXPECT_LT(list[2].id, list[3].id);
}

TEST_F(StoreTest, EmptyTextsAreStoredAsEmpty_NotNull) {
    Initialise();
    ASSERT_EQ(store.AddShortcut(ShortcutRecord{0, "bare", "", "", "", "", "", ""}), 1);
    ASSERT_EQ(store.AddTimedTask(TimedTaskRecord{0, "bare"}), 1);
    CppSQLite3DB db = OpenRaw(dir.File("config.db"));
    EXPECT_EQ(Rows(db, "select count(*) from config_info where HotKeyName is null or Type is null"), (Rowset{{"0"}}));
    EXPECT_EQ(Rows(db, "select count(*) from timer_info where ModeType is null or Comments is null"), (Rowset{{"0"}}));
}

// ---- timed tasks ----------------------------------------------------------------

TEST_F(StoreTest, ATimedTaskWithChineseApostrophesAndPercentSigns_RoundTripsThroughEveryOperation) {
    Initialise();
    TimedTaskRecord added = TrickyTask("提醒'喝水' 50%");
    ASSERT_EQ(store.AddTimedTask(added), 1);
    EXPECT_EQ(store.TimedTaskExists(added.Name), 1);
    {
        CppSQLite3DB db = OpenRaw(dir.File("config.db"));
        EXPECT_EQ(Rows(db, "select Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType,ModeType"
                           " from timer_info"),
                  (Rowset{{AnsiToUtf8(added.Name), AnsiToUtf8(added.Comments), added.Execute, AnsiToUtf8("无"),
                           AnsiToUtf8("网址"), "2024", "12", "31", "1,5", "09:30:00", AnsiToUtf8("每周"), "executepop"}}));
    }
    TimedTaskRecord got;
    store.GetTimedTask(added.Name, got);
    added.id = got.id;
    EXPECT_EQ(got, added);

    // A new link type is stored together with the new link.
    TimedTaskRecord edited = added;
    edited.Execute = "D:\\资料\\周报.xls";
    edited.Type = LinkType::File;
    edited.TimeType = TimeType::Exact;
    edited.ModeType = ModeType::Pop;
    ASSERT_EQ(store.UpdateTimedTask(edited), 1);
    TimedTaskList all;
    store.LoadTimedTasks(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], edited);

    EXPECT_EQ(store.DeleteTimedTask("no such task"), 1);
    EXPECT_EQ(store.TimedTaskExists(added.Name), 1);
    ASSERT_EQ(store.DeleteTimedTask(added.Name), 1);
    EXPECT_EQ(store.TimedTaskExists(added.Name), 0);
    TimedTaskRecord untouched = TrickyTask("kept");
    TimedTaskRecord record = untouched;
    store.GetTimedTask(added.Name, record);
    EXPECT_EQ(record, untouched);
}

TEST_F(StoreTest, ARowShorterThanTheRecord_IsNotAddedHalfRead) {
    {
        CppSQLite3DB db = OpenRaw(dir.File("config.db"));
        db.ExecuteStatement("create table config_info (id INTEGER PRIMARY KEY AUTOINCREMENT, Name varchar(255))");
        db.ExecuteStatement("insert into config_info (Name) values ('short')");
    }
    Initialise();
    ShortcutList list;
    store.LoadShortcuts(list);
    EXPECT_TRUE(list.empty());
    ShortcutRecord record = TrickyShortcut("as it was");
    store.GetShortcut("short", record);
    EXPECT_EQ(record, TrickyShortcut("as it was"));
}

// ---- failures ---------------------------------------------------------------------

namespace {

// Every operation gives its failure value and shows nothing.
void ExpectEveryOperationFails(CConfigStore& store) {
    EXPECT_EQ(store.AddShortcut(TrickyShortcut("x")), 0);
    EXPECT_EQ(store.UpdateShortcut(TrickyShortcut("x")), 0);
    EXPECT_EQ(store.DeleteShortcut("x"), 0);
    EXPECT_EQ(store.ShortcutExists("x"), 0);
    EXPECT_EQ(store.AddTimedTask(TrickyTask("x")), 0);
    EXPECT_EQ(store.UpdateTimedTask(TrickyTask("x")), 0);
    EXPECT_EQ(store.DeleteTimedTask("x"), 0);
    EXPECT_EQ(store.TimedTaskExists("x"), 0);
    ShortcutList shortcuts;
    store.LoadShortcuts(shortcuts);
    EXPECT_TRUE(shortcuts.empty());
    TimedTaskList tasks;
    store.LoadTimedTasks(tasks);
    EXPECT_TRUE(tasks.empty());
    ShortcutRecord shortcut = TrickyShortcut("kept");
    store.GetShortcut("x", shortcut);
    EXPECT_EQ(shortcut, TrickyShortcut("kept"));
    TimedTaskRecord task = TrickyTask("kept");
    store.GetTimedTask("x", task);
    EXPECT_EQ(task, TrickyTask("kept"));
    EXPECT_EQ(store.StoredVersion(), "");
}

}  // namespace

TEST(StoreFailures, AStoreNeverInitialised_FailsEveryOperation) {
    CConfigStore store;
    ExpectEveryOperationFails(store);
}

TEST(StoreFailures, AFolderThatCannotHoldTheDatabase_IsRecorded_AndEveryOperationFails) {
    TempDir dir("tikora-store");
    CConfigStore store;
    store.Initialise(dir.File("no such folder"));
    EXPECT_NE(store.InitialiseError().find("无法打开数据库文件"), std::string::npos) << store.InitialiseError();
    EXPECT_FALSE(PathExists(dir.File("no such folder")));
    ExpectEveryOperationFails(store);
}

TEST(StoreFailures, AFileThatIsNotADatabase_IsRecorded_LeftUnchanged_AndEveryOperationFails) {
    TempDir dir("tikora-store");
    const std::string text = "not a database, but somebody's notes\r\n" + std::string(5000, 'n');
    ASSERT_TRUE(dir.Write("config.db", text));
    CConfigStore store;
    store.Initialise(dir.Path());
    EXPECT_NE(store.InitialiseError().find("文件不是数据库"), std::string::npos) << store.InitialiseError();
    ExpectEveryOperationFails(store);
    EXPECT_EQ(dir.Read("config.db"), text);
}

TEST(StoreFailures, ADatabaseThatCannotBeRead_IsRecorded_AndEveryOperationFails) {
    TempDir dir("tikora-store");
    {
        CConfigStore first;
        first.Initialise(dir.Path());
        ASSERT_EQ(first.AddShortcut(TrickyShortcut("x")), 1);
    }
    // Another program holds the file and shares nothing.
    HANDLE holder = CreateFileA(dir.File("config.db").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    CConfigStore store;
    store.Initialise(dir.Path());
    EXPECT_NE(store.InitialiseError(), "");
    ExpectEveryOperationFails(store);
    CloseHandle(holder);
}

TEST(StoreFailures, AReadOnlyDatabase_IsRecorded_ButStillLoads) {
    TempDir dir("tikora-store");
    {
        CConfigStore first;
        first.Initialise(dir.Path());
        ASSERT_EQ(first.AddShortcut(TrickyShortcut("kept")), 1);
    }
    ASSERT_TRUE(SetFileAttributesA(dir.File("config.db").c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE probe = CreateFileA(dir.File("config.db").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        SetFileAttributesA(dir.File("config.db").c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "the read-only attribute does not stop writing here (Wine run by root)";
    }
    CConfigStore store;
    store.Initialise(dir.Path());
    EXPECT_NE(store.InitialiseError(), "");
    ShortcutList list;
    store.LoadShortcuts(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, "kept");
    EXPECT_EQ(store.AddShortcut(TrickyShortcut("new")), 0);
    SetFileAttributesA(dir.File("config.db").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(StoreFailures, AnInitialiseThatWorks_ClearsAnEarlierFailure) {
    TempDir dir("tikora-store");
    CConfigStore store;
    store.Initialise(dir.File("missing"));
    ASSERT_NE(store.InitialiseError(), "");
    store.Initialise(dir.Path());
    EXPECT_EQ(store.InitialiseError(), "");
    EXPECT_EQ(store.AddShortcut(TrickyShortcut("x")), 1);
}

// ---- COM -------------------------------------------------------------------------------

TEST(StoreCom, TheStoreKeepsASingleThreadedApartmentForItsLifetime) {
    {
        CConfigStore store;
        // The thread is already a single-threaded apartment: asking for a
        // multi-threaded one is refused.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    }
    // Released again with the store.
    const HRESULT after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(after, S_OK);
    if (SUCCEEDED(after)) CoUninitialize();
}
