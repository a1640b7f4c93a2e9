// What the store does so that nothing a user has is lost: rows addressed by
// their id, edits that write only what changed, restores that keep the data
// they replace and leave no old journal behind, a locked or damaged
// database told at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "storage/Backup.h"
#include "storage/ConfigStore.h"
#include "storage/DatabaseCheck.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/driver/TempDir.h"
#include "tests/storage/StoreTestSupport.h"

using namespace storetest;
using testsupport::InjectedFailure;
using testsupport::TempDir;

namespace {

// Two names that differ only in a character outside code page 936, as
// another tool could have stored them: both read as "a?" here.
const std::string kSmile = "a\xF0\x9F\x98\x80";   // a😀, UTF-8
const std::string kGrin = "a\xF0\x9F\x98\x81";    // a😁
const std::string kRocket = "\xF0\x9F\x9A\x80";   // 🚀

std::vector<std::vector<std::string>> RowsOf(const std::string& path, const std::string& sql) {
    CppSQLite3DB db = OpenRaw(path);
    return Rows(db, sql);
}

class StoreSafety : public testing::Test {
protected:
    void SetUp() override {
        store.Initialise(dir.Path());
        ASSERT_EQ(store.InitialiseError(), "");
    }
    std::string db() const { return dir.File("config.db"); }
    // Stores two shortcuts and a task whose texts SQLite holds as UTF-8
    // beyond code page 936, written beside the program as another tool does.
    void StoreTwins() {
        CppSQLite3DB raw = OpenRaw(db());
        for (const std::string& name : {kSmile, kGrin})
            raw.ExecuteStatement("insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type) values(?,?,?,?,?,?,?)",
                                 {name, "Ctrl + F9", "2", "120", "notepad.exe", AnsiToUtf8(kNoParameters), AnsiToUtf8(LinkType::File)});
        raw.ExecuteStatement(
            "insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType,ModeType)"
            " values(?,?,?,?,?,?,?,?,?,?,?,?)",
            {"launch", "go " + kRocket, "calc.exe", AnsiToUtf8(kNoParameters), AnsiToUtf8(LinkType::File), "", "", "", "",
             "09:00:00", AnsiToUtf8(TimeType::Daily), ModeType::Pop});
    }

    TempDir dir{"tikora-safe"};
    CConfigStore store;
};

}  // namespace

// ---- rows by id ----------------------------------------------------------------

TEST_F(StoreSafety, TwoRowsThatReadAlike_AreTwoRows_DeletingOneLeavesTheOther) {
    StoreTwins();
    ShortcutList list;
    ASSERT_EQ(store.LoadShortcuts(list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, list[1].Name) << "both read alike in the ANSI code page";
    EXPECT_NE(list[0].id, list[1].id);

    ASSERT_EQ(store.DeleteShortcut(list[0].id), 1);
    EXPECT_EQ(RowsOf(db(), "select Name from config_info"), (std::vector<std::vector<std::string>>{{kGrin}}));
    // A row that is gone already: what was asked for holds.
    EXPECT_EQ(store.DeleteShortcut(list[0].id), 1);
}

TEST_F(StoreSafety, AnUnchangedSave_LeavesTheStoredTextByteForByte_AndAnEditWritesOnlyWhatChanged) {
    StoreTwins();
    const auto before = RowsOf(db(), "select * from timer_info");
    TimedTaskList tasks;
    ASSERT_EQ(store.LoadTimedTasks(tasks), 1);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].Comments.find(kRocket), std::string::npos) << "read through the ANSI code page";

    TimedTaskRecord same = tasks[0];
    ASSERT_EQ(store.UpdateTimedTask(tasks[0], same), 1);
    EXPECT_EQ(RowsOf(db(), "select * from timer_info"), before);

    TimedTaskRecord edited = tasks[0];
    edited.ExactTime = "10:15:00";
    ASSERT_EQ(store.UpdateTimedTask(tasks[0], edited), 1);
    const auto after = RowsOf(db(), "select Comments, ExactTime from timer_info");
    EXPECT_EQ(after, (std::vector<std::vector<std::string>>{{"go " + kRocket, "10:15:00"}}));

    ShortcutList shortcuts;
    store.LoadShortcuts(shortcuts);
    ShortcutRecord rekeyed = shortcuts[1];
    rekeyed.VirtKey = "121";
    ASSERT_EQ(store.UpdateShortcut(shortcuts[1], rekeyed), 1);
    EXPECT_EQ(RowsOf(db(), "select Name, VirtKey from config_info order by id"),
              (std::vector<std::vector<std::string>>{{kSmile, "120"}, {kGrin, "121"}}));
}

TEST_F(StoreSafety, AnEditOfARowThatIsGone_Fails_AndSaysWhy) {
    ShortcutRecord record = TrickyShortcut("gone");
    int id = 0;
    ASSERT_EQ(store.AddShortcut(record, &id), 1);
    ASSERT_GT(id, 0);
    record.id = id;
    ASSERT_EQ(store.DeleteShortcut(id), 1);
    ShortcutRecord edited = record;
    edited.Execute = "other.exe";
    EXPECT_EQ(store.UpdateShortcut(record, edited), 0);
    EXPECT_NE(store.LastFailure(), "");
    EXPECT_EQ(store.UpdateShortcut(record, record), 0) << "nothing to write, but no row either";
    EXPECT_EQ(store.UpdateShortcut(edited), 0);
    TimedTaskRecord task = TrickyTask("gone too");
    task.id = 4242;
    EXPECT_EQ(store.UpdateTimedTask(task), 0);
}

TEST_F(StoreSafety, AddsReportTheNewRowsId) {
    int first = 0, second = 0, task = 0;
    ASSERT_EQ(store.AddShortcut(TrickyShortcut("one"), &first), 1);
    ASSERT_EQ(store.AddShortcut(TrickyShortcut("two"), &second), 1);
    ASSERT_EQ(store.AddTimedTask(TrickyTask("three"), &task), 1);
    EXPECT_GT(second, first);
    ShortcutList list;
    store.LoadShortcuts(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, first);
    EXPECT_EQ(list[1].id, second);
    TimedTaskList tasks;
    store.LoadTimedTasks(tasks);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].id, task);
}

// ---- a locked database ------------------------------------------------------------

namespace {
// Another connection holding the database with BEGIN EXCLUSIVE, as the
// sqlite3 shell does, until it goes.
struct ExclusiveHolder {
    explicit ExclusiveHolder(const std::string& path) : db(OpenRaw(path)) { db.ExecuteStatement("begin exclusive"); }
    ~ExclusiveHolder() {
        try {
            db.ExecuteStatement("rollback");
        } catch (...) {
        }
    }
    CppSQLite3DB db;
};

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

TEST_F(StoreSafety, ALockedDatabase_FailsWithinSeconds_SaysSo_AndKeepsTheRow) {
    int id = 0;
    ASSERT_EQ(store.AddShortcut(TrickyShortcut("kept"), &id), 1);
    std::optional<ExclusiveHolder> holder(std::in_place, db());
    int deleted = -1;
    const double seconds = SecondsOf([&] { deleted = store.DeleteShortcut(id); });
    EXPECT_EQ(deleted, 0);
    EXPECT_LT(seconds, 5.0);
    EXPECT_NE(store.LastFailure().find("锁定"), std::string::npos) << store.LastFailure();
    ShortcutList list;
    EXPECT_EQ(store.LoadShortcuts(list), 0) << "a load that could not read is not whole";
    holder.reset();
    EXPECT_EQ(store.ShortcutExists("kept"), 1);
}

TEST(StoreStart, ALockedDatabaseAtStart_IsToldWithinSeconds) {
    TempDir dir("tikora-safe");
    {
        CConfigStore first;
        first.Initialise(dir.Path());
        ASSERT_EQ(first.AddShortcut(TrickyShortcut("kept")), 1);
    }
    ExclusiveHolder holder(dir.File("config.db"));
    CConfigStore store;
    const double seconds = SecondsOf([&] { store.Initialise(dir.Path()); });
    EXPECT_LT(seconds, 5.0);
    EXPECT_FALSE(store.DatabaseReady());
    EXPECT_NE(store.InitialiseError().find("锁定"), std::string::npos) << store.InitialiseError();
}

// ---- what start-up finds --------------------------------------------------------------

namespace {
// A store's database with `rows` shortcuts, copied to `path`.
std::string GoodDatabase(int rows) {
    TempDir source("tikora-good");
    {
        CConfigStore store;
        store.Initialise(source.Path());
        for (int i = 0; i < rows; ++i) store.AddShortcut(TrickyShortcut("s" + std::to_string(i)));
    }
    return source.Read("config.db");
}

void SetWriteTime(const std::string& path, int minutesAgo) {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart -= static_cast<ULONGLONG>(minutesAgo) * 60 * 10000000;
    FILETIME when{t.LowPart, t.HighPart};
    SetFileTime(file, nullptr, nullptr, &when);
    CloseHandle(file);
}
}  // namespace

TEST(StoreStart, AnEmptyOrDamagedDatabase_IsTold_NamingTheNewestGoodBackup) {
    const std::string good = GoodDatabase(30);
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
        bool created;
    } cases[] = {
        {"a zero-byte file", "", "0 字节", true},
        {"a file cut inside its last page", good.substr(0, good.size() - 700), "已损坏", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("tikora-safe");
        CreateDirectoryA(dir.File("bak").c_str(), nullptr);
        ASSERT_TRUE(dir.Write("bak\\ob_20240101.obbak", good));
        SetWriteTime(dir.File("bak\\ob_20240101.obbak"), 120);
        ASSERT_TRUE(dir.Write("bak\\ob_20240102.obbak", good.substr(0, 5000)));  // newer, but damaged
        SetWriteTime(dir.File("bak\\ob_20240102.obbak"), 60);
        ASSERT_TRUE(dir.Write("config.db", c.bytes));
        CConfigStore store;
        store.Initialise(dir.Path());
        EXPECT_EQ(store.CreatedDatabase(), c.created);
        EXPECT_NE(store.StartNotice().find(c.says), std::string::npos) << store.StartNotice();
        EXPECT_NE(store.StartNotice().find("ob_20240101.obbak"), std::string::npos) << store.StartNotice();
        EXPECT_EQ(store.StartNotice().find("ob_20240102.obbak"), std::string::npos) << store.StartNotice();
    }
    // A good database, or a first start with nothing to lose, says nothing.
    TempDir first("tikora-safe");
    CConfigStore fresh;
    fresh.Initialise(first.Path());
    EXPECT_TRUE(fresh.CreatedDatabase());
    EXPECT_EQ(fresh.StartNotice(), "");
    CConfigStore again;
    again.Initialise(first.Path());
    EXPECT_FALSE(again.CreatedDatabase());
    EXPECT_EQ(again.StartNotice(), "");
}

// ---- a damaged or foreign database -----------------------------------------------------

namespace {
// Ours, with a table of another program's beside them.
std::string OursBesideForeign(int rows) {
    TempDir source("tikora-foreign");
    {
        CConfigStore store;
        store.Initialise(source.Path());
        for (int i = 0; i < rows; ++i) store.AddShortcut(TrickyShortcut("s" + std::to_string(i)));
    }
    OpenRaw(source.File("config.db")).ExecuteStatement("create table notes (body TEXT)");
    return source.Read("config.db");
}
// A copy cut inside its last page, as an interrupted copy leaves it.
std::string CutDatabase() {
    const std::string good = GoodDatabase(30);
    return good.substr(0, good.size() - 700);
}
// A page in the middle scribbled over: the file opens, and the check fails.
std::string ScribbledDatabase() {
    std::string bytes = GoodDatabase(60);
    bytes.replace(bytes.size() / 2, 3000, std::string(3000, 'x'));
    return bytes;
}
}  // namespace

TEST(StoreGuard, ADamagedOrForeignDatabase_IsOnlyRead_EveryWriteRefuses_AndItsBytesStay) {
    using Guard = CConfigStore::WriteGuard;
    const struct {
        const char* what;
        std::string bytes;
        Guard guard;
        const char* says;
        std::size_t shortcuts;  // rows that still read
    } cases[] = {
        {"a file cut inside its last page", CutDatabase(), Guard::Damaged, "已损坏", 0},
        {"a page scribbled over", ScribbledDatabase(), Guard::Damaged, "已损坏", 0},
        {"another program's file", ForeignDatabase(), Guard::Foreign, "notes", 0},
        {"ours beside another program's table", OursBesideForeign(2), Guard::Foreign, "notes", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("tikora-safe");
        ASSERT_TRUE(dir.Write("config.db", c.bytes));
        {
            CConfigStore store;
            store.Initialise(dir.Path());
            EXPECT_EQ(store.Guard(), c.guard);
            EXPECT_TRUE(store.DatabaseReady());
            EXPECT_EQ(store.InitialiseError(), "");
            EXPECT_NE(store.StartNotice().find(c.says), std::string::npos) << store.StartNotice();
            EXPECT_NE(store.StartNotice().find("只读取"), std::string::npos) << store.StartNotice();
            EXPECT_TRUE(store.db.IsReadOnly()) << "opened read-only";

            ShortcutList shortcuts;
            TimedTaskList tasks;
            store.LoadShortcuts(shortcuts);
            EXPECT_EQ(store.LoadTimedTasks(tasks), 1) << "nothing to read is no failure";
            if (c.shortcuts) {
                EXPECT_EQ(shortcuts.size(), c.shortcuts);
            }
            ShortcutRecord first = shortcuts.empty() ? TrickyShortcut("s0") : shortcuts.front();
            first.id = first.id ? first.id : 1;

            // Every write path refuses, and says why.
            int id = -1;
            const std::vector<std::pair<const char*, std::function<int()>>> writes = {
                {"AddShortcut", [&] { return store.AddShortcut(TrickyShortcut("new"), &id); }},
                {"UpdateShortcut", [&] { return store.UpdateShortcut(first); }},
                {"UpdateShortcut by change",
                 [&] {
                     ShortcutRecord after = first;
                     after.Execute = "changed.exe";
                     return store.UpdateShortcut(first, after);
                 }},
                {"DeleteShortcut by name", [&] { return store.DeleteShortcut(first.Name); }},
                {"DeleteShortcut by id", [&] { return store.DeleteShortcut(first.id); }},
                {"AddTimedTask", [&] { return store.AddTimedTask(TrickyTask("new")); }},
                {"UpdateTimedTask", [&] { return store.UpdateTimedTask(TrickyTask("t")); }},
                {"DeleteTimedTask by name", [&] { return store.DeleteTimedTask("t"); }},
                {"DeleteTimedTask by id", [&] { return store.DeleteTimedTask(1); }},
            };
            for (const auto& [name, write] : writes) {
                EXPECT_EQ(write(), 0) << name;
                EXPECT_NE(store.LastFailure().find("只能读取"), std::string::npos) << name << ": " << store.LastFailure();
            }
            EXPECT_EQ(id, -1);
            // The connection itself refuses too.
            EXPECT_THROW(store.db.ExecuteStatement("create table x (y)"), Corvane::Kernel::DB::CppSQLite3Exception);
        }
        EXPECT_EQ(dir.Read("config.db"), c.bytes) << "byte for byte";
        EXPECT_FALSE(PathExists(dir.File("config.db-journal")));
    }
}

TEST(StoreGuard, StartEmpty_SetsTheFileAsideUnderItsKind_WithItsJournal_AndOpensAnEmptyWorkingDatabase) {
    using Guard = CConfigStore::WriteGuard;
    const struct {
        const char* what;
        std::string bytes;
        const char* kind;
    } cases[] = {
        {"damaged", CutDatabase(), ".damaged-"},
        {"foreign", ForeignDatabase(), ".foreign-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("tikora-safe");
        ASSERT_TRUE(dir.Write("config.db", c.bytes));
        const std::string journal(512, 'j');  // what another program left beside its file
        ASSERT_TRUE(dir.Write("config.db-wal", journal));
        CConfigStore store;
        store.Initialise(dir.Path());
        ASSERT_NE(store.Guard(), Guard::Writable);
        std::string why;
        ASSERT_TRUE(store.StartEmpty(&why)) << why;

        const std::string aside = store.SetAside();
        EXPECT_NE(aside.find(std::string("config.db") + c.kind), std::string::npos) << aside;
        EXPECT_EQ(testsupport::ReadFileBytes(aside), c.bytes) << "kept, never deleted";
        EXPECT_EQ(testsupport::ReadFileBytes(aside + "-wal"), journal) << "its journal goes along";
        EXPECT_FALSE(PathExists(dir.File("config.db-wal")));

        EXPECT_EQ(store.Guard(), Guard::Writable);
        EXPECT_EQ(store.InitialiseError(), "");
        EXPECT_EQ(store.StartNotice(), "") << "the user chose this";
        ShortcutList shortcuts;
        EXPECT_EQ(store.LoadShortcuts(shortcuts), 1);
        EXPECT_TRUE(shortcuts.empty());
        EXPECT_EQ(store.AddShortcut(TrickyShortcut("new")), 1);
        EXPECT_EQ(store.StartEmpty(&why), false) << "a working database stays";
    }
}

TEST(StoreGuard, StartEmptyThatCannotRename_KeepsTheFileWhereItIs_StillOnlyRead) {
    TempDir dir("tikora-safe");
    const std::string bytes = ForeignDatabase();
    ASSERT_TRUE(dir.Write("config.db", bytes));
    CConfigStore store;
    store.Initialise(dir.Path());
    std::string why;
    {
        InjectedFailure<&::MoveFileExA> moves{"MoveFileExA", ERROR_ACCESS_DENIED};
        EXPECT_FALSE(store.StartEmpty(&why));
    }
    EXPECT_NE(why.find("无法将"), std::string::npos) << why;
    EXPECT_EQ(store.Guard(), CConfigStore::WriteGuard::Foreign);
    EXPECT_EQ(store.SetAside(), "");
    EXPECT_EQ(dir.Read("config.db"), bytes);
    EXPECT_EQ(store.AddShortcut(TrickyShortcut("new")), 0);
}

TEST(StoreGuard, ARestoreOverADamagedDatabase_KeepsItsBytesExactly) {
    TempDir dir("tikora-safe");
    const std::string damaged = CutDatabase();
    ASSERT_TRUE(dir.Write("config.db", damaged));
    ASSERT_TRUE(dir.Write("config.obbak", GoodDatabase(1)));
    CConfigStore store;
    store.Initialise(dir.Path());
    ASSERT_TRUE(store.RestoredDatabase()) << store.RestoreError();
    EXPECT_EQ(store.Guard(), CConfigStore::WriteGuard::Writable);
    EXPECT_EQ(testsupport::ReadFileBytes(store.KeptBeforeRestore()), damaged);
}

// ---- restores ---------------------------------------------------------------------------

namespace {
// Records the order of the calls a restore makes, as names with the file's
// last path part; fails none.
struct CallLog {
    std::vector<std::string> calls;
    static std::string Leaf(LPCSTR path) {
        const std::string text = path ? path : "";
        return text.substr(text.find_last_of('\\') + 1);
    }
    InjectedFailure<&::DeleteFileA> deletes{"DeleteFileA", 0, [this](LPCSTR p) { return Note("delete " + Leaf(p)); }};
    // A move notes whether a journal was left beside its target then.
    InjectedFailure<&::MoveFileExA> moves{"MoveFileExA", 0, [this](LPCSTR from, LPCSTR to, DWORD) {
                                              const std::string target = to ? to : "";
                                              for (const char* side : {"-journal", "-wal", "-shm"})
                                                  if (PathExists(target + side)) Note("beside " + Leaf(to) + side);
                                              return Note("move " + Leaf(from) + " " + Leaf(to));
                                          }};
    InjectedFailure<&::FlushFileBuffers> flushes{"FlushFileBuffers", 0, [this](HANDLE) { return Note("flush"); }};
    bool Note(const std::string& call) {
        calls.push_back(call);
        return false;  // never fail
    }
};
}  // namespace

TEST(StoreRestore, TheOldJournalGoesBeforeTheMove_AndThePendingFileIsFlushedFirst) {
    TempDir dir("tikora-safe");
    ASSERT_TRUE(dir.Write("config.db", GoodDatabase(3)));
    ASSERT_TRUE(dir.Write("config.db-journal", std::string(512, '\0')));  // a journal of the old data
    ASSERT_TRUE(dir.Write("config.obbak", GoodDatabase(1)));
    CConfigStore store;
    std::vector<std::string> calls;
    {
        CallLog log;
        store.Initialise(dir.Path());
        calls = log.calls;
    }
    ASSERT_TRUE(store.RestoredDatabase()) << store.RestoreError();
    const auto at = [&](const std::string& call) {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call) return static_cast<int>(i);
        return -1;
    };
    const int move = at("move config.obbak config.db");
    ASSERT_GE(move, 1) << testing::PrintToString(calls);
    EXPECT_EQ(at("beside config.db-journal"), -1) << "a journal was still there at the move: "
                                                  << testing::PrintToString(calls);
    EXPECT_TRUE(calls[move - 1] == "flush") << "the pending file is flushed right before it moves: "
                                            << testing::PrintToString(calls);
    EXPECT_FALSE(PathExists(dir.File("config.db-journal")));
    ShortcutList list;
    store.LoadShortcuts(list);
    EXPECT_EQ(list.size(), 1u);
    // The replaced data is kept, flushed before it took its name too.
    ASSERT_FALSE(store.KeptBeforeRestore().empty());
    DataCounts kept;
    ASSERT_TRUE(CountRows(store.KeptBeforeRestore(), kept, nullptr));
    EXPECT_EQ(kept.shortcuts, 3);
}

TEST(StoreRestore, WhenTheReplacedDataCannotBeKept_OrItsJournalCannotGo_NothingIsReplaced) {
    using Start = std::function<void()>;
    struct Case {
        const char* what;
        std::function<void(const TempDir&, const Start&)> failing;
    } cases[] = {
        {"the copy of the old data cannot be written",
         [](const TempDir&, const Start& start) {
             InjectedFailure<&::CopyFileA> full("CopyFileA", ERROR_DISK_FULL, [](LPCSTR, LPCSTR to, BOOL) {
                 return std::string(to).find("before-restore") != std::string::npos;
             });
             start();
         }},
        {"the copy cannot be flushed",
         [](const TempDir&, const Start& start) {
             InjectedFailure<&::FlushFileBuffers> failing("FlushFileBuffers", ERROR_WRITE_FAULT);
             start();
         }},
        {"the old journal is held open by another program",
         [](const TempDir& dir, const Start& start) {
             HANDLE held = CreateFileA(dir.File("config.db-journal").c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
             ASSERT_NE(held, INVALID_HANDLE_VALUE);
             start();
             CloseHandle(held);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("tikora-safe");
        ASSERT_TRUE(dir.Write("config.db", GoodDatabase(3)));
        ASSERT_TRUE(dir.Write("config.db-journal", std::string(512, '\0')));
        ASSERT_TRUE(dir.Write("config.obbak", GoodDatabase(1)));
        CConfigStore store;
        c.failing(dir, [&] { store.Initialise(dir.Path()); });
        EXPECT_FALSE(store.RestoredDatabase());
        EXPECT_NE(store.RestoreError(), "");
        EXPECT_TRUE(PathExists(dir.File("config.obbak"))) << "tried again at the next start";
        ShortcutList list;
        store.LoadShortcuts(list);
        EXPECT_EQ(list.size(), 3u) << "the old data stays in use";
    }
}

TEST(CopyFileSafely, FlushesTheCopyBeforeItTakesItsName_AndAFailedFlushLeavesTheTarget) {
    TempDir dir("tikora-safe");
    ASSERT_TRUE(dir.Write("from", "new bytes"));
    ASSERT_TRUE(dir.Write("to", "old bytes"));
    {
        CallLog log;
        ASSERT_TRUE(CopyFileSafely(dir.File("from"), dir.File("to"), nullptr));
        EXPECT_EQ(log.calls, (std::vector<std::string>{"flush", "move to.part to"}));
    }
    ASSERT_TRUE(dir.Write("to", "old bytes"));
    std::string why;
    {
        InjectedFailure<&::FlushFileBuffers> failing("FlushFileBuffers", ERROR_WRITE_FAULT);
        EXPECT_FALSE(CopyFileSafely(dir.File("from"), dir.File("to"), &why));
    }
    EXPECT_NE(why, "");
    EXPECT_EQ(dir.Read("to"), "old bytes");
    EXPECT_FALSE(PathExists(dir.File("to.part")));
}
