#include "ui/timers/TimerEditDlg.h"

#include "controller/TimedTaskControl.h"
#include "ui/pickers/DialogText.h"
#include "ui/timers/TimerFields.h"
#include "ui/timers/resource.h"

namespace {
const TimerTaskIds kEditIds = TIMER_TASK_IDS(IDC_TEDIT_);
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

    int lunarMonth = 1, lunarDay = 1;
    if (TimeType == TimeType::LunarYearly) TimerFields::StoredLunarDate(Record(), lunarMonth, lunarDay);
    FillLunarLists(lunarMonth, lunarDay);
    ShowInterval(TimerFields::StoredInterval(Record()));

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
