#include "ui/timers/TimerEditDlg.h"

#include "controller/TimedTaskControl.h"
#include "ui/pickers/DialogText.h"
#include "ui/timers/TimerFields.h"
#include "ui/timers/resource.h"

namespace {
const TimerTaskIds kEditIds{
    IDC_TEDIT_NAME,
    {IDC_TEDIT_MODE_EXECUTE, IDC_TEDIT_MODE_POP, IDC_TEDIT_MODE_EXECUTEPOP},
    IDC_TEDIT_COMMENTS_LABEL, IDC_TEDIT_COMMENTS, IDC_TEDIT_TYPE_LABEL,
    {IDC_TEDIT_TARGET_FILE, IDC_TEDIT_TARGET_FOLDER, IDC_TEDIT_TARGET_WEB, IDC_TEDIT_TARGET_SYSTEM,
     IDC_TEDIT_TARGET_CUSTOM},
    IDC_TEDIT_LINK_LABEL, IDC_TEDIT_LINK, IDC_TEDIT_PARAMS_LABEL, IDC_TEDIT_PARAMS,
    {IDC_TEDIT_DAILY, IDC_TEDIT_WEEKLY, IDC_TEDIT_MONTHLY, IDC_TEDIT_YEARLY, IDC_TEDIT_EXACT},
    IDC_TEDIT_HOUR, IDC_TEDIT_MINUTE, IDC_TEDIT_DATE_LABEL, IDC_TEDIT_DATE, IDC_TEDIT_WEEK_LABEL,
    {IDC_TEDIT_MONDAY, IDC_TEDIT_TUESDAY, IDC_TEDIT_WEDNESDAY, IDC_TEDIT_THURSDAY, IDC_TEDIT_FRIDAY,
     IDC_TEDIT_SATURDAY, IDC_TEDIT_SUNDAY},
    IDC_TEDIT_CONFIRM};
}  // namespace

CTimerEditDlg::CTimerEditDlg() : CTimerTaskDlg(IDD_TIMER_EDIT, kEditIds) {}

BOOL CTimerEditDlg::OnInitDialog() {
    LimitToStoredLength(hwnd(), {IDC_TEDIT_NAME, IDC_TEDIT_COMMENTS});
    storedName_ = Name;
    SetDlgItemTextA(hwnd(), IDC_TEDIT_NAME, Name.c_str());
    SetDlgItemTextA(hwnd(), IDC_TEDIT_COMMENTS, Comments.c_str());
    ShowTarget();

    std::string hour, minute;
    TimerFields::SplitExactTime(ExactTime, hour, minute);
    FillTimeLists(hour, minute);

    // An unknown mode selects no radio and leaves every control enabled.
    const int mode = TimerFields::RadioOfMode(ModeType);
    SelectMode(mode);
    if (mode >= 0) ApplyMode(mode);

    const int timeType = TimerFields::RadioOfTimeType(TimeType);
    SelectTimeType(timeType);
    ShowTimeControls(timeType);

    SYSTEMTIME now{};
    GetLocalTime(&now);
    TimerFields::Date date;
    if (TimerFields::StoredDate(Record(), {now.wYear, now.wMonth, now.wDay}, date))
        SetPickerDate(date.year, date.month, date.day);

    const TimerFields::WeekBoxes boxes = TimerFields::WeekBoxesOf(Week);
    for (int i = 0; i < 7; ++i) CheckDlgButton(hwnd(), ids_.weekdays[i], boxes[i] ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

bool CTimerEditDlg::NameAccepted() {
    // As for a shortcut: the row is addressed by its id, and an unchanged
    // name is the row's own.
    if (Name != storedName_ && control && control->TimedTaskExists(Name)) {
        ShowMessage(kDuplicateNameText);
        return false;
    }
    return true;
}
