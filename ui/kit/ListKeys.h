#pragma once
// The keys with which both pages act on the selected row of their list, as
// in the system's own lists: Delete deletes it, Enter and F2 edit it.
#include <windows.h>

#include <functional>

namespace kit {

enum class RowKey { None, Edit, Delete };

// What `msg` asks of the selected row when it is a key pressed in `list`.
inline RowKey RowKeyOf(const MSG& msg, HWND list) {
    if (!list || msg.hwnd != list || msg.message != WM_KEYDOWN) return RowKey::None;
    // With Ctrl or Alt held the key means something else to someone else.
    if ((GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000)) return RowKey::None;
    switch (msg.wParam) {
    case VK_DELETE:
        return RowKey::Delete;
    case VK_RETURN:
    case VK_F2:
        return RowKey::Edit;
    default:
        return RowKey::None;
    }
}

// Runs `edit` or `remove` for such a key; true when it was one.
inline bool ActOnRowKey(const MSG& msg, HWND list, const std::function<void()>& edit,
                        const std::function<void()>& remove) {
    switch (RowKeyOf(msg, list)) {
    case RowKey::Edit:
        edit();
        return true;
    case RowKey::Delete:
        remove();
        return true;
    default:
        return false;
    }
}

}  // namespace kit
