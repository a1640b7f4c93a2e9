#include "ui/timers/TimerFields.h"

#include <cstdio>

#include "core/TimeFields.h"

namespace TimerFields {

std::string JoinWeek(const WeekBoxes& ticked) {
    std::string week;
    for (int i = 0; i < 7; ++i) {
        if (!ticked[i]) continue;
        if (!week.empty()) week += '`';
        week += static_cast<char>('1' + i);
    }
    return week;
}

WeekBoxes WeekBoxesOf(const std::string& week) {
    WeekBoxes boxes{};
    for (int i = 0; i < 7; ++i) boxes[i] = week.find(static_cast<char>('1' + i)) != std::string::npos;
    return boxes;
}

std::string BuildExactTime(const std::string& hour, const std::string& minute) {
    return hour + "-" + minute + "-00";
}

bool SplitExactTime(const std::string& exactTime, std::string& hour, std::string& minute) {
    const auto dash = exactTime.find('-');
    if (dash == std::string::npos) return false;
    hour = exactTime.substr(0, dash);
    minute = exactTime.substr(dash + 1, 2);
    return true;
}

bool IsValidDate(const Date& d) {
    if (d.year < 1601 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    const int length = lengths[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
    return d.day <= length;
}

namespace {
// A stored number field: digits only, as the dialogs write them.
bool ReadNumber(const std::string& text, int& value) {
    if (text.empty() || text.size() > 4) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}
}  // namespace

bool StoredDate(const TimedTaskRecord& task, const Date& today, Date& date) {
    Date d;
    if (!ReadNumber(task.Day, d.day)) return false;
    if (task.TimeType == TimeType::Monthly) {
        d.year = today.year;
        d.month = today.month;
        // Only the day is shown; January has every day a month can have.
        if (!IsValidDate(d)) d.month = 1;
    } else if (task.TimeType == TimeType::Yearly) {
        if (!ReadNumber(task.Month, d.month)) return false;
        d.year = today.year;
        // Only month and day are shown; 29 February needs a leap year.
        for (int i = 0; i < 8 && !IsValidDate(d); ++i) ++d.year;
    } else if (task.TimeType == TimeType::Exact) {
        if (!ReadNumber(task.Month, d.month) || !ReadNumber(task.Year, d.year)) return false;
    } else {
        return false;
    }
    if (!IsValidDate(d)) return false;
    date = d;
    return true;
}

void ApplyDate(TimedTaskRecord& task, const Date& date) {
    char year[8], month[4], day[4];
    std::snprintf(year, sizeof year, "%04d", date.year);
    std::snprintf(month, sizeof month, "%02d", date.month);
    std::snprintf(day, sizeof day, "%02d", date.day);
    if (task.TimeType == TimeType::Monthly) {
        task.Day = day;
    } else if (task.TimeType == TimeType::Yearly) {
        task.Day = day;
        task.Month = month;
    } else if (task.TimeType == TimeType::Exact) {
        task.Day = day;
        task.Month = month;
        task.Year = year;
    }
}

namespace {
const char* const kLunarMonthNames[kLunarMonths] = {"正月", "二月", "三月", "四月", "五月", "六月",
                                                    "七月", "八月", "九月", "十月", "冬月", "腊月"};
const char* const kLunarDayNames[kLunarDays] = {
    "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
    "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
    "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
}  // namespace

const char* LunarMonthName(int month) { return month >= 1 && month <= kLunarMonths ? kLunarMonthNames[month - 1] : nullptr; }
const char* LunarDayName(int day) { return day >= 1 && day <= kLunarDays ? kLunarDayNames[day - 1] : nullptr; }

void ApplyLunarDate(TimedTaskRecord& task, int month, int day) {
    char text[4];
    std::snprintf(text, sizeof text, "%02d", month);
    task.Month = text;
    std::snprintf(text, sizeof text, "%02d", day);
    task.Day = text;
}

bool StoredLunarDate(const TimedTaskRecord& task, int& month, int& day) {
    int m = 0, d = 0;
    if (!ReadNumber(task.Month, m) || !ReadNumber(task.Day, d)) return false;
    if (!LunarMonthName(m) || !LunarDayName(d)) return false;
    month = m;
    day = d;
    return true;
}

void ApplyInterval(TimedTaskRecord& task, const IntervalFields& fields) {
    TaskInterval interval;
    // Three digits at most fit the box; more would only be refused anyway.
    if (!ReadNumber(fields.minutes, interval.minutes)) interval.minutes = 0;
    interval.lastTime = BuildExactTime(fields.lastHour, fields.lastMinute);
    interval.workdays = fields.workdays;
    const std::string firstTime = task.ExactTime;
    TimedTaskControl::MakeInterval(task, interval, firstTime, JoinWeek(fields.week));
}

IntervalFields StoredInterval(const TimedTaskRecord& task) {
    IntervalFields fields{.minutes = "30", .lastHour = "23", .lastMinute = "59"};
    fields.week = WeekBoxesOf(task.Week);
    if (task.TimeType != TimeType::Interval) return fields;
    const TaskInterval& interval = task.interval;
    // What is stored is shown as it is, also where the check would refuse it.
    fields.minutes = interval.minutes > 0 ? std::to_string(interval.minutes) : std::string();
    fields.lastHour.clear();
    fields.lastMinute.clear();
    SplitExactTime(interval.lastTime, fields.lastHour, fields.lastMinute);
    fields.workdays = interval.workdays;
    return fields;
}

namespace {
const char* const kModes[] = {ModeType::Execute, ModeType::Pop, ModeType::ExecutePop};
const char* const kTimeTypes[kTimeTypeRadios] = {TimeType::Daily,  TimeType::Weekly, TimeType::Monthly,
                                                  TimeType::Yearly, TimeType::Exact,  TimeType::Workday,
                                                  TimeType::LunarYearly, TimeType::Interval};
}  // namespace

std::string ModeOfRadio(int radio) {
    return radio >= 0 && radio < 3 ? kModes[radio] : "";
}

const char* TimeTypeOfRadio(int radio) {
    return radio >= 0 && radio < kTimeTypeRadios ? kTimeTypes[radio] : TimeType::Daily;
}

int RadioOfMode(const std::string& mode) {
    for (int i = 0; i < 3; ++i)
        if (mode == kModes[i]) return i;
    return -1;
}

int RadioOfTimeType(const std::string& timeType) {
    for (int i = 0; i < kTimeTypeRadios; ++i)
        if (timeType == kTimeTypes[i]) return i;
    return -1;
}

bool HasRequiredFields(const TimedTaskRecord& t) {
    const bool target = !t.Execute.empty() && !t.Value.empty() && !t.Type.empty();
    if (t.ModeType == ModeType::Execute) return !t.Name.empty() && target;
    if (t.ModeType == ModeType::Pop) return !t.Name.empty() && !t.Comments.empty();
    if (t.ModeType == ModeType::ExecutePop) return !t.Name.empty() && target && !t.Comments.empty();
    return true;
}

void ApplyTarget(TimedTaskRecord& task, Target target, const std::string& link,
                 const std::string& parameters) {
    task.Execute = link;
    switch (target) {
    case Target::File:
        task.Value = kNoParameters;
        task.Type = LinkType::File;
        break;
    case Target::Folder:
        task.Value = kNoParameters;
        task.Type = LinkType::Folder;
        break;
    case Target::Web:
        task.Value = kNoParameters;
        task.Type = LinkType::Web;
        break;
    case Target::Custom:
        task.Value = parameters.empty() ? kNoParameters : parameters;
        task.Type = LinkType::Custom;
        break;
    case Target::System:
        task.Value = parameters;
        task.Type = LinkType::System;
        break;
    }
}


namespace {

// "HH-MM-SS" as "HH:MM", or "HH:MM:SS" where the seconds are not 00; empty
// for a text of another shape.
std::string ClockText(const std::string& exactTime) {
    int h = 0, m = 0, sec = 0;
    char extra = 0;
    if (exactTime.size() != 8 || std::sscanf(exactTime.c_str(), "%2d-%2d-%2d%c", &h, &m, &sec, &extra) != 3 ||
        h > 23 || m > 59 || sec > 59)
        return {};
    char text[12];
    if (sec == 0)
        std::snprintf(text, sizeof text, "%02d:%02d", h, m);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, sec);
    return text;
}

// Week's items ("1`3`5", Monday 1 .. Sunday 7) as "一、三、五", each day
// once and in the week's order; empty where no item names a day.
std::string WeekdaysText(const std::string& week) {
    static const char* const names[] = {"一", "二", "三", "四", "五", "六", "日"};
    const std::array<bool, 7> chosen = WeekdaysOf(week);
    std::string text;
    for (int i = 0; i < 7; ++i)
        if (chosen[i]) text += (text.empty() ? "" : "、") + std::string(names[i]);
    return text;
}

}  // namespace

std::string ScheduleText(const TimedTaskRecord& task) {
    const std::string& type = task.TimeType;
    const std::string clock = ClockText(task.ExactTime);
    if (clock.empty()) return type;
    const int year = StoredDigits(task.Year, 4), month = StoredDigits(task.Month, 2), day = StoredDigits(task.Day, 2);
    std::string date;
    if (type == TimeType::Daily || type == TimeType::Workday) {
        return type + " " + clock;
    } else if (type == TimeType::Weekly) {
        date = WeekdaysText(task.Week);
    } else if (type == TimeType::Monthly && day >= 1 && day <= 31) {
        date = std::to_string(day) + "日";
    } else if (type == TimeType::Yearly && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
        date = std::to_string(month) + "月" + std::to_string(day) + "日";
    } else if (type == TimeType::Exact && year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
        date = text;
    } else if (type == TimeType::LunarYearly && LunarMonthName(month) && LunarDayName(day)) {
        date = std::string(LunarMonthName(month)) + LunarDayName(day);
    } else if (type == TimeType::Interval) {
        // Its days, its hours and its step; an interval the check refuses
        // reads as its type alone, as it never fires.
        if (TimedTaskControl::CheckInterval(task) != TimedTaskControl::IntervalCheck::Ok) return type;
        const std::string days = task.interval.workdays ? std::string(TimeType::Workday) : WeekdaysText(task.Week);
        return type + " " + days + " " + clock + "至" + ClockText(task.interval.lastTime) + " 每" +
               std::to_string(task.interval.minutes) + "分钟";
    }
    return date.empty() ? type : type + " " + date + " " + clock;
}

std::string IntervalCheckText(TimedTaskControl::IntervalCheck check, const TimedTaskRecord& task) {
    using Check = TimedTaskControl::IntervalCheck;
    switch (check) {
    case Check::Ok:
        return {};
    case Check::Minutes:
        return "间隔须是 " + std::to_string(TaskInterval::kShortest) + " 到 " + std::to_string(TaskInterval::kLongest) +
               " 之间的分钟数。";
    case Check::Time:
        return "请选择开始时间和结束时间。";
    case Check::LastBeforeFirst:
        return "结束时间 " + ClockText(task.interval.lastTime) + " 早于开始时间 " + ClockText(task.ExactTime) +
               "，请重新选择。";
    case Check::NoDay:
        return "请至少勾选一天，或选择“工作日”。";
    }
    return {};
}

}  // namespace TimerFields
