// Rows reach the store by their id through the controller: two names that
// read alike in the ANSI code page (another tool stored characters outside
// it) stay two rows, and an edit writes back only what the user changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Helpers.h"
#include "storage/CppSQLite3.h"
#include "tests/driver/ControllerRig.h"

using Corvane::Kernel::DB::CppSQLite3DB;
using Corvane::Kernel::DB::CppSQLite3Query;
using testsupport::ControllerRig;

namespace {
// Checks that the controller addresses rows by id and writes back only changed columns, using text
// that the ANSI code page cannot hold. A helper writes such rows straight into the database, the
// controller loads and edits them, and a second helper reads the raw columns past the controller's
// conversions. The two names differ only in their last byte, 80 against 81, so they become the
// same text once converted.
const std::string kSmile = "a\xF0\x9F\x98\x80";  // a😀 in UTF-8
const std::string kGrin = "a\xF0\x9F\x98\x81";   // a😁
const std::string kRocket = "\xF0\x9F\x9A\x80";  // 🚀

// Reads the first column of each row over a connection of its own and leaves the bytes as UTF-8.
// Queries that need several columns join them with ||, which in SQLite gives NULL if one part is
// NULL; that shows up here as the word NULL.
std::vector<std::string> Column(const std::string& path, const std::string& sql) {
    CppSQLite3DB db;
    db.Open(AnsiToUtf8(path));
    std::vector<std::string> values;
    for (CppSQLite3Query q = db.ExecuteQuery(sql); !q.IsEof(); q.NextRow())
        values.push_back(q.FieldValue(0) ? q.FieldValue(0) : "NULL");
    return values;
}

// What another tool wrote: two shortcuts named a😀 and a😁, and a task
// whose reminder ends in 🚀.
void StoreTwins(ControllerRig& rig) {
    // The connection closes on return, before the tests load the rows. Names and comments are
    // UTF-8 already and are bound as they are, while the program's own constants are ANSI and need
    // converting first.
    CppSQLite3DB db;
    db.Open(AnsiToUtf8(rig.dir.File("config.db")));
    for (const std::string& name : {kSmile, kGrin})
        db.ExecuteStatement("insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type) values(?,?,?,?,?,?,?)",
                            {name, "Ctrl + F9", "2", "120", "notepad.exe", AnsiToUtf8(kNoParameters),
                             AnsiToUtf8(LinkType::File)});
    db.ExecuteStatement(
        "insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType,ModeType)"
        " values(?,?,?,?,?,?,?,?,?,?,?,?)",
        {"launch", "go " + kRocket, "calc.exe", AnsiToUtf8(kNoParameters), AnsiToUtf8(LinkType::File), "", "", "", "",
         "09:00:00", AnsiToUtf8(TimeType::Daily), ModeType::Pop});
}
}  // namespace

TEST(RowsById, DeletingOneOfTwoRowsThatReadAlike_LeavesTheOther) {
    ControllerRig rig;
    StoreTwins(rig);
    // The rows were written behind the controller's back, so it knows of them only after this
    // load.
    rig.control.Shortcuts().LoadShortcutList();
    ASSERT_EQ(rig.control.Shortcuts().List().size(), 2u);
    // A copy, because the delete changes the list that the record comes from.
    const ShortcutRecord first = rig.control.Shortcuts().List()[0];
    EXPECT_EQ(first.Name, rig.control.Shortcuts().List()[1].Name) << "both read alike here";
    ASSERT_EQ(rig.control.Shortcuts().DeleteShortcut(first.id), 1);
    // The twin that remains must be the second one by its bytes; a delete by the converted name
    // could not tell the two apart.
    EXPECT_EQ(Column(rig.dir.File("config.db"), "select Name from config_info"), std::vector<std::string>{kGrin});
    ASSERT_EQ(rig.control.Shortcuts().List().size(), 1u);
    EXPECT_NE(rig.control.Shortcuts().List()[0].id, first.id);
}

TEST(RowsById, AnUnchangedSave_LeavesTheStoredTextByteForByte_AndAnEditWritesOnlyWhatChanged) {
    ControllerRig rig;
    StoreTwins(rig);
    rig.control.Shortcuts().LoadShortcutList();
    rig.control.TimedTasks().LoadTimedTaskList();
    rig.control.Shortcuts().ListShortcuts(kCategoryAll);
    rig.control.TimedTasks().ListTimedTasks(kCategoryAll);
    const std::string db = rig.dir.File("config.db");
    // Taken from the table before the save, so the comparison is with the stored bytes and not
    // with text that has been through the controller.
    const auto tasksBefore = Column(db, "select Name||'|'||Comments||'|'||ExactTime from timer_info");

    ASSERT_EQ(rig.control.TimedTasks().List().size(), 1u);
    const TimedTaskRecord task = rig.control.TimedTasks().TimedTaskById(rig.control.TimedTasks().List()[0].id);
    // The loaded record no longer holds the rocket, only what the code page made of it. Writing
    // all columns back would destroy the stored comment, so the save must notice that nothing
    // changed.
    ASSERT_EQ(rig.control.TimedTasks().EditTimedTask(task, 1), 1);
    EXPECT_EQ(Column(db, "select Name||'|'||Comments||'|'||ExactTime from timer_info"), tasksBefore);

    TimedTaskRecord later = task;
    // Only the time differs from the loaded record, so the time column alone may be written and
    // the rocket stays in the comment.
    later.ExactTime = "10:15:00";
    ASSERT_EQ(rig.control.TimedTasks().EditTimedTask(later, 1), 1);
    EXPECT_EQ(Column(db, "select Comments||'|'||ExactTime from timer_info"),
              std::vector<std::string>{"go " + kRocket + "|10:15:00"});

    ShortcutRecord second = rig.control.Shortcuts().ShortcutById(rig.control.Shortcuts().List()[1].id);
    // Moves the second twin from F9 (120) to F10 (121). Its name must keep its own last byte, and
    // the first twin must keep key 120.
    second.VirtKey = "121";
    ASSERT_EQ(rig.control.Shortcuts().EditShortcut(2, second), 1);
    EXPECT_EQ(Column(db, "select Name||'|'||VirtKey from config_info order by id"),
              (std::vector<std::string>{kSmile + "|120", kGrin + "|121"}));
}

TEST(RowsById, AddedRecordsCarryTheirRowsId_SoTheyAreAddressedAlike) {
    ControllerRig rig;
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(testsupport::MakeShortcut("新的", "2", "121", LinkType::File, "x.exe")), 1);
    ASSERT_EQ(rig.control.TimedTasks().CreateTimedTask(testsupport::MakeTask("新任务", "08:00:00")), 1);
    // No reload happens in between: the id has to come from the insert itself, and a new record
    // stands last in the list.
    const int shortcutId = rig.control.Shortcuts().List().back().id;
    const int taskId = rig.control.TimedTasks().List().back().id;
    EXPECT_GT(shortcutId, 0);
    EXPECT_GT(taskId, 0);
    // Deleting by that id at once proves it is the row's real id, as both tables are empty
    // afterwards.
    EXPECT_EQ(rig.control.Shortcuts().DeleteShortcut(shortcutId), 1);
    EXPECT_EQ(rig.control.TimedTasks().DeleteTimedTask(taskId), 1);
    EXPECT_TRUE(Column(rig.dir.File("config.db"), "select Name from config_info").empty());
    EXPECT_TRUE(Column(rig.dir.File("config.db"), "select Name from timer_info").empty());
}
