// A "文本" shortcut through the controller: stored and loaded through the
// real store, pressed, pasted or typed as config.ini says, and a clipboard
// that cannot be opened told to the page (tests/driver/FakeClipboard.h plays
// the clipboard and the program in front).
#include <gtest/gtest.h>

#include <string>

#include "core/SnippetText.h"
#include "storage/Settings.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/FakeClipboard.h"
#include "tests/driver/InjectedFailure.h"

using testsupport::ControllerRig;
using testsupport::FakeClipboard;
using testsupport::MakeShortcut;

namespace {

// Follows a text shortcut from its stored form to the program in front, with a fake clipboard that
// records what was pasted and which key events were sent. The rig seeds one shortcut and presses
// it by its combination; config.ini decides between pasting and typing.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Holds a line break and two characters outside the basic plane, each of which needs a surrogate
// pair in UTF-16.
const std::string kText = U8(u8"此致\r\n敬礼 😀 𠀀");

struct TextRig : ControllerRig {
    TextRig() {
        SeedShortcuts({MakeShortcut("签名", "3", "89", LinkType::Text, SnippetStoredForm(kText))});
        control.Shortcuts().RegisterAllHotkeys();
    }
    void Press() { control.Shortcuts().RunShortcutHotkey(3, 89); }
};

}  // namespace

TEST(TextShortcutControl, ThePressedTextComesOutOfTheStoreExactly_PastedByDefault_TypedWhenConfigSays) {
    TextRig rig;
    FakeClipboard clipboard;
    rig.Press();
    ASSERT_EQ(clipboard.pasted.size(), 1u);
    EXPECT_EQ(clipboard.pasted[0], Utf8ToUtf16(kText));
    EXPECT_TRUE(rig.system.Calls().empty()) << "a text is no target of the shell";
    EXPECT_EQ(rig.control.Shortcuts().Uses().begin()->second, 1u);

    // No settings are loaded again before the next press, so the switch has to be read when the
    // hotkey is pressed.
    ASSERT_TRUE(WriteSwitch(rig.dir.File("config.ini"), kTypeTextsKey, true));
    // Drops the key events of the paste, so that what is gathered below comes from typing alone.
    clipboard.sent.clear();
    rig.Press();
    EXPECT_EQ(clipboard.pasted.size(), 1u) << "typed, not pasted";
    std::wstring typed;
    // Each UTF-16 unit comes as a press and a release; counting presses only keeps the text from
    // doubling, and surrogate halves join up again in order.
    for (const INPUT& input : clipboard.sent)
        if ((input.ki.dwFlags & KEYEVENTF_UNICODE) && !(input.ki.dwFlags & KEYEVENTF_KEYUP)) typed += input.ki.wScan;
    // The line break is absent because it does not arrive as a Unicode key event.
    EXPECT_EQ(typed, L"此致敬礼 \U0001F600 \U00020000");
    EXPECT_TRUE(rig.shortcutPage.refusals.empty());
}

TEST(TextShortcutControl, AClipboardThatCannotBeOpenedIsToldToThePage_NamingTheShortcut) {
    TextRig rig;
    FakeClipboard clipboard;
    // While this object lives, OpenClipboard fails with access denied, as it does when another
    // program holds the clipboard.
    testsupport::InjectedFailure<&::OpenClipboard> busy("OpenClipboard", ERROR_ACCESS_DENIED);
    rig.Press();
    ASSERT_EQ(rig.shortcutPage.refusals.size(), 1u);
    EXPECT_EQ(rig.shortcutPage.refusals[0], "快捷键“签名”的文本没有输入：剪贴板正被其他程序占用，请稍后再按一次。");
    EXPECT_TRUE(clipboard.sent.empty());
    EXPECT_TRUE(rig.control.Shortcuts().Uses().empty()) << "nothing was put in, so nothing is counted";
}
