#pragma once
// Tooltips for the cells of a report list view: resting the mouse on a cell
// whose text is cut off shows its whole text. The owner says what a cell
// reads; it may also give a tip for a cell that is not cut off (a row's state,
// say).
//
//   tips_.Attach(list, [this](int row, int column) { return TipFor(row, column); });   // at init
//   tips_.Detach();                                                                  // at destroy
//   std::string TipFor(int row, int column) {
//       return kit::CellTips::CutOffText(list_, row, column, CellText(row, column));
//   }
#include <windows.h>

#include <functional>
#include <string>

namespace kit {

class CellTips {
public:
    // The tip of the cell at (row, column), or "" for none.
    using TipOf = std::function<std::string(int row, int column)>;

    CellTips() = default;
    ~CellTips() { Detach(); }
    CellTips(const CellTips&) = delete;
    CellTips& operator=(const CellTips&) = delete;

    // Creates the tooltip window and watches `list`'s mouse; false when the
    // tooltip cannot be made (the list then works without tips).
    bool Attach(HWND list, TipOf tipOf);
    // Stops watching and destroys the tooltip window.
    void Detach();
    HWND tooltip() const { return tip_; }

    // `text` when it does not fit the cell at (row, column) of `list`, else "".
    static std::string CutOffText(HWND list, int row, int column, const std::string& text);

private:
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    void OnMouse(const MSG& message);

    HWND list_ = nullptr;
    HWND tip_ = nullptr;
    TipOf tipOf_;
    int row_ = -1;
    int column_ = -1;
    std::string text_;
    std::wstring wide_;
};

}  // namespace kit
