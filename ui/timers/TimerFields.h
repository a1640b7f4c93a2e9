#pragma once
// The rules of the task dialogs that need no window: the stored forms of the
// time fields, the date shown for a stored task, and which fields each mode
// requires. Kept apart so they can be tested on their own.
#include <array>
#include <string>

#include "controller/TimedTaskControl.h"
#include "core/Records.h"

namespace TimerFields {

// Weekday boxes, Monday first; true where ticked.
using WeekBoxes = std::array<bool, 7>;

// "1" to "7" of the ticked boxes, ascending, joined by the grave accent.
std::string JoinWeek(const WeekBoxes& ticked);
// A box is ticked when its number occurs anywhere in `week`.
WeekBoxes WeekBoxesOf(const std::string& week);

// "HH-MM-00" from the hour and minute lists' texts.
std::string BuildExactTime(const std::string& hour, const std::string& minute);
// The hour is the text before the first "-", the minute the two characters
// after it; false when there is no "-".
bool SplitExactTime(const std::string& exactTime, std::string& hour, std::string& minute);

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const Date&) const = default;
};
bool IsValidDate(const Date& date);

// The date the picker shows for a stored task of `timeType`, given today.
// False when the stored fields form no date (the picker then keeps today).
// A monthly task shows only its day and a yearly one only month and day, so
// the missing parts are taken from a date on which the stored day exists:
// a monthly "31" in a 30-day month, or a yearly "02-29" in a common year,
// keeps its day instead of turning into today's.
bool StoredDate(const TimedTaskRecord& task, const Date& today, Date& date);

// Writes the picker's date into the fields `TimeType` uses: "每月" the
// day, "每年" day and month, "精确时间" day, month and year.
void ApplyDate(TimedTaskRecord& task, const Date& date);

// The lunar month and day lists of "农历每年": "正月" .. "腊月" for months
// 1 to 12, "初一" .. "三十" for days 1 to 30; null outside them.
inline constexpr int kLunarMonths = 12;
inline constexpr int kLunarDays = 30;
const char* LunarMonthName(int month);
const char* LunarDayName(int day);
// Month and Day of a lunar task as stored ("01".."12", "01".."30").
void ApplyLunarDate(TimedTaskRecord& task, int month, int day);
// The lunar month and day a stored task names; false when its fields name
// none (the lists then show 正月初一).
bool StoredLunarDate(const TimedTaskRecord& task, int& month, int& day);

// The fields of "间隔" beside the time of day (its first time): the number
// box's text, the last time's lists, the weekday boxes and "工作日".
struct IntervalFields {
    std::string minutes;
    std::string lastHour, lastMinute;
    WeekBoxes week{};
    bool workdays = false;
    bool operator==(const IntervalFields&) const = default;
};
// Makes `task`, whose ExactTime is the first time, the interval task the
// fields say. A number box that holds no number gives 0 minutes, which
// CheckInterval refuses as it refuses 721.
void ApplyInterval(TimedTaskRecord& task, const IntervalFields& fields);
// The fields a stored interval task shows. A task of another type (a new
// one too) starts every 30 minutes until 23:59, on its weekdays.
IntervalFields StoredInterval(const TimedTaskRecord& task);
// What the dialog says of a verdict of CheckInterval on `task`; empty for Ok.
std::string IntervalCheckText(TimedTaskControl::IntervalCheck check, const TimedTaskRecord& task);

// When a task falls due, as a person reads it: "每日 09:30", "每周 一、三、五
// 09:30", "每月 18日 09:30", "每年 12月18日 08:00", "精确时间 2027-03-04
// 10:20", "工作日 09:00", "农历每年 正月初一 09:00", "间隔 一、三、五 09:00至18:00
// 每45分钟", "间隔 工作日 09:00至18:00 每45分钟" (the seconds only where they
// are not 00). A type or fields the program cannot read give the
// stored TimeType alone.
std::string ScheduleText(const TimedTaskRecord& task);

// The mode radio's ModeType: 0 execute, 1 pop, 2 executepop; empty for none.
std::string ModeOfRadio(int radio);
// The time-type radios, in the order the dialogs show them: the five the
// program always had, then "工作日", "农历每年" and, in the second row, "间隔".
enum TimeTypeRadio { kDailyRadio, kWeeklyRadio, kMonthlyRadio, kYearlyRadio, kExactRadio, kWorkdayRadio,
                     kLunarYearlyRadio, kIntervalRadio, kTimeTypeRadios };
// The TimeType stored by the time-type radio: 0 "每天" .. 4 "准确时间",
// 5 "工作日", 6 "农历每年", 7 "间隔".
const char* TimeTypeOfRadio(int radio);
// The radio of a stored text; -1 for an unknown one.
int RadioOfMode(const std::string& mode);
int RadioOfTimeType(const std::string& timeType);

// True when every field the task's ModeType requires is filled. With no
// mode, nothing is required.
bool HasRequiredFields(const TimedTaskRecord& task);

// The kinds of target the five buttons choose.
enum class Target { File, Folder, Web, System, Custom };
// Sets Execute, Value and Type for a chosen target. `parameters` is used by
// the system and custom pickers; empty custom arguments store "无".
void ApplyTarget(TimedTaskRecord& task, Target target, const std::string& link,
                 const std::string& parameters = std::string());

}  // namespace TimerFields
