#include "ui/timers/TimerAddDlg.h"

#include <cstdio>

#include "controller/TimedTaskControl.h"
#include "ui/pickers/DialogText.h"
#include "ui/timers/TimerFields.h"
#include "ui/timers/resource.h"

namespace {
const TimerTaskIds kAddIds{
    IDC_TADD_NAME,
    {IDC_TADD_MODE_EXECUTE, IDC_TADD_MODE_POP, IDC_TADD_MODE_EXECUTEPOP},
    IDC_TADD_COMMENTS_LABEL, IDC_TADD_COMMENTS, IDC_TADD_TYPE_LABEL,
    {IDC_TADD_TARGET_FILE, IDC_TADD_TARGET_FOLDER, IDC_TADD_TARGET_WEB, IDC_TADD_TARGET_SYSTEM,
     IDC_TADD_TARGET_CUSTOM},
    IDC_TADD_LINK_LABEL, IDC_TADD_LINK, IDC_TADD_PARAMS_LABEL, IDC_TADD_PARAMS,
    {IDC_TADD_DAILY, IDC_TADD_WEEKLY, IDC_TADD_MONTHLY, IDC_TADD_YEARLY, IDC_TADD_EXACT},
    IDC_TADD_HOUR, IDC_TADD_MINUTE, IDC_TADD_DATE_LABEL, IDC_TADD_DATE, IDC_TADD_WEEK_LABEL,
    {IDC_TADD_MONDAY, IDC_TADD_TUESDAY, IDC_TADD_WEDNESDAY, IDC_TADD_THURSDAY, IDC_TADD_FRIDAY,
     IDC_TADD_SATURDAY, IDC_TADD_SUNDAY},
    IDC_TADD_CONFIRM};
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
