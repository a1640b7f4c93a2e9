// The shortcut page's own window on its real template, wired to the real
// controller and store (system calls recorded, not made): the rows it keeps
// for its virtual list, the state marks, and WM_HOTKEY.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/driver/ControllerRig.h"
#include "tests/ui/ProgramResources.h"
#include "tests/ui/kit/MeasurementCount.h"
#include "ui/kit/ListColumns.h"
#include "ui/shortcuts/VokimoDlg.h"
#include "ui/shortcuts/resource.h"

namespace {

using testsupport::MakeShortcut;

// Puts the real page on a throwaway host window and ties it to a controller and a store through
// the rig. A test calls Open once, drives the page through the controller or directly, and reads
// the result in two ways: Names() goes to the rows the page keeps, Shown() to the list view, which
// has to ask the page for its text.
class ShortcutPageWindow : public uitest::ProgramResources {
protected:
    void SetUp() override {
        uitest::ProgramResources::SetUp();
        host_ = CreateHostWindow();
        ASSERT_NE(host_, nullptr);
    }
    void TearDown() override {
        // The page goes before the window it was created on, so its own Destroy takes it down and
        // not the end of its host. The check on host_ matters because googletest runs TearDown
        // even when the assertion in SetUp has failed.
        rig_.shortcutPage.Destroy();
        if (host_) DestroyWindow(host_);
        uitest::ProgramResources::TearDown();
    }
    // Stores the shortcuts and, as the start does, loads them; then creates
    // the page, which lists them.
    void Open(const std::vector<ShortcutRecord>& stored) {
        // ASSERT_ macros leave with a bare return, so Open has to stay void; a failure ends Open,
        // not the test body that called it.
        for (const ShortcutRecord& record : stored) ASSERT_EQ(rig_.store.AddShortcut(record), 1);
        rig_.control.Shortcuts().LoadShortcutList();
        ASSERT_TRUE(page().Create(host_));
        Pump();
    }
    CVokimoDlg& page() { return rig_.shortcutPage; }
    HWND list() { return page().Item(IDC_SHORTCUT_LIST); }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int row = 0; row < page().RowCount(); ++row) names.push_back(page().CellText(row, CVokimoDlg::kNameColumn));
        return names;
    }
    // What the list view itself shows in a cell (it asks the page).
    std::string Shown(int row, int column) {
        // Starts zeroed, so a cell that nobody fills reads as an empty string; text beyond 255
        // bytes is cut.
        char text[256] = {};
        ListView_GetItemText(list(), row, column, text, sizeof text);
        return text;
    }

    testsupport::BasicControllerRig<CVokimoDlg> rig_;
    HWND host_ = nullptr;
};

TEST_F(ShortcutPageWindow, OpeningListsTheStoredShortcutsInOrder_SelectingNone) {
    Open({MakeShortcut("a", "3", "65", LinkType::Web, "www.a.com"),
          MakeShortcut("b", "3", "66", LinkType::File, "C:\\b.txt"),
          MakeShortcut("c", "3", "67", LinkType::Web, "www.c.com")});
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ListView_GetItemCount(list()), 3);
    EXPECT_EQ(ListView_GetNextItem(list(), -1, LVNI_SELECTED), -1) << "the user picks the row";
    EXPECT_EQ(Shown(1, CVokimoDlg::kNameColumn), "b");
    EXPECT_EQ(Shown(1, CVokimoDlg::kHotkeyColumn), "key of b");
    EXPECT_EQ(Shown(1, CVokimoDlg::kLinkColumn), "C:\\b.txt");
    EXPECT_EQ(Shown(1, CVokimoDlg::kValueColumn), "无");
    // Masking and comparing with the same value demands every bit of 0x171 and lets further styles
    // through.
    EXPECT_EQ(ListView_GetExtendedListViewStyle(list()) & 0x171, 0x171u);

    // The filter goes through the controller, which lists into the page again: of the three
    // records only "b" is a file, so two rows remain.
    rig_.control.Shortcuts().ListShortcuts(LinkType::Web);
    Pump();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(ListView_GetItemCount(list()), 2);
}

TEST_F(ShortcutPageWindow, UpdateRewritesTheRowAtItsOneBasedNumber_AndIgnoresNumbersBeyondTheRows) {
    Open({MakeShortcut("a", "3", "65", LinkType::Web, "www.a.com"), MakeShortcut("b", "3", "66", LinkType::Web, "www.b.com")});
    // Number 2 is row index 1; row 0 is read as well to show that its link is left alone.
    page().UpdateRegisteredShortcutRow(MakeShortcut("b", "3", "90", LinkType::Web, "www.new.com"), 2);
    EXPECT_EQ(Shown(1, CVokimoDlg::kLinkColumn), "www.new.com");
    EXPECT_EQ(Shown(0, CVokimoDlg::kLinkColumn), "www.a.com");
    // With two rows the valid numbers are 1 and 2, so 0 and 3 are the nearest ones outside on
    // either side.
    page().UpdateRegisteredShortcutRow(MakeShortcut("x", "3", "90", LinkType::Web, "nowhere"), 0);
    page().UpdateRegisteredShortcutRow(MakeShortcut("x", "3", "90", LinkType::Web, "nowhere"), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    page().ClearShortcutRows();
    EXPECT_EQ(page().RowCount(), 0);
    EXPECT_EQ(ListView_GetItemCount(list()), 0);
}

TEST_F(ShortcutPageWindow, HeldElsewhereMarkStandsBeforeTheNameThroughEveryListing_AndTheNameTipSaysWhy) {
    Open({MakeShortcut("a", "3", "65", LinkType::Web, "www.a.com"), MakeShortcut("b", "3", "66", LinkType::Web, "www.b.com")});
    // A copy of the controller's second record, used again after the listing below has been made
    // anew.
    const ShortcutRecord b = rig_.control.Shortcuts().List()[1];
    const std::string marked = std::string(CVokimoDlg::kHeldElsewhereMark) + "b";
    page().ShowHotkeyState(b, HotkeyState::HeldElsewhere);
    EXPECT_EQ(Shown(1, CVokimoDlg::kNameColumn), marked);
    EXPECT_EQ(Shown(0, CVokimoDlg::kNameColumn), "a");
    EXPECT_EQ(page().CellTip(1, CVokimoDlg::kNameColumn), "“b” 的 key of b 已被其他程序占用，按下它不会运行")
        << "the tip names the shortcut and its combination";
    EXPECT_EQ(page().CellTip(0, CVokimoDlg::kNameColumn), "") << "a short name that fits has no tip";
    rig_.control.Shortcuts().ListShortcuts(kCategoryAll);
    Pump();
    // The controller tells the state of each listed row again; a shortcut
    // the controller does not hold reads as not registered, never as taken.
    page().ShowHotkeyState(b, HotkeyState::HeldElsewhere);
    EXPECT_EQ(Shown(1, CVokimoDlg::kNameColumn), marked);
    page().ShowHotkeyState(b, HotkeyState::Registered);
    EXPECT_EQ(Shown(1, CVokimoDlg::kNameColumn), "b");
    // Puts the mark back first, so that Inactive has one to take away; the row was already
    // unmarked after Registered.
    page().ShowHotkeyState(b, HotkeyState::HeldElsewhere);
    page().ShowHotkeyState(b, HotkeyState::Inactive);
    EXPECT_EQ(Shown(1, CVokimoDlg::kNameColumn), "b");
}

// Both rows share the name, so a mark looked up by name alone would hit both or the wrong one.
// Only the key, 65 against 66, tells them apart.
TEST_F(ShortcutPageWindow, TwoRowsOfOneName_OnlyTheRowWhoseCombinationIsHeldIsMarked) {
    Open({MakeShortcut("twin", "3", "65", LinkType::Web, "www.a.com"),
          MakeShortcut("twin", "3", "66", LinkType::Web, "www.b.com")});
    const ShortcutRecord second = rig_.control.Shortcuts().List()[1];
    page().ShowHotkeyState(rig_.control.Shortcuts().List()[0], HotkeyState::Registered);
    page().ShowHotkeyState(second, HotkeyState::HeldElsewhere);
    EXPECT_EQ(Shown(0, CVokimoDlg::kNameColumn), "twin");
    EXPECT_EQ(Shown(1, CVokimoDlg::kNameColumn), std::string(CVokimoDlg::kHeldElsewhereMark) + "twin");
}

// The list's four column widths and its client width without a vertical
// scroll bar.
struct Widths {
    int columns[4];
    int sum;
    int room;
};
Widths ColumnWidths(HWND list) {
    Widths widths{};
    // Each width is stored in its slot and added to the sum in one step.
    for (int i = 0; i < 4; ++i) widths.sum += widths.columns[i] = ListView_GetColumnWidth(list, i);
    RECT client{};
    GetClientRect(list, &client);
    // The room leaves space for a vertical bar whether or not it shows. A visible bar is already
    // outside the client area; without one its width is taken off. With a 17-pixel bar, a client
    // of 500 gives 483, and once the bar appears the client itself is 483.
    widths.room = client.right - ((GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) ? 0 : GetSystemMetrics(SM_CXVSCROLL));
    return widths;
}

TEST_F(ShortcutPageWindow, ColumnsFillTheListWithoutAHorizontalScrollBar_EmptyFullOrResized) {
    Open({});
    Widths empty = ColumnWidths(list());
    EXPECT_EQ(empty.sum, empty.room);
    EXPECT_FALSE(GetWindowLongA(list(), GWL_STYLE) & WS_HSCROLL) << "an empty list scrolls nowhere";
    // Index 4 would be a fifth column; the list view answers 0 for one it does not have.
    EXPECT_EQ(ListView_GetColumnWidth(list(), 4), 0) << "four columns";

    // Enough rows for a vertical scroll bar: the widths stay inside.
    for (int i = 0; i < 40; ++i) page().AddShortcutRow(MakeShortcut("n" + std::to_string(i), "3", "65", LinkType::Web, "w"));
    // The forty rows went to the page alone, not to the controller or the store. The queued
    // messages have to run before the widths are read.
    Pump();
    Widths full = ColumnWidths(list());
    EXPECT_EQ(full.sum, full.room);
    EXPECT_FALSE(GetWindowLongA(list(), GWL_STYLE) & WS_HSCROLL);

    // The page grows with the main dialog; the columns follow the list.
    RECT page_{};
    GetClientRect(page().hwnd(), &page_);
    SetWindowPos(page().hwnd(), nullptr, 0, 0, page_.right + 200, page_.bottom, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    Widths wider = ColumnWidths(list());
    EXPECT_EQ(wider.sum, wider.room);
    // The page grows by 200 pixels; more than 150 of them have to reach the columns, which leaves
    // some slack in how the list follows the page.
    EXPECT_GT(wider.sum, full.sum + 150);
}

TEST_F(ShortcutPageWindow, TheHotkeyColumnIsAsWideAsItsLongestName_AndACutOffCellsTipIsItsWholeText) {
    ShortcutRecord longName = MakeShortcut("x", "7", "118", LinkType::File, "C:\\" + std::string(120, 'p') + ".txt");
    longName.HotKeyName = "Control + Shift + Alt + Page Down";
    Open({longName, MakeShortcut("y", "3", "65", LinkType::Web, "w")});
    // The size the main dialog gives the page.
    SetWindowPos(page().hwnd(), nullptr, 0, 0, 547, 256, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    // This is the width of the bare text. A cell also needs some margin around it, so the column
    // must be strictly wider for the name to show whole.
    const int wanted = ListView_GetStringWidth(list(), longName.HotKeyName.c_str());
    EXPECT_GT(ListView_GetColumnWidth(list(), CVokimoDlg::kHotkeyColumn), wanted) << "the name reads whole";
    EXPECT_EQ(page().CellTip(0, CVokimoDlg::kHotkeyColumn), "");
    EXPECT_EQ(page().CellTip(0, CVokimoDlg::kLinkColumn), longName.Execute) << "cut off: the tip holds it whole";
    EXPECT_EQ(page().CellTip(1, CVokimoDlg::kLinkColumn), "");
    EXPECT_EQ(page().CellTip(5, CVokimoDlg::kLinkColumn), "") << "beyond the rows";
}

TEST_F(ShortcutPageWindow, AListingOfTenThousandRowsFitsTheHotkeyColumnToItsLongestName_MeasuringFewOfThem) {
    Open({});
    SetWindowPos(page().hwnd(), nullptr, 0, 0, 547, 256, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    // Held by pointer so that counting can end at reset(), before the ListView_GetStringWidth call
    // further down measures on the same list.
    auto measured = std::make_unique<uitest::MeasurementCount>(list());
    ASSERT_TRUE(measured->attached());
    const std::string longest = "Ctrl+Shift+Alt+F12";
    page().ClearShortcutRows();
    for (int i = 0; i < 10000; ++i) {
        ShortcutRecord row = MakeShortcut("n" + std::to_string(i), "3", "65", LinkType::Web, "w");
        // Row 7777 lies deep in the list and holds the longest name, 18 characters; the others
        // reach at most 15, as in "Ctrl+Shift+9999". A sample taken only from the first rows would
        // miss it.
        row.HotKeyName = i == 7777 ? longest : "Ctrl+Shift+" + std::to_string(i);
        page().AddShortcutRow(row);
    }
    Pump();
    // The main dialog sizes its pages as it shows them.
    SetWindowPos(page().hwnd(), nullptr, 0, 0, 560, 260, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    SetWindowPos(page().hwnd(), nullptr, 0, 0, 547, 256, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    const int measurements = measured->count;
    measured.reset();
    EXPECT_EQ(page().RowCount(), 10000);
    EXPECT_GT(ListView_GetColumnWidth(list(), CVokimoDlg::kHotkeyColumn), ListView_GetStringWidth(list(), longest.c_str()))
        << "the longest name reads whole";
    EXPECT_EQ(page().CellTip(7777, CVokimoDlg::kHotkeyColumn), "");
    // One measurement of a bounded sample for the listing; the column titles
    // are measured at each fit.
    EXPECT_LE(measurements, kit::kMeasuredTexts + 3 * 4);
}

TEST_F(ShortcutPageWindow, WmHotkeyRunsEveryShortcutOfThePressedCombinationInListOrder) {
    // Ctrl+Shift+Alt+F3 and Ctrl+Alt+F3: combinations no other test
    // registers (hotkeys are one namespace for every program on the desktop).
    Open({MakeShortcut("first", "7", "114", LinkType::File, "C:\\first.txt"),
          MakeShortcut("other", "3", "114", LinkType::File, "C:\\other.txt"),
          MakeShortcut("second", "7", "114", LinkType::File, "C:\\second.txt")});
    rig_.control.Shortcuts().RegisterAllHotkeys();
    // Stops here when the combination could not be registered, since the message below would then
    // prove nothing.
    ASSERT_EQ(rig_.control.Shortcuts().HotkeyStateOf("first"), HotkeyState::Registered);
    // No key is pressed: the message is sent as the system would post it, with the modifiers in
    // the low word of lParam and the key in the high word. "other" has the same key but modifiers
    // 3, so it must stay closed.
    SendMessageA(page().hwnd(), WM_HOTKEY, ShortcutControl::HotkeyIdOf(7, 114), MAKELPARAM(7, 114));
    EXPECT_EQ(rig_.system.OpenedFiles(), (std::vector<std::string>{"C:\\first.txt", "C:\\second.txt"}));
    // Gives the combinations back to the desktop while the page window still exists.
    rig_.control.Shortcuts().UnregisterAllHotkeys();
}

}  // namespace
