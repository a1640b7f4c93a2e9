#include "ui/pickers/TypeCustomDlg.h"

#include "ui/pickers/FileChoosers.h"
#include "ui/pickers/DialogText.h"
#include "ui/pickers/resource.h"

CTypeCustomDlg::CTypeCustomDlg() : CDialogBase(IDD_PICK_CUSTOM) {}

BOOL CTypeCustomDlg::OnInitDialog() {
    LimitToStoredLength(hwnd(), {IDC_PICK_CUSTOM_ARGUMENTS});
    SetDlgItemTextA(hwnd(), IDC_PICK_CUSTOM_PROGRAM, Program.c_str());
    SetDlgItemTextA(hwnd(), IDC_PICK_CUSTOM_ARGUMENTS, Arguments.c_str());
    return TRUE;
}

BOOL CTypeCustomDlg::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_PICK_CUSTOM_BROWSE && code == BN_CLICKED) {
        std::string path;
        if (ChooseFileFromDesktop(hwnd(), path)) SetDlgItemTextA(hwnd(), IDC_PICK_CUSTOM_PROGRAM, path.c_str());
        return TRUE;
    }
    return CDialogBase::OnCommand(id, code, control);
}

void CTypeCustomDlg::OnOK() {
    Program = WindowText(Item(IDC_PICK_CUSTOM_PROGRAM));
    Arguments = WindowText(Item(IDC_PICK_CUSTOM_ARGUMENTS));
    // Arguments are optional: the caller stores the no-parameters text for
    // none. A program is not.
    if (Program.empty()) {
        ShowNotice(hwnd(), kIncompleteText);
        return;
    }
    EndDialog(IDOK);
}
