#pragma once
// The edit-task dialog (144): a stored task's values, its name fixed.
#include "core/Contracts.h"
#include "ui/timers/TimerTaskDlg.h"

class CTimerEditDlg : public CTimerTaskDlg, public ITimerEdit {
public:
    CTimerEditDlg();

protected:
    BOOL OnInitDialog() override;
    VokimoControl* Controller() const override { return control; }
};
