#pragma once
// The edit-shortcut dialog (template 138, "修改任务"). The caller fills the
// seven texts from the stored shortcut, shows it modally and, after IDOK,
// reads the edited texts back. A new name must be one no other shortcut has.
#include "controller/Contracts.h"
#include "ui/shortcuts/ShortcutDialog.h"

class CTaskEditDlg : public CShortcutDialog, public ITaskEdit {
public:
    CTaskEditDlg();

protected:
    BOOL OnInitDialog() override;
    void Confirm() override;
    ShortcutControl* Controller() const override { return control; }

private:
    std::string storedName_;  // the name the dialog opened with
};
