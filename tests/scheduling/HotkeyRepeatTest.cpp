// Holding a combination: the keyboard repeats its key and WM_HOTKEY comes
// again with each repeat; the shortcut runs once per press, however long it
// is held, and again at the next press.
#include <gtest/gtest.h>

#include "core/Keyboard.h"
#include "tests/driver/ControllerRig.h"

using namespace testsupport;

namespace {

constexpr unsigned kCtrl = 2;
constexpr unsigned kKeyA = 'A';
constexpr unsigned kKeyB = 'B';

struct Press {
    std::uint32_t posted;
    std::uint32_t handled;
    bool keyDown;  // at the moment it is handled
    unsigned key = kKeyA;
};

// A rig with Ctrl+A and Ctrl+B shortcuts; the keyboard repeats after
// 500 ms, then every 33 ms.
struct HeldKeys : ControllerRig {
    HeldKeys() {
        SeedShortcuts({MakeShortcut("a", "2", "65", LinkType::File, "C:\\a.txt"),
                       MakeShortcut("b", "2", "66", LinkType::File, "C:\\b.txt")});
        control.Shortcuts().RegisterAllHotkeys();
    }
    std::size_t Runs(const std::vector<Press>& presses) {
        system.Clear();
        for (const Press& p : presses) {
            keyboard.Next(p.posted, p.handled, p.key, p.keyDown);
            control.Shortcuts().RunShortcutHotkey(kCtrl, p.key);
        }
        return system.OpenedFiles().size();
    }
};

// The press at 1000 ms and ten repeats: 500 ms later, then every 33 ms.
std::vector<Press> HeldWithTenRepeats(std::uint32_t handlingLag, std::uint32_t releasedAt) {
    std::vector<Press> presses;
    for (int i = 0; i <= 10; ++i) {
        const std::uint32_t posted = i == 0 ? 1000 : 1500 + 33 * (i - 1);
        const std::uint32_t handled = posted + handlingLag * static_cast<std::uint32_t>(i + 1);
        presses.push_back({posted, handled, handled < releasedAt});
    }
    return presses;
}

}  // namespace

TEST(HotkeyRepeat, AHeldCombinationRunsOnce_ThroughTenRepeats) {
    HeldKeys rig;
    EXPECT_EQ(rig.Runs(HeldWithTenRepeats(1, 5000)), 1u);
}

// A target that takes its time to start holds up the queue: repeats posted
// while the key was held are handled only after it was let go. They are
// still repeats.
TEST(HotkeyRepeat, RepeatsHandledAfterTheRelease_AreStillRepeats) {
    HeldKeys rig;
    EXPECT_EQ(rig.Runs(HeldWithTenRepeats(120, 1900)), 1u);
}

TEST(HotkeyRepeat, APressPostedAfterTheKeyWasSeenUp_RunsAgain) {
    HeldKeys rig;
    EXPECT_EQ(rig.Runs({{1000, 1001, true},
                        {1500, 1950, false},  // a repeat, handled once the key was let go at 1900
                        {2000, 2001, true},   // pressed again
                        {2500, 2501, true}}), // and its first repeat
              2u);
}

// The key is only seen when a WM_HOTKEY is handled: a second press that
// follows the first sooner than the repeat interval, with no WM_HOTKEY
// handled in between while the key was up, cannot be told from a repeat.
TEST(HotkeyRepeat, ASecondPressSoonerThanTheRepeatInterval_CountsAsARepeat) {
    HeldKeys rig;
    EXPECT_EQ(rig.Runs({{1000, 1001, true}, {1300, 1301, true}}), 1u);
}

TEST(HotkeyRepeat, AnotherCombination_OrTheSameOneAfterTheRepeatInterval_IsANewPress) {
    HeldKeys rig;
    EXPECT_EQ(rig.Runs({{1000, 1001, true, kKeyA},
                        {1100, 1101, true, kKeyB},
                        {1200, 1201, true, kKeyA},
                        // Held, but longer than the interval and its slack since the last one:
                        // not the keyboard repeating.
                        {1200 + 500 + CHotkeyRepeatFilter::kSlackMs, 1900, true, kKeyA}}),
              4u);
}

TEST(HotkeyRepeat, TickCountsThatWrapAroundStillPairARepeatWithItsPress) {
    HeldKeys rig;
    EXPECT_EQ(rig.Runs({{0xFFFFFF00u, 0xFFFFFF01u, true}, {0xFFFFFF00u + 500, 0x000000F5u, true}}), 1u);
}

TEST(RealKeyboard, RepeatIntervalIsTheSystemsDelayOrPeriod) {
    const unsigned interval = RealKeyboard().RepeatIntervalMs();
    EXPECT_GE(interval, 250u);
    EXPECT_LE(interval, 1000u);
}
