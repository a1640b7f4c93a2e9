#pragma once
// Reading a timed task's stored time fields the way the matchers read them,
// for those that show or export them.
#include <array>
#include <string>

// `field` as a number of exactly `digits` decimal digits; -1 for any other
// text ("1" is no month, only "01" is).
inline int StoredDigits(const std::string& field, std::size_t digits) {
    if (field.size() != digits) return -1;
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The days a weekly task's Week names: items joined by '`', each one digit
// from '1' (Monday) to '7' (Sunday), as the matcher takes them; index 0 is
// Monday.
inline std::array<bool, 7> WeekdaysOf(const std::string& week) {
    std::array<bool, 7> chosen{};
    std::size_t start = 0;
    for (;;) {
        const auto end = week.find('`', start);
        const std::string item = week.substr(start, end == std::string::npos ? end : end - start);
        if (item.size() == 1 && item[0] >= '1' && item[0] <= '7') chosen[item[0] - '1'] = true;
        if (end == std::string::npos) return chosen;
        start = end + 1;
    }
}
