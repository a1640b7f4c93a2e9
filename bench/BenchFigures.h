#pragma once
// What the benchmarks print: the median of a run's figures, and a goal
// beside its figure in the line bench/all.sh gathers.
#include <algorithm>
#include <cstdio>
#include <vector>

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline void Goal(const char* text, double value, double limit, const char* unit) {
    std::printf("goal: %s: %.2f %s (goal <= %g %s) %s\n", text, value, unit, limit, unit,
                value <= limit ? "met" : "NOT met");
}
