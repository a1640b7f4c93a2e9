#include "scheduling/LunarCalendar.h"

#include <array>
#include <cstdint>

using namespace std::chrono;

namespace {
// Per lunar year: bits 15-4 (0x8000 for month 1 .. 0x10 for month 12) set
// for a month of 30 days, bits 3-0 the month the leap month follows (0:
// none), bit 16 set when the leap month has 30 days.
constexpr std::uint32_t kYearInfo[] = {
#include "LunarYears.inc"
};
constexpr int kFirstYear = 1900;
constexpr int kYears = static_cast<int>(sizeof kYearInfo / sizeof kYearInfo[0]);
static_assert(kYears == 201, "the lunar table covers 1900 to 2100");

constexpr int LeapMonth(int year) { return static_cast<int>(kYearInfo[year - kFirstYear] & 0xf); }
constexpr int MonthLength(int year, int month) {
    return (kYearInfo[year - kFirstYear] & (0x10000u >> month)) ? 30 : 29;
}
constexpr int LeapLength(int year) {
    return LeapMonth(year) == 0 ? 0 : (kYearInfo[year - kFirstYear] & 0x10000u) ? 30 : 29;
}
constexpr int YearLength(int year) {
    int days = LeapLength(year);
    for (int month = 1; month <= 12; ++month) days += MonthLength(year, month);
    return days;
}

// The day number (days since 1970-01-01) of each lunar new year, and one
// past the last year's end.
constexpr std::array<int, kYears + 1> NewYears() {
    std::array<int, kYears + 1> starts{};
    // Lunar 1900-01-01 is solar 1900-01-31.
    starts[0] = static_cast<int>(sys_days{1900y / January / 31}.time_since_epoch().count());
    for (int i = 0; i < kYears; ++i) starts[i + 1] = starts[i] + YearLength(kFirstYear + i);
    return starts;
}
constexpr std::array<int, kYears + 1> kNewYears = NewYears();
}  // namespace

std::optional<LunarDate> ToLunar(year_month_day date) {
    if (!date.ok()) return std::nullopt;
    const int number = static_cast<int>(sys_days{date}.time_since_epoch().count());
    if (number < kNewYears.front() || number >= kNewYears.back()) return std::nullopt;
    int lo = 0, hi = kYears;  // kNewYears[lo] <= number < kNewYears[hi]
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (kNewYears[mid] <= number ? lo : hi) = mid;
    }
    const int year = kFirstYear + lo;
    int rest = number - kNewYears[lo];
    const int leap = LeapMonth(year);
    for (int month = 1; month <= 12; ++month) {
        const int length = MonthLength(year, month);
        if (rest < length) return LunarDate{year, month, rest + 1, false, length};
        rest -= length;
        if (month == leap) {
            if (rest < LeapLength(year)) return LunarDate{year, month, rest + 1, true, LeapLength(year)};
            rest -= LeapLength(year);
        }
    }
    return std::nullopt;  // not reached: the year's length is the sum of its months
}

std::optional<year_month_day> FromLunar(int year, int month, int day) {
    if (year < kFirstYear || year >= kFirstYear + kYears || month < 1 || month > 12 || day < 1 || day > 30)
        return std::nullopt;
    int number = kNewYears[year - kFirstYear];
    const int leap = LeapMonth(year);
    for (int m = 1; m < month; ++m) {
        number += MonthLength(year, m);
        if (m == leap) number += LeapLength(year);
    }
    const int length = MonthLength(year, month);
    number += (day > length ? length : day) - 1;
    return year_month_day{sys_days{days{number}}};
}

bool LunarDayMatches(const LunarDate& date, int month, int day) {
    if (date.leap || date.month != month) return false;
    return date.day == day || (date.day == date.monthLength && day > date.monthLength && day <= 30);
}
