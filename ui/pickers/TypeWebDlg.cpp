#include "ui/pickers/TypeWebDlg.h"

#include "ui/pickers/DialogText.h"
#include "ui/pickers/resource.h"

CTypeWebDlg::CTypeWebDlg() : CDialogBase(IDD_PICK_WEB) {}

BOOL CTypeWebDlg::OnInitDialog() {
    LimitToStoredLength(hwnd(), {IDC_PICK_WEB_ADDRESS});
    SetDlgItemTextA(hwnd(), IDC_PICK_WEB_ADDRESS, Address.c_str());
    return TRUE;
}

void CTypeWebDlg::OnOK() {
    Address = WindowText(Item(IDC_PICK_WEB_ADDRESS));
    EndDialog(IDOK);
}
