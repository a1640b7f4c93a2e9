// A virtual list's rows repaint once per listing, not once per row.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/kit/VirtualRows.h"

namespace {

// Handed to Attach for the host. The host here is a plain STATIC with no handler for it, so the
// test calls Sync itself.
constexpr UINT WM_APP_SYNC = WM_APP + 1;

// A null rectangle just asks whether anything waits to be painted; the update region stays as it
// is, so asking twice gives the same answer.
bool NeedsPaint(HWND window) { return GetUpdateRect(window, nullptr, FALSE) != FALSE; }

TEST(VirtualRowsRedraw, InsideAListingWaitsForItsSync_OutsideRepaintsAtOnce) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 380,
                                280, host, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    kit::VirtualRows rows;
    rows.Attach(host, list, WM_APP_SYNC);
    rows.Append({"first"});
    // Clears the paint left over from creation, which would otherwise hide what the later checks
    // look for.
    UpdateWindow(host);
    ASSERT_FALSE(NeedsPaint(list));

    rows.Clear();
    for (int row = 0; row < 100; ++row) {
        rows.Append({"row " + std::to_string(row)});
        rows.Redraw();
    }
    EXPECT_FALSE(NeedsPaint(list)) << "a listing repaints at its sync";
    rows.Sync();
    EXPECT_TRUE(NeedsPaint(list));
    UpdateWindow(host);
    ASSERT_FALSE(NeedsPaint(list));
    // Sync has ended the listing, so the same call that was held back in the loop now takes effect
    // at once.
    rows.Redraw();
    EXPECT_TRUE(NeedsPaint(list)) << "a state shown outside a listing repaints the rows";

    rows.Detach();
    DestroyWindow(host);
}

}  // namespace
