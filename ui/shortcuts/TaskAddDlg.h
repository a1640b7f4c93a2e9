#pragma once
// The add-shortcut dialog (template 135, "添加任务"). One object for the whole
// run, shown modally again and again; every showing starts empty. After
// IDOK the seven texts hold the new shortcut.
#include "controller/Contracts.h"
#include "ui/shortcuts/ShortcutDialog.h"

class CTaskAddDlg : public CShortcutDialog, public ITaskAdd {
public:
    CTaskAddDlg();

protected:
    BOOL OnInitDialog() override;
    void Confirm() override;
    ShortcutControl* Controller() const override { return control; }
};
