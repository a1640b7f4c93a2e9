// Hotkeys limited to one program: which shortcuts a press runs by the
// foreground program, what the hook swallows and lets through, and that the
// hook is in only while a shortcut is limited. The hook procedure is the real
// one, called as the system calls it; the hook itself and the foreground
// program are fakes behind their seams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scheduling/ProgramHotkeys.h"
#include "tests/driver/FakeKeyHook.h"
#include "tests/driver/FakeSystemCalls.h"

using testsupport::FakeKeyHook;
using testsupport::FakeSystemCalls;

namespace {

class PostingWindow : public IHotkeyWindow {
public:
    bool RegisterHotkey(int, unsigned, unsigned) override { return true; }
    bool UnregisterHotkey(int) override { return true; }
    void PostProgramHotkey(int id) override { posted.push_back(id); }
    std::vector<int> posted;
};

constexpr unsigned kN = 'N', kM = 'M';
const HotkeyCombination kCtrlAltN{MOD_CONTROL | MOD_ALT, kN};
const HotkeyCombination kCtrlAltM{MOD_CONTROL | MOD_ALT, kM};

class ProgramHotkeys : public testing::Test {
protected:
    // Ctrl+Alt+key pressed and let go in the foreground program `program`:
    // whether the key's down and up were swallowed, and what was posted.
    struct Press {
        bool downSwallowed, upSwallowed;
        std::vector<int> posted;
    };
    Press PressCtrlAlt(unsigned key, const std::string& program) {
        system.foregroundProgram = program;
        window.posted.clear();
        // The modifiers themselves always go on.
        EXPECT_FALSE(hook.Press(VK_LCONTROL));
        EXPECT_FALSE(hook.Press(VK_LMENU));
        Press press{hook.Press(key), hook.Release(key), window.posted};
        EXPECT_FALSE(hook.Release(VK_LMENU));
        EXPECT_FALSE(hook.Release(VK_LCONTROL));
        return press;
    }

    FakeKeyHook hook;
    FakeSystemCalls system;
    PostingWindow window;
    CProgramHotkeys hotkeys{&window, system};
};

}  // namespace

TEST_F(ProgramHotkeys, APressRunsTheShortcutsOfTheForegroundProgram_InAnyLetterCase_AndOtherwiseGoesOn) {
    hotkeys.Take(1, kCtrlAltN, "notepad.exe");
    hotkeys.Take(2, kCtrlAltN, "WordPad.exe");  // the same combination in another program
    hotkeys.Take(3, kCtrlAltM, "notepad.exe");
    hotkeys.Take(4, kCtrlAltM, " Notepad.EXE ");  // two of one program both run
    struct Case {
        unsigned key;
        std::string foreground;
        std::vector<int> run;
    };
    const Case cases[] = {
        {kN, "notepad.exe", {1}}, {kN, "NOTEPAD.EXE", {1}}, {kN, "wordpad.exe", {2}}, {kN, "calc.exe", {}},
        {kN, "", {}},             {kM, "notepad.exe", {3, 4}}, {kM, "wordpad.exe", {}}, {'K', "notepad.exe", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " in " + c.foreground);
        const Press press = PressCtrlAlt(c.key, c.foreground);
        EXPECT_EQ(press.posted, c.run);
        // Exactly the keys that run something are kept from the program.
        EXPECT_EQ(press.downSwallowed, !c.run.empty());
        EXPECT_EQ(press.upSwallowed, !c.run.empty());
        EXPECT_EQ(hotkeys.Decide(HotkeyCombination{MOD_CONTROL | MOD_ALT, c.key}, CProgramHotkeys::Folded(c.foreground)),
                  c.run);
    }
    // Each swallowed press with Alt down put the mask key between Alt's
    // press and release: four of the eight cases ran something.
    EXPECT_EQ(hook.injected.size(), 4u * 2);
    // The key alone, or with other modifiers, is another combination.
    system.foregroundProgram = "notepad.exe";
    window.posted.clear();
    EXPECT_FALSE(hook.Press(kN));
    EXPECT_FALSE(hook.Release(kN));
    ASSERT_FALSE(hook.Press(VK_CONTROL));
    EXPECT_FALSE(hook.Press(kN));
    EXPECT_FALSE(hook.Release(kN));
    ASSERT_FALSE(hook.Release(VK_CONTROL));
    EXPECT_EQ(window.posted, std::vector<int>{});
}

TEST_F(ProgramHotkeys, AHeldKeyRunsOnce_ItsRepeatsAndItsReleaseAreSwallowed_TheNextPressRunsAgain) {
    hotkeys.Take(7, HotkeyCombination{MOD_WIN, kN}, "notepad.exe");
    system.foregroundProgram = "notepad.exe";
    ASSERT_FALSE(hook.Press(VK_RWIN));
    EXPECT_TRUE(hook.Press(kN));
    EXPECT_TRUE(hook.Press(kN));
    EXPECT_TRUE(hook.Press(kN));
    EXPECT_TRUE(hook.Release(kN));
    EXPECT_EQ(window.posted, std::vector<int>{7});
    // Once per press, not per repeat: the Windows key's release opens no Start menu.
    EXPECT_EQ(hook.injected, (std::vector<std::string>{"232 down", "232 up"}));
    // The mask key comes back through the hook and goes on.
    EXPECT_FALSE(hook.Press(CProgramHotkeys::kMaskKey));
    EXPECT_FALSE(hook.Release(CProgramHotkeys::kMaskKey));
    // A key that was never swallowed goes up unseen.
    EXPECT_FALSE(hook.Release('Q'));
    EXPECT_TRUE(hook.Press(kN));
    EXPECT_TRUE(hook.Release(kN));
    EXPECT_FALSE(hook.Release(VK_RWIN));
    EXPECT_EQ(window.posted, (std::vector<int>{7, 7}));

    // Without Alt or the Windows key, no release opens a menu: nothing is injected.
    hook.injected.clear();
    hotkeys.Take(8, HotkeyCombination{MOD_CONTROL | MOD_SHIFT, kM}, "notepad.exe");
    ASSERT_FALSE(hook.Press(VK_LCONTROL));
    ASSERT_FALSE(hook.Press(VK_LSHIFT));
    EXPECT_TRUE(hook.Press(kM));
    EXPECT_TRUE(hook.Release(kM));
    EXPECT_FALSE(hook.Release(VK_LSHIFT));
    EXPECT_FALSE(hook.Release(VK_LCONTROL));
    EXPECT_EQ(window.posted, (std::vector<int>{7, 7, 8}));
    EXPECT_EQ(hook.injected, std::vector<std::string>{});
}

TEST_F(ProgramHotkeys, TheHookIsInOnlyWhileAShortcutIsLimited_AndOutWhileSuspended) {
    EXPECT_FALSE(hook.Installed());
    // No program, or no key: nothing is limited.
    hotkeys.Take(1, kCtrlAltN, "  ");
    hotkeys.Take(2, HotkeyCombination{MOD_CONTROL, 0}, "notepad.exe");
    EXPECT_FALSE(hook.Installed());
    EXPECT_EQ(hotkeys.StateOf(1), HotkeyState::Inactive);

    hotkeys.Take(1, kCtrlAltN, "notepad.exe");
    hotkeys.Take(2, kCtrlAltM, "notepad.exe");
    EXPECT_TRUE(hook.Installed());
    EXPECT_EQ(hook.installs, 1);
    EXPECT_EQ(hotkeys.StateOf(1), HotkeyState::Registered);
    // On a thread of its own, so the main thread's work never holds keys up.
    EXPECT_NE(hook.thread, GetCurrentThreadId());

    hotkeys.Suspend();
    hotkeys.Suspend();
    EXPECT_FALSE(hook.Installed());
    EXPECT_EQ(hotkeys.StateOf(1), HotkeyState::Registered);  // it is the box's for a moment, not gone
    hotkeys.Resume();
    EXPECT_FALSE(hook.Installed());
    hotkeys.Resume();
    EXPECT_TRUE(hook.Installed());

    hotkeys.Release(1);
    EXPECT_TRUE(hook.Installed());
    hotkeys.Take(2, kCtrlAltM, "");  // no longer limited
    EXPECT_FALSE(hook.Installed());
    EXPECT_EQ(hotkeys.StateOf(2), HotkeyState::Inactive);
    EXPECT_EQ(hotkeys.TakeChanged(), (std::set<int>{1, 2}));
}

TEST_F(ProgramHotkeys, ARefusedHookLeavesTheShortcutInactive_AndIsTriedAgainByTheNextHolder) {
    hook.refuse = true;
    hotkeys.Take(1, kCtrlAltN, "notepad.exe");
    EXPECT_FALSE(hotkeys.HookInstalled());
    EXPECT_EQ(hotkeys.StateOf(1), HotkeyState::Inactive);
    hook.refuse = false;
    hotkeys.Take(2, kCtrlAltM, "notepad.exe");
    EXPECT_TRUE(hotkeys.HookInstalled());
    EXPECT_EQ(hotkeys.StateOf(1), HotkeyState::Registered);
    EXPECT_EQ(hotkeys.StateOf(2), HotkeyState::Registered);
    EXPECT_EQ(PressCtrlAlt(kN, "notepad.exe").posted, std::vector<int>{1});
}
