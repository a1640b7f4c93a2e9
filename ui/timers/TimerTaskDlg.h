#pragma once
// What the add and the edit dialog share: the twelve texts of the task, the
// mode and time-type radios, the hour, minute, date and weekday controls,
// the five target buttons and the confirm rules. Each dialog names its own
// control ids.
#include <windows.h>

#include <array>
#include <string>

#include "core/Records.h"
#include "ui/kit/DialogBase.h"
#include "ui/timers/TimerFields.h"

class TimedTaskControl;

struct TimerTaskIds {
    int name;
    std::array<int, 3> modes;          // execute, pop, executepop
    int commentsLabel, comments, typeLabel;
    std::array<int, 5> targets;        // file, folder, web, system, custom
    int linkLabel, link, paramsLabel, params;
    // daily, weekly, monthly, yearly, exact, workday, lunar yearly, interval
    std::array<int, 8> timeTypes;
    int hour, minute, dateLabel, date, weekLabel;
    std::array<int, 7> weekdays;       // Monday to Sunday
    int confirm;
    int lunarLabel, lunarMonth, lunarDay, nextDue;
    // "间隔": the last time's lists, the number box with its label "每",
    // its arrows and "工作日", and the labels "至：", "小时", "分", "分钟".
    int lastHour, lastMinute, everyLabel, minutes, minutesSpin, workdays;
    std::array<int, 4> intervalLabels;
};

// The ids of a dialog whose controls are named PREFIX##NAME, as the
// templates name them (TaskControls.rci): TIMER_TASK_IDS(IDC_TADD_).
#define TIMER_TASK_IDS(p)                                                                               \
    TimerTaskIds {                                                                                      \
        p##NAME, {p##MODE_EXECUTE, p##MODE_POP, p##MODE_EXECUTEPOP}, p##COMMENTS_LABEL, p##COMMENTS,    \
            p##TYPE_LABEL, {p##TARGET_FILE, p##TARGET_FOLDER, p##TARGET_WEB, p##TARGET_SYSTEM,          \
                            p##TARGET_CUSTOM},                                                          \
            p##LINK_LABEL, p##LINK, p##PARAMS_LABEL, p##PARAMS,                                         \
            {p##DAILY, p##WEEKLY, p##MONTHLY, p##YEARLY, p##EXACT, p##WORKDAY, p##LUNAR_YEARLY,         \
             p##INTERVAL},                                                                              \
            p##HOUR, p##MINUTE, p##DATE_LABEL, p##DATE, p##WEEK_LABEL,                                  \
            {p##MONDAY, p##TUESDAY, p##WEDNESDAY, p##THURSDAY, p##FRIDAY, p##SATURDAY, p##SUNDAY},      \
            p##CONFIRM, p##LUNAR_LABEL, p##LUNAR_MONTH, p##LUNAR_DAY, p##NEXT_DUE,                      \
            p##LAST_HOUR, p##LAST_MINUTE, p##EVERY_LABEL, p##MINUTES, p##MINUTES_SPIN, p##WORKDAYS,     \
            {p##LAST_LABEL, p##LAST_HOUR_UNIT, p##LAST_MINUTE_UNIT, p##MINUTES_UNIT}                    \
    }

class CTimerTaskDlg : public CDialogBase {
public:
    // The twelve texts, named after the record's fields, and an interval
    // task's fields beyond them.
    std::string Name, Execute, Value, Type, Comments, TimeType, Year, Month, Day, Week, ExactTime,
        ModeType;
    TaskInterval Interval;

    // The values as a record with identifier 0, and back.
    TimedTaskRecord Record() const;
    void SetRecord(const TimedTaskRecord& record);

protected:
    CTimerTaskDlg(UINT templateId, const TimerTaskIds& ids);

    BOOL OnCommand(WORD id, WORD code, HWND control) override;

    // Fills the hour and minute lists and selects the given texts.
    void FillTimeLists(const std::string& hour, const std::string& minute);
    void SelectMode(int radio);      // -1 selects none
    void SelectTimeType(int radio);
    void ApplyMode(int radio);
    void ShowTimeControls(int radio);
    void SetPickerDate(int year, int month, int day);
    // Fills the lunar month and day lists and selects `month` and `day`.
    void FillLunarLists(int month, int day);
    // The lunar task's next solar due time beside its lists, as the
    // controller sees it for the fields as they stand.
    void ShowNextDue();
    // Fills the last time's lists and the number box of "间隔" and ticks
    // its "工作日" (the weekday boxes are the weekly type's).
    void ShowInterval(const TimerFields::IntervalFields& fields);
    void ShowTarget();
    void ShowMessage(const char* text);

    // The add dialog refuses a name that exists; the edit dialog cannot
    // change it.
    virtual bool NameAccepted() { return true; }
    // The controller of the dialog's contract (null: none).
    virtual TimedTaskControl* Controller() const = 0;

    const TimerTaskIds& ids_;

private:
    // Runs the chooser of target button `index`; false when cancelled.
    bool PickTarget(int index, std::string& link, std::string& parameters);
    void ChooseTarget(int index);
    void Confirm();
    // False, after saying so, when the task's exact time is already past.
    bool TimeAccepted(const TimedTaskRecord& task);
    // The record with the time, the lunar date and the interval as the
    // controls show them.
    TimedTaskRecord FieldsShown() const;
    TimerFields::IntervalFields IntervalShown() const;
    TimerFields::WeekBoxes WeekdaysShown() const;
    // The weekday boxes stand aside (keeping their ticks) while "工作日" is
    // ticked.
    void EnableWeekdays();
    std::string ItemText(int id) const;
};
