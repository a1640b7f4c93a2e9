// The launcher box's hotkey in config.ini: "Mod,VirtKey" as a shortcut
// stores them, anything else reading as no hotkey.
#include <gtest/gtest.h>

#include <string>

#include "storage/Settings.h"
#include "tests/storage/SettingsTestSupport.h"

TEST(LauncherHotkeySetting, ReadsTwoNumbers_AndAnythingElseAsNone) {
    struct Case {
        const char* text;
        LauncherHotkey read;
    };
    const Case cases[] = {
        {"3,32", {3, 32}},       // Ctrl+Alt+Space
        {"18,75", {18, 75}},     // Win+Ctrl+K, the Windows key as 16
        {"0,120", {0, 120}},     // F9 alone
        {"", {}},                {"3", {}},          {"3,", {}},       {",32", {}},
        {"3,32,1", {}},          {" 3,32", {}},      {"3,0", {}},      {"3,255", {}},
        {"8,32", {}},            // the extended-key bit is not a stored modifier
        {"-1,32", {}},           {"x,32", {}},       {"99999999999,32", {}},
    };
    for (const Case& each : cases) EXPECT_EQ(ParseLauncherHotkey(each.text), each.read) << '"' << each.text << '"';
}

TEST(LauncherHotkeySetting, IsWrittenToSectionBasic_AndReadBack_AndNoneIsAnEmptyValue) {
    TempDir dir("tikora-launcherkey");
    const std::string ini = dir.File("config.ini");
    EXPECT_FALSE(ReadLauncherHotkey(ini).IsSet()) << "a missing file has no hotkey";

    ASSERT_TRUE(WriteLauncherHotkey(ini, {3, 32}));
    EXPECT_EQ(ReadSetting(ini, kLauncherHotkeyKey), "3,32");
    EXPECT_EQ(ReadLauncherHotkey(ini), (LauncherHotkey{3, 32}));
    EXPECT_TRUE(ReadBasicSettings(ini).hotkeys) << "the switches read as before beside it";

    ASSERT_TRUE(WriteLauncherHotkey(ini, {}));
    EXPECT_EQ(ReadSetting(ini, kLauncherHotkeyKey), "");
    EXPECT_FALSE(ReadLauncherHotkey(ini).IsSet());
}
