#pragma once
// The minutes of a quick timer the user types ("稍后提醒我…" → "自定义…").
#include "ui/kit/DialogBase.h"

class CQuickTimerDlg : public CDialogBase {
public:
    CQuickTimerDlg();
    // The minutes chosen, after DoModal returned IDOK.
    int Minutes() const { return minutes_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int minutes_ = 0;
};
