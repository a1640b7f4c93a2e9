#pragma once
// The Chinese lunar calendar of the years 1901 to 2100: each lunar year's
// months of 29 or 30 days and its leap month (闰月), from the published
// table (generated into LunarYears.inc at build time), counted from the
// first lunar new year of the table, 31 January 1900.
#include <chrono>
#include <optional>

struct LunarDate {
    int year = 0;         // the lunar year, named by the solar year its new year falls in
    int month = 0;        // 1..12
    int day = 0;          // 1..30
    bool leap = false;    // in the leap month that follows `month`
    int monthLength = 0;  // 29 or 30: the days of this (leap) month

    bool operator==(const LunarDate&) const = default;
};

// The lunar date of a solar day; none outside the table (before
// 1900-01-31, or after the last day of the lunar year 2100).
std::optional<LunarDate> ToLunar(std::chrono::year_month_day date);

// The solar day of the lunar year `year`'s month `month` (its ordinary
// month, never the leap one) and day `day`, or that month's last day when
// it has fewer days; none outside the table or for a month or day out of
// range.
std::optional<std::chrono::year_month_day> FromLunar(int year, int month, int day);

// Whether a task set for lunar month `month` and day `day` falls due on the
// lunar date `date`: the ordinary month only, and on its last day when it
// is shorter than `day`.
bool LunarDayMatches(const LunarDate& date, int month, int day);
