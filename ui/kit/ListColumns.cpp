#include "ui/kit/ListColumns.h"

#include <commctrl.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "ui/kit/Gdi.h"

namespace kit {

namespace {
// The space a report-view cell leaves around its text, both sides together.
int CellPadding(HWND list) { return MulDiv(14, GetDeviceCaps(WindowDC(list).get(), LOGPIXELSX), 96); }
}  // namespace

void InsertColumns(HWND list, std::initializer_list<ColumnSpec> columns) {
    std::vector<int> shares;
    int index = 0;
    for (const ColumnSpec& spec : columns) {
        LVCOLUMNA column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = 50;  // fitted below
        column.pszText = const_cast<char*>(spec.title);
        column.iSubItem = index;
        SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
        shares.push_back(spec.share);
        ++index;
    }
    FitColumns(list, shares);
}

void FitColumns(HWND list, std::span<const int> shares, int sized, int wanted) {
    if (!list || shares.empty()) return;
    RECT client{};
    GetClientRect(list, &client);
    // The client width without a vertical scroll bar, whether one shows now
    // or not: the widths stay the same as rows come and go.
    int width = client.right - client.left;
    if (GetWindowLongPtrA(list, GWL_STYLE) & WS_VSCROLL) width += GetSystemMetrics(SM_CXVSCROLL);
    width -= GetSystemMetrics(SM_CXVSCROLL);
    const int count = static_cast<int>(shares.size());
    if (width < count) return;

    int total = std::accumulate(shares.begin(), shares.end(), 0);
    if (total <= 0) return;
    std::vector<int> widths(count, 0);
    int rest = width;
    if (sized >= 0 && sized < count) {
        const int share = MulDiv(width, shares[sized], total);
        widths[sized] = std::clamp(wanted, share, (std::max)(share, width / 2));
        rest -= widths[sized];
        total -= shares[sized];
    }
    // The last column takes the rounding, so the widths add up exactly.
    int last = -1;
    for (int i = 0; i < count; ++i) {
        if (i == sized) continue;
        widths[i] = total > 0 ? MulDiv(rest, shares[i], total) : 0;
        last = i;
    }
    if (last >= 0) {
        int sum = std::accumulate(widths.begin(), widths.end(), 0);
        widths[last] += width - sum;
    }
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, i, 0)) != widths[i])
            SendMessageA(list, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(widths[i], 0));
    }
}

int TextWidth(HWND list, const std::string& text) {
    if (!list) return 0;
    const int measured =
        static_cast<int>(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str())));
    return measured + CellPadding(list);
}

}  // namespace kit
