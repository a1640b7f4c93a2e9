// The two spellings of a hotkey's modifiers and the names the list shows.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/shortcuts/HotkeyText.h"

namespace {

// Tests the functions that convert a hotkey's modifiers between two bit layouts, name the
// combination, refuse those that would take ordinary typing, and parse a decimal number. In the
// control's layout Shift is 1 and Alt is 4; in RegisterHotKey's layout they swap, while Ctrl is 2
// in both. Bit 8 means an extended key in the first and the Windows key in the second, so it must
// not be copied across. The name tests ask the keyboard layout for the modifier names they expect.
// No test leaves state for another, so their order is free.
struct ModifierCase {
    unsigned controlFlags;
    const char* keys;
    unsigned mod;
};

// The hotkey control's flags against the stored RegisterHotKey flags.
const ModifierCase kModifierTable[] = {
    {0, "none", 0},       {1, "Shift", 4},     {2, "Ctrl", 2},          {3, "Ctrl+Shift", 6},
    {4, "Alt", 1},        {5, "Shift+Alt", 5}, {6, "Ctrl+Alt", 3},      {7, "Ctrl+Shift+Alt", 7},
};

TEST(ModifierConversion, StoringAndOpeningFollowTheTableBothWays) {
    for (const ModifierCase& row : kModifierTable) {
        SCOPED_TRACE(row.keys);
        EXPECT_EQ(ControlFlagsToMod(row.controlFlags), row.mod);
        // 'A' is not an extended key, so the flags come back without 8 and equal the row:
        // Ctrl+Shift goes 3 to 6 and back to 3.
        EXPECT_EQ(ModToControlFlags(row.mod, 'A'), row.controlFlags);
    }
}

TEST(ModifierConversion, ExtendedFlagIsNeverStored_SoNoKeyRegistersWithTheWindowsKey) {
    // Ctrl + Alt + Left as the control reports it: 2 | 4 | HOTKEYF_EXT.
    const unsigned stored = ControlFlagsToMod(HOTKEYF_CONTROL | HOTKEYF_ALT | HOTKEYF_EXT);
    // Ctrl stays 2, Alt goes from 4 to 1, and the 8 is dropped: 14 becomes 3.
    EXPECT_EQ(stored, 3u);
    EXPECT_EQ(stored & MOD_WIN, 0u);
}

TEST(ModifierConversion, OpeningDerivesTheExtendedFlagFromTheKey) {
    for (unsigned key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_INSERT, VK_DELETE, VK_HOME, VK_END, VK_PRIOR, VK_NEXT}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ModToControlFlags(MOD_CONTROL, key), unsigned(HOTKEYF_CONTROL | HOTKEYF_EXT));
    }
    // The casts give the braced list one element type, which the loop needs. VK_NUMPAD4 shares its
    // scan code with VK_LEFT but must not get the flag.
    for (unsigned key : {unsigned('A'), unsigned('0'), unsigned(VK_F5), unsigned(VK_NUMPAD4), unsigned(VK_SPACE)}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ModToControlFlags(MOD_CONTROL, key), unsigned(HOTKEYF_CONTROL));
    }
}

TEST(ModifierConversion, LegacyExtendedBitInStoredModIsIgnored) {
    // Older versions stored the control's 8 in Mod; it is not the Windows key.
    EXPECT_EQ(ModToControlFlags(3 | 8, 'A'), unsigned(HOTKEYF_CONTROL | HOTKEYF_ALT));
    // The 8 in the result comes from Home, not from the stored 11: the same 11 with 'A' gives 6,
    // here 14.
    EXPECT_EQ(ModToControlFlags(3 | 8, VK_HOME), unsigned(HOTKEYF_CONTROL | HOTKEYF_ALT | HOTKEYF_EXT));
}

// The keyboard layout's name of a key ("Ctrl" on Windows, "Control" under
// Wine): the hotkey control names keys the same way.
std::string LayoutName(unsigned key) {
    char name[64] = {};
    // The scan code goes in bits 16 to 23. If the lookup fails, the zeroed buffer yields an empty
    // string.
    GetKeyNameTextA(static_cast<LONG>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC) << 16), name, sizeof name);
    return name;
}

TEST(HotkeyText, NamesModifiersInTheControlsOrderJoinedByPlus) {
    const std::string ctrl = LayoutName(VK_CONTROL), shift = LayoutName(VK_SHIFT), alt = LayoutName(VK_MENU);
    ASSERT_FALSE(ctrl.empty());
    EXPECT_EQ(HotkeyText('A', HOTKEYF_CONTROL | HOTKEYF_ALT), ctrl + " + " + alt + " + A");
    // Shift has the lowest bit, yet Ctrl is named first: the order is fixed, not taken from the
    // bit values.
    EXPECT_EQ(HotkeyText('A', HOTKEYF_ALT | HOTKEYF_SHIFT | HOTKEYF_CONTROL),
              ctrl + " + " + shift + " + " + alt + " + A");
    EXPECT_EQ(HotkeyText(VK_F5, 0), "F5");
}

TEST(HotkeyText, NoKeyGivesNoName_SoTheDialogRefusesIt) {
    EXPECT_EQ(HotkeyText(0, 0), "");
    // A modifier without a key gives an empty string, not a dangling "Ctrl + ".
    EXPECT_EQ(HotkeyText(0, HOTKEYF_CONTROL), "");
}

// The layout's name of the keypad key that shares `key`'s scan code.
std::string KeypadName(unsigned key) {
    char name[64] = {};
    // Bit 24, the extended-key bit, stays clear, so the layout names the keypad key: for VK_LEFT,
    // the keypad's 4.
    GetKeyNameTextA(static_cast<LONG>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC) << 16), name, sizeof name);
    return name;
}

TEST(HotkeyText, AnExtendedKeyHasOneName_WhetherTheControlReportedItsFlagOrNot_NeverItsKeypadTwins) {
    // The add dialog reads the flags a key press left in the control; the
    // edit dialog's control was given the combination. Both name it alike.
    for (unsigned key : {VK_LEFT, VK_INSERT, VK_DELETE, VK_HOME, VK_END, VK_PRIOR, VK_NEXT}) {
        SCOPED_TRACE(key);
        const std::string pressed = HotkeyText(key, HOTKEYF_CONTROL | HOTKEYF_ALT | HOTKEYF_EXT);
        const std::string given = HotkeyText(key, HOTKEYF_CONTROL | HOTKEYF_ALT);
        EXPECT_EQ(pressed, given);
        EXPECT_EQ(HotkeyText(key, ModToControlFlags(MOD_CONTROL | MOD_ALT, key)), given) << "the edit dialog's reading";
        // An empty name would leave only the separator to search for, and the check below would
        // pass without proving anything.
        ASSERT_FALSE(KeypadName(key).empty());
        const std::string keypad = " + " + KeypadName(key);
        // The size test comes first because the unsigned subtraction would wrap if the name were
        // shorter than the suffix.
        const bool endsWithKeypad =
            given.size() >= keypad.size() && given.compare(given.size() - keypad.size(), keypad.size(), keypad) == 0;
        EXPECT_FALSE(endsWithKeypad) << given << " reads as its keypad twin";
    }
}

// Shift does not count as a modifier here: Shift + Left is refused, Ctrl + Shift + Left is
// allowed.
TEST(TakesKeysFromTyping, OnlyCtrlOrAltOrAKeyTypingNeverProducesMayBeAGlobalHotkey) {
    const struct {
        const char* what;
        unsigned mod;
        unsigned key;
        bool refused;
    } cases[] = {
        {"Q alone", 0, 'Q', true},
        {"Shift + Q", MOD_SHIFT, 'Q', true},
        {"Shift + 7", MOD_SHIFT, '7', true},
        {"Shift + Left", MOD_SHIFT, VK_LEFT, true},
        {"Shift + Home", MOD_SHIFT, VK_HOME, true},
        {"Delete alone", 0, VK_DELETE, true},
        {"Insert alone", 0, VK_INSERT, true},
        {"Space alone", 0, VK_SPACE, true},
        {"Enter alone", 0, VK_RETURN, true},
        {"Tab alone", 0, VK_TAB, true},
        {"keypad 5 alone", 0, VK_NUMPAD5, true},
        {"a comma alone", 0, VK_OEM_COMMA, true},
        {"Escape alone", 0, VK_ESCAPE, true},
        {"F1 alone", 0, VK_F1, false},
        {"F9 alone", 0, VK_F9, false},
        {"F24 alone", 0, VK_F24, false},
        {"Shift + F12", MOD_SHIFT, VK_F12, false},
        {"Pause alone", 0, VK_PAUSE, false},
        {"Shift + Scroll Lock", MOD_SHIFT, VK_SCROLL, false},
        {"Ctrl + Q", MOD_CONTROL, 'Q', false},
        {"Alt + Q", MOD_ALT, 'Q', false},
        {"Ctrl + Shift + Left", MOD_CONTROL | MOD_SHIFT, VK_LEFT, false},
        {"Alt + Shift + Delete", MOD_ALT | MOD_SHIFT, VK_DELETE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Modifiers come first here, but the key comes first in HotkeyText; both are plain
        // numbers, so a swap would still compile.
        EXPECT_EQ(TakesKeysFromTyping(c.mod, c.key), c.refused);
    }
}

TEST(DecimalOrZero, ReadsOnlyWholeDecimalNumbers) {
    EXPECT_EQ(DecimalOrZero("65"), 65u);
    EXPECT_EQ(DecimalOrZero("0"), 0u);
    EXPECT_EQ(DecimalOrZero(""), 0u);
    // A leading digit is not enough: the result is 0, not 6. Zero thus stands for both "0" and
    // unreadable text.
    EXPECT_EQ(DecimalOrZero("6x"), 0u);
    EXPECT_EQ(DecimalOrZero("abc"), 0u);
}

}  // namespace
