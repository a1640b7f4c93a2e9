#pragma once
// The rows of a virtual list view (LVS_OWNERDATA) of text cells: the owner
// keeps the texts, in order, and the list view asks for what it shows.
// Inserting rows one by one into a visible list view costs milliseconds per
// row on some platforms, so a listing of thousands of rows would stall the
// window; here a listing (a Clear, then Appends) only appends to memory, and
// the list view's item count is brought up to date once it is over: before
// the owner's next message (a posted message of its choosing), or before
// anything reads the list's rows or selection through this object. A row
// appended outside a listing is counted at once.
//
//   rows_.Attach(hwnd(), Item(IDC_LIST), WM_APP_SYNC_ROWS);   // at init
//   rows_.Append({name, link, ...});                         // listing
//   OnMessage: if (rows_.OnSyncMessage(message)) return true;
//   OnNotify:  if (rows_.AnswerDisplayInfo(header)) return TRUE;
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace kit {

class VirtualRows {
public:
    using Cells = std::vector<std::string>;

    VirtualRows() = default;
    VirtualRows(const VirtualRows&) = delete;
    VirtualRows& operator=(const VirtualRows&) = delete;

    // `owner` gets `syncMessage` posted after a listing changed the rows;
    // it hands the message back through OnSyncMessage.
    void Attach(HWND owner, HWND list, UINT syncMessage);
    // The window is going; the rows stay.
    void Detach();
    HWND list() const { return list_; }

    void Append(Cells cells);
    // Rewrites row `index` (0-based) and redraws it; false beyond the rows.
    bool Replace(int index, Cells cells);
    void Clear();
    // Removes row `index` (0-based) from the rows and from the list view.
    bool Erase(int index);
    // Puts the rows in the order `before` gives (stable), the selection
    // following its row, and repaints them.
    void Sort(const std::function<bool(const Cells&, const Cells&)>& before);

    // The number of rows, with the list view brought up to date.
    int Count();
    // The number of rows held, leaving the list view as it is.
    int Held() const { return static_cast<int>(rows_.size()); }
    // Whether a listing is under way: rows changed that the list view does
    // not count yet.
    bool ListingPending() const { return syncPending_; }
    // Counts every change of the rows' texts: a figure drawn from them (a
    // column's width) stays good while it is the same.
    unsigned long long Revision() const { return revision_; }
    // The text of one cell; "" beyond the rows or the row's cells.
    const std::string& Cell(int row, int column) const;
    // The first selected row (0-based), -1 with none; the list view is
    // brought up to date first.
    int Selected();
    // Selects and focuses `index` (0-based).
    void Select(int index);

    // Brings the list view's item count up to date and repaints what changed.
    void Sync();
    // Repaints the rows, drawn anew from what their owner keeps beside them
    // (a state, a colour). Inside a listing nothing is done: its sync
    // repaints them all once, where a repaint per row of thousands would
    // be a visible wait.
    void Redraw();
    // True when `message` was the sync message (handled).
    bool OnSyncMessage(UINT message);

    // The list view asking for a cell's text: answers with Cell; true when
    // `header` was such a request of our list.
    bool AnswerDisplayInfo(NMHDR* header) const;
    // The same with the owner's own text for (row, column).
    template <class Text>
    bool AnswerDisplayInfo(NMHDR* header, Text&& text) const {
        int row = 0, column = 0;
        if (!IsDisplayRequest(header, row, column)) return false;
        WriteDisplayText(header, text(row, column));
        return true;
    }

private:
    bool IsDisplayRequest(NMHDR* header, int& row, int& column) const;
    static void WriteDisplayText(NMHDR* header, const std::string& text);
    void ScheduleSync();

    HWND owner_ = nullptr;
    HWND list_ = nullptr;
    UINT syncMessage_ = 0;
    bool syncPending_ = false;
    std::vector<Cells> rows_;
    unsigned long long revision_ = 0;
};

}  // namespace kit
