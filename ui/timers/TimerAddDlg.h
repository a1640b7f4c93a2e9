#pragma once
// The add-task dialog (143): a new timed task; the name must be free.
#include "controller/Contracts.h"
#include "ui/timers/TimerTaskDlg.h"

class CTimerAddDlg : public CTimerTaskDlg, public ITimerAdd {
public:
    CTimerAddDlg();
    // Empties every value, with "每日" and "execute" as the new task's start.
    void ResetFields();

protected:
    BOOL OnInitDialog() override;
    TimedTaskControl* Controller() const override { return control; }
    bool NameAccepted() override;
};
