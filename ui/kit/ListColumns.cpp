#include "ui/kit/ListColumns.h"

#include <commctrl.h>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ui/kit/Gdi.h"

namespace kit {

namespace {
// The space a report-view cell leaves around its text, both sides together;
// the list view keeps it in pixels whatever the scale.
constexpr int kCellPadding = 14;

// A text's width in the list's font from its characters' advance widths,
// kerning left out; without a device context, its length in bytes, a double
// byte character counting two.
class WidthEstimate {
public:
    explicit WidthEstimate(HWND list) {
        std::fill(std::begin(single_), std::end(single_), 1);
        WindowDC dc(list);
        if (!dc) return;
        SelectScope keep(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
        INT widths[128] = {};
        if (GetCharWidth32A(dc, 0, 127, widths)) std::copy(std::begin(widths), std::end(widths), single_);
        SIZE wide{};
        // Every double byte character of the code page counts as wide as one
        // ideograph, the widest of them in the fonts the lists use.
        if (GetTextExtentPoint32A(dc, "\xD6\xD0", 2, &wide) && wide.cx > 0) double_ = wide.cx;
        TEXTMETRICA metrics{};
        if (GetTextMetricsA(dc, &metrics) && metrics.tmMaxCharWidth > 0) other_ = metrics.tmMaxCharWidth;
    }

    int operator()(const std::string& text) const {
        int width = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x80) {
                width += single_[byte];
            } else if (i + 1 < text.size() && IsDBCSLeadByte(byte)) {
                width += double_;
                ++i;
            } else {
                width += other_;
            }
        }
        return width;
    }

private:
    int single_[128];
    int double_ = 2;
    int other_ = 1;
};
}  // namespace

void InsertColumns(HWND list, std::initializer_list<ColumnSpec> columns) {
    std::vector<int> shares;
    int index = 0;
    for (const ColumnSpec& wanted : columns) {
        LVCOLUMNA column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = 50;  // fitted below
        column.pszText = const_cast<char*>(wanted.title);
        column.iSubItem = index;
        SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
        shares.push_back(wanted.share);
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
    // No column narrower than its title, so every column can be told apart
    // and read at any scale.
    std::vector<int> minimum(count, 0);
    for (int i = 0; i < count; ++i) {
        char title[64] = "";
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT;
        column.pszText = title;
        column.cchTextMax = sizeof title;
        if (SendMessageA(list, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column))) minimum[i] = TextWidth(list, title);
    }
    const int minimumSum = std::accumulate(minimum.begin(), minimum.end(), 0);
    if (minimumSum > width) std::fill(minimum.begin(), minimum.end(), 0);

    std::vector<int> widths(count, 0);
    int rest = width;
    if (sized >= 0 && sized < count) {
        const int share = MulDiv(width, shares[sized], total);
        // As wide as wanted while the others keep their titles' widths.
        const int most = (std::max)(share, width - (minimumSum - minimum[sized]));
        widths[sized] = std::clamp(wanted, share, most);
        rest -= widths[sized];
        total -= shares[sized];
    }
    for (int i = 0; i < count; ++i)
        if (i != sized) widths[i] = total > 0 ? MulDiv(rest, shares[i], total) : 0;
    // Columns below their titles' widths take them from the widest others.
    for (int i = 0; i < count; ++i) {
        if (i == sized || widths[i] >= minimum[i]) continue;
        int need = minimum[i] - widths[i];
        widths[i] = minimum[i];
        while (need > 0) {
            int widest = -1;
            for (int j = 0; j < count; ++j)
                if (j != sized && j != i && widths[j] > minimum[j] && (widest < 0 || widths[j] > widths[widest]))
                    widest = j;
            if (widest < 0) break;
            const int take = (std::min)(need, widths[widest] - minimum[widest]);
            widths[widest] -= take;
            need -= take;
        }
    }
    // The last column takes the rounding, so the widths add up exactly.
    int last = -1;
    for (int i = 0; i < count; ++i)
        if (i != sized) last = i;
    if (last >= 0) widths[last] += width - std::accumulate(widths.begin(), widths.end(), 0);
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, i, 0)) != widths[i])
            SendMessageA(list, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(widths[i], 0));
    }
}

int TextWidth(HWND list, const std::string& text) {
    if (!list) return 0;
    const int measured =
        static_cast<int>(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str())));
    return measured + kCellPadding;
}

int WidestText(HWND list, int count, const std::function<const std::string&(int)>& text) {
    if (!list || count <= 0) return 0;
    std::vector<std::pair<int, int>> estimated;  // estimate, row
    estimated.reserve(count);
    {
        const WidthEstimate estimate(list);
        for (int row = 0; row < count; ++row) estimated.emplace_back(estimate(text(row)), row);
    }
    if (count > kMeasuredTexts) {
        std::nth_element(estimated.begin(), estimated.begin() + kMeasuredTexts, estimated.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        estimated.resize(kMeasuredTexts);
    }
    // The candidates are measured on one device context with the list's
    // font, as the list measures them; only the widest is then asked of the
    // list itself.
    WindowDC dc(list);
    SelectScope keep(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
    std::unordered_set<std::string_view> measured;
    int widest = -1;
    int widestRow = 0;
    for (const auto& [estimate, row] : estimated) {
        const std::string& candidate = text(row);
        if (!measured.insert(candidate).second) continue;
        SIZE size{};
        const int width = dc && GetTextExtentPoint32A(dc, candidate.c_str(), static_cast<int>(candidate.size()), &size)
                              ? size.cx
                              : TextWidth(list, candidate);
        if (width > widest) {
            widest = width;
            widestRow = row;
        }
    }
    return TextWidth(list, text(widestRow));
}

int WidestCell::Of(HWND list, const VirtualRows& rows, int column) {
    if (list != list_ || column != column_ || rows.Revision() != revision_) {
        width_ = WidestText(list, rows.Held(), [&](int row) -> const std::string& { return rows.Cell(row, column); });
        list_ = list;
        column_ = column;
        revision_ = rows.Revision();
    }
    return width_;
}

}  // namespace kit
