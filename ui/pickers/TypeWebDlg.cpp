#include "ui/pickers/TypeWebDlg.h"

#include "core/WebAddress.h"
#include "ui/pickers/DialogText.h"
#include "ui/pickers/resource.h"

CTypeWebDlg::CTypeWebDlg() : CDialogBase(IDD_PICK_WEB) {}

BOOL CTypeWebDlg::OnInitDialog() {
    LimitToStoredLength(hwnd(), {IDC_PICK_WEB_ADDRESS});
    SetDlgItemTextA(hwnd(), IDC_PICK_WEB_ADDRESS, Address.c_str());
    return TRUE;
}

void CTypeWebDlg::OnOK() {
    const std::string typed = WindowText(Item(IDC_PICK_WEB_ADDRESS));
    // Taken as typed, "example.com/page" would be stored as a link the shell
    // cannot open, and its hotkey would do nothing.
    const std::optional<std::string> address = WebAddressFromTyped(typed);
    if (!address) {
        // The text stays in the box for the user to correct.
        ShowNotice(hwnd(), WebAddressRefusedText(typed).c_str());
        SetFocus(Item(IDC_PICK_WEB_ADDRESS));
        return;
    }
    Address = *address;
    EndDialog(IDOK);
}
