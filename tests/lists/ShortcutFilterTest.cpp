// Finding shortcuts by name, by the pinyin of the name and by target: the
// generated pinyin table held against another package's readings, the
// matcher against that package's verdicts, and the cases a user meets.
#include "lists/ShortcutFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "lists/Pinyin.h"
#include "tests/driver/Driver.h"

namespace {

std::string Oracle(const char* name) {
    std::ifstream in(driver::BuildFile(std::string("oracles\\") + name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

ShortcutRecord Shortcut(int id, std::string name, std::string target = "") {
    ShortcutRecord shortcut;
    shortcut.id = id;
    shortcut.Name = std::move(name);
    shortcut.Execute = std::move(target);
    return shortcut;
}

// The names of the shortcuts that `query` finds, in the order found.
std::vector<std::string> Names(const ShortcutList& list, const CShortcutFilter& filter, const std::string& query,
                               const std::unordered_map<int, unsigned>& uses = {}) {
    std::vector<std::string> names;
    for (std::size_t at : filter.Find(query, uses)) names.push_back(list[at].Name);
    return names;
}

}  // namespace

// Every character of GB 2312 has a reading, and for each the other
// package accepts one of ours as its whole reading; where the two packages
// know different readings of a rare character, it is named here.
TEST(PinyinTable, EveryGb2312CharacterHasAReadingThatAnotherPackageAccepts) {
    const std::string oracle = Oracle("pinyin-characters.txt");
    ASSERT_FALSE(oracle.empty()) << "the oracle is written by the test build";
    int characters = 0;
    std::vector<std::string> disagreeing;
    std::istringstream lines(oracle);
    for (std::string line; std::getline(lines, line);) {
        const auto fields = Split(line, '\t');
        ASSERT_EQ(fields.size(), 2u) << line;
        const unsigned code = std::stoul(fields[0], nullptr, 16);
        const auto lead = static_cast<unsigned char>(code >> 8), trail = static_cast<unsigned char>(code & 0xff);
        std::vector<std::string_view> ours;
        AppendPinyinReadings(lead, trail, ours);
        const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
        ++characters;
        EXPECT_FALSE(ours.empty()) << character << " has no reading";
        const auto accepted = Split(fields[1], ',');
        const bool agreed = std::any_of(ours.begin(), ours.end(), [&](std::string_view reading) {
            return std::find(accepted.begin(), accepted.end(), std::string(reading)) != accepted.end();
        });
        if (!agreed) disagreeing.push_back(character);
    }
    EXPECT_EQ(characters, 6763);
    // The other package has no reading of these, or only a different one.
    const std::vector<std::string> known = {"唛", "嗯", "庳"};
    EXPECT_EQ(disagreeing, known);
}

// A code that is no Chinese character has no reading; nor has a single byte.
TEST(PinyinTable, CodesThatAreNoChineseCharacter_HaveNoReading) {
    std::vector<std::string_view> readings;
    EXPECT_EQ(AppendPinyinReadings(0xA1, 0xA1, readings), 0u) << "the ideographic space";
    EXPECT_EQ(AppendPinyinReadings(0xA3, 0xC1, readings), 0u) << "a full-width A";
    EXPECT_EQ(AppendPinyinReadings(0x41, 0x42, readings), 0u);
    EXPECT_EQ(AppendPinyinReadings(0xB0, 0x7F, readings), 0u) << "no trail byte";
    EXPECT_TRUE(readings.empty());
    EXPECT_EQ(AppendPinyinReadings(0xD6, 0xD8, readings), 2u) << "重: zhong, chong";
    EXPECT_EQ(readings, (std::vector<std::string_view>{"zhong", "chong"}));
}

// Whatever the other package finds by pinyin in a shortcut's name, the
// filter finds too.
TEST(ShortcutFilter, FindsEveryNameThatAnotherPackageFindsByItsPinyin) {
    const std::string oracle = Oracle("pinyin-queries.txt");
    ASSERT_FALSE(oracle.empty());
    ShortcutList list;
    std::vector<std::pair<std::string, std::string>> found;  // name, query
    std::istringstream lines(oracle);
    for (std::string line; std::getline(lines, line);) {
        const auto fields = Split(Utf8ToAnsi(line), '\t');
        ASSERT_EQ(fields.size(), 3u) << line;
        if (list.empty() || list.back().Name != fields[0]) list.push_back(Shortcut(static_cast<int>(list.size()) + 1, fields[0]));
        if (fields[2] == "1") found.emplace_back(fields[0], fields[1]);
    }
    ASSERT_GT(found.size(), 500u);
    const CShortcutFilter filter(list, true);
    for (const auto& [name, query] : found) {
        const auto names = Names(list, filter, query);
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << query << " does not find " << name;
    }
}

TEST(ShortcutFilter, FindsByNamePinyinOrTarget_AsAUserTypesThem) {
    const ShortcutList list = {
        Shortcut(1, "记事本", "C:\\Windows\\notepad.exe"),
        Shortcut(2, "重庆地图", "https://map.example.com/cq"),
        Shortcut(3, "Word 2016 文档", "D:\\文档\\报告.docx"),
        Shortcut(4, "丄", "E:\\丄"),  // GBK 0x81 0x41: its trail byte is a capital A's
        Shortcut(5, "绿色软件"),
        Shortcut(6, "略读笔记"),
    };
    const CShortcutFilter filter(list, true);
    const struct {
        const char* query;
        std::vector<std::string> found;
    } cases[] = {
        {"jsb", {"记事本"}},
        {"jishiben", {"记事本"}},
        {"jisb", {"记事本"}},        // a whole reading, then initials
        {"JSB", {"记事本"}},         // letters without regard to case
        {" j s b ", {"记事本"}},     // spaces left out
        {"shib", {"记事本"}},        // from within the name
        {"jsbx", {}},                // more than the name spells
        {"bsj", {}},                 // not in the name's order
        {"记事", {"记事本"}},        // the characters themselves
        {"cq", {"重庆地图"}},        // either reading of 重
        {"zq", {"重庆地图"}},
        {"chongqingditu", {"重庆地图"}},
        {"word2016", {"Word 2016 文档"}},
        {"2016wd", {"Word 2016 文档"}},
        {"notepad", {"记事本"}},     // the target
        {"报告", {"Word 2016 文档"}},
        {"丄", {"丄"}},              // its trail byte kept as it is, in name and target
        {"e:\\丄", {"丄"}},
        {"sh", {"记事本", "丄", "绿色软件"}},  // 色 is also shai
        {"cqdt", {"重庆地图"}},
        {"lvse", {"绿色软件"}},      // ü typed as v
        {"lue", {"略读笔记"}},       // and lüe also as lue
        {"lve", {"略读笔记"}},
        {"", {"记事本", "重庆地图", "Word 2016 文档", "丄", "绿色软件", "略读笔记"}},
        {"   ", {"记事本", "重庆地图", "Word 2016 文档", "丄", "绿色软件", "略读笔记"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Names(list, filter, c.query), c.found) << "query '" << c.query << "'";
}

TEST(ShortcutFilter, TheMostUsedComeFirst_ThenTheListOrder) {
    const ShortcutList list = {Shortcut(10, "记事本"), Shortcut(11, "计算器"), Shortcut(12, "画图"), Shortcut(13, "截图")};
    const CShortcutFilter filter(list, true);
    EXPECT_EQ(Names(list, filter, "j", {{13, 5}, {11, 2}}), (std::vector<std::string>{"截图", "计算器", "记事本"}));
    EXPECT_EQ(Names(list, filter, "j", {{10, 1}, {11, 1}}), (std::vector<std::string>{"记事本", "计算器", "截图"}));
    EXPECT_EQ(Names(list, filter, "", {{12, 9}}), (std::vector<std::string>{"画图", "记事本", "计算器", "截图"}));
}

// Where the texts are in another code page, their bytes have no pinyin and
// match only as themselves.
TEST(ShortcutFilter, OutsideTheChineseCodePage_NamesMatchOnlyAsTheirBytes) {
    const ShortcutList list = {Shortcut(1, "Caf\xe9 \xc9t\xe9"), Shortcut(2, "Notes")};
    const CShortcutFilter filter(list, false);
    EXPECT_EQ(Names(list, filter, "caf\xe9"), (std::vector<std::string>{"Caf\xe9 \xc9t\xe9"}));
    EXPECT_EQ(Names(list, filter, "\xc9t\xe9"), (std::vector<std::string>{"Caf\xe9 \xc9t\xe9"}));
    EXPECT_EQ(Names(list, filter, "cafe"), (std::vector<std::string>{}));
    EXPECT_EQ(Names(list, filter, "NOT"), (std::vector<std::string>{"Notes"}));
}

// Ten thousand shortcuts: the one asked for is found among them, by its
// pinyin, and a query longer than any pinyin still finds its name as
// written.
TEST(ShortcutFilter, TenThousandShortcuts_FindTheOneAskedFor) {
    ShortcutList list;
    for (int i = 0; i < 10000; ++i) list.push_back(Shortcut(i + 1, "项目 " + std::to_string(i) + " 文件夹"));
    list[7777].Name = "记事本";
    const std::string longName(80, 'a');
    list[9999].Name = longName;
    const CShortcutFilter filter(list, true);
    EXPECT_EQ(Names(list, filter, "jsb"), (std::vector<std::string>{"记事本"}));
    EXPECT_EQ(filter.Find("xm").size(), 9998u);
    EXPECT_EQ(Names(list, filter, longName.substr(0, 70)), (std::vector<std::string>{longName}));
}
