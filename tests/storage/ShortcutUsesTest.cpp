// How often each shortcut was started: the side table of config.db, made at
// start beside the original tables, kept per row id, and gone with its row.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "storage/ConfigStore.h"
#include "storage/DatabaseCheck.h"
#include "tests/driver/TempDir.h"
#include "tests/storage/SettingsTestSupport.h"
#include "tests/storage/StoreTestSupport.h"

using namespace storetest;

namespace {
using Uses = std::unordered_map<int, unsigned>;

// Both rows are in place before each test body runs; a failed assertion in SetUp skips the body.
// The store is declared after the folder, so it is destroyed first.
class ShortcutUses : public testing::Test {
protected:
    void SetUp() override {
        store.Initialise(dir.Path());
        ASSERT_EQ(store.InitialiseError(), "");
        ASSERT_EQ(store.AddShortcut(SampleShortcut("记事本"), &first), 1);
        ASSERT_EQ(store.AddShortcut(SampleShortcut("画图"), &second), 1);
    }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed
    // load the map built so far is still returned.
    Uses Load() {
        Uses uses;
        EXPECT_EQ(store.LoadShortcutUses(uses), 1) << store.LastFailure();
        return uses;
    }
    TempDir dir{"tikora-uses"};
    CConfigStore store;
    int first = 0, second = 0;
};
}  // namespace

TEST_F(ShortcutUses, AreCountedPerRowId_AndReadAgainByTheNextStart) {
    // A shortcut that was never started has no entry at all, rather than one with a count of 0.
    EXPECT_EQ(Load(), Uses{});
    ASSERT_EQ(store.CountShortcutUse(second), 1);
    ASSERT_EQ(store.CountShortcutUse(second), 1);
    ASSERT_EQ(store.CountShortcutUse(first), 1);
    EXPECT_EQ(Load(), (Uses{{first, 1}, {second, 2}}));

    // A second store on the same folder has counted nothing itself, so the numbers it loads must
    // come from the file.
    CConfigStore next;
    next.Initialise(dir.Path());
    Uses again;
    ASSERT_EQ(next.LoadShortcutUses(again), 1);
    EXPECT_EQ(again, (Uses{{first, 1}, {second, 2}}));
}

TEST_F(ShortcutUses, GoWithTheirShortcut_ByIdByNameAndWhenAnotherCopyDeletesTheRow) {
    int third = 0;
    ASSERT_EQ(store.AddShortcut(SampleShortcut("计算器"), &third), 1);
    for (const int id : {first, second, third}) ASSERT_EQ(store.CountShortcutUse(id), 1);

    // One row goes by id and one by name, so both overloads have to take the count along; only the
    // third row's 1 is left.
    ASSERT_EQ(store.DeleteShortcut(first), 1);
    ASSERT_EQ(store.DeleteShortcut("画图"), 1);
    EXPECT_EQ(Load(), (Uses{{third, 1}}));

    // An older copy of the program knows nothing of the counts and deletes
    // only its own row.
    store.db.Close();
    {
        CppSQLite3DB older = OpenRaw(dir.File("config.db"));
        // This connection bypasses the store and names only config_info, so the count can vanish
        // only if the database itself removes it.
        older.ExecuteStatement("delete from config_info where id=?", {std::to_string(third)});
        EXPECT_EQ(Rows(older, "select * from shortcut_uses"), (std::vector<std::vector<std::string>>{}));
    }
}

TEST(ShortcutUsesMigration, ADatabaseOfAnOlderCopy_GetsTheTable_KeepsItsRows_AndIsStillJudgedOurs) {
    TempDir dir{"tikora-uses-old"};
    {
        // The file gets the two original tables and no shortcut_uses; the block closes the
        // connection before the store opens the file.
        CppSQLite3DB db = OpenRaw(dir.File("config.db"));
        db.ExecuteStatement(kShortcutTable);
        db.ExecuteStatement(kTaskTable);
        db.ExecuteStatement("insert into config_info (Name,Mod,VirtKey) values('Old','2','78')");
    }
    CConfigStore store;
    store.Initialise(dir.Path());
    ASSERT_EQ(store.InitialiseError(), "");
    ShortcutList shortcuts;
    ASSERT_EQ(store.LoadShortcuts(shortcuts), 1);
    ASSERT_EQ(shortcuts.size(), 1u);
    // Counting succeeds only if the start added the side table to the existing file.
    ASSERT_EQ(store.CountShortcutUse(shortcuts[0].id), 1);
    store.db.Close();

    std::string why;
    // A further table can make a file count as foreign, so the judge has to accept the side table,
    // or the next start would only read.
    EXPECT_EQ(JudgeDatabase(dir.File("config.db"), &why), FoundDatabase::Ours) << why;
    CConfigStore again;
    again.Initialise(dir.Path());
    EXPECT_EQ(again.Guard(), CConfigStore::WriteGuard::Writable);
    std::unordered_map<int, unsigned> uses;
    ASSERT_EQ(again.LoadShortcutUses(uses), 1);
    EXPECT_EQ(uses, (std::unordered_map<int, unsigned>{{shortcuts[0].id, 1}}));
}
