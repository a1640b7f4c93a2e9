// A "文本" shortcut's text through its stored form: what the ANSI code page
// holds stays readable ANSI, everything else comes back exactly, and the
// form survives the store's own conversions.
#include <gtest/gtest.h>

#include <string>

#include "core/Helpers.h"
#include "core/Records.h"
#include "core/SnippetText.h"

namespace {
// UTF-8 of the narrow literals, which the build writes in the ANSI code page.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
}  // namespace

TEST(SnippetText, EveryTextComesBackExactly_AndSurvivesTheStoresConversions) {
    const std::string texts[] = {
        U8(u8"中文与 ASCII"),
        U8(u8"表情 😀 与生僻字 𠀀 䶮"),
        U8(u8"第一行\r\n第二行\n第三行\r"),
        U8(u8"C:\\u{41} 与 \\u{5C} 写在文本里"),  // the form itself, typed by the user
        U8(u8"\\"), U8(u8"\\u"), U8(u8"\\u{"), U8(u8"a\\😀"), U8(u8"\\u{110000}"),
        U8(u8"乗俓僜"),  // GBK characters whose second byte is a backslash
        U8(u8"\t制表符\t"), std::string(),
    };
    for (const std::string& text : texts) {
        const std::string stored = SnippetStoredForm(text);
        EXPECT_EQ(SnippetText(stored), text) << stored;
        // The store writes ANSI as UTF-8 and reads it back.
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(stored)), stored) << stored;
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    }
}

TEST(SnippetText, WhatTheCodePageHoldsIsStoredAsItsOwnAnsi_OnlyTheRestAsCodePoints) {
    EXPECT_EQ(SnippetStoredForm(U8(u8"你好\r\n世界")), "你好\r\n世界");
    EXPECT_EQ(SnippetStoredForm(U8(u8"好😀")), "好\\u{1F600}");
    EXPECT_EQ(SnippetStoredForm(U8(u8"a\\u{b}")), "a\\u{5C}u{b}");
    // A stored text never made here is the ANSI text it is.
    EXPECT_EQ(SnippetText("记事本 \\n"), U8(u8"记事本 \\n"));
}

TEST(SnippetText, TheStoredFormMustFitTheColumn) {
    EXPECT_TRUE(SnippetFitsStore(std::string(kStoredTextLength, 'a')));
    EXPECT_FALSE(SnippetFitsStore(std::string(kStoredTextLength + 1, 'a')));
    std::string chinese;
    for (int i = 0; i < kStoredTextLength; ++i) chinese += U8(u8"中");
    EXPECT_TRUE(SnippetFitsStore(chinese));  // characters, not bytes
    // An emoji takes the nine characters of its form "\u{1F600}".
    EXPECT_TRUE(SnippetFitsStore(std::string(kStoredTextLength - 9, 'a') + U8(u8"😀")));
    EXPECT_FALSE(SnippetFitsStore(std::string(kStoredTextLength - 8, 'a') + U8(u8"😀")));
}
