#pragma once
// A timed task with only its time fields set, for the tests of matching and
// due times.
#include <string>

#include "core/Records.h"

namespace testsupport {

inline TimedTaskRecord TimeTask(const char* timeType, std::string year, std::string month, std::string day,
                                std::string week, std::string exactTime) {
    TimedTaskRecord task;
    task.Name = "t";
    task.TimeType = timeType;
    task.Year = std::move(year);
    task.Month = std::move(month);
    task.Day = std::move(day);
    task.Week = std::move(week);
    task.ExactTime = std::move(exactTime);
    return task;
}

}  // namespace testsupport
