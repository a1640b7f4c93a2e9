// Store failures as the pages meet them through the controller: a load that
// stops part-way is said, a delete the store refuses (a locked database
// too) keeps the entry and says so, within seconds.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "core/Helpers.h"
#include "storage/CppSQLite3.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/TempDir.h"

using testsupport::ControllerRig;
using testsupport::MakeShortcut;
using testsupport::MakeTask;

namespace {
// Scribbles over the last quarter of the pages, so that a read of every
// row meets damage part-way while the first rows of both tables still read.
void DamageTheLaterPages(const std::string& path) {
    std::string bytes = testsupport::ReadFileBytes(path);
    for (std::size_t i = (bytes.size() / 4096 * 3 / 4) * 4096; i + 4096 <= bytes.size(); i += 4096)
        for (std::size_t j = 8; j < 4096; j += 3) bytes[i + j] = static_cast<char>(0xA5);
    testsupport::WriteFileBytes(path, bytes);
}
}  // namespace

TEST(StoreFailuresThroughControl, ALoadThatStopsPartWay_IsSaid_AndKeepsWhatWasRead) {
    ControllerRig rig;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(rig.control.Shortcuts().CreateShortcut(MakeShortcut("快捷方式" + std::to_string(i) + std::string(200, 'x'), "2",
                                                            "0", LinkType::File, "C:\\x.txt")));
        ASSERT_TRUE(rig.control.TimedTasks().CreateTimedTask(MakeTask("任务" + std::to_string(i) + std::string(200, 'y'), "09:00:00")));
    }
    // Damage found at start is told by the start; this is damage that comes
    // after the start's check, met first by the load.
    rig.store.Initialise(rig.dir.Path());
    ASSERT_TRUE(rig.store.DatabaseReady()) << rig.store.InitialiseError();
    DamageTheLaterPages(rig.dir.File("config.db"));
    rig.shortcutPage.failures.clear();

    EXPECT_EQ(rig.control.Shortcuts().LoadShortcutList(), 0);
    EXPECT_EQ(rig.control.TimedTasks().LoadTimedTaskList(), 0);
    ASSERT_EQ(rig.shortcutPage.failures.size(), 1u);
    EXPECT_NE(rig.shortcutPage.failures[0].find("可能不完整"), std::string::npos) << rig.shortcutPage.failures[0];
    ASSERT_EQ(rig.timerPage.failures.size(), 1u);
    EXPECT_NE(rig.timerPage.failures[0].find("可能不完整"), std::string::npos) << rig.timerPage.failures[0];
    EXPECT_LT(rig.control.Shortcuts().List().size(), 200u);
}

TEST(StoreFailuresThroughControl, ADeleteOnALockedDatabase_AnswersWithinSeconds_SaysSo_AndKeepsTheEntry) {
    ControllerRig rig;
    ASSERT_TRUE(rig.control.Shortcuts().CreateShortcut(MakeShortcut("记事本", "2", "120", LinkType::File, "notepad.exe")));
    ASSERT_TRUE(rig.control.TimedTasks().CreateTimedTask(MakeTask("早会", "09:00:00")));
    std::optional<Corvane::Kernel::DB::CppSQLite3DB> holder(std::in_place);
    holder->Open(AnsiToUtf8(rig.dir.File("config.db")));
    holder->ExecuteStatement("begin exclusive");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.control.Shortcuts().DeleteShortcut("记事本"), 0);
    EXPECT_EQ(rig.control.TimedTasks().DeleteTimedTask("早会"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    ASSERT_EQ(rig.shortcutPage.failures.size(), 1u);
    EXPECT_NE(rig.shortcutPage.failures[0].find("锁定"), std::string::npos) << rig.shortcutPage.failures[0];
    ASSERT_EQ(rig.timerPage.failures.size(), 1u);
    EXPECT_NE(rig.timerPage.failures[0].find("锁定"), std::string::npos) << rig.timerPage.failures[0];
    EXPECT_EQ(rig.control.Shortcuts().List().size(), 1u);
    EXPECT_EQ(rig.control.TimedTasks().List().size(), 1u);

    holder->ExecuteStatement("rollback");
    holder.reset();
    EXPECT_TRUE(rig.control.Shortcuts().ShortcutExists("记事本"));
    EXPECT_TRUE(rig.control.TimedTasks().TimedTaskExists("早会"));
}
