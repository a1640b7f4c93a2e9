#pragma once
// Report-view columns that always fit their list: the widths are shares of
// the list's client width, so no column hides beyond the right edge and an
// empty list shows no horizontal scroll bar, at any screen scale.
//
//   kit::InsertColumns(list, {{"名字", 30}, {"链接", 50}, {"参数", 20}});   // at init
//   kit::FitColumns(list, {30, 50, 20});                                    // WM_SIZE, new rows
//   kit::FitColumns(list, {30, 50, 20}, 1, kit::TextWidth(list, widest));   // column 1 as wide as its text
//   kit::FitColumns(list, {30, 50, 20}, 1, widest_.Of(list, rows_, 1));      // ... as its widest cell
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "ui/kit/VirtualRows.h"

namespace kit {

struct ColumnSpec {
    const char* title;
    int share;  // of the list's width, relative to the other columns' shares
};

// Appends the columns, left-aligned, and fits them (FitColumns).
void InsertColumns(HWND list, std::initializer_list<ColumnSpec> columns);

// Sets the column widths to fill the list's client width, with room kept for
// a vertical scroll bar so that one appearing never brings a horizontal one.
// `shares` are relative weights, one per column. Column `sized` (when not -1)
// takes `wanted` pixels first, at least its
// share, and leaves the others at least their titles' widths; the others
// share what is left, each at least as wide as its title.
void FitColumns(HWND list, std::span<const int> shares, int sized = -1, int wanted = 0);
inline void FitColumns(HWND list, std::initializer_list<int> shares, int sized = -1, int wanted = 0) {
    FitColumns(list, std::span<const int>(shares.begin(), shares.size()), sized, wanted);
}

// The pixels a cell needs to show `text` whole in `list`'s font, padding
// included.
int TextWidth(HWND list, const std::string& text);

// How many texts WidestText measures at most.
constexpr int kMeasuredTexts = 256;

// The TextWidth of the widest of `count` texts, `text(i)` being the i-th.
// A TextWidth is a message to the list, thousands of them a visible wait;
// so every text is first estimated from its characters' widths in the
// list's font, only the kMeasuredTexts widest by that estimate are measured
// in that font, each distinct text once, and only the widest of them is
// measured by the list. The estimate is off by kerning at most, far less
// than the margin of a few hundred texts.
int WidestText(HWND list, int count, const std::function<const std::string&(int)>& text);

// The WidestText of one column of a list's rows, measured again only once
// the rows have changed: fitting the columns on every size change and at
// the end of a listing costs one measurement per listing.
class WidestCell {
public:
    int Of(HWND list, const VirtualRows& rows, int column);

private:
    HWND list_ = nullptr;
    int column_ = -1;
    unsigned long long revision_ = 0;
    int width_ = 0;
};

}  // namespace kit
