#pragma once
// The working days of mainland China's official calendar: Monday to Friday
// except the statutory holidays, plus the make-up working days (调休). The
// years known when the program was built are embedded (generated from the
// npm package chinese-days); a newer year comes as an iCalendar holiday
// calendar kept beside config.db. A year with no data falls back to Monday
// to Friday.
#include <bitset>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DataPlaces.h"

class HolidayCalendar {
public:
    // A year's working days: bit d for day d of the year (0: 1 January).
    using YearDays = std::bitset<366>;

    // The years embedded in the program.
    static HolidayCalendar BuiltIn();
    // The years of an iCalendar text (UTF-8) as holiday calendars are
    // published: every all-day event is a run of days off ("休", Apple's
    // WORK-HOLIDAY) or of make-up working days ("班", ALTERNATE-WORKDAY). A
    // year counts as known when an event of either kind starts in it; its
    // other days are Monday to Friday. Events of neither kind are ignored.
    static HolidayCalendar FromICalendar(std::string_view text);

    // The years of `newer` replace those of this calendar.
    void Merge(const HolidayCalendar& newer);

    // The verdict on `date`; none when its year is not known.
    std::optional<bool> Verdict(std::chrono::year_month_day date) const;
    // The verdict, or Monday to Friday for a year not known.
    bool IsWorkday(std::chrono::year_month_day date) const;
    bool Knows(int year) const { return years_.count(year) != 0; }
    std::vector<int> Years() const;

private:
    std::map<int, YearDays> years_;
};

// The process's calendar: the embedded years with the imported ones over
// them. Read by the scheduler thread and the windows, replaced whole.
std::shared_ptr<const HolidayCalendar> CurrentHolidayCalendar();
void InstallHolidayCalendar(std::shared_ptr<const HolidayCalendar> calendar);

// The imported holiday calendar, in the folder of config.db.
inline constexpr const char* kHolidayCalendarFile = kHolidayCalendarFileName;

enum class HolidayCalendarStatus {
    Ok,
    Unreadable,  // the file is missing or cannot be read
    NoYears,     // the file holds no day off and no make-up working day
    NotSaved,    // read, but it could not be kept beside config.db
};
// Reads the calendar kept in `dataDirectory` and installs the embedded
// years with its years over them; without a usable file the embedded years
// alone.
HolidayCalendarStatus LoadHolidayCalendar(const std::string& dataDirectory);
// Reads the calendar `source`, keeps a copy in `dataDirectory` (replacing
// the one there) and installs it; on any failure everything stays as it was.
// `years`, when given, gets the years the file holds.
HolidayCalendarStatus ImportHolidayCalendar(const std::string& source, const std::string& dataDirectory,
                                            std::vector<int>* years = nullptr);
