#pragma once
// Report-view columns that always fit their list: the widths are shares of
// the list's client width, so no column hides beyond the right edge and an
// empty list shows no horizontal scroll bar, at any screen scale.
//
//   kit::InsertColumns(list, {{"名字", 30}, {"链接", 50}, {"参数", 20}});   // at init
//   kit::FitColumns(list, {30, 50, 20});                                    // WM_SIZE, new rows
//   kit::FitColumns(list, {30, 50, 20}, 1, kit::TextWidth(list, widest));   // column 1 as wide as its text
#include <windows.h>

#include <initializer_list>
#include <span>
#include <string>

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

}  // namespace kit
