// The one program a shortcut's hotkey is limited to: a side table of
// config.db by row id, made with the first limit, read with the list, and
// gone with its row; the row itself stays what an older program reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/ConfigStore.h"
#include "tests/driver/TempDir.h"
#include "tests/storage/SettingsTestSupport.h"
#include "tests/storage/StoreTestSupport.h"

using namespace storetest;

namespace {
using Table = std::vector<std::vector<std::string>>;

class ShortcutProgram : public testing::Test {
protected:
    void SetUp() override {
        store.Initialise(dir.Path());
        ASSERT_EQ(store.InitialiseError(), "");
    }
    ShortcutList Load(CConfigStore& from) {
        ShortcutList list;
        EXPECT_EQ(from.LoadShortcuts(list), 1) << from.LastFailure();
        return list;
    }
    static ShortcutRecord Limited(const std::string& name, const std::string& program) {
        ShortcutRecord record = SampleShortcut(name);
        record.program = program;
        return record;
    }
    bool HoldsTable() {
        return !Rows(store.db, "select name from sqlite_master where name='shortcut_program'").empty();
    }
    TempDir dir{"tikora-program"};
    CConfigStore store;
};
}  // namespace

TEST_F(ShortcutProgram, IsKeptByRowId_ReadWithTheListAndByName_AndTheRowIsWhatAnOlderProgramReads) {
    int everywhere = 0, limited = 0;
    ASSERT_EQ(store.AddShortcut(SampleShortcut("到处"), &everywhere), 1);
    // No limit yet: the file holds the tables it always had.
    EXPECT_FALSE(HoldsTable());
    ASSERT_EQ(store.AddShortcut(Limited("记事本里", "Notepad.exe"), &limited), 1);
    EXPECT_TRUE(HoldsTable());

    CConfigStore next;
    next.Initialise(dir.Path());
    // The table is this program's own: the file is not taken for another's.
    EXPECT_EQ(next.Guard(), CConfigStore::WriteGuard::Writable) << next.StartNotice();
    const ShortcutList list = Load(next);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].program, "");
    EXPECT_EQ(list[1].program, "Notepad.exe");
    EXPECT_EQ(list[1].id, limited);
    ShortcutRecord byName;
    next.GetShortcut("记事本里", byName);
    EXPECT_EQ(byName.program, "Notepad.exe");

    // The design's columns, unchanged: an older program lists the row and
    // registers its hotkey everywhere.
    store.db.Close();
    next.db.Close();
    CppSQLite3DB older = OpenRaw(dir.File("config.db"));
    EXPECT_EQ(Rows(older, "select * from config_info where id=" + std::to_string(limited)),
              (Table{{std::to_string(limited), AnsiToUtf8("记事本里"), "Ctrl + F9", "2", "120", "notepad.exe",
                      AnsiToUtf8("无"), AnsiToUtf8("文件")}}));
}

TEST_F(ShortcutProgram, AnEditSetsChangesOrClearsIt_ByEitherUpdate) {
    int id = 0;
    ASSERT_EQ(store.AddShortcut(SampleShortcut("记事本里"), &id), 1);
    ShortcutRecord before = Load(store).front();

    // Only the limit changes: no column differs, the side table is written.
    ShortcutRecord after = before;
    after.program = "notepad.exe";
    ASSERT_EQ(store.UpdateShortcut(before, after), 1) << store.LastFailure();
    EXPECT_EQ(Load(store).front().program, "notepad.exe");

    before = after;
    after.program = "wordpad.exe";
    after.HotKeyName = "Ctrl + F10";
    ASSERT_EQ(store.UpdateShortcut(before, after), 1);
    EXPECT_EQ(Load(store).front(), after);

    // The whole-record update, by id and by name.
    after.program = "";
    ASSERT_EQ(store.UpdateShortcut(after), 1);
    EXPECT_EQ(Load(store).front().program, "");
    after.id = 0;
    after.program = "mspaint.exe";
    ASSERT_EQ(store.UpdateShortcut(after), 1);
    EXPECT_EQ(Load(store).front().program, "mspaint.exe");
    EXPECT_EQ(Rows(store.db, "select ShortcutId, Program from shortcut_program"),
              (Table{{std::to_string(id), "mspaint.exe"}}));
}

TEST_F(ShortcutProgram, GoesWithItsRow_ByIdByNameAndWhenAnOlderCopyDeletesTheRow) {
    int first = 0, second = 0, third = 0;
    ASSERT_EQ(store.AddShortcut(Limited("一", "a.exe"), &first), 1);
    ASSERT_EQ(store.AddShortcut(Limited("二", "b.exe"), &second), 1);
    ASSERT_EQ(store.AddShortcut(Limited("三", "c.exe"), &third), 1);
    ASSERT_EQ(store.DeleteShortcut(first), 1);
    ASSERT_EQ(store.DeleteShortcut("二"), 1);
    EXPECT_EQ(Rows(store.db, "select ShortcutId from shortcut_program"), (Table{{std::to_string(third)}}));

    store.db.Close();
    CppSQLite3DB older = OpenRaw(dir.File("config.db"));
    older.ExecuteStatement("delete from config_info where id=?", {std::to_string(third)});
    EXPECT_EQ(Rows(older, "select * from shortcut_program"), Table{});
}

TEST_F(ShortcutProgram, ARowAndItsLimitAreWrittenTogether_OrNeither) {
    // A table of the name that cannot take the row: the add fails whole.
    ASSERT_NO_THROW(store.db.ExecuteStatement("create table shortcut_program (ShortcutId INTEGER PRIMARY KEY, "
                                              "Program varchar(255) NOT NULL CHECK (Program <> 'refused.exe'))"));
    int id = 0;
    EXPECT_EQ(store.AddShortcut(Limited("拒绝", "refused.exe"), &id), 0);
    EXPECT_NE(store.LastFailure(), "");
    EXPECT_EQ(Load(store), ShortcutList{});
    EXPECT_EQ(id, 0);
}
