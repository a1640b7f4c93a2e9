// Shortcuts limited to one program through the controller: stored and
// loaded with their limit, read by the keyboard hook instead of
// RegisterHotKey, and beside an unlimited shortcut of the same combination
// the limited one wins in its program, the unlimited one everywhere else.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/VokimoControl.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/FakeKeyHook.h"

using testsupport::ControllerRig;
using testsupport::FakeKeyHook;
using testsupport::MakeShortcut;

namespace {
constexpr unsigned kCtrlAlt = MOD_CONTROL | MOD_ALT;
constexpr unsigned kKey = 'J';
const int kCombination = (kCtrlAlt << 8) | kKey;

ShortcutRecord Limited(std::string name, std::string execute, std::string program) {
    ShortcutRecord record = MakeShortcut(std::move(name), std::to_string(kCtrlAlt), std::to_string(kKey),
                                         LinkType::File, std::move(execute));
    record.program = std::move(program);
    return record;
}

struct ProgramRig : ControllerRig {
    ProgramRig() {
        SeedShortcuts({Limited("记事本里", "C:\\notepad.txt", "notepad.exe"),
                       Limited("写字板里", "C:\\wordpad.txt", "wordpad.exe"),
                       Limited("别处", "C:\\elsewhere.txt", "")});
        control.Shortcuts().RegisterAllHotkeys();
        control.Shortcuts().ListShortcuts(kCategoryAll);
    }
    int IdOf(const std::string& name) const {
        for (const ShortcutRecord& s : control.Shortcuts().List())
            if (s.Name == name) return s.id;
        return 0;
    }
    // Ctrl+Alt+J pressed in `program`, then whatever reaches the page run
    // as the page runs it: the posted rows, and WM_HOTKEY for a key the
    // hook let through. What was opened.
    std::vector<std::string> PressIn(const std::string& program) {
        system.foregroundProgram = program;
        shortcutPage.programHotkeys.clear();
        const std::size_t opened = system.OpenedFiles().size();
        hook.Press(VK_CONTROL);
        hook.Press(VK_MENU);
        const bool swallowed = hook.Press(kKey);
        hook.Release(kKey);
        hook.Release(VK_MENU);
        hook.Release(VK_CONTROL);
        for (const int id : shortcutPage.programHotkeys) control.Shortcuts().RunProgramHotkey(id);
        if (!swallowed && shortcutPage.registered.count(kCombination)) control.Shortcuts().RunShortcutHotkey(kCtrlAlt, kKey);
        const std::vector<std::string> all = system.OpenedFiles();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(opened), all.end());
    }
    FakeKeyHook hook;  // made before the controller's list takes its hotkeys
};
}  // namespace

TEST(ProgramHotkeysControl, TheLimitedOneWinsInItsProgram_TheUnlimitedOneEverywhereElse) {
    ProgramRig rig;
    EXPECT_TRUE(rig.hook.Installed());
    // Only the unlimited shortcut is registered; the three show as working.
    EXPECT_EQ(rig.shortcutPage.registered.size(), 1u);
    EXPECT_TRUE(rig.shortcutPage.registered.count(kCombination));
    for (const char* name : {"记事本里", "写字板里", "别处"})
        EXPECT_EQ(rig.shortcutPage.states[name], HotkeyState::Registered) << name;

    EXPECT_EQ(rig.PressIn("Notepad.exe"), std::vector<std::string>{"C:\\notepad.txt"});
    EXPECT_EQ(rig.PressIn("wordpad.exe"), std::vector<std::string>{"C:\\wordpad.txt"});
    EXPECT_EQ(rig.PressIn("calc.exe"), std::vector<std::string>{"C:\\elsewhere.txt"});
    // A WM_HOTKEY of the combination never runs a limited shortcut.
    rig.system.foregroundProgram = "notepad.exe";
    const std::size_t before = rig.system.OpenedFiles().size();
    rig.control.Shortcuts().RunShortcutHotkey(kCtrlAlt, kKey);
    const std::vector<std::string> opened = rig.system.OpenedFiles();
    EXPECT_EQ(std::vector<std::string>(opened.begin() + static_cast<std::ptrdiff_t>(before), opened.end()),
              std::vector<std::string>{"C:\\elsewhere.txt"});
}

TEST(ProgramHotkeysControl, AnEditMovesAShortcutBetweenHookAndRegistration_AndThePressesFollow) {
    ProgramRig rig;
    ShortcutControl& shortcuts = rig.control.Shortcuts();
    // The unlimited one becomes limited: nothing is registered, the hook stays.
    ShortcutRecord edited = shortcuts.ShortcutById(rig.IdOf("别处"));
    edited.program = "calc.exe";
    ASSERT_EQ(shortcuts.EditShortcut(3, edited), 1);
    EXPECT_TRUE(rig.shortcutPage.registered.empty());
    EXPECT_EQ(rig.PressIn("calc.exe"), std::vector<std::string>{"C:\\elsewhere.txt"});
    EXPECT_EQ(rig.PressIn("explorer.exe"), std::vector<std::string>{});

    // A press posted before its shortcut lost its limit, or was deleted,
    // runs nothing when it comes.
    for (const char* name : {"记事本里", "写字板里"}) ASSERT_EQ(shortcuts.DeleteShortcut(rig.IdOf(name)), 1);
    edited = shortcuts.ShortcutById(rig.IdOf("别处"));
    edited.program.clear();
    ASSERT_EQ(shortcuts.EditShortcut(1, edited), 1);
    EXPECT_FALSE(rig.hook.Installed()) << "no shortcut is limited any more";
    const std::size_t before = rig.system.OpenedFiles().size();
    shortcuts.RunProgramHotkey(edited.id);
    EXPECT_EQ(rig.system.OpenedFiles().size(), before);
    EXPECT_EQ(rig.PressIn("calc.exe"), std::vector<std::string>{"C:\\elsewhere.txt"});

    // What the next start reads.
    ShortcutList stored;
    ASSERT_EQ(rig.store.LoadShortcuts(stored), 1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].program, "");
}

TEST(ProgramHotkeysControl, WhileAHotkeyBoxRecords_TheHookIsOutAndAPostedPressRunsNothing) {
    ProgramRig rig;
    ShortcutControl& shortcuts = rig.control.Shortcuts();
    rig.system.foregroundProgram = "notepad.exe";
    shortcuts.SuspendAllHotkeys();
    EXPECT_FALSE(rig.hook.Installed());
    shortcuts.RunProgramHotkey(rig.IdOf("记事本里"));
    EXPECT_EQ(rig.system.OpenedFiles(), std::vector<std::string>{});
    shortcuts.ResumeAllHotkeys();
    EXPECT_TRUE(rig.hook.Installed());
    EXPECT_EQ(rig.PressIn("notepad.exe"), std::vector<std::string>{"C:\\notepad.txt"});
}
