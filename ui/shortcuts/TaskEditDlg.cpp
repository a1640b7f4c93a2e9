#include "ui/shortcuts/TaskEditDlg.h"

#include "controller/ShortcutControl.h"
#include "ui/pickers/DialogText.h"
#include "ui/shortcuts/resource.h"

CTaskEditDlg::CTaskEditDlg()
    : CShortcutDialog(IDD_SHORTCUT_EDIT,
                      {IDC_EDIT_SHORTCUT_NAME, IDC_EDIT_SHORTCUT_LINK, IDC_EDIT_SHORTCUT_PARAMETERS,
                       IDC_EDIT_SHORTCUT_FILE_BUTTON, IDC_EDIT_SHORTCUT_FOLDER_BUTTON,
                       IDC_EDIT_SHORTCUT_WEB_BUTTON, IDC_SHORTCUT_SYSTEM_BUTTON,
                       IDC_EDIT_SHORTCUT_CUSTOM_BUTTON, IDC_EDIT_SHORTCUT_CONFIRM}) {}

BOOL CTaskEditDlg::OnInitDialog() {
    WatchHotkeyBox();
    storedName_ = Name;
    LimitToStoredLength(hwnd(), {IDC_EDIT_SHORTCUT_NAME});
    SetDlgItemTextA(hwnd(), IDC_EDIT_SHORTCUT_NAME, Name.c_str());
    ShowTarget();
    ShowProgram();
    ShowHotkey();
    SetFocus(Item(IDC_SHORTCUT_HOTKEY));
    return FALSE;  // the focus is set
}

void CTaskEditDlg::Confirm() {
    if (!ReadAndCheck()) return;
    // The row is addressed by its id, so its name may change, but never to
    // another row's. An unchanged name is the row's own, even where an
    // older file holds it twice.
    if (Name != storedName_ && control && control->ShortcutExists(Name)) {
        Say(kDuplicateNameText);
        return;
    }
    WarnIfHeldElsewhere(control);
    EndDialog(IDOK);
}
