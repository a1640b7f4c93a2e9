#include "ui/timers/TimerTaskDlg.h"

#include <iterator>

#include <commctrl.h>

#include <cstdio>

#include "core/Helpers.h"
#include "controller/TimedTaskControl.h"
#include "ui/pickers/DialogText.h"
#include "ui/pickers/FileChoosers.h"
#include "ui/pickers/TypeCustomDlg.h"
#include "ui/pickers/TypeSystemDlg.h"
#include "ui/pickers/TypeWebDlg.h"
#include "ui/kit/Message.h"

using TimerFields::Target;

namespace {
// The picker's display format of each time type that shows a date.
const char* DateFormat(int timeTypeRadio) {
    switch (timeTypeRadio) {
    case 2: return "dd日";
    case 3: return "MM月,dd日";
    case 4: return "yyyy-MM-dd";
    default: return nullptr;
    }
}
}  // namespace

CTimerTaskDlg::CTimerTaskDlg(UINT templateId, const TimerTaskIds& ids)
    : CDialogBase(templateId), ids_(ids) {
    // The date picker's window class must exist before the template is made.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES | ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
}

namespace {
// The dialog's twelve texts in the order of the record's fields
// (kTimedTaskFields), each the one of the same name.
constexpr std::string CTimerTaskDlg::*kTexts[] = {
    &CTimerTaskDlg::Name,      &CTimerTaskDlg::Comments, &CTimerTaskDlg::Execute, &CTimerTaskDlg::Value,
    &CTimerTaskDlg::Type,      &CTimerTaskDlg::Year,     &CTimerTaskDlg::Month,   &CTimerTaskDlg::Day,
    &CTimerTaskDlg::Week,      &CTimerTaskDlg::ExactTime, &CTimerTaskDlg::TimeType, &CTimerTaskDlg::ModeType};
static_assert(std::size(kTexts) == std::size(kTimedTaskFields));
}  // namespace

TimedTaskRecord CTimerTaskDlg::Record() const {
    TimedTaskRecord record;
    for (std::size_t i = 0; i < std::size(kTexts); ++i) record.*kTimedTaskFields[i].field = this->*kTexts[i];
    record.interval = Interval;
    return record;
}

void CTimerTaskDlg::SetRecord(const TimedTaskRecord& record) {
    for (std::size_t i = 0; i < std::size(kTexts); ++i) this->*kTexts[i] = record.*kTimedTaskFields[i].field;
    Interval = record.interval;
}

BOOL CTimerTaskDlg::OnCommand(WORD id, WORD code, HWND control) {
    if (code == BN_CLICKED) {
        for (int i = 0; i < 3; ++i)
            if (id == ids_.modes[i]) {
                ApplyMode(i);
                return TRUE;
            }
        for (int i = 0; i < TimerFields::kTimeTypeRadios; ++i)
            if (id == ids_.timeTypes[i]) {
                TimeType = TimerFields::TimeTypeOfRadio(i);
                ShowTimeControls(i);
                return TRUE;
            }
        for (int i = 0; i < 5; ++i)
            if (id == ids_.targets[i]) {
                ChooseTarget(i);
                return TRUE;
            }
        if (id == ids_.confirm) {
            Confirm();
            return TRUE;
        }
        if (id == ids_.workdays) {
            EnableWeekdays();
            ShowNextDue();
            return TRUE;
        }
        for (int weekday : ids_.weekdays)
            if (id == weekday) {
                ShowNextDue();
                return TRUE;
            }
        // Enter lands on the confirm button, never on a bare IDOK.
        if (id == IDOK) return TRUE;
    }
    // The next due time follows the time and the lunar date as they are picked.
    if ((code == CBN_SELCHANGE && (id == ids_.hour || id == ids_.minute || id == ids_.lunarMonth ||
                                   id == ids_.lunarDay || id == ids_.lastHour || id == ids_.lastMinute)) ||
        (code == EN_CHANGE && id == ids_.minutes)) {
        ShowNextDue();
        return TRUE;
    }
    return CDialogBase::OnCommand(id, code, control);
}

namespace {
// An hour and a minute list ("00".."23", "00".."59"), with the given texts
// selected.
void FillClockLists(HWND hourList, HWND minuteList, const std::string& hour, const std::string& minute) {
    const struct { HWND box; int count; const std::string& selected; } lists[] = {
        {hourList, 24, hour}, {minuteList, 60, minute}};
    for (const auto& list : lists) {
        HWND box = list.box;
        SendMessageA(box, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < list.count; ++i) {
            char text[4];
            std::snprintf(text, sizeof text, "%02d", i);
            SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        // A text that is not in the list leaves no selection.
        const LRESULT found = SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(list.selected.c_str()));
        SendMessageA(box, CB_SETCURSEL, found == CB_ERR ? static_cast<WPARAM>(-1) : found, 0);
    }
}
}  // namespace

void CTimerTaskDlg::FillTimeLists(const std::string& hour, const std::string& minute) {
    FillClockLists(Item(ids_.hour), Item(ids_.minute), hour, minute);
}

void CTimerTaskDlg::ShowInterval(const TimerFields::IntervalFields& fields) {
    FillClockLists(Item(ids_.lastHour), Item(ids_.lastMinute), fields.lastHour, fields.lastMinute);
    // Three digits hold the longest interval; the arrows stay within the range.
    SendMessageA(Item(ids_.minutes), EM_LIMITTEXT, 3, 0);
    SendMessageA(Item(ids_.minutesSpin), UDM_SETRANGE32, TaskInterval::kShortest, TaskInterval::kLongest);
    SetDlgItemTextA(hwnd(), ids_.minutes, fields.minutes.c_str());
    CheckDlgButton(hwnd(), ids_.workdays, fields.workdays ? BST_CHECKED : BST_UNCHECKED);
    EnableWeekdays();
}

void CTimerTaskDlg::EnableWeekdays() {
    const bool byWeekday = TimeType != TimeType::Interval || IsDlgButtonChecked(hwnd(), ids_.workdays) != BST_CHECKED;
    EnableWindow(Item(ids_.weekLabel), byWeekday);
    for (int id : ids_.weekdays) EnableWindow(Item(id), byWeekday);
}

void CTimerTaskDlg::SelectMode(int radio) {
    for (int i = 0; i < 3; ++i) CheckDlgButton(hwnd(), ids_.modes[i], i == radio ? BST_CHECKED : BST_UNCHECKED);
}

void CTimerTaskDlg::SelectTimeType(int radio) {
    for (int i = 0; i < TimerFields::kTimeTypeRadios; ++i)
        CheckDlgButton(hwnd(), ids_.timeTypes[i], i == radio ? BST_CHECKED : BST_UNCHECKED);
}

void CTimerTaskDlg::ApplyMode(int radio) {
    const bool reminder = radio != 0;  // "仅提醒" and "提醒后点击执行"
    const bool target = radio != 1;    // "仅执行" and "提醒后点击执行"
    EnableWindow(Item(ids_.commentsLabel), reminder);
    EnableWindow(Item(ids_.comments), reminder);
    for (int id : {ids_.typeLabel, ids_.linkLabel, ids_.link, ids_.paramsLabel, ids_.params})
        EnableWindow(Item(id), target);
    for (int id : ids_.targets) EnableWindow(Item(id), target);
}

void CTimerTaskDlg::ShowTimeControls(int radio) {
    const bool interval = radio == TimerFields::kIntervalRadio;
    const bool week = radio == TimerFields::kWeeklyRadio || interval;
    const char* format = DateFormat(radio);
    if (format) SendMessageA(Item(ids_.date), DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(format));
    ShowWindow(Item(ids_.dateLabel), format ? SW_SHOW : SW_HIDE);
    ShowWindow(Item(ids_.date), format ? SW_SHOW : SW_HIDE);
    ShowWindow(Item(ids_.weekLabel), week ? SW_SHOW : SW_HIDE);
    for (int id : ids_.weekdays) ShowWindow(Item(id), week ? SW_SHOW : SW_HIDE);
    const bool lunar = radio == TimerFields::kLunarYearlyRadio;
    for (int id : {ids_.lunarLabel, ids_.lunarMonth, ids_.lunarDay}) ShowWindow(Item(id), lunar ? SW_SHOW : SW_HIDE);
    for (int id : {ids_.lastHour, ids_.lastMinute, ids_.everyLabel, ids_.minutes, ids_.minutesSpin, ids_.workdays})
        ShowWindow(Item(id), interval ? SW_SHOW : SW_HIDE);
    for (int id : ids_.intervalLabels) ShowWindow(Item(id), interval ? SW_SHOW : SW_HIDE);
    EnableWeekdays();
    // The next due time takes the row of the weekday boxes, whole (a
    // workday's note of a year without holiday data is long); an interval
    // needs that row for its days, so its next time goes after its
    // "工作日" box, to the same right edge.
    const auto inDialog = [this](int id) {
        RECT rect{};
        GetWindowRect(Item(id), &rect);
        MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    const RECT next = inDialog(ids_.nextDue);
    const RECT row = inDialog(interval ? ids_.everyLabel : ids_.weekLabel);
    const int left = interval ? inDialog(ids_.workdays).right + (row.bottom - row.top) / 2 : row.left;
    const int right = inDialog(ids_.weekdays.back()).right;
    SetWindowPos(Item(ids_.nextDue), nullptr, left, row.top, right - left, next.bottom - next.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowNextDue();
}

void CTimerTaskDlg::FillLunarLists(int month, int day) {
    const struct { int id; int count; const char* (*name)(int); int selected; } lists[] = {
        {ids_.lunarMonth, TimerFields::kLunarMonths, TimerFields::LunarMonthName, month},
        {ids_.lunarDay, TimerFields::kLunarDays, TimerFields::LunarDayName, day}};
    for (const auto& list : lists) {
        HWND box = Item(list.id);
        SendMessageA(box, CB_RESETCONTENT, 0, 0);
        for (int i = 1; i <= list.count; ++i) SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.name(i)));
        SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(list.selected - 1), 0);
    }
}

TimedTaskRecord CTimerTaskDlg::FieldsShown() const {
    TimedTaskRecord task = Record();
    task.ExactTime = TimerFields::BuildExactTime(ItemText(ids_.hour), ItemText(ids_.minute));
    if (task.TimeType == TimeType::LunarYearly) {
        const auto picked = [this](int id) { return static_cast<int>(SendMessageA(Item(id), CB_GETCURSEL, 0, 0)) + 1; };
        const int month = picked(ids_.lunarMonth), day = picked(ids_.lunarDay);
        // With nothing picked the stored date stays.
        if (month > 0 && day > 0) TimerFields::ApplyLunarDate(task, month, day);
    }
    if (task.TimeType == TimeType::Interval)
        TimerFields::ApplyInterval(task, IntervalShown());
    else
        task.interval = {};  // a task that is no longer one keeps no interval
    return task;
}

TimerFields::WeekBoxes CTimerTaskDlg::WeekdaysShown() const {
    TimerFields::WeekBoxes boxes{};
    for (int i = 0; i < 7; ++i) boxes[i] = IsDlgButtonChecked(hwnd(), ids_.weekdays[i]) == BST_CHECKED;
    return boxes;
}

TimerFields::IntervalFields CTimerTaskDlg::IntervalShown() const {
    TimerFields::IntervalFields fields;
    fields.minutes = ItemText(ids_.minutes);
    fields.lastHour = ItemText(ids_.lastHour);
    fields.lastMinute = ItemText(ids_.lastMinute);
    fields.week = WeekdaysShown();
    fields.workdays = IsDlgButtonChecked(hwnd(), ids_.workdays) == BST_CHECKED;
    return fields;
}

void CTimerTaskDlg::ShowNextDue() {
    // The types whose days no calendar picker shows: the solar date of a
    // lunar one, whether a workday's year has holiday data, and an
    // interval's next firing.
    const int radio = TimerFields::RadioOfTimeType(TimeType);
    const bool shown = radio == TimerFields::kLunarYearlyRadio || radio == TimerFields::kWorkdayRadio ||
                       radio == TimerFields::kIntervalRadio;
    TimedTaskControl* control = Controller();
    std::string text;
    const TimedTaskRecord task = FieldsShown();
    // An interval not yet complete has no next time to tell; confirming says why.
    const bool complete = task.TimeType != TimeType::Interval ||
                          TimedTaskControl::CheckInterval(task) == TimedTaskControl::IntervalCheck::Ok;
    if (shown && control && complete) {
        const TimedTaskControl::NextDue next = control->NextDueOf(task);
        text = next.text.empty() ? std::string("不会再执行") : "下次：" + next.text;
    }
    SetDlgItemTextA(hwnd(), ids_.nextDue, text.c_str());
    ShowWindow(Item(ids_.nextDue), shown ? SW_SHOW : SW_HIDE);
}

void CTimerTaskDlg::SetPickerDate(int year, int month, int day) {
    SYSTEMTIME date{};
    GetLocalTime(&date);
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    date.wDayOfWeek = 0;  // the picker works it out
    SendMessageA(Item(ids_.date), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date));
}

void CTimerTaskDlg::ShowTarget() {
    SetDlgItemTextA(hwnd(), ids_.link, Execute.c_str());
    SetDlgItemTextA(hwnd(), ids_.params, Value.c_str());
}

void CTimerTaskDlg::ShowMessage(const char* text) { ShowNotice(hwnd(), text); }

bool CTimerTaskDlg::PickTarget(int index, std::string& link, std::string& parameters) {
    switch (static_cast<Target>(index)) {
    case Target::File:
        return ChooseFileFromDesktop(hwnd(), link);
    case Target::Folder:
        return ChooseFolderPath(hwnd(), link);
    case Target::Web: {
        CTypeWebDlg picker;
        if (picker.DoModal(hwnd()) != IDOK) return false;
        link = picker.Address;
        return true;
    }
    case Target::System: {
        CTypeSystemDlg picker;
        if (picker.DoModal(hwnd()) != IDOK) return false;
        link = picker.Link;
        parameters = picker.Parameters;
        return true;
    }
    case Target::Custom: {
        CTypeCustomDlg picker;
        if (picker.DoModal(hwnd()) != IDOK) return false;
        link = picker.Program;
        parameters = picker.Arguments;
        return true;
    }
    }
    return false;
}

void CTimerTaskDlg::ChooseTarget(int index) {
    std::string link, parameters;
    // Cancelling a chooser leaves the target as it was.
    if (!PickTarget(index, link, parameters)) return;
    TimedTaskRecord task = Record();
    TimerFields::ApplyTarget(task, static_cast<Target>(index), link, parameters);
    Execute = task.Execute;
    Value = task.Value;
    Type = task.Type;
    // The reminder text is the user's and stays as typed, whatever target
    // comes next.
    ShowTarget();
}

std::string CTimerTaskDlg::ItemText(int id) const { return WindowText(Item(id)); }

void CTimerTaskDlg::Confirm() {
    Name = ItemText(ids_.name);
    Comments = ItemText(ids_.comments);
    ExactTime = TimerFields::BuildExactTime(ItemText(ids_.hour), ItemText(ids_.minute));

    TimedTaskRecord task = FieldsShown();
    SYSTEMTIME picked{};
    if (SendMessageA(Item(ids_.date), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&picked)) == GDT_VALID)
        TimerFields::ApplyDate(task, {picked.wYear, picked.wMonth, picked.wDay});
    if (task.TimeType == TimeType::Weekly) task.Week = TimerFields::JoinWeek(WeekdaysShown());
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(hwnd(), ids_.modes[i]) == BST_CHECKED) task.ModeType = TimerFields::ModeOfRadio(i);
    SetRecord(task);

    if (!TimerFields::HasRequiredFields(task)) {
        ShowMessage(kIncompleteText);
        return;
    }
    // The controller stores no interval it refuses; the dialog says why and
    // keeps every field as typed.
    if (task.TimeType == TimeType::Interval) {
        const TimedTaskControl::IntervalCheck check = TimedTaskControl::CheckInterval(task);
        if (check != TimedTaskControl::IntervalCheck::Ok) {
            kit::Warn(hwnd(), TimerFields::IntervalCheckText(check, task));
            return;
        }
    }
    // A due task has no one to tell why its target did not open, so a target
    // the shell cannot take is refused here, while the user can change it.
    const std::string tooLong = LinkTooLongText(task.Execute);
    if (!tooLong.empty()) {
        ShowMessage((tooLong + "，定时任务到时无法打开它。请选择路径较短的目标。").c_str());
        return;
    }
    if (!TimeAccepted(task)) return;
    if (!NameAccepted()) return;
    EndDialog(IDOK);
}

bool CTimerTaskDlg::TimeAccepted(const TimedTaskRecord& task) {
    TimedTaskControl* control = Controller();
    if (!control || !control->ExactTimeHasPassed(task)) return true;
    // Stored, it would never fire, and nothing would say so. The fields stay
    // as they are for the user to correct.
    std::string hour, minute;
    TimerFields::SplitExactTime(task.ExactTime, hour, minute);
    const std::string when = task.Year + "-" + task.Month + "-" + task.Day + " " + hour + ":" + minute;
    ShowMessage(("精确时间 " + when + " 已经过去，这个任务不会再执行。\n请选择以后的日期和时间。").c_str());
    return false;
}
