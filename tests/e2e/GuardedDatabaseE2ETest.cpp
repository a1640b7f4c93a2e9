// A config.db that fails its check, or that another program made, meets
// the real Orbqikey.exe: it is told once, only read, and left byte for
// byte as it was; or, when the user chooses, set aside under a new name
// while the program starts on an empty database.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/Helpers.h"
#include "storage/ConfigStore.h"
#include "storage/CppSQLite3.h"
#include "tests/driver/Driver.h"
#include "tests/storage/SettingsTestSupport.h"
#include "tests/storage/StoreTestSupport.h"

namespace {

using Corvane::Kernel::DB::CppSQLite3DB;
using storetest::ForeignDatabase;

// A database of the program with 40 shortcuts, cut inside its last page as
// an interrupted copy leaves it: it opens, and fails the check.
std::string DamagedDatabase() {
    TempDir source("tikora_e_dmg");
    {
        CConfigStore store;
        store.Initialise(source.Path());
        for (int i = 0; i < 40; ++i) store.AddShortcut(SampleShortcut("快捷方式" + std::to_string(i)));
    }
    const std::string good = source.Read("config.db");
    return good.substr(0, good.size() - 700);
}

// The start's question (a message box with "是" and "否") of `pid`.
HWND WaitForQuestion(DWORD pid) {
    HWND found = nullptr;
    driver::WaitUntil(
        [&] {
            for (HWND w : driver::FindWindows({"#32770", "Tikora", pid, true}))
                if (driver::Item(w, IDYES) && driver::Item(w, IDNO)) found = w;
            return found != nullptr;
        },
        20000);
    return found;
}

// The first file in `dir` whose name matches `pattern`; empty when none.
std::string FirstMatch(const driver::AppDir& dir, const std::string& pattern) {
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(dir.File(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    FindClose(search);
    return found.cFileName;
}

}  // namespace

TEST(GuardedDatabaseE2E, ADamagedOrForeignConfigDb_IsToldAndOnlyRead_AndIsTheSameByteForByteAfterAStartAndAStop) {
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"damaged", DamagedDatabase(), "已损坏"},
        {"foreign", ForeignDatabase(), "notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver::AppDir dir;
        ASSERT_TRUE(dir.Write("config.db", c.bytes));
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        HWND question = WaitForQuestion(app.Pid());
        ASSERT_NE(question, nullptr) << "no question at start";
        const std::string said = driver::ChildTexts(question);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("只读取"), std::string::npos) << said;
        driver::SaveScreenshot(driver::ScreenshotPath(std::string("guarded_database_") + c.what));
        ASSERT_TRUE(driver::Click(question, IDNO));  // go on reading it

        ASSERT_NE(app.WaitForMainDialog(), nullptr);
        DWORD code = 99;
        ASSERT_TRUE(app.Exit(20000, &code)) << "the stop saves the scheduler's state, where it may";
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(dir.Read("config.db"), c.bytes) << "byte for byte";
        EXPECT_FALSE(dir.Exists("config.db-journal"));
        for (const char* aside : {"config.db.damaged-*", "config.db.foreign-*"})
            EXPECT_EQ(FirstMatch(dir, aside), "") << "nothing set aside without asking";
        EXPECT_EQ(FirstMatch(dir, "bak\\*.obbak"), "") << "no backup of it";
    }
}

TEST(GuardedDatabaseE2E, StartingEmpty_SetsTheFileAsideUnderANewName_AndRunsOnAnEmptyDatabase) {
    const std::string damaged = DamagedDatabase();
    driver::AppDir dir;
    ASSERT_TRUE(dir.Write("config.db", damaged));
    driver::Tikora app(dir);
    ASSERT_TRUE(app.ok());
    HWND question = WaitForQuestion(app.Pid());
    ASSERT_NE(question, nullptr) << "no question at start";
    ASSERT_TRUE(driver::Click(question, IDYES));  // start empty

    ASSERT_NE(app.WaitForMainDialog(), nullptr);
    ASSERT_TRUE(app.Exit());

    const std::string aside = FirstMatch(dir, "config.db.damaged-*");
    ASSERT_NE(aside, "") << "the damaged file, renamed";
    EXPECT_EQ(dir.Read(aside), damaged) << "kept as it was";
    CppSQLite3DB db;
    db.Open(AnsiToUtf8(dir.File("config.db")));
    EXPECT_EQ(db.ExecuteScalar("select count(*) from config_info"), 0) << "a new, empty database";
    EXPECT_EQ(db.ExecuteScalar("select count(*) from timer_info"), 0);
    EXPECT_EQ(db.ExecuteScalar("select count(*) from scheduler_state"), 1) << "which the stop could write";
}
