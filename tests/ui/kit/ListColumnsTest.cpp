// The widest text of a long list is found with one measurement by the list,
// and a column's width is measured again only when its rows
// change.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/kit/MeasurementCount.h"
#include "ui/kit/ListColumns.h"
#include "ui/kit/VirtualRows.h"

namespace {

constexpr UINT WM_APP_SYNC = WM_APP + 1;

class ListColumns : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        host_ = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 400, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(host_, nullptr);
        list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 600,
                                300, host_, nullptr, nullptr, nullptr);
        ASSERT_NE(list_, nullptr);
        SendMessageA(list_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        measurements_ = std::make_unique<uitest::MeasurementCount>(list_);
        ASSERT_TRUE(measurements_->attached());
    }
    void TearDown() override {
        measurements_.reset();
        if (host_) DestroyWindow(host_);
    }

    int Widest(const std::vector<std::string>& texts) {
        return kit::WidestText(list_, static_cast<int>(texts.size()),
                               [&](int row) -> const std::string& { return texts[row]; });
    }

    HWND host_ = nullptr;
    HWND list_ = nullptr;
    std::unique_ptr<uitest::MeasurementCount> measurements_;
    int& measured() { return measurements_->count; }
};

// 10,000 texts, `widest` at row 6,789 and `filler` followed by the row's
// number everywhere else.
std::vector<std::string> TenThousand(const std::string& filler, const std::string& widest) {
    std::vector<std::string> texts;
    for (int row = 0; row < 10000; ++row) texts.push_back(row == 6789 ? widest : filler + std::to_string(row));
    return texts;
}

TEST_F(ListColumns, TheWidestOfTenThousandTextsIsFound_WithABoundedNumberOfMeasurements) {
    const struct {
        const char* what;
        std::string filler;
        std::string widest;
    } cases[] = {
        {"as long as the others in bytes, wider letters", "Ctrl+Shift+", "Ctrl+Shift+WWWW"},
        {"fewer bytes than thousands of others", "Ctrl+Shift+iiiiiiiiiiiiiiiiii+", "Ctrl+Alt+WWWWWWWWWWWW"},
        // "快捷方式的名字很长" in the ANSI code page
        {"ideographs, fewer bytes than thousands of narrow letters", "iiiiiiiiiiiiiiiiiiii",
         "\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD\xB5\xC4\xC3\xFB\xD7\xD6\xBA\xDC\xB3\xA4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> texts = TenThousand(c.filler, c.widest);
        const int expected = kit::TextWidth(list_, c.widest);
        for (const std::string& text : texts) ASSERT_LE(kit::TextWidth(list_, text), expected) << text;
        measured() = 0;
        EXPECT_EQ(Widest(texts), expected);
        EXPECT_EQ(measured(), 1) << "the list measures only the widest";
    }
}

TEST_F(ListColumns, AFewTextsAreAllWeighed_AndOnlyTheWidestIsMeasuredByTheList) {
    EXPECT_EQ(Widest({}), 0);
    const int expected = kit::TextWidth(list_, "Ctrl+Alt+Delete");
    measured() = 0;
    EXPECT_EQ(Widest({"F1", "Ctrl+Alt+Delete", "F1", "Ctrl+Alt+Delete", "Alt+Q"}), expected);
    EXPECT_EQ(measured(), 1);
}

TEST_F(ListColumns, AColumnsWidestCellIsMeasuredAgainOnlyWhenItsRowsChange) {
    kit::VirtualRows rows;
    rows.Attach(host_, list_, WM_APP_SYNC);
    rows.Clear();
    int all = 0;
    for (int row = 0; row < 10000; ++row) {
        rows.Append({"name", "Ctrl+Shift+" + std::to_string(row)});
        all = (std::max)(all, kit::TextWidth(list_, rows.Cell(row, 1)));
    }
    kit::WidestCell widest;
    measured() = 0;
    const int first = widest.Of(list_, rows, 1);
    EXPECT_EQ(first, all);
    EXPECT_GT(measured(), 0);
    measured() = 0;
    EXPECT_EQ(widest.Of(list_, rows, 1), first);
    EXPECT_EQ(measured(), 0) << "nothing changed, nothing measured";

    rows.Replace(4321, {"name", "Ctrl+Shift+Alt+Page Down"});
    EXPECT_EQ(widest.Of(list_, rows, 1), kit::TextWidth(list_, "Ctrl+Shift+Alt+Page Down"));
    rows.Erase(4321);
    EXPECT_EQ(widest.Of(list_, rows, 1), first) << "the widest row is gone";
    rows.Append({"name", "Win+Ctrl+Shift+Alt+Scroll Lock"});
    EXPECT_EQ(widest.Of(list_, rows, 1), kit::TextWidth(list_, "Win+Ctrl+Shift+Alt+Scroll Lock"));
    rows.Clear();
    EXPECT_EQ(widest.Of(list_, rows, 1), 0);
    rows.Detach();
}

}  // namespace
