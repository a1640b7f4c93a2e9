#include "ui/kit/VirtualRows.h"

#include <algorithm>

#include <commctrl.h>

namespace kit {

namespace {
const std::string kNoText;
}

void VirtualRows::Attach(HWND owner, HWND list, UINT syncMessage) {
    owner_ = owner;
    list_ = list;
    syncMessage_ = syncMessage;
    syncPending_ = false;
    if (!rows_.empty()) ScheduleSync();
}

void VirtualRows::Detach() {
    owner_ = nullptr;
    list_ = nullptr;
    syncPending_ = false;
}

void VirtualRows::Append(Cells cells) {
    rows_.push_back(std::move(cells));
    ++revision_;
    // Inside a listing (it began with Clear) the count waits for the sync
    // message; a row added on its own, as a dialog adds one, shows at once.
    if (!syncPending_) Sync();
}

bool VirtualRows::Replace(int index, Cells cells) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return false;
    rows_[index] = std::move(cells);
    ++revision_;
    if (list_) ListView_RedrawItems(list_, index, index);
    return true;
}

void VirtualRows::Clear() {
    rows_.clear();
    ++revision_;
    ScheduleSync();
}

void VirtualRows::Sort(const std::function<bool(const Cells&, const Cells&)>& before) {
    Sync();
    const int selected = Selected();
    std::vector<int> order(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return before(rows_[l], rows_[r]); });
    std::vector<Cells> sorted;
    sorted.reserve(rows_.size());
    int newSelected = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == selected) newSelected = static_cast<int>(i);
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_ = std::move(sorted);
    ++revision_;
    if (list_) {
        ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (newSelected >= 0) Select(newSelected);
        InvalidateRect(list_, nullptr, FALSE);
    }
}

bool VirtualRows::Erase(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return false;
    Sync();
    rows_.erase(rows_.begin() + index);
    ++revision_;
    if (list_) {
        // The list view moves the selection and focus marks of the rows
        // after this one up with them.
        ListView_DeleteItem(list_, index);
        ListView_Arrange(list_, LVA_DEFAULT);
    }
    Sync();
    return true;
}

int VirtualRows::Count() {
    Sync();
    return static_cast<int>(rows_.size());
}

const std::string& VirtualRows::Cell(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return kNoText;
    const Cells& cells = rows_[row];
    return (column >= 0 && column < static_cast<int>(cells.size())) ? cells[column] : kNoText;
}

int VirtualRows::Selected() {
    if (!list_) return -1;
    Sync();
    return ListView_GetNextItem(list_, -1, LVNI_SELECTED);
}

void VirtualRows::Select(int index) {
    if (!list_) return;
    Sync();
    ListView_SetItemState(list_, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void VirtualRows::ScheduleSync() {
    if (syncPending_ || !owner_) return;
    syncPending_ = true;
    // Handled before any later input; if the post fails, the next read of
    // a row or the selection syncs anyway.
    PostMessageA(owner_, syncMessage_, 0, 0);
}

void VirtualRows::Sync() {
    const bool changed = syncPending_;
    syncPending_ = false;
    if (!list_) return;
    if (ListView_GetItemCount(list_) != static_cast<int>(rows_.size())) {
        // Repaints the list itself.
        ListView_SetItemCountEx(list_, static_cast<int>(rows_.size()), 0);
    } else if (changed) {
        // A listing of as many rows as before: the texts may all be new.
        InvalidateRect(list_, nullptr, FALSE);
    }
    // Otherwise nothing changed: reading the count or the selection repaints nothing.
}

void VirtualRows::Redraw() {
    if (syncPending_ || !list_) return;
    InvalidateRect(list_, nullptr, FALSE);
}

bool VirtualRows::OnSyncMessage(UINT message) {
    if (message != syncMessage_ || !owner_) return false;
    if (syncPending_) Sync();
    return true;
}

bool VirtualRows::AnswerDisplayInfo(NMHDR* header) const {
    return AnswerDisplayInfo(header, [this](int row, int column) -> const std::string& { return Cell(row, column); });
}

bool VirtualRows::IsDisplayRequest(NMHDR* header, int& row, int& column) const {
    if (!header || !list_ || header->hwndFrom != list_) return false;
    // The list view asks in the character set it talks to its parent in;
    // the item part is laid out alike in both.
    if (header->code != LVN_GETDISPINFOA && header->code != LVN_GETDISPINFOW) return false;
    const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(header);
    row = info->item.iItem;
    column = info->item.iSubItem;
    return true;
}

void VirtualRows::WriteDisplayText(NMHDR* header, const std::string& text) {
    if (header->code == LVN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
        if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
            lstrcpynA(info->item.pszText, text.c_str(), info->item.cchTextMax);
        }
    } else {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
        if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
            const int written =
                MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, info->item.pszText, info->item.cchTextMax);
            if (written == 0) info->item.pszText[info->item.cchTextMax - 1] = L'\0';
        }
    }
}

}  // namespace kit
