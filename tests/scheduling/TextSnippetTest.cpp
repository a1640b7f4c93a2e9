// A "文本" shortcut's text put into the program in front, with the
// clipboard and that program played by a fake (tests/driver/FakeClipboard.h):
// the keys typed, the modifiers let go first, and the clipboard given back
// format for format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scheduling/TextSnippet.h"
#include "tests/driver/FakeClipboard.h"
#include "tests/driver/FakeKeyboard.h"
#include "tests/driver/InjectedFailure.h"

using testsupport::FakeClipboard;
using testsupport::FakeKeyboard;

namespace {

// Checks how a snippet reaches the program in front, by paste or by typing, without touching the
// real clipboard or keyboard. The key tests compare the INPUT lists built by TypingInputs and
// ModifierReleaseInputs directly. The others call PutSnippet with a FakeKeyboard that says which
// modifiers are down, then read from the FakeClipboard what was sent, what was pasted and which
// formats remain. HeldBefore fills the clipboard before the call and knows how it must look
// afterwards, so filling, calling and checking have to stay in that order.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

struct Key {
    WORD vk;
    WORD scan;
    DWORD flags;
    bool operator==(const Key&) const = default;
};
// INPUT has no equality of its own, so each one is reduced to the three fields that matter here.
// The type is checked on the way, because the ki member is meaningful only for keyboard input.
std::vector<Key> Keys(const std::vector<INPUT>& inputs) {
    std::vector<Key> keys;
    for (const INPUT& input : inputs) {
        EXPECT_EQ(input.type, static_cast<DWORD>(INPUT_KEYBOARD));
        keys.push_back({input.ki.wVk, input.ki.wScan, input.ki.dwFlags});
    }
    return keys;
}
constexpr DWORD kUp = KEYEVENTF_KEYUP, kUni = KEYEVENTF_UNICODE, kExt = KEYEVENTF_EXTENDEDKEY;

// What a user had copied: a text, an image and a format of another program.
struct HeldBefore {
    UINT html = RegisterClipboardFormatA("HTML Format");
    std::wstring text = L"复制过的 😀 text";
    // 56 bytes of one fill value: the content need not be a valid image, since it is only compared
    // byte for byte.
    std::vector<unsigned char> dib = std::vector<unsigned char>(40 + 4 * 4, 0x5A);
    std::string markup = "<b>copied</b>";
    // The order of these calls counts: ExpectBackIn compares the format ids as an ordered list.
    void Into(FakeClipboard& clipboard) const {
        clipboard.HoldText(text);
        clipboard.Hold(CF_DIB, dib.data(), dib.size());
        // The size includes the terminating zero, which ExpectBackIn expects back too.
        clipboard.Hold(html, markup.c_str(), markup.size() + 1);
        clipboard.formats.push_back({CF_BITMAP, reinterpret_cast<HANDLE>(0x1234)});  // a GDI handle, not memory
    }
    void ExpectBackIn(const FakeClipboard& clipboard) const {
        // CF_BITMAP is absent on purpose: its handle is a GDI object whose content cannot be
        // copied as a memory block, so only the three memory formats return.
        EXPECT_EQ(clipboard.FormatIds(), (std::vector<UINT>{CF_UNICODETEXT, CF_DIB, html}));
        // Covers size() + 1 wide characters, so the two bytes of the terminator are compared as
        // well.
        const std::vector<unsigned char> textBytes(reinterpret_cast<const unsigned char*>(text.c_str()),
                                                   reinterpret_cast<const unsigned char*>(text.c_str() + text.size() + 1));
        EXPECT_EQ(clipboard.Bytes(CF_UNICODETEXT), textBytes);
        EXPECT_EQ(clipboard.Bytes(CF_DIB), dib);
        EXPECT_EQ(clipboard.Bytes(html), std::vector<unsigned char>(markup.c_str(), markup.c_str() + markup.size() + 1));
        EXPECT_FALSE(clipboard.IsOpen());
    }
};

}  // namespace

TEST(TextSnippetKeys, TypingSendsEachUtf16UnitAsAUnicodeKey_ASurrogatePairAsItsTwoUnits_ALineBreakAsEnter) {
    // Eight strokes, each a press and a release. U+1F600 becomes the units D83D and DE00, each
    // released before the next is pressed. The pair \r\n gives one Enter, not two, while the lone
    // \n and the lone \r give one each. Unicode strokes carry the unit in the scan field and leave
    // the virtual key at 0.
    EXPECT_EQ(Keys(TypingInputs(L"a\U0001F600\r\n中\nb\r")),
              (std::vector<Key>{{0, L'a', kUni},         {0, L'a', kUni | kUp},   {0, 0xD83D, kUni},
                                {0, 0xD83D, kUni | kUp}, {0, 0xDE00, kUni},       {0, 0xDE00, kUni | kUp},
                                {VK_RETURN, 0, 0},       {VK_RETURN, 0, kUp},     {0, L'中', kUni},
                                {0, L'中', kUni | kUp},  {VK_RETURN, 0, 0},       {VK_RETURN, 0, kUp},
                                {0, L'b', kUni},         {0, L'b', kUni | kUp},   {VK_RETURN, 0, 0},
                                {VK_RETURN, 0, kUp}}));
}

TEST(TextSnippetKeys, TheHeldModifiersAreLetGo_AnAltOrWindowsKeyAfterAKeyThatKeepsItsMenuShut) {
    FakeKeyboard keyboard;
    EXPECT_TRUE(ModifierReleaseInputs(keyboard).empty());
    keyboard.down = {VK_LCONTROL, VK_RSHIFT};
    EXPECT_EQ(Keys(ModifierReleaseInputs(keyboard)), (std::vector<Key>{{VK_LCONTROL, 0, kUp}, {VK_RSHIFT, 0, kUp}}));
    // One stroke of 0xE8 before the Alt release serves the Windows key too; it is not repeated.
    // Ctrl and Shift alone, as above, need none. Only the Windows key carries the extended flag
    // here.
    keyboard.down = {VK_LCONTROL, VK_LMENU, VK_LWIN};
    EXPECT_EQ(Keys(ModifierReleaseInputs(keyboard)),
              (std::vector<Key>{{VK_LCONTROL, 0, kUp}, {0xE8, 0, 0}, {0xE8, 0, kUp}, {VK_LMENU, 0, kUp},
                                {VK_LWIN, 0, kUp | kExt}}));
}

TEST(TextSnippetPaste, TheTextIsPastedAfterTheModifiersGo_AndEveryMemoryFormatComesBackAsItWas) {
    FakeClipboard clipboard;
    const HeldBefore before;
    before.Into(clipboard);
    FakeKeyboard keyboard;
    keyboard.down = {VK_LCONTROL, VK_LMENU};  // the hotkey Ctrl+Alt+V is still held

    // Holds characters outside the basic plane and a line break, so a loss in the stored form or
    // in the UTF-16 conversion would show.
    const std::string text = U8(u8"你好 😀\r\n第二行 𠀀");
    EXPECT_EQ(PutSnippet(keyboard, SnippetStoredForm(text), SnippetEntry::Paste), LaunchStatus::Started);

    // Fatal on failure, because the next line reads element 0.
    ASSERT_EQ(clipboard.pasted.size(), 1u);
    EXPECT_EQ(clipboard.pasted[0], Utf8ToUtf16(text));
    // The releases have to precede the paste stroke: with Alt still down the program would see
    // Ctrl+Alt+V. Ctrl is let go as well and then pressed afresh as part of the stroke.
    EXPECT_EQ(Keys(clipboard.sent),
              (std::vector<Key>{{VK_LCONTROL, 0, kUp}, {0xE8, 0, 0}, {0xE8, 0, kUp}, {VK_LMENU, 0, kUp},
                                {VK_CONTROL, 0, 0}, {'V', 0, 0}, {'V', 0, kUp}, {VK_CONTROL, 0, kUp}}));
    before.ExpectBackIn(clipboard);
}

TEST(TextSnippetPaste, AProgramThatTakesNoPaste_OrKeysTheSystemRefuses_StillGetTheClipboardBack) {
    for (const bool refused : {false, true}) {
        FakeClipboard clipboard;
        const HeldBefore before;
        before.Into(clipboard);
        clipboard.programPastes = false;
        clipboard.sendInputRefuses = refused;
        FakeKeyboard keyboard;
        // Started tells only that the keys were accepted; a program that ignores them does not
        // change the status. Refused keys do, yet the clipboard is restored in both rounds.
        EXPECT_EQ(PutSnippet(keyboard, "text", SnippetEntry::Paste, 0),
                  refused ? LaunchStatus::InputRefused : LaunchStatus::Started);
        EXPECT_TRUE(clipboard.pasted.empty());
        before.ExpectBackIn(clipboard);
    }
}

TEST(TextSnippetPaste, AClipboardThatCannotBeOpenedIsToldAndNothingIsSent) {
    FakeClipboard clipboard;
    const HeldBefore before;
    before.Into(clipboard);
    testsupport::InjectedFailure<&::OpenClipboard> busy("OpenClipboard", ERROR_ACCESS_DENIED);
    FakeKeyboard keyboard;
    EXPECT_EQ(PutSnippet(keyboard, "text", SnippetEntry::Paste), LaunchStatus::ClipboardUnavailable);
    // At least one failure, not exactly one, so that PutSnippet may try again before giving up.
    EXPECT_GE(busy.Failures(), 1);
    EXPECT_TRUE(clipboard.sent.empty());
    EXPECT_EQ(clipboard.Bytes(CF_DIB), before.dib);
}

TEST(TextSnippetType, TypingLeavesTheClipboardAlone_AndSendsEverythingInOneCall) {
    FakeClipboard clipboard;
    const HeldBefore before;
    before.Into(clipboard);
    FakeKeyboard keyboard;
    keyboard.down = {VK_RCONTROL};
    const std::string text = U8(u8"中😀\n");
    EXPECT_EQ(PutSnippet(keyboard, SnippetStoredForm(text), SnippetEntry::Type), LaunchStatus::Started);
    std::vector<INPUT> expected = {};
    // The right Ctrl is an extended key, so its release needs kExt in addition to kUp; the left
    // one in the tests above does not.
    INPUT release{};
    release.type = INPUT_KEYBOARD;
    release.ki.wVk = VK_RCONTROL;
    release.ki.dwFlags = kUp | kExt;
    expected.push_back(release);
    const std::vector<INPUT> typed = TypingInputs(Utf8ToUtf16(text));
    expected.insert(expected.end(), typed.begin(), typed.end());
    EXPECT_EQ(Keys(clipboard.sent), Keys(expected));
    // Stronger than comparing contents: the clipboard must not even be opened when typing.
    EXPECT_EQ(clipboard.opens, 0);
    clipboard.sendInputRefuses = true;
    EXPECT_EQ(PutSnippet(keyboard, "x", SnippetEntry::Type), LaunchStatus::InputRefused);
}
