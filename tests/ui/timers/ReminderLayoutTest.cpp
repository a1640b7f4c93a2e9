// Line breaking of reminder texts: every character is 10 pixels wide here
// (a double-byte one 20), so the expected lines can be read off the text.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ui/timers/ReminderLayout.h"

namespace {

using Lines = std::vector<std::string>;

int Fixed(const std::string& character) { return character.size() == 2 ? 20 : 10; }
bool Lead(unsigned char byte) { return IsDBCSLeadByteEx(936, byte) != FALSE; }

Lines Break(const std::string& text, int width) { return reminder::BreakLines(text, width, Fixed, Lead); }

TEST(ReminderLayout, BreaksLatinTextAtBlanksAndDropsTheBlankAtTheBreak) {
    EXPECT_EQ(Break("call the bank now", 100), (Lines{"call the", "bank now"}));
    EXPECT_EQ(Break("short", 100), (Lines{"short"}));
}

TEST(ReminderLayout, SplitsAWordLongerThanTheLineWhereTheLineIsFull) {
    EXPECT_EQ(Break("abcdefghijklmn", 50), (Lines{"abcde", "fghij", "klmn"}));
    EXPECT_EQ(Break("go https://example.org/a/b", 80), (Lines{"go", "https://", "example.", "org/a/b"}));
}

TEST(ReminderLayout, BreaksChineseTextBetweenAnyTwoCharactersAndNeverInsideOne) {
    // Seven characters of 20 pixels in 50: two a line.
    EXPECT_EQ(Break("开会记得带电脑", 50), (Lines{"开会", "记得", "带电", "脑"}));
    // Mixed: the Latin word stays whole, the break falls beside a Chinese character.
    EXPECT_EQ(Break("给Tom回电话", 60), (Lines{"给Tom", "回电话"}));
}

TEST(ReminderLayout, KeepsTheTextsOwnLineBreaksAndEmptyLines) {
    EXPECT_EQ(Break("第一行\r\n\r\n第三行\n", 200), (Lines{"第一行", "", "第三行", ""}));
    EXPECT_EQ(Break("", 200), (Lines{""}));
}

TEST(ReminderLayout, ListsEachEntryWithItsHeadingBeforeItsText) {
    const std::vector<reminder::Entry> entries{{"09:00  晨会", "带上周报"}, {"", "喝水"}};
    const auto lines = reminder::LayOut(entries, 200, Fixed, Fixed, Lead);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "09:00  晨会");
    EXPECT_TRUE(lines[0].heading);
    EXPECT_EQ(lines[1].text, "带上周报");
    EXPECT_FALSE(lines[1].heading);
    EXPECT_EQ(lines[1].entry, 0);
    EXPECT_EQ(lines[2].text, "喝水");
    EXPECT_EQ(lines[2].entry, 1);
}

}  // namespace
