// The launcher box as a user meets it: the real Orbqikey.exe with its
// hotkey set in config.ini, opened and typed into by keys pressed from
// another process (SendInput), in front of another program's window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Helpers.h"
#include "storage/ConfigStore.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"

namespace {

constexpr int kQuery = 1300, kFound = 1301;
constexpr unsigned kModCtrlAlt = MOD_CONTROL | MOD_ALT;

bool Press(unsigned mod, unsigned key) {
    return testsupport::RunTool("send_keys", std::to_string(mod) + " " + std::to_string(key)) == 0;
}

ShortcutRecord MarkerShortcut(const std::string& name, unsigned key, const std::string& file, const std::string& word) {
    ShortcutRecord record;
    record.Name = name;
    record.Mod = std::to_string(kModCtrlAlt);
    record.VirtKey = std::to_string(key);
    record.HotKeyName = "Ctrl + Alt + " + std::string(1, static_cast<char>(key));
    record.Type = "自定义";
    record.Execute = testsupport::ToolPath("append_mark");
    record.Value = "\"" + file + "\" " + word;
    return record;
}

class LauncherE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        CConfigStore store;
        store.Initialise(dir_.Path());
        const std::string marks = dir_.File("marks.txt");
        for (const ShortcutRecord& record : {MarkerShortcut("计算器", 'J', marks, "calc"),
                                             MarkerShortcut("记事本", 'K', marks, "notepad"),
                                             MarkerShortcut("画图", 'L', marks, "paint")})
            ASSERT_EQ(store.AddShortcut(record), 1) << record.Name;
        // The box's hotkey, Ctrl+Alt+Space, as the settings page stores it.
        ASSERT_TRUE(dir_.Write("config.ini", "[basic]\r\nlauncherkey=3,32\r\n"));
    }

    void StartInFrontOfAnotherProgram() {
        app_ = std::make_unique<driver::Tikora>(dir_, "-s");
        ASSERT_TRUE(app_->ok());
        ASSERT_NE(app_->WaitForMainDialog(), nullptr);
        other_ = driver::Process::Launch(testsupport::ToolPath("bare_dialog"), "");
        ASSERT_TRUE(other_.ok());
        front_ = driver::WaitForWindow({.title = "BareDialog", .pid = other_.Pid(), .visibleOnly = true});
        ASSERT_NE(front_, nullptr);
        SetForegroundWindow(front_);
        ASSERT_TRUE(driver::WaitUntil([&] { return GetForegroundWindow() == front_; }));
    }

    // Presses the box's hotkey and waits until the box is in front.
    HWND OpenBox() {
        if (!Press(kModCtrlAlt, VK_SPACE)) return nullptr;
        HWND box = nullptr;
        driver::WaitUntil([&] {
            HWND front = GetForegroundWindow();
            if (front && driver::WindowPid(front) == app_->Pid() && driver::Item(front, kQuery)) box = front;
            return box != nullptr;
        });
        return box;
    }

    void Type(const std::string& letters) {
        for (const char letter : letters) ASSERT_TRUE(Press(0, static_cast<unsigned>(letter - 'a' + 'A')));
    }

    std::vector<std::string> FoundNames(HWND box) const {
        std::vector<std::string> names;
        for (const auto& row : driver::ListRows(driver::Item(box, kFound), 2)) names.push_back(row[0]);
        return names;
    }

    driver::AppDir dir_;
    std::unique_ptr<driver::Tikora> app_;
    driver::Process other_;
    HWND front_ = nullptr;
};

}  // namespace

TEST_F(LauncherE2E, OpensOnItsHotkey_FindsByPinyinInitials_AndEscapeGivesTheFrontBack) {
    StartInFrontOfAnotherProgram();
    HWND box = OpenBox();
    ASSERT_NE(box, nullptr) << "the box did not come to the front on Ctrl+Alt+Space";
    EXPECT_TRUE(driver::Visible(box));
    EXPECT_EQ(FoundNames(box), (std::vector<std::string>{"计算器", "记事本", "画图"})) << "an empty query lists all";

    Type("jsb");
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(driver::Item(box, kQuery)) == "jsb"; }));
    EXPECT_TRUE(driver::WaitUntil([&] { return FoundNames(box) == std::vector<std::string>{"记事本"}; }))
        << "found: " << testing::PrintToString(FoundNames(box));
    driver::SaveScreenshot(driver::ScreenshotPath("launcher-box"));

    ASSERT_TRUE(Press(0, VK_ESCAPE));
    EXPECT_TRUE(driver::WaitUntil([&] { return !driver::Visible(box); })) << "Escape left the box open";
    EXPECT_TRUE(driver::WaitUntil([&] { return GetForegroundWindow() == front_; }))
        << "the window in front before is not in front again";
    EXPECT_EQ(dir_.Read("marks.txt"), "") << "Escape started something";
    EXPECT_TRUE(other_.Running()) << "Escape reached the window behind the box";
}

TEST_F(LauncherE2E, EnterStartsTheFoundShortcut_AndCountsTheStart) {
    StartInFrontOfAnotherProgram();
    HWND box = OpenBox();
    ASSERT_NE(box, nullptr);
    Type("jsb");
    ASSERT_TRUE(driver::WaitUntil([&] { return FoundNames(box) == std::vector<std::string>{"记事本"}; }));
    ASSERT_TRUE(Press(0, VK_RETURN));
    EXPECT_TRUE(driver::WaitUntil([&] { return dir_.Read("marks.txt").rfind("notepad ", 0) == 0; }))
        << "marks: " << dir_.Read("marks.txt");
    EXPECT_FALSE(driver::Visible(box));

    // The start is counted for the shortcut's row, so the next opening
    // lists it first.
    box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(FoundNames(box), (std::vector<std::string>{"记事本", "计算器", "画图"}));
    ASSERT_TRUE(Press(0, VK_ESCAPE));
}

namespace {
std::size_t Runs(const driver::AppDir& dir) { return testsupport::MarkerWords(dir.Read("marks.txt")).size(); }
}  // namespace

// A shortcut limited to one program, on the real exe by real keys: with
// another program's window in front, the key reaches that window unchanged
// and nothing runs; with its program in front, it runs. Beside an unlimited
// shortcut of the same combination, the limited one wins in its program and
// the unlimited one elsewhere. The program is Tikora itself, whose launcher
// box comes to the front on its hotkey: a second program made foreground
// from here is not reliably kept there by Wine's X11 focus handling, while
// a window raised by a key press is.
TEST(ProgramLimitedShortcutE2E, RunsOnlyWithItsProgramInFront_AndElsewhereTheKeyGoesOnUnchanged) {
    driver::AppDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string marks = dir.File("marks.txt");
    {
        CConfigStore store;
        store.Initialise(dir.Path());
        ShortcutRecord limited = MarkerShortcut("只在本程序中", 'U', marks, "limited");
        limited.program = "ORBQIKEY.exe";
        ASSERT_EQ(store.AddShortcut(limited), 1);
        ShortcutRecord twin = MarkerShortcut("本程序中的 I", 'I', marks, "twin");
        twin.program = limited.program;
        ASSERT_EQ(store.AddShortcut(twin), 1);
        ASSERT_EQ(store.AddShortcut(MarkerShortcut("到处的 I", 'I', marks, "everywhere")), 1);
        ASSERT_TRUE(dir.Write("config.ini", "[basic]\r\nlauncherkey=3,32\r\n"));
    }
    driver::Tikora app(dir, "-s");
    ASSERT_TRUE(app.ok());
    ASSERT_NE(app.WaitForMainDialog(), nullptr);

    const std::string keys = dir.File("keys.txt");
    driver::Process witness = driver::Process::Launch(testsupport::ToolPath("key_witness"), "\"" + keys + "\"");
    ASSERT_TRUE(witness.ok());
    HWND front = driver::WaitForWindow({.title = "KeyWitness", .pid = witness.Pid(), .visibleOnly = true});
    ASSERT_NE(front, nullptr);
    SetForegroundWindow(front);
    ASSERT_TRUE(driver::WaitUntil([&] { return GetForegroundWindow() == front; }));
    ASSERT_TRUE(Press(kModCtrlAlt, 'U'));
    EXPECT_TRUE(driver::WaitUntil([&] { return !dir.Read("keys.txt").empty(); }))
        << "the key never reached the window in front";
    EXPECT_EQ(dir.Read("keys.txt"), std::to_string('U') + "+ctrl+alt\n") << "the key arrived changed";
    ASSERT_TRUE(Press(kModCtrlAlt, 'I'));
    EXPECT_TRUE(driver::WaitUntil([&] { return Runs(dir) >= 1; }));

    ASSERT_TRUE(Press(kModCtrlAlt, VK_SPACE));
    HWND box = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
        HWND now = GetForegroundWindow();
        if (now && driver::WindowPid(now) == app.Pid() && driver::Item(now, kQuery)) box = now;
        return box != nullptr;
    })) << "the launcher box did not come to the front";
    // One press: a target that starts may take the front, as on Windows.
    ASSERT_TRUE(Press(kModCtrlAlt, 'I'));
    EXPECT_TRUE(driver::WaitUntil([&] { return Runs(dir) >= 2; })) << "not run with its program in front";
    // The unlimited I ran only in the other window; the limited U never ran
    // there, and no key reached the window or the box but the first U.
    EXPECT_EQ(testsupport::MarkerWords(dir.Read("marks.txt")), (std::vector<std::string>{"everywhere", "twin"}))
        << dir.Read("marks.txt");
    EXPECT_EQ(dir.Read("keys.txt"), std::to_string('U') + "+ctrl+alt\n") << "the unlimited I reached the window";
    EXPECT_EQ(driver::Text(driver::Item(box, kQuery)), "");
    ASSERT_TRUE(Press(0, VK_ESCAPE));
}
