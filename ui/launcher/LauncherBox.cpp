#include "ui/launcher/LauncherBox.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/launcher/resource.h"

CLauncherBox::CLauncherBox() : CDialogBase(IDD_LAUNCHER) {}

BOOL CLauncherBox::OnInitDialog() {
    HWND list = Item(IDC_LAUNCHER_LIST);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client{};
    GetClientRect(list, &client);
    // The name, then the target, which tells apart shortcuts of one name.
    const int nameWidth = (client.right - client.left) * 2 / 5;
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    column.cx = nameWidth;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    column.cx = client.right - client.left - nameWidth - GetSystemMetrics(SM_CXVSCROLL);
    SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
    return FALSE;  // the focus is set at each opening
}

void CLauncherBox::OpenLauncher() {
    if (!control) return;
    if (!IsWindowCreated() && !Create(nullptr)) return;
    if (!IsOpen()) {
        previous_ = GetForegroundWindow();
        control->BeginLauncherSearch();
    }
    // Emptying the query refills the list through EN_CHANGE.
    SetDlgItemTextA(hwnd(), IDC_LAUNCHER_QUERY, "");
    Refill();
    PlaceOnScreen();
    ShowWindow(hwnd(), SW_SHOW);
    SetForegroundWindow(hwnd());
    SetFocus(Item(IDC_LAUNCHER_QUERY));
}

void CLauncherBox::PlaceOnScreen() {
    // The middle of the screen the user works on: the one of the window in front.
    HMONITOR monitor = MonitorFromWindow(previous_, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{sizeof info, {}, {}, 0};
    RECT area{};
    if (monitor && GetMonitorInfoA(monitor, &info))
        area = info.rcWork;
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT box{};
    GetWindowRect(hwnd(), &box);
    const int width = box.right - box.left, height = box.bottom - box.top;
    SetWindowPos(hwnd(), HWND_TOPMOST, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CLauncherBox::CloseLauncher(bool giveBack) {
    if (!IsOpen()) return;
    ShowWindow(hwnd(), SW_HIDE);
    found_.clear();
    ListView_SetItemCountEx(Item(IDC_LAUNCHER_LIST), 0, 0);
    if (control) control->EndLauncherSearch();
    const HWND previous = previous_;
    previous_ = nullptr;
    if (giveBack && previous && IsWindow(previous)) SetForegroundWindow(previous);
}

void CLauncherBox::Refill() {
    if (!control) return;
    char text[256] = {};
    GetDlgItemTextA(hwnd(), IDC_LAUNCHER_QUERY, text, sizeof text);
    found_ = control->FindForLauncher(text);
    HWND list = Item(IDC_LAUNCHER_LIST);
    // The rows are drawn from found_ when shown; only the count is given.
    ListView_SetItemCountEx(list, static_cast<int>(found_.size()), LVSICF_NOSCROLL);
    InvalidateRect(list, nullptr, FALSE);
    Choose(found_.empty() ? -1 : 0);
}

int CLauncherBox::Chosen() const {
    if (!IsWindowCreated()) return -1;
    return ListView_GetNextItem(Item(IDC_LAUNCHER_LIST), -1, LVNI_SELECTED);
}

void CLauncherBox::Choose(int row) {
    HWND list = Item(IDC_LAUNCHER_LIST);
    // One row at most is selected: choosing one lets the other go, without
    // a walk over every row.
    if (row < 0) {
        const int chosen = Chosen();
        if (chosen >= 0) ListView_SetItemState(list, chosen, 0, LVIS_SELECTED | LVIS_FOCUSED);
        return;
    }
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, row, FALSE);
}

void CLauncherBox::StartChosen() {
    const int row = Chosen();
    if (row < 0 || static_cast<std::size_t>(row) >= found_.size() || !control) return;
    const ShortcutRecord* shortcut = control->LauncherRow(found_[static_cast<std::size_t>(row)]);
    if (!shortcut) return;
    const int id = shortcut->id;
    // The target takes the foreground; the box is out of its way first.
    CloseLauncher(false);
    control->StartShortcut(id);
}

void CLauncherBox::OnOK() { StartChosen(); }

BOOL CLauncherBox::OnCommand(WORD id, WORD code, HWND item) {
    if (id == IDC_LAUNCHER_QUERY && code == EN_CHANGE) {
        if (IsOpen()) Refill();
        return TRUE;
    }
    return CDialogBase::OnCommand(id, code, item);
}

BOOL CLauncherBox::OnNotify(NMHDR* header, LRESULT& result) {
    if (header->idFrom != IDC_LAUNCHER_LIST) return FALSE;
    if (header->code == LVN_GETDISPINFOA || header->code == LVN_GETDISPINFOW) {
        // Both forms carry the item in the same place; only the text differs.
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
        const auto row = static_cast<std::size_t>(info->item.iItem);
        if (!(info->item.mask & LVIF_TEXT) || row >= found_.size() || !control) return TRUE;
        const ShortcutRecord* shortcut = control->LauncherRow(found_[row]);
        if (!shortcut) return TRUE;
        const std::string& text = info->item.iSubItem == 0 ? shortcut->Name : shortcut->Execute;
        if (header->code == LVN_GETDISPINFOA) {
            lstrcpynA(info->item.pszText, text.c_str(), info->item.cchTextMax);
        } else {
            auto* wide = reinterpret_cast<NMLVDISPINFOW*>(header);
            const int got = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide->item.pszText, wide->item.cchTextMax);
            if (got == 0 && wide->item.cchTextMax > 0) wide->item.pszText[0] = L'\0';
        }
        result = 0;
        return TRUE;
    }
    if (header->code == NM_CUSTOMDRAW) {
        // The chosen row in the selection's colours although the focus
        // stays in the query, where the user types.
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
            result = CDRF_NOTIFYITEMDRAW;
        } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            if (static_cast<int>(draw->nmcd.dwItemSpec) == Chosen()) {
                draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
                draw->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
                draw->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
            }
            result = CDRF_DODEFAULT;
        } else {
            result = CDRF_DODEFAULT;
        }
        return TRUE;
    }
    if (header->code == NM_DBLCLK) {
        StartChosen();
        result = 0;
        return TRUE;
    }
    return FALSE;
}

bool CLauncherBox::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
    // A click elsewhere closes the box and leaves the foreground where it went.
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && IsOpen()) {
        PostMessageA(hwnd(), WM_COMMAND, MAKEWPARAM(IDCLOSE, 0), 0);
        result = 0;
        return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCLOSE) {
        // Only when the box did not become the foreground again meanwhile.
        if (GetForegroundWindow() != hwnd()) CloseLauncher(false);
        result = 0;
        return true;
    }
    return false;
}

bool CLauncherBox::PreTranslateMessage(MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.hwnd != Item(IDC_LAUNCHER_QUERY)) return false;
    const int count = static_cast<int>(found_.size());
    if (count == 0) return false;
    const int chosen = Chosen();
    const int page = std::max(1, static_cast<int>(ListView_GetCountPerPage(Item(IDC_LAUNCHER_LIST))) - 1);
    int next = chosen;
    switch (msg.wParam) {
    case VK_UP: next = chosen <= 0 ? 0 : chosen - 1; break;
    case VK_DOWN: next = chosen < 0 ? 0 : std::min(count - 1, chosen + 1); break;
    case VK_PRIOR: next = std::max(0, chosen - page); break;
    case VK_NEXT: next = std::min(count - 1, std::max(0, chosen) + page); break;
    default: return false;
    }
    Choose(next);
    return true;
}
