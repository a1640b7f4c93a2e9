#include "ui/settings/SetDlg.h"

#include <commctrl.h>

#include "controller/SettingsControl.h"
#include "ui/settings/SetBasicDlg.h"
#include "ui/settings/resource.h"

CSetDlg::CSetDlg(CSetBasicDlg* page) : CDialogBase(IDD_SETTINGS), basicPage_(page) {}

void CSetDlg::ShowSettings(HWND parent) {
    if (!IsWindowCreated() && !Create(parent)) return;
    ShowWindow(hwnd(), SW_SHOW);
    SetForegroundWindow(hwnd());
}

BOOL CSetDlg::OnInitDialog() {
    HWND tab = Item(IDC_SETTINGS_TAB);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    char text[] = "基本设置";
    item.pszText = text;
    SendMessageA(tab, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));

    if (basicPage_ && basicPage_->Create(tab)) {
        // The page sits inside the tab's frame, below the tab strip.
        RECT area{};
        GetClientRect(tab, &area);
        area.left += 1;
        area.top += 23;
        area.right -= 3;
        area.bottom -= 2;
        MoveWindow(basicPage_->hwnd(), area.left, area.top, area.right - area.left,
                   area.bottom - area.top, TRUE);
        ShowWindow(basicPage_->hwnd(), SW_SHOW);
    }
    return TRUE;
}

BOOL CSetDlg::OnNotify(NMHDR* header, LRESULT& result) {
    if (header->idFrom == IDC_SETTINGS_TAB && header->code == TCN_SELCHANGE) {
        const auto selected = SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0);
        if (basicPage_ && basicPage_->IsWindowCreated())
            ShowWindow(basicPage_->hwnd(), selected == 0 ? SW_SHOW : SW_HIDE);
        result = 0;
        return TRUE;
    }
    return FALSE;
}

void CSetDlg::OnOK() {
    if (control) control->ApplySettings();
    CDialogBase::OnOK();
}

void CSetDlg::OnCancel() { CDialogBase::OnCancel(); }
