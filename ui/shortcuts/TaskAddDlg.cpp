#include "ui/shortcuts/TaskAddDlg.h"

#include "controller/ShortcutControl.h"
#include "ui/pickers/DialogText.h"
#include "ui/shortcuts/resource.h"

CTaskAddDlg::CTaskAddDlg()
    : CShortcutDialog(IDD_SHORTCUT_ADD,
                      {IDC_ADD_SHORTCUT_NAME, IDC_ADD_SHORTCUT_LINK, IDC_ADD_SHORTCUT_PARAMETERS,
                       IDC_ADD_SHORTCUT_FILE_BUTTON, IDC_ADD_SHORTCUT_FOLDER_BUTTON,
                       IDC_ADD_SHORTCUT_WEB_BUTTON, IDC_SHORTCUT_SYSTEM_BUTTON,
                       IDC_ADD_SHORTCUT_CUSTOM_BUTTON, IDC_ADD_SHORTCUT_CONFIRM}) {}

BOOL CTaskAddDlg::OnInitDialog() {
    // Every opening starts empty, so an earlier add leaves no target behind.
    ClearTexts();
    WatchHotkeyBox();
    LimitToStoredLength(hwnd(), {IDC_ADD_SHORTCUT_NAME});
    ShowTarget();
    ShowProgram();
    SetFocus(Item(IDC_ADD_SHORTCUT_NAME));
    return FALSE;  // the focus is set
}

void CTaskAddDlg::Confirm() {
    if (!ReadAndCheck()) return;
    // The comparison is the store's exact one: a name differing only in
    // letter case is another name.
    if (control && control->ShortcutExists(Name)) {
        Say(kDuplicateNameText);
        return;
    }
    WarnIfHeldElsewhere(control);
    EndDialog(IDOK);
}
