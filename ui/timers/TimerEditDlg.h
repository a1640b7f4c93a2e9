#pragma once
// The edit-task dialog (144): a stored task's values. A new name must be
// one no other task has.
#include "controller/Contracts.h"
#include "ui/timers/TimerTaskDlg.h"

class CTimerEditDlg : public CTimerTaskDlg, public ITimerEdit {
public:
    CTimerEditDlg();

protected:
    BOOL OnInitDialog() override;
    TimedTaskControl* Controller() const override { return control; }
    bool NameAccepted() override;

private:
    std::string storedName_;  // the name the dialog opened with
};
