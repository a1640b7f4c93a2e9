#include "scheduling/WorkCalendar.h"

#include <windows.h>

#include <mutex>

#include "core/OsCalls.h"
#include "core/UniqueOwner.h"

using namespace std::chrono;

namespace {
struct EmbeddedYear {
    int year;
    unsigned char workdays[46];  // bit d%8 of byte d/8: day d of the year works
};
constexpr EmbeddedYear kEmbedded[] = {
#include "HolidayYears.inc"
};

int DayOfYear(year_month_day date) {
    return static_cast<int>((sys_days{date} - sys_days{date.year() / January / 1}).count());
}

bool MondayToFriday(year_month_day date) {
    const unsigned weekday = std::chrono::weekday{sys_days{date}}.iso_encoding();
    return weekday <= 5;
}

HolidayCalendar::YearDays MondayToFridayOf(int year) {
    HolidayCalendar::YearDays days;
    const sys_days first{std::chrono::year{year} / January / 1};
    const sys_days end{std::chrono::year{year + 1} / January / 1};
    for (sys_days day = first; day < end; day += std::chrono::days{1})
        if (MondayToFriday(year_month_day{day})) days.set(static_cast<std::size_t>((day - first).count()));
    return days;
}

// "20250101", "20250101T000000" or "20250101T000000Z": the date.
std::optional<year_month_day> DateOf(std::string_view value) {
    if (value.size() < 8) return std::nullopt;
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        if (value[i] < '0' || value[i] > '9') return std::nullopt;
        digits[i] = value[i] - '0';
    }
    const year_month_day date{
        std::chrono::year{digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3]},
        month{static_cast<unsigned>(digits[4] * 10 + digits[5])},
        day{static_cast<unsigned>(digits[6] * 10 + digits[7])}};
    if (!date.ok()) return std::nullopt;
    return date;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The UTF-8 of "班" and "休", as the calendar files are written.
constexpr std::string_view kWorkSign = "\xe7\x8f\xad";
constexpr std::string_view kOffSign = "\xe4\xbc\x91";

struct Event {
    std::optional<year_month_day> start, end;
    std::string_view special, summary, description;
};

enum class Kind { None, Off, Work };

Kind KindOf(const Event& event) {
    if (event.special == "WORK-HOLIDAY") return Kind::Off;
    if (event.special == "ALTERNATE-WORKDAY") return Kind::Work;
    for (std::string_view text : {event.description, event.summary}) {
        const bool work = Contains(text, kWorkSign), off = Contains(text, kOffSign);
        if (work != off) return work ? Kind::Work : Kind::Off;
    }
    return Kind::None;
}

// The content lines of an iCalendar text, unfolded: a line that starts with
// a space or a tab continues the one before it.
std::vector<std::string> ContentLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back().append(line.substr(1));
        else
            lines.emplace_back(line);
        at = end + 1;
    }
    return lines;
}
}  // namespace

HolidayCalendar HolidayCalendar::BuiltIn() {
    HolidayCalendar calendar;
    for (const EmbeddedYear& year : kEmbedded) {
        YearDays& days = calendar.years_[year.year];
        for (std::size_t d = 0; d < days.size(); ++d)
            if (year.workdays[d / 8] & (1u << (d % 8))) days.set(d);
    }
    return calendar;
}

HolidayCalendar HolidayCalendar::FromICalendar(std::string_view text) {
    // Collected first, applied once every year is known: a make-up day
    // outweighs a day off, whatever the order of the events.
    std::vector<std::pair<Kind, std::pair<year_month_day, year_month_day>>> runs;
    std::vector<std::string> lines = ContentLines(text);
    Event event;
    bool inEvent = false;
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string_view full(line);
        std::string_view name = full.substr(0, std::min(colon, full.find(';')));
        const std::string_view value = full.substr(colon + 1);
        if (name == "BEGIN" && value == "VEVENT") {
            event = Event{};
            inEvent = true;
        } else if (name == "END" && value == "VEVENT" && inEvent) {
            inEvent = false;
            const Kind kind = KindOf(event);
            if (kind == Kind::None || !event.start) continue;
            // DTEND is the first day after the event; without it, one day.
            year_month_day end = event.end ? *event.end : year_month_day{sys_days{*event.start} + days{1}};
            if (sys_days{end} <= sys_days{*event.start}) end = year_month_day{sys_days{*event.start} + days{1}};
            runs.push_back({kind, {*event.start, end}});
        } else if (inEvent) {
            if (name == "DTSTART") event.start = DateOf(value);
            else if (name == "DTEND") event.end = DateOf(value);
            else if (name == "X-APPLE-SPECIAL-DAY") event.special = value;
            else if (name == "SUMMARY") event.summary = value;
            else if (name == "DESCRIPTION") event.description = value;
        }
    }
    HolidayCalendar calendar;
    for (const auto& run : runs) {
        const int year = static_cast<int>(run.second.first.year());
        if (!calendar.Knows(year)) calendar.years_[year] = MondayToFridayOf(year);
    }
    for (Kind pass : {Kind::Off, Kind::Work}) {
        for (const auto& [kind, span] : runs) {
            if (kind != pass) continue;
            for (sys_days day = sys_days{span.first}; day < sys_days{span.second}; day += days{1}) {
                const year_month_day date{day};
                const auto year = calendar.years_.find(static_cast<int>(date.year()));
                if (year == calendar.years_.end()) continue;  // a run spilling into a year not given
                year->second.set(static_cast<std::size_t>(DayOfYear(date)), kind == Kind::Work);
            }
        }
    }
    return calendar;
}

void HolidayCalendar::Merge(const HolidayCalendar& newer) {
    for (const auto& [year, days] : newer.years_) years_[year] = days;
}

std::optional<bool> HolidayCalendar::Verdict(year_month_day date) const {
    if (!date.ok()) return std::nullopt;
    const auto year = years_.find(static_cast<int>(date.year()));
    if (year == years_.end()) return std::nullopt;
    return year->second.test(static_cast<std::size_t>(DayOfYear(date)));
}

bool HolidayCalendar::IsWorkday(year_month_day date) const {
    if (const auto verdict = Verdict(date)) return *verdict;
    return date.ok() && MondayToFriday(date);
}

std::vector<int> HolidayCalendar::Years() const {
    std::vector<int> years;
    for (const auto& entry : years_) years.push_back(entry.first);
    return years;
}

namespace {
std::mutex gCalendarMutex;
std::shared_ptr<const HolidayCalendar> gCalendar;

// The whole file, or none when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    const UniqueFile file(os::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string text;
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!os::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
        if (got == 0) return text;
        text.append(buffer, got);
        // No holiday calendar is this large; the file is not one.
        if (text.size() > (16u << 20)) return std::nullopt;
    }
}

std::string KeptFile(const std::string& dataDirectory) {
    std::string path = dataDirectory;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + kHolidayCalendarFile;
}

std::shared_ptr<const HolidayCalendar> WithImported(const HolidayCalendar& imported) {
    auto calendar = std::make_shared<HolidayCalendar>(HolidayCalendar::BuiltIn());
    calendar->Merge(imported);
    return calendar;
}
}  // namespace

std::shared_ptr<const HolidayCalendar> CurrentHolidayCalendar() {
    std::lock_guard<std::mutex> lock(gCalendarMutex);
    if (!gCalendar) gCalendar = std::make_shared<const HolidayCalendar>(HolidayCalendar::BuiltIn());
    return gCalendar;
}

void InstallHolidayCalendar(std::shared_ptr<const HolidayCalendar> calendar) {
    std::lock_guard<std::mutex> lock(gCalendarMutex);
    gCalendar = std::move(calendar);
}

HolidayCalendarStatus LoadHolidayCalendar(const std::string& dataDirectory) {
    const auto text = ReadWholeFile(KeptFile(dataDirectory));
    HolidayCalendar imported;
    if (text) imported = HolidayCalendar::FromICalendar(*text);
    InstallHolidayCalendar(WithImported(imported));
    if (!text) return HolidayCalendarStatus::Unreadable;
    return imported.Years().empty() ? HolidayCalendarStatus::NoYears : HolidayCalendarStatus::Ok;
}

HolidayCalendarStatus ImportHolidayCalendar(const std::string& source, const std::string& dataDirectory,
                                            std::vector<int>* years) {
    const auto text = ReadWholeFile(source);
    if (!text) return HolidayCalendarStatus::Unreadable;
    const HolidayCalendar imported = HolidayCalendar::FromICalendar(*text);
    if (years) *years = imported.Years();
    if (imported.Years().empty()) return HolidayCalendarStatus::NoYears;
    // Copied beside the kept calendar and moved over it: a copy that fails
    // part-way (a full disk) leaves the calendar that was there whole.
    const std::string kept = KeptFile(dataDirectory), fresh = kept + ".new";
    if (!os::CopyFileA(source.c_str(), fresh.c_str(), FALSE) ||
        !os::MoveFileExA(fresh.c_str(), kept.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        os::DeleteFileA(fresh.c_str());
        return HolidayCalendarStatus::NotSaved;
    }
    InstallHolidayCalendar(WithImported(imported));
    return HolidayCalendarStatus::Ok;
}
