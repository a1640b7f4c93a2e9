#include "ui/timers/TimerAddDlg.h"

#include <cstdio>

#include "controller/TimedTaskControl.h"
#include "ui/pickers/DialogText.h"
#include "ui/timers/TimerFields.h"
#include "ui/timers/resource.h"

namespace {
const TimerTaskIds kAddIds = TIMER_TASK_IDS(IDC_TADD_);
}  // namespace

CTimerAddDlg::CTimerAddDlg() : CTimerTaskDlg(IDD_TIMER_ADD, kAddIds) {}

void CTimerAddDlg::ResetFields() {
    SetRecord(TimedTaskRecord{});
    TimeType = TimeType::Daily;
    ModeType = ModeType::Execute;
}

BOOL CTimerAddDlg::OnInitDialog() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char hour[4], minute[4];
    std::snprintf(hour, sizeof hour, "%02u", now.wHour);
    std::snprintf(minute, sizeof minute, "%02u", now.wMinute);
    FillTimeLists(hour, minute);
    FillLunarLists(1, 1);  // 正月初一
    ShowInterval(TimerFields::StoredInterval(Record()));
    // The values were reset before this showing, so the controls start as a
    // new daily, execute-only task without a target.
    SelectTimeType(TimerFields::RadioOfTimeType(TimeType::Daily));
    ShowTimeControls(0);
    SelectMode(0);
    ApplyMode(0);
    LimitToStoredLength(hwnd(), {IDC_TADD_NAME, IDC_TADD_COMMENTS});
    return TRUE;
}

bool CTimerAddDlg::NameAccepted() {
    if (control && control->TimedTaskExists(Name)) {
        ShowMessage(kDuplicateNameText);
        return false;
    }
    return true;
}
