#include "scheduling/CalendarExport.h"

#include <cstdio>
#include <optional>

#include "core/Helpers.h"
#include "core/ProductName.h"
#include "core/TimeFields.h"
#include "scheduling/DueTimes.h"
#include "scheduling/NextDueTime.h"
#include "scheduling/TimeMatch.h"

using namespace std::chrono;

namespace {

// How far ahead the types without a recurrence rule list their dates: a
// year, and at least the next twenty dates (a lunar date comes once a year).
constexpr days kListedAhead{366};
constexpr int kListedAtLeast = 20;
// An interval task without a rule can fall due every minute: its dates
// are listed for a month ahead, and never more than these.
constexpr days kIntervalListedAhead{31};
constexpr int kListedAtMost = 5000;
// RFC 5545 folds content lines longer than 75 octets.
constexpr std::size_t kLineOctets = 75;

// A TEXT value: backslash, semicolon, comma and line breaks escaped.
std::string EscapedText(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            out += "\\n";
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            // Other control characters are not allowed in TEXT.
        } else {
            out += c;
        }
    }
    return out;
}

// Appends one content line, folded so no line exceeds 75 octets and no
// UTF-8 sequence is split.
void Line(std::string& out, const std::string& line) {
    std::size_t start = 0, limit = kLineOctets;
    while (line.size() - start > limit) {
        std::size_t cut = start + limit;
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line, start, cut - start);
        out += "\r\n ";
        start = cut;
        limit = kLineOctets - 1;  // the leading space of a continuation counts
    }
    out.append(line, start, std::string::npos);
    out += "\r\n";
}

// "YYYYMMDDTHHMMSS" of a local second: a floating DATE-TIME.
std::string LocalStamp(local_seconds local) {
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss time{local - day};
    char text[20];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// "YYYYMMDDTHHMMSSZ" of a UTC second, for DTSTAMP.
std::string UtcStamp(sys_seconds at) { return LocalStamp(local_seconds{at.time_since_epoch()}) + "Z"; }

// The BYDAY list of a weekly task's Week ("1`3`5": Monday = 1 .. Sunday = 7),
// in the order of the week, each day once; empty when no item names a day.
std::string WeekDays(const std::string& week) {
    static const char* const names[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    const std::array<bool, 7> chosen = WeekdaysOf(week);
    std::string list;
    for (int i = 0; i < 7; ++i)
        if (chosen[i]) list += (list.empty() ? "" : ",") + std::string(names[i]);
    return list;
}

// The rule of an interval task on weekdays, where one says exactly what the
// matcher does: every N minutes from the first firing on, in the hours from
// the first to the last one. That holds when the day's minutes are a whole
// number of intervals (the count goes on alike the next day) and no count
// falls in the first hour before the first time or in the last hour after
// the last one. Empty otherwise.
std::string IntervalRule(const TimedTaskRecord& task) {
    std::string key;
    if (task.interval.workdays || !BuildTimeKey(task, key)) return {};
    const DaySeconds seconds = KeyDaySeconds(task, key);
    const std::string days = WeekDays(task.Week);
    if (seconds.Empty() || days.empty() || 86400 % seconds.step != 0) return {};
    const int lastFiring = seconds.first + (seconds.last - seconds.first) / seconds.step * seconds.step;
    const int firstHour = seconds.first / 3600, lastHour = lastFiring / 3600;
    if (seconds.first - seconds.step >= firstHour * 3600 || lastFiring + seconds.step < (lastHour + 1) * 3600)
        return {};
    std::string rule = "FREQ=MINUTELY;INTERVAL=" + std::to_string(seconds.step / 60);
    if (firstHour != 0 || lastHour != 23) {
        rule += ";BYHOUR=";
        for (int hour = firstHour; hour <= lastHour; ++hour)
            rule += (hour == firstHour ? "" : ",") + std::to_string(hour);
    }
    if (days != "MO,TU,WE,TH,FR,SA,SU") rule += ";BYDAY=" + days;
    return rule;
}

// The recurrence rule of a type the calendar can say; empty for the others.
std::string RecurrenceRule(const TimedTaskRecord& task) {
    const std::string& type = task.TimeType;
    if (type == TimeType::Interval) return IntervalRule(task);
    if (type == TimeType::Daily) return "FREQ=DAILY";
    if (type == TimeType::Weekly) return "FREQ=WEEKLY;BYDAY=" + WeekDays(task.Week);
    // A month without that day, and a year without 29 February, are skipped
    // by the rule as they are by the matcher.
    if (type == TimeType::Monthly) return "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(std::stoi(task.Day));
    if (type == TimeType::Yearly)
        return "FREQ=YEARLY;BYMONTH=" + std::to_string(std::stoi(task.Month)) +
               ";BYMONTHDAY=" + std::to_string(std::stoi(task.Day));
    return {};
}

// The product's name in lower case, as the domain part of the events' UIDs.
std::string UidDomain() {
    std::string domain = kProductName;
    for (char& c : domain)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return domain;
}

bool IsReminder(const TimedTaskRecord& task) {
    return task.ModeType == ModeType::Pop || task.ModeType == ModeType::ExecutePop;
}

std::string Description(const TimedTaskRecord& task) {
    std::string text = task.Comments;
    if (!task.Execute.empty()) {
        if (!text.empty()) text += "\n";
        text += task.Type.empty() ? task.Execute : task.Type + ": " + task.Execute;
        if (!task.Value.empty() && task.Value != kNoParameters) text += " " + task.Value;
    }
    return text;
}

}  // namespace

CalendarExport ExportCalendar(IClock& clock, const TimedTaskList& tasks, sys_seconds from) {
    CalendarExport result;
    std::string& out = result.text;
    Line(out, "BEGIN:VCALENDAR");
    Line(out, "VERSION:2.0");
    Line(out, "PRODID:-//" TIKORA_PRODUCT_NAME "//Timed tasks//ZH");
    Line(out, "CALSCALE:GREGORIAN");
    const std::string stamp = UtcStamp(from);
    int index = 0;
    for (const TimedTaskRecord& task : tasks) {
        ++index;
        const auto first = NextDueTime(clock, task, from);
        const auto firstLocal = first ? LocalSecondsOf(clock, *first) : std::nullopt;
        if (!firstLocal) {
            result.unused.push_back(task.Name);
            continue;
        }
        const std::string summary = EscapedText(AnsiToUtf8(task.Name));
        Line(out, "BEGIN:VEVENT");
        // A row id names the task for as long as it exists, so a calendar
        // that imports the file again updates the event rather than adding
        // a second one; a task added since the last load has none yet.
        Line(out, "UID:" + (task.id > 0 ? "task-" + std::to_string(task.id) : "new-" + std::to_string(index)) + "@" +
                      UidDomain());
        Line(out, "DTSTAMP:" + stamp);
        Line(out, "DTSTART:" + LocalStamp(*firstLocal));
        Line(out, "SUMMARY:" + summary);
        const std::string description = Description(task);
        if (!description.empty()) Line(out, "DESCRIPTION:" + EscapedText(AnsiToUtf8(description)));
        if (const std::string rule = RecurrenceRule(task); !rule.empty()) {
            Line(out, "RRULE:" + rule);
        } else if (task.TimeType != TimeType::Exact) {
            // The due seconds after the first.
            std::string dates;
            int listed = 1;
            const days ahead = task.TimeType == TimeType::Interval ? kIntervalListedAhead : kListedAhead;
            for (auto at = NextDueTime(clock, task, *first);
                 at && listed < kListedAtMost && (listed < kListedAtLeast || *at < from + ahead);
                 at = NextDueTime(clock, task, *at), ++listed) {
                const auto local = LocalSecondsOf(clock, *at);
                if (!local) break;
                dates += (dates.empty() ? "" : ",") + LocalStamp(*local);
            }
            if (!dates.empty()) Line(out, "RDATE:" + dates);
        }
        if (IsReminder(task)) {
            Line(out, "BEGIN:VALARM");
            Line(out, "ACTION:DISPLAY");
            Line(out, "TRIGGER:PT0S");
            Line(out, "DESCRIPTION:" + summary);
            Line(out, "END:VALARM");
        }
        Line(out, "END:VEVENT");
        ++result.events;
    }
    Line(out, "END:VCALENDAR");
    return result;
}
