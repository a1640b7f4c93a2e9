#pragma once
// Finds shortcuts by what a user types into the launcher box: a part of the
// name, the pinyin of a part of the name, or a part of the target. In the
// pinyin, each character of the name is matched by a beginning of one of
// its readings, so "jsb", "jishiben" and "jisb" all find "记事本", and a
// character with two readings is found by either ("cq" and "zq" for
// "重庆"). Letters match without regard to case, and spaces are left out
// of names and queries alike ("word2016" finds "Word 2016").
//
// Built once from a list; a query then allocates only its answer, so each
// key typed into the box is answered at once even for 10,000 shortcuts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Records.h"

class CShortcutFilter {
public:
    // `chinese`: the texts are in code page 936, so their double-byte
    // characters are read as GBK and have pinyin; otherwise they match
    // only as the bytes they are.
    CShortcutFilter(const ShortcutList& shortcuts, bool chinese);

    // The positions in the list of the shortcuts that `query` finds, the
    // most used first (`uses`: row id -> times started), then in list
    // order. An empty query (or one of spaces) finds every shortcut.
    std::vector<std::size_t> Find(std::string_view query, const std::unordered_map<int, unsigned>& uses = {}) const;

    // The longest query read as pinyin; a longer one matches names and
    // targets only as written.
    static constexpr std::size_t kLongestPinyinQuery = 63;

private:
    struct Unit {                 // one character of a name
        std::uint32_t literal;    // its bytes in names_, lower-cased
        std::uint8_t bytes;       // 1, or 2 for a double-byte character
        std::uint32_t readings;   // its readings in readings_
        std::uint8_t count;
    };
    struct Row {
        int id;
        std::uint32_t firstUnit, units;  // in units_
        std::uint32_t target, targetBytes;  // in names_, lower-cased
        std::uint32_t name, nameBytes;      // without spaces, in names_
    };
    bool NameMatches(const Row& row, std::string_view query) const;
    std::string Lowered(std::string_view text) const;

    bool chinese_;
    std::string names_;
    std::vector<Unit> units_;
    std::vector<std::string_view> readings_;
    std::vector<Row> rows_;
};
