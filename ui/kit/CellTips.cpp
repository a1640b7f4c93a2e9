#include "ui/kit/CellTips.h"

#include <commctrl.h>

#include "ui/kit/Gdi.h"
#include "ui/kit/ListColumns.h"

namespace kit {

namespace {
constexpr UINT_PTR kSubclassId = 0x7469;  // one watch per list
}

bool CellTips::Attach(HWND list, TipOf tipOf) {
    Detach();
    if (!list) return false;
    tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list, nullptr,
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(list, GWLP_HINSTANCE)), nullptr);
    if (!tip_) return false;
    list_ = list;
    tipOf_ = std::move(tipOf);
    // One tool: the whole list. Its text is asked for each time it shows,
    // and it is the text of the cell under the mouse.
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = list_;
    tool.uId = reinterpret_cast<UINT_PTR>(list_);
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    // Long paths break over lines rather than run off the screen.
    SendMessageA(tip_, TTM_SETMAXTIPWIDTH, 0, MulDiv(480, GetDeviceCaps(WindowDC(list_).get(), LOGPIXELSX), 96));
    if (!SetWindowSubclass(list_, ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        Detach();
        return false;
    }
    return true;
}

void CellTips::Detach() {
    if (list_) RemoveWindowSubclass(list_, ListProc, kSubclassId);
    if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
    list_ = nullptr;
    tip_ = nullptr;
    row_ = column_ = -1;
    text_.clear();
}

std::string CellTips::CutOffText(HWND list, int row, int column, const std::string& text) {
    if (text.empty() || !list) return {};
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_LABEL;
    if (!SendMessageA(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) return {};
    // Column 0's rectangle is the whole row's in some list views.
    const int width = column == 0 ? static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0))
                                  : static_cast<int>(cell.right - cell.left);
    return TextWidth(list, text) > width ? text : std::string();
}

void CellTips::OnMouse(const MSG& message) {
    if (message.message == WM_MOUSEMOVE) {
        LVHITTESTINFO hit{};
        hit.pt = {static_cast<SHORT>(LOWORD(message.lParam)), static_cast<SHORT>(HIWORD(message.lParam))};
        const int row = static_cast<int>(SendMessageA(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        const int column = row >= 0 ? hit.iSubItem : -1;
        if (row != row_ || column != column_) {
            row_ = row;
            column_ = column;
            text_ = (row >= 0 && tipOf_) ? tipOf_(row, column) : std::string();
            // Another cell: the tip shown goes, and the next one asks again.
            SendMessageA(tip_, TTM_POP, 0, 0);
            SendMessageA(tip_, TTM_ACTIVATE, !text_.empty(), 0);
        }
    }
    MSG relayed = message;
    SendMessageA(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

LRESULT CALLBACK CellTips::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR self) {
    auto* tips = reinterpret_cast<CellTips*>(self);
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        tips->OnMouse(MSG{list, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}});
        break;
    case WM_MOUSELEAVE:
        tips->row_ = tips->column_ = -1;
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom != tips->tip_) break;
        if (header->code == TTN_GETDISPINFOA) {
            auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
            info->lpszText = const_cast<char*>(tips->text_.c_str());
            return 0;
        }
        if (header->code == TTN_GETDISPINFOW) {
            const int length = MultiByteToWideChar(CP_ACP, 0, tips->text_.c_str(), -1, nullptr, 0);
            tips->wide_.assign(length > 0 ? length : 1, L'\0');
            if (length > 0) MultiByteToWideChar(CP_ACP, 0, tips->text_.c_str(), -1, tips->wide_.data(), length);
            reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = tips->wide_.data();
            return 0;
        }
        break;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(list, ListProc, kSubclassId);
        tips->list_ = nullptr;
        break;
    default:
        break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace kit
