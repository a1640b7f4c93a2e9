// Hotkey bookkeeping: one registration per combination, shared by the
// shortcuts that use it, through add, edit, delete and the switch; and the
// real thing: RegisterHotKey on a window and a key press from another
// process.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <future>
#include <utility>
#include <vector>

#include "core/Keyboard.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/Driver.h"
#include "tests/driver/HotkeyWindowView.h"
#include "tests/driver/Tools.h"

using namespace testsupport;
using Strings = std::vector<std::string>;

namespace {

constexpr int kCtrlF5 = (2 << 8) | 116;
constexpr int kAltF5 = (1 << 8) | 116;

ShortcutRecord File(std::string name, std::string mod, std::string key) {
    return MakeShortcut(name, std::move(mod), std::move(key), LinkType::File, "C:\\" + name);
}

}  // namespace

TEST(HotkeyIds, BelongToTheCombinationWithoutTheExtendedFlag) {
    EXPECT_EQ(ShortcutControl::HotkeyIdOf(2, 116), kCtrlF5);
    EXPECT_EQ(ShortcutControl::HotkeyIdOf(1, 116), kAltF5);
    EXPECT_EQ(ShortcutControl::HotkeyIdOf(2 | 8, 38), ShortcutControl::HotkeyIdOf(2, 38));
    EXPECT_EQ(ShortcutControl::HotkeyIdOf(7, 254), 0x7FE);  // inside 0..0xBFFF
    EXPECT_EQ(ShortcutControl::HotkeyIdOf(2, 0), -1);
    EXPECT_EQ(ShortcutControl::HotkeyIdOf(2, 300), -1);
}

// Mod and VirtKey stay decimal texts in the store; each is read once, as
// atoi reads it, into the combination that is registered and pressed.
TEST(HotkeyIds, StoredTextsBecomeTheCombination_AsAtoiReadsThem) {
    struct Case {
        const char* mod;
        const char* key;
        unsigned modifiers;
        unsigned virtKey;
        int id;
    } cases[] = {
        {"2", "116", 2, 116, kCtrlF5},
        {"258", "116", 2, 116, kCtrlF5},  // with the extended-key flag 256
        {"10", "116", 2, 116, kCtrlF5},   // 8 is that flag too, never the Windows key
        {"18", "75", 2 | 8, 75, (10 << 8) | 75},  // the Windows key is 16, registered as MOD_WIN 8
        {"17", "75", 1 | 8, 75, (9 << 8) | 75},
        {"x", "120", 0, 120, 120},        // no leading digits: none
        {" 1", "116x", 1, 116, kAltF5},   // atoi skips blanks and stops at the first non-digit
        {"", "", 0, 0, -1},
        {"2", "255", 2, 255, -1},
        {"2", "-1", 2, static_cast<unsigned>(-1), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mod) + "/" + c.key);
        const HotkeyCombination combination = HotkeyCombination::Of(MakeShortcut("s", c.mod, c.key, LinkType::File, "C:\\s"));
        EXPECT_EQ(combination.modifiers, c.modifiers);
        EXPECT_EQ(combination.key, c.virtKey);
        EXPECT_EQ(combination.Id(), c.id);
    }
    // WM_HOTKEY reports MOD_WIN as 8; MOD_NOREPEAT is no part of it.
    EXPECT_EQ(HotkeyCombination::Pressed(2 | 8 | 0x4000, 116), (HotkeyCombination{2 | 8, 116}));
}

TEST(Hotkeys, SharedCombinationIsRegisteredOnceAndLastsUntilItsLastShortcutGoes) {
    ControllerRig rig;
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("a", "2", "116")), 1);
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("b", "2", "116")), 1);
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls, Strings{"register 628 2 116"});
    EXPECT_EQ(rig.shortcutPage.states.at("a"), HotkeyState::Registered);
    EXPECT_EQ(rig.shortcutPage.states.at("b"), HotkeyState::Registered);

    rig.control.Shortcuts().RunShortcutHotkey(2, 116);
    EXPECT_EQ(rig.system.OpenedFiles(), (Strings{"C:\\a", "C:\\b"}));

    rig.control.Shortcuts().RemoveShortcuts("a");
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls.size(), 1u) << "b still holds the combination";
    rig.system.Clear();
    rig.control.Shortcuts().RunShortcutHotkey(2, 116);
    EXPECT_EQ(rig.system.OpenedFiles(), Strings{"C:\\b"});

    rig.control.Shortcuts().RemoveShortcuts("b");
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls.back(), "unregister 628");
    EXPECT_TRUE(rig.shortcutPage.registered.empty());
}

TEST(Hotkeys, DeletingOneShortcutNeverUnregistersAnotherKeysCombination) {
    ControllerRig rig;
    rig.control.Shortcuts().CreateShortcut(File("ctrl", "2", "116"));
    rig.control.Shortcuts().CreateShortcut(File("alt", "1", "116"));
    rig.control.Shortcuts().RemoveShortcuts("ctrl");
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls, (Strings{"register 628 2 116", "register 372 1 116", "unregister 628"}));
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("alt"), HotkeyState::Registered);
    rig.control.Shortcuts().RunShortcutHotkey(1, 116);
    EXPECT_EQ(rig.system.OpenedFiles(), Strings{"C:\\alt"});
}

TEST(Hotkeys, ExtendedFlagNeverRegistersAsTheWindowsKey) {
    ControllerRig rig;
    rig.control.Shortcuts().CreateShortcut(File("ctrl up", "10", "38"));
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls, Strings{"register 550 2 38"});
}

TEST(Hotkeys, CombinationHeldByAnotherProgramIsKeptAndReported) {
    ControllerRig rig;
    rig.shortcutPage.heldElsewhere.insert({2, 116});
    rig.control.Shortcuts().CreateShortcut(File("a", "2", "116"));
    EXPECT_EQ(rig.shortcutPage.RowNames(), Strings{"a"});
    EXPECT_EQ(rig.shortcutPage.states.at("a"), HotkeyState::HeldElsewhere);
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("a"), HotkeyState::HeldElsewhere);

    // Another shortcut taking it tries again; once the other program let it
    // go, both hold it.
    rig.shortcutPage.heldElsewhere.clear();
    rig.control.Shortcuts().CreateShortcut(File("b", "2", "116"));
    EXPECT_EQ(rig.shortcutPage.states.at("a"), HotkeyState::Registered);
    EXPECT_EQ(rig.shortcutPage.states.at("b"), HotkeyState::Registered);
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls, (Strings{"register 628 2 116", "register 628 2 116"}));
}

TEST(Hotkeys, SwitchOffAndOnAgainRestoresEveryCombinationNotTakenMeanwhile) {
    ControllerRig rig;
    rig.SeedShortcuts({File("a", "2", "116"), File("b", "1", "116"), File("c", "2", "116")});
    rig.control.Shortcuts().RegisterAllHotkeys();
    rig.control.Shortcuts().RegisterAllHotkeys();  // on while on: nothing new
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls, (Strings{"register 628 2 116", "register 372 1 116"}));

    rig.shortcutPage.hotkeyCalls.clear();
    rig.control.Shortcuts().UnregisterAllHotkeys();
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls, (Strings{"unregister 372", "unregister 628"}));
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(rig.shortcutPage.states.at(name), HotkeyState::Inactive);

    rig.shortcutPage.heldElsewhere.insert({1, 116});  // taken while we were off
    rig.control.Shortcuts().RegisterAllHotkeys();
    EXPECT_EQ(rig.shortcutPage.states.at("a"), HotkeyState::Registered);
    EXPECT_EQ(rig.shortcutPage.states.at("b"), HotkeyState::HeldElsewhere);
    EXPECT_EQ(rig.shortcutPage.states.at("c"), HotkeyState::Registered);
}

TEST(Hotkeys, TheStopLetsEveryCombinationGoWithoutRedrawingThePage) {
    // The page redraws for each row told of its state; at the stop it goes
    // with the program, so telling it would only hold the exit.
    ControllerRig rig;
    rig.SeedShortcuts({File("a", "2", "116"), File("b", "1", "116"), File("c", "2", "116")});
    rig.shortcutPage.heldElsewhere.insert({1, 116});
    rig.control.Shortcuts().RegisterAllHotkeys();
    ASSERT_TRUE(rig.control.Shortcuts().StartHotkeyRetry());
    rig.shortcutPage.hotkeyCalls.clear();
    rig.shortcutPage.states.clear();
    rig.control.Shortcuts().ReleaseHotkeysAtStop();
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls, Strings{"unregister 628"});
    EXPECT_TRUE(rig.shortcutPage.registered.empty());
    EXPECT_TRUE(rig.shortcutPage.states.empty()) << "a row was told";
    EXPECT_FALSE(rig.control.Shortcuts().HotkeyRetryTimerRunning());
}

TEST(Hotkeys, AddedAndEditedShortcutsWorkWhileTheSwitchIsOff) {
    ControllerRig rig;
    rig.SeedShortcuts({File("old", "2", "65")});
    rig.control.Shortcuts().ListShortcuts(kCategoryAll);
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("added", "2", "66")), 1);
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("edited", "2", "67")), 1);
    rig.control.Shortcuts().SuspendHotkey("edited");
    ASSERT_EQ(rig.control.Shortcuts().EditShortcut(3, File("edited", "4", "67")), 1);
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("old"), HotkeyState::Inactive);
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("added"), HotkeyState::Registered);
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("edited"), HotkeyState::Registered);
    rig.control.Shortcuts().RunShortcutHotkey(2, 65);
    rig.control.Shortcuts().RunShortcutHotkey(2, 66);
    rig.control.Shortcuts().RunShortcutHotkey(2, 67);
    rig.control.Shortcuts().RunShortcutHotkey(4, 67);
    EXPECT_EQ(rig.system.OpenedFiles(), (Strings{"C:\\added", "C:\\edited"}));
}

TEST(Hotkeys, EditDialogSuspendsTheHotkeyAndCancelRestoresIt) {
    ControllerRig rig;
    rig.control.Shortcuts().CreateShortcut(File("a", "2", "116"));
    rig.control.Shortcuts().SuspendHotkey("a");
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls.back(), "unregister 628");
    EXPECT_EQ(rig.shortcutPage.states.at("a"), HotkeyState::Inactive);
    rig.control.Shortcuts().RunShortcutHotkey(2, 116);
    EXPECT_TRUE(rig.system.Calls().empty());

    EXPECT_EQ(rig.control.Shortcuts().ResumeHotkey("a"), 1);
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls.back(), "register 628 2 116");
    EXPECT_EQ(rig.shortcutPage.states.at("a"), HotkeyState::Registered);
    EXPECT_EQ(rig.control.Shortcuts().ResumeHotkey("nobody"), 0);
}

TEST(Hotkeys, ConfirmedEditMovesToTheNewCombinationAndLeavesSharersAlone) {
    ControllerRig rig;
    rig.control.Shortcuts().CreateShortcut(File("a", "2", "116"));
    rig.control.Shortcuts().CreateShortcut(File("b", "2", "116"));
    rig.control.Shortcuts().SuspendHotkey("a");
    rig.shortcutPage.hotkeyCalls.clear();
    ASSERT_EQ(rig.control.Shortcuts().EditShortcut(1, File("a", "1", "117")), 1);
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls, Strings{"register 373 1 117"});
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("b"), HotkeyState::Registered);
    EXPECT_EQ(rig.shortcutPage.registered.size(), 2u);
    rig.control.Shortcuts().RunShortcutHotkey(2, 116);
    rig.control.Shortcuts().RunShortcutHotkey(1, 117);
    EXPECT_EQ(rig.system.OpenedFiles(), (Strings{"C:\\b", "C:\\a"}));
}

TEST(Hotkeys, RemovingANameNoEntryHasUnregistersNothing) {
    ControllerRig rig;
    rig.control.Shortcuts().CreateShortcut(File("a", "2", "116"));
    rig.shortcutPage.hotkeyCalls.clear();
    rig.control.Shortcuts().RemoveShortcuts("b");
    rig.control.Shortcuts().RemoveShortcuts("");
    EXPECT_TRUE(rig.shortcutPage.hotkeyCalls.empty());
    EXPECT_EQ(rig.control.Shortcuts().List().size(), 1u);
}

TEST(Hotkeys, ShortcutWithoutAUsableKeyIsListedButNeverRegistered) {
    ControllerRig rig;
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("no key", "2", "0")), 1);
    EXPECT_TRUE(rig.shortcutPage.hotkeyCalls.empty());
    EXPECT_EQ(rig.shortcutPage.states.at("no key"), HotkeyState::Inactive);
    EXPECT_EQ(rig.shortcutPage.RowNames(), Strings{"no key"});
}

// --- real registrations under the window system ---
//
// Each test uses its own combination, with all three modifiers, which no
// other test of any program uses: a combination is one per desktop.

namespace {

using HotkeyRig = BasicControllerRig<HotkeyWindowView>;

// Presses the combination once from another process while this thread
// handles its messages, and waits until `arrived` holds. The test runs in a
// lane of its own, so no other test's keys or windows come between.
bool Press(HotkeyRig& rig, unsigned mod, unsigned key, const std::function<bool()>& arrived) {
    auto sender = std::async(std::launch::async, [=] {
        return RunTool("send_keys", std::to_string(mod) + " " + std::to_string(key));
    });
    const bool done = rig.shortcutPage.PumpUntil(arrived, std::chrono::seconds(5));
    EXPECT_EQ(sender.get(), 0) << "send_keys could not inject the keys";
    return done;
}

}  // namespace

TEST(RealHotkeys, PressFromAnotherProcessRunsEveryShortcutOfTheCombination) {
    HotkeyRig rig;
    ASSERT_NE(rig.shortcutPage.Window(), nullptr);
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("first", "7", "117")), 1);
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("second", "7", "117")), 1);
    ASSERT_EQ(rig.control.Shortcuts().HotkeyStateOf("first"), HotkeyState::Registered) << "Ctrl+Alt+Shift+F6 is taken";

    ASSERT_TRUE(Press(rig, 7, 117, [&] { return !rig.shortcutPage.presses.empty(); }));
    const HotkeyWindowView::Press press = rig.shortcutPage.presses.front();
    EXPECT_EQ(press.id, ShortcutControl::HotkeyIdOf(7, 117));
    EXPECT_EQ(press.modifiers, 7u);
    EXPECT_EQ(press.key, 117u);
    EXPECT_EQ(rig.system.Calls().front(),
              (SystemCall{"ShellExecute", {"open", "C:\\first", "", "", "5"}}));
    EXPECT_EQ(rig.system.OpenedFiles(), (Strings{"C:\\first", "C:\\second"}));

    // Deleting one keeps the combination for the other; deleting both
    // frees it for other programs at once.
    rig.control.Shortcuts().RemoveShortcuts("first");
    rig.system.Clear();
    rig.shortcutPage.presses.clear();
    ASSERT_TRUE(Press(rig, 7, 117, [&] { return !rig.shortcutPage.presses.empty(); }));
    EXPECT_EQ(rig.system.OpenedFiles(), Strings{"C:\\second"});

    rig.control.Shortcuts().RemoveShortcuts("second");
    HotkeyWindowView otherProgram;
    EXPECT_TRUE(otherProgram.RegisterHotkey(1, 7, 117));
}

TEST(RealHotkeys, StoredExtendedFlagStillFiresWithoutTheWindowsKey) {
    HotkeyRig rig;
    // Mod 15 = Alt, Ctrl, Shift and the old extended flag 8.
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("extended", "15", "119")), 1);
    ASSERT_EQ(rig.control.Shortcuts().HotkeyStateOf("extended"), HotkeyState::Registered) << "Ctrl+Alt+Shift+F8 is taken";
    ASSERT_TRUE(Press(rig, 7, 119, [&] { return !rig.system.Calls().empty(); }));
    EXPECT_EQ(rig.shortcutPage.presses.front().modifiers, 7u);
    EXPECT_EQ(rig.system.OpenedFiles(), Strings{"C:\\extended"});
}

TEST(RealHotkeys, CombinationHeldByAnotherWindowIsHeldElsewhere) {
    HotkeyWindowView otherProgram;
    ASSERT_TRUE(otherProgram.RegisterHotkey(77, 7, 120)) << "Ctrl+Alt+Shift+F9 is taken";
    HotkeyRig rig;
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("late", "7", "120")), 1);
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("late"), HotkeyState::HeldElsewhere);
    EXPECT_EQ(rig.shortcutPage.states.at("late"), HotkeyState::HeldElsewhere);
    EXPECT_EQ(rig.shortcutPage.RowNames(), Strings{"late"});

    otherProgram.UnregisterHotkey(77);
    rig.control.Shortcuts().RegisterAllHotkeys();  // the switch turned on again
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("late"), HotkeyState::Registered);
}

// The window of their own that a start registers the hotkeys on before it
// makes any other: it holds them, and between the steps of the start it
// answers the presses that wait, and nothing else that does; while another
// thread's sent message waits (taking a press would deliver it), none.
TEST(RealHotkeys, AWindowOfTheirOwnHoldsTheHotkeys_AndBetweenStepsAnswersOnlyTheWaitingPresses) {
    std::vector<std::pair<unsigned, unsigned>> pressed;
    CHotkeyWindow window;
    ASSERT_TRUE(window.Create(GetModuleHandleA(nullptr), [&](unsigned modifiers, unsigned key) {
        pressed.emplace_back(modifiers, key);
    }));
    ASSERT_TRUE(window.RegisterHotkey(1, 7, 121)) << "Ctrl+Alt+Shift+F10 is taken";
    HotkeyWindowView otherProgram;
    EXPECT_FALSE(otherProgram.RegisterHotkey(2, 7, 121));

    // A posted message and one another thread sends wait beside the press.
    ASSERT_TRUE(PostMessageA(window.hwnd(), WM_APP, 0, 0));
    // Bounded, so a failed check never leaves the sender waiting for ever.
    auto sender = std::async(std::launch::async, [&] {
        DWORD_PTR result = 0;
        return SendMessageTimeoutA(window.hwnd(), WM_APP + 1, 0, 0, SMTO_NORMAL, 10000, &result);
    });
    const auto waiting = [](UINT kind) { return (HIWORD(GetQueueStatus(kind)) & kind) != 0; };
    ASSERT_TRUE(driver::WaitUntil([&] { return waiting(QS_SENDMESSAGE); }, 5000));
    ASSERT_EQ(RunTool("send_keys", "7 121"), 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return waiting(QS_HOTKEY); }, 5000)) << "no WM_HOTKEY came";
    // Taking the press would deliver the sent message: both wait.
    window.AnswerWaitingPresses();
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(waiting(QS_SENDMESSAGE)) << "the sent message waits for the loop";

    MSG other;
    EXPECT_TRUE(PeekMessageA(&other, window.hwnd(), WM_APP, WM_APP, PM_NOREMOVE));  // delivers the sent one
    EXPECT_NE(sender.get(), 0);
    window.AnswerWaitingPresses();
    EXPECT_EQ(pressed, (std::vector<std::pair<unsigned, unsigned>>{{7u, 121u}}));
    EXPECT_TRUE(PeekMessageA(&other, window.hwnd(), WM_APP, WM_APP, PM_REMOVE)) << "the posted message waits on";

    EXPECT_TRUE(window.UnregisterHotkey(1));
    EXPECT_TRUE(otherProgram.RegisterHotkey(2, 7, 121));
}

// --- taken again once another program lets go ---

TEST(Hotkeys, RetryTakesEveryCombinationTheOtherProgramLetGoAndLeavesTheRestAlone) {
    ControllerRig rig;
    rig.shortcutPage.heldElsewhere = {{2, 116}, {1, 117}};
    rig.control.Shortcuts().CreateShortcut(File("a", "2", "116"));
    rig.control.Shortcuts().CreateShortcut(File("b", "2", "116"));
    rig.control.Shortcuts().CreateShortcut(File("c", "1", "117"));
    rig.control.Shortcuts().CreateShortcut(File("free", "4", "118"));
    EXPECT_EQ(rig.control.Shortcuts().HotkeysHeldElsewhere(), 3) << "three shortcuts cannot fire";

    EXPECT_EQ(rig.control.Shortcuts().RetryHotkeys(), 0) << "still held";
    EXPECT_EQ(rig.shortcutPage.states.at("a"), HotkeyState::HeldElsewhere);

    rig.shortcutPage.heldElsewhere.erase({2, 116});
    rig.shortcutPage.hotkeyCalls.clear();
    EXPECT_EQ(rig.control.Shortcuts().RetryHotkeys(), 1);
    EXPECT_EQ(rig.shortcutPage.hotkeyCalls, (Strings{"register 373 1 117", "register 628 2 116"}))
        << "one registration per combination, none for one already held";
    EXPECT_EQ(rig.shortcutPage.states.at("a"), HotkeyState::Registered);
    EXPECT_EQ(rig.shortcutPage.states.at("b"), HotkeyState::Registered);
    EXPECT_EQ(rig.shortcutPage.states.at("c"), HotkeyState::HeldElsewhere);
    EXPECT_EQ(rig.control.Shortcuts().HotkeysHeldElsewhere(), 1);
    rig.control.Shortcuts().RunShortcutHotkey(2, 116);
    EXPECT_EQ(rig.system.OpenedFiles(), (Strings{"C:\\a", "C:\\b"}));

    // Nothing is wanted while the switch is off, so nothing is tried.
    rig.control.Shortcuts().UnregisterAllHotkeys();
    rig.shortcutPage.heldElsewhere.clear();
    rig.shortcutPage.hotkeyCalls.clear();
    EXPECT_EQ(rig.control.Shortcuts().RetryHotkeys(), 0);
    EXPECT_TRUE(rig.shortcutPage.hotkeyCalls.empty());
}

// The retry timer wakes the program, so it runs only while it has something
// to try: each step below changes what is held elsewhere and says whether
// the timer should now run.
TEST(Hotkeys, TheRetryTimerRunsOnlyWhileSomeCombinationIsHeldElsewhere) {
    ControllerRig rig;
    rig.control.Shortcuts().CreateShortcut(File("free", "4", "118"));
    ASSERT_TRUE(rig.control.Shortcuts().StartHotkeyRetry());
    EXPECT_FALSE(rig.control.Shortcuts().HotkeyRetryTimerRunning()) << "every combination is ours";

    struct Step {
        const char* what;
        std::function<void()> change;
        bool running;
    };
    const Step steps[] = {
        {"a shortcut gets a combination another program holds",
         [&] {
             rig.shortcutPage.heldElsewhere = {{2, 116}};
             rig.control.Shortcuts().CreateShortcut(File("taken", "2", "116"));
         },
         true},
        {"a retry while it is still held", [&] { rig.control.Shortcuts().RetryHotkeys(); }, true},
        {"a retry after it was let go",
         [&] {
             rig.shortcutPage.heldElsewhere.clear();
             rig.control.Shortcuts().RetryHotkeys();
         },
         false},
        {"another shortcut gets another held combination",
         [&] {
             rig.shortcutPage.heldElsewhere = {{1, 117}};
             rig.control.Shortcuts().CreateShortcut(File("waits", "1", "117"));
         },
         true},
        {"the edit dialog lets go of the waiting one", [&] { rig.control.Shortcuts().SuspendHotkey("waits"); }, false},
        {"the edit is cancelled", [&] { rig.control.Shortcuts().ResumeHotkey("waits"); }, true},
        {"the hotkeys switch goes off", [&] { rig.control.Shortcuts().UnregisterAllHotkeys(); }, false},
        {"the hotkeys switch goes on again", [&] { rig.control.Shortcuts().RegisterAllHotkeys(); }, true},
        {"the shortcut that waits is deleted", [&] { rig.control.Shortcuts().DeleteShortcut("waits"); }, false},
        {"the retry is stopped and a held combination comes",
         [&] {
             rig.control.Shortcuts().StopHotkeyRetry();
             rig.control.Shortcuts().CreateShortcut(File("late", "1", "117"));
         },
         false},
        {"the retry starts again", [&] { rig.control.Shortcuts().StartHotkeyRetry(); }, true},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(rig.control.Shortcuts().HotkeyRetryTimerRunning(), step.running) << step.what;
    }
    EXPECT_EQ(rig.control.Shortcuts().HotkeysHeldElsewhere(), 1) << "what is held is still known and retried";
    rig.control.Shortcuts().StopHotkeyRetry();
}

TEST(RealHotkeys, ACombinationAnotherProcessHeldIsTakenByTheNextTimedRetryAfterItLetsGo) {
    const std::string event = "TikoraHoldHotkey" + std::to_string(GetCurrentProcessId());
    auto holder = std::async(std::launch::async, [&] { return RunTool("hold_hotkey", "7 122 " + event, 30000); });
    HANDLE held = nullptr;
    for (int i = 0; i < 200 && !held; ++i, Sleep(25)) held = OpenEventA(SYNCHRONIZE, FALSE, (event + ".held").c_str());
    ASSERT_TRUE(held && WaitForSingleObject(held, 10000) == WAIT_OBJECT_0) << "hold_hotkey never held Ctrl+Alt+Shift+F11";
    CloseHandle(held);

    HotkeyRig rig;
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("healed", "7", "122")), 1);
    ASSERT_EQ(rig.control.Shortcuts().HotkeyStateOf("healed"), HotkeyState::HeldElsewhere);
    ASSERT_TRUE(rig.control.Shortcuts().StartHotkeyRetry(std::chrono::milliseconds(300)));
    rig.shortcutPage.PumpUntil([] { return false; }, std::chrono::milliseconds(700));
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("healed"), HotkeyState::HeldElsewhere) << "tried while still held";

    HANDLE release = OpenEventA(EVENT_MODIFY_STATE, FALSE, event.c_str());
    ASSERT_TRUE(release);
    SetEvent(release);
    CloseHandle(release);
    EXPECT_EQ(holder.get(), 0);
    const auto letGo = std::chrono::steady_clock::now();
    ASSERT_TRUE(rig.shortcutPage.PumpUntil(
        [&] { return rig.control.Shortcuts().HotkeyStateOf("healed") == HotkeyState::Registered; }, std::chrono::seconds(3)));
    EXPECT_LE(std::chrono::steady_clock::now() - letGo, std::chrono::milliseconds(1500)) << "within one interval or so";
    EXPECT_EQ(rig.shortcutPage.states.at("healed"), HotkeyState::Registered) << "the row turns normal";
    ASSERT_TRUE(Press(rig, 7, 122, [&] { return !rig.system.Calls().empty(); }));
    EXPECT_EQ(rig.system.OpenedFiles(), Strings{"C:\\healed"});
    rig.control.Shortcuts().StopHotkeyRetry();
}

// The combination held through ten keyboard repeats, injected as a keyboard
// sends them, with the real keyboard behind the repeat filter: several
// WM_HOTKEYs arrive (this Wine ignores MOD_NOREPEAT), the shortcut runs once,
// and the next press runs it again. A window that takes the focus meanwhile
// resets the injected keys and with them the repeats: the test runs in a
// lane, where no other test starts the program or a target, and takes the
// program's turn there.
TEST(RealHotkeys, HeldThroughTenRepeats_RunsOnce_AndTheNextPressRunsAgain) {
    driver::ProgramLock turn;
    ASSERT_TRUE(turn.ok());
    HotkeyRig rig([](ControlSeams& seams) { seams.keyboard = &RealKeyboard(); });
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(File("held", "7", "121")), 1);
    ASSERT_EQ(rig.control.Shortcuts().HotkeyStateOf("held"), HotkeyState::Registered) << "Ctrl+Alt+Shift+F10 is taken";

    auto holder = std::async(std::launch::async, [] { return RunTool("send_keys", "7 121 100 10"); });
    rig.shortcutPage.PumpUntil(
        [&] { return holder.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(15));
    EXPECT_EQ(holder.get(), 0) << "send_keys could not inject the keys";
    rig.shortcutPage.PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_GT(rig.shortcutPage.presses.size(), 1u) << "no repeats arrived: nothing to filter";
    EXPECT_EQ(rig.system.OpenedFiles(), Strings{"C:\\held"});

    // Later, a press of its own.
    rig.system.Clear();
    ASSERT_TRUE(Press(rig, 7, 121, [&] { return !rig.system.Calls().empty(); }));
    EXPECT_EQ(rig.system.OpenedFiles(), Strings{"C:\\held"});
}

TEST(Hotkeys, ShortcutsOfOneNameEachHoldTheirOwnCombination) {
    struct Case {
        const char* what;
        std::vector<std::string> names;  // UTF-8 as stored; empty: "twin" for both
    } cases[] = {{"one name twice", {}}, {"two names that are one in code page 936", {Utf8Bytes(u8"快捷😀"), Utf8Bytes(u8"快捷😁")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        std::vector<int> ids;
        for (const char* key : {"116", "117"}) {
            int id = 0;
            ASSERT_EQ(rig.store.AddShortcut(File("twin", "2", key), &id), 1);
            if (!c.names.empty())
                rig.store.db.ExecuteStatement("update config_info set Name = ?, Execute = ? where id = ?",
                                              {c.names[ids.size()], std::string("C:\\") + key, std::to_string(id)});
            else
                rig.store.db.ExecuteStatement("update config_info set Execute = ? where id = ?",
                                              {std::string("C:\\") + key, std::to_string(id)});
            ids.push_back(id);
        }
        rig.control.Shortcuts().LoadShortcutList();
        rig.control.Shortcuts().RegisterAllHotkeys();
        EXPECT_EQ(rig.shortcutPage.registered.size(), 2u) << "each combination is registered";
        EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf(ids[0]), HotkeyState::Registered);
        EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf(ids[1]), HotkeyState::Registered);
        rig.control.Shortcuts().RunShortcutHotkey(2, 116);
        rig.control.Shortcuts().RunShortcutHotkey(2, 117);
        EXPECT_EQ(rig.system.OpenedFiles(), (Strings{"C:\\116", "C:\\117"}));

        // The edit dialog of one, cancelled, and the delete of the other.
        rig.control.Shortcuts().SuspendHotkey(ids[0]);
        EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf(ids[1]), HotkeyState::Registered) << "its twin was suspended too";
        rig.control.Shortcuts().ResumeHotkey(ids[0]);
        ASSERT_EQ(rig.control.Shortcuts().DeleteShortcut(ids[1]), 1);
        EXPECT_EQ(rig.shortcutPage.registered.size(), 1u);
        rig.system.Clear();
        rig.control.Shortcuts().RunShortcutHotkey(2, 116);
        rig.control.Shortcuts().RunShortcutHotkey(2, 117);
        EXPECT_EQ(rig.system.OpenedFiles(), Strings{"C:\\116"});
    }
}
