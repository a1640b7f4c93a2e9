// Which files restore and import may take as the program's database.
#include "storage/DatabaseCheck.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "tests/driver/TempDir.h"
#include "tests/storage/StoreTestSupport.h"

using namespace storetest;
using testsupport::TempDir;

namespace {

// One file to be judged: make() builds it at the given path, or leaves the path empty, and
// accepted is the answer expected from IsProgramDatabase().
struct Candidate {
    const char* what;
    std::function<void(const std::string& path)> make;
    bool accepted;
};

// Runs the statements in the given order, so a view can follow the table it reads. The connection
// ends with the function, and the check then sees a finished file that nobody holds open.
void WithTables(const std::string& path, std::initializer_list<const char*> statements) {
    CppSQLite3DB db = OpenRaw(path);
    for (const char* sql : statements) db.ExecuteStatement(sql);
}

const Candidate kCandidates[] = {
    {"a database of this program", [](const std::string& p) { WithTables(p, {kShortcutTable, kTaskTable, kVersionTable}); },
     true},
    {"one from before ModeType and the version table",
     [](const std::string& p) { WithTables(p, {kShortcutTable, kOldTaskTable}); }, true},
    {"column names in other letter case",
     [](const std::string& p) {
         // Letter case does not matter for column names, and the columns need no declared types.
         // What counts is that the names stand in the expected order.
         WithTables(p, {"create table config_info (ID integer primary key, name, hotkeyname, mod, virtkey, execute, value, type)",
                        kTaskTable});
     },
     true},
    // The store looks its tables up by their exact names and would try to
    // create a second one beside it.
    {"a table name in capitals", [](const std::string& p) { WithTables(p, {kTaskTable, "create table CONFIG_INFO (id, Name, HotKeyName, Mod, VirtKey, Execute, Value, Type)"}); },
     false},
    {"a missing file", [](const std::string&) {}, false},
    {"a folder", [](const std::string& p) { CreateDirectoryA(p.c_str(), nullptr); }, false},
    {"an empty file", [](const std::string& p) { testsupport::WriteFileBytes(p, ""); }, false},
    {"a text file", [](const std::string& p) { testsupport::WriteFileBytes(p, "id,Name\r\n1,x\r\n"); }, false},
    {"a text file that starts like a database",
     [](const std::string& p) { testsupport::WriteFileBytes(p, std::string("SQLite format 3\0", 16) + std::string(4000, 'z')); },
     false},
    {"a database without our tables", [](const std::string& p) { WithTables(p, {"create table other (x)"}); }, false},
    {"ours with the scheduler's state tables",
     [](const std::string& p) {
         // These two extra tables are known and accepted. The case after this one has an unknown
         // extra table, notes, and is refused for it.
         WithTables(p, {kShortcutTable, kTaskTable, kVersionTable, "create table scheduler_state (id INTEGER PRIMARY KEY)",
                        "create table timer_state (Name PRIMARY KEY)"});
     },
     true},
    // Restored, it would be opened read-only at the next start.
    {"ours beside another program's table",
     [](const std::string& p) { WithTables(p, {kShortcutTable, kTaskTable, "create table notes (body)"}); }, false},
    // Start-up creates the missing task table, as it does for the first
    // versions' files.
    {"shortcuts but no task table", [](const std::string& p) { WithTables(p, {kShortcutTable}); }, true},
    {"tasks but no shortcut table", [](const std::string& p) { WithTables(p, {kTaskTable}); }, false},
    {"a shortcut table with columns in another order",
     [](const std::string& p) {
         // All names are present, but Mod stands before HotKeyName. Finding the names is therefore
         // not enough; their positions are checked too.
         WithTables(p, {"create table config_info (id integer primary key, Name, Mod, HotKeyName, VirtKey, Execute, Value, Type)",
                        kTaskTable});
     },
     false},
    {"a task table cut short",
     [](const std::string& p) {
         WithTables(p, {kShortcutTable, "create table timer_info (id integer primary key, Name, Comments)"});
     },
     false},
    {"a view in place of a table",
     [](const std::string& p) {
         // The view has the right name and the right columns, so the check must also look at what
         // kind of object it is.
         WithTables(p, {kTaskTable, "create table s (id, Name, HotKeyName, Mod, VirtKey, Execute, Value, Type)",
                        "create view config_info as select * from s"});
     },
     false},  // the store would try to create the table and fail
};

// A reason for the user: Chinese, without SQLite's English texts.
bool SaysWhyInChinese(const std::string& why) {
    // The English fragments are ruled out first, so a message that mixes Chinese with SQLite's own
    // text fails too.
    for (const char* english : {"file is not", "database", "malformed", "unable", "no such", "disk"})
        if (why.find(english) != std::string::npos) return false;
    // A byte of 0x80 or more belongs to a non-ASCII character. The loop needs unsigned char: where
    // plain char is signed, such bytes are negative and the comparison would not find them. An
    // empty reason gives false.
    for (unsigned char c : why)
        if (c >= 0x80) return true;
    return false;
}

}  // namespace

TEST(IsProgramDatabase, AcceptsOnlyIntactDatabasesWithTheProgramsTables) {
    TempDir dir("tikora-check");
    int n = 0;
    for (const auto& candidate : kCandidates) {
        // A new name for each candidate keeps the files apart, so the missing file of one case is
        // really missing.
        const std::string path = dir.File("candidate" + std::to_string(n++) + ".obbak");
        candidate.make(path);
        // The start value is plain ASCII, so a refusal that forgets to set the reason fails the
        // test for Chinese below.
        std::string why = "untouched";
        EXPECT_EQ(IsProgramDatabase(path, &why), candidate.accepted) << candidate.what << ": " << why;
        if (!candidate.accepted) {
            EXPECT_NE(why, "") << candidate.what;
            EXPECT_TRUE(SaysWhyInChinese(why)) << candidate.what << ": " << why;
        }
        // The reason may be left out by passing null. Asking a second time also shows that the
        // first check did not change the answer.
        EXPECT_TRUE(IsProgramDatabase(path, nullptr) == candidate.accepted) << candidate.what;
    }
}

TEST(IsProgramDatabase, RefusesADamagedCopy_AndNeverChangesOrCreatesTheFile) {
    TempDir dir("tikora-check");
    const std::string full = dir.File("full.db");
    {
        CppSQLite3DB db = OpenRaw(full);
        db.ExecuteStatement(kShortcutTable);
        db.ExecuteStatement(kTaskTable);
        // 300 rows of 500 characters and more give over 150,000 bytes, so the table covers many
        // pages and there is enough to cut off or scribble over.
        for (int i = 0; i < 300; ++i)
            db.ExecuteStatement("insert into config_info (Name, Execute) values (?, ?)",
                                {"n" + std::to_string(i), std::string(500, 'e')});
    }
    const std::string bytes = testsupport::ReadFileBytes(full);
    ASSERT_TRUE(IsProgramDatabase(full, nullptr));
    // Checking a good file must not write to it, so the bytes are compared as a whole.
    EXPECT_EQ(testsupport::ReadFileBytes(full), bytes);

    std::string why;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("half.db"), bytes.substr(0, bytes.size() / 2)));
    EXPECT_FALSE(IsProgramDatabase(dir.File("half.db"), &why));
    EXPECT_TRUE(SaysWhyInChinese(why)) << why;

    std::string scribbled = bytes;
    // Overwrites every seventh byte from 4196 up to 12288, which is the second and third page at
    // 4096 bytes a page. The first page and the file's length stay right, so the damage shows only
    // when the contents of the pages are checked.
    for (std::size_t i = 4096 + 100; i < 4096 * 3; i += 7) scribbled[i] = static_cast<char>(0xA5);
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("scribbled.db"), scribbled));
    EXPECT_FALSE(IsProgramDatabase(dir.File("scribbled.db"), &why));
    EXPECT_TRUE(SaysWhyInChinese(why)) << why;

    EXPECT_FALSE(IsProgramDatabase(dir.File("never.db"), &why));
    // By default SQLite creates a file that it is asked to open. The check must refuse a missing
    // path without leaving an empty file there.
    EXPECT_FALSE(PathExists(dir.File("never.db")));
}

TEST(CountRows, CountsBothTables_AndAMissingTaskTableAsNone) {
    TempDir dir("tikora-count");
    const std::string both = dir.File("both.db"), old = dir.File("old.db");
    {
        CppSQLite3DB db = OpenRaw(both);
        db.ExecuteStatement(kShortcutTable);
        db.ExecuteStatement(kTaskTable);
        for (int i = 0; i < 3; ++i) db.ExecuteStatement("insert into config_info (Name) values (?)", {"s" + std::to_string(i)});
        db.ExecuteStatement("insert into timer_info (Name) values ('t')");
        // This second file has just the shortcut table, like those of the first versions. Both
        // connections end with the block, before the counting.
        CppSQLite3DB first = OpenRaw(old);
        first.ExecuteStatement(kShortcutTable);
        first.ExecuteStatement("insert into config_info (Name) values ('s')");
    }
    DataCounts counts;
    ASSERT_TRUE(CountRows(both, counts, nullptr));
    EXPECT_EQ(counts.shortcuts, 3);
    EXPECT_EQ(counts.tasks, 1);
    ASSERT_TRUE(CountRows(old, counts, nullptr));
    EXPECT_EQ(counts.shortcuts, 1);
    // The same counts object still holds 1 task from the first file, so the 0 shows that
    // CountRows() sets the number and does not leave the old one standing.
    EXPECT_EQ(counts.tasks, 0);
    std::string why;
    EXPECT_FALSE(CountRows(dir.File("absent.db"), counts, &why));
    EXPECT_FALSE(PathExists(dir.File("absent.db")));
    EXPECT_TRUE(SaysWhyInChinese(why)) << why;
}

TEST(JudgeDatabase, TellsOursFromDamagedAndForeign_ReadingOnly) {
    TempDir dir("tikora-check");
    // Builds a sound database first and then shortens it. The inner block ends the connection
    // before the bytes are read back.
    const auto damaged = [](const std::string& p) {
        WithTables(p, {kShortcutTable, kTaskTable});
        {
            CppSQLite3DB db = OpenRaw(p);
            for (int i = 0; i < 40; ++i)
                db.ExecuteStatement("insert into config_info (Name, Execute) values (?, ?)",
                                    {"n" + std::to_string(i), std::string(500, 'e')});
        }
        const std::string bytes = testsupport::ReadFileBytes(p);
        // 700 bytes are less than a page, so the last page is left incomplete and the length no
        // longer fits a whole number of pages.
        testsupport::WriteFileBytes(p, bytes.substr(0, bytes.size() - 700));  // cut inside its last page
    };
    // JudgeDatabase() gives one of four verdicts instead of yes or no. says is a piece of text
    // that the reason must contain, so a message may hold more than that.
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        FoundDatabase expected;
        const char* says;
    } cases[] = {
        {"ours", [](const std::string& p) { WithTables(p, {kShortcutTable, kTaskTable, kVersionTable}); },
         FoundDatabase::Ours, ""},
        // Tables made later by the program are missing from a file of the
        // first versions: still ours.
        {"a design database lacking some of ours", [](const std::string& p) { WithTables(p, {kShortcutTable}); },
         FoundDatabase::Ours, ""},
        {"a database with no table yet", [](const std::string& p) { WithTables(p, {"create table t (x)", "drop table t"}); },
         FoundDatabase::Ours, ""},
        {"ours with its side tables, in other letter case",
         [](const std::string& p) {
             // The side tables count as ours in other letter case too. IsProgramDatabase() is
             // stricter about config_info, which it refuses when written in capitals.
             WithTables(p, {kShortcutTable, "create table SCHEDULER_STATE (id)", "create table Timer_State (Name)"});
         },
         FoundDatabase::Ours, ""},
        {"another program's notes", [](const std::string& p) { WithTables(p, {"create table notes (body)"}); },
         FoundDatabase::Foreign, "notes"},
        {"ours beside four tables of another program",
         [](const std::string& p) {
             // With four foreign tables the message names the first three and then gives the
             // total, so a file with many tables does not make an endless message.
             WithTables(p, {kShortcutTable, "create table a1 (x)", "create table a2 (x)", "create table a3 (x)",
                            "create table a4 (x)"});
         },
         FoundDatabase::Foreign, "a1、a2、a3 等 4 个"},
        {"a file cut inside its last page", damaged, FoundDatabase::Damaged, "截断"},
        {"a page scribbled over",
         [](const std::string& p) {
             WithTables(p, {kShortcutTable, kTaskTable});
             std::string bytes = testsupport::ReadFileBytes(p);
             // 2000 bytes are replaced by 2000 others, so the length stays right and the file
             // cannot be taken for a cut-off one. The verdict has to come from the contents.
             bytes.replace(4096, 2000, std::string(2000, 'x'));  // the second page, the first table's root
             testsupport::WriteFileBytes(p, bytes);
         },
         FoundDatabase::Damaged, "损坏"},
        {"a text file", [](const std::string& p) { testsupport::WriteFileBytes(p, "id,Name\r\n1,x\r\n"); },
         FoundDatabase::Unknown, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("judged" + std::to_string(n++) + ".db");
        c.make(path);
        // Taken after make() and compared after the verdict: judging must leave the file as it is,
        // whether it is ours, foreign or damaged.
        const std::string before = testsupport::ReadFileBytes(path);
        std::string why;
        EXPECT_EQ(JudgeDatabase(path, &why), c.expected) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(testsupport::ReadFileBytes(path), before);
        // A journal beside the file would mean that the check had opened it for writing.
        EXPECT_FALSE(PathExists(path + "-journal"));
    }
}
