#pragma once
// The timed tasks as an iCalendar file (RFC 5545), so the schedule can be
// seen in any calendar program. Every event is in floating local time, as
// the program fires in the machine's local time wherever it is.
//
// A type the calendar's rules can say is a recurrence: daily, weekly,
// monthly and yearly tasks get an RRULE from their first due second. The
// types no RRULE can say (working days of the official calendar, lunar
// dates) list their due seconds of the coming year, and at least twenty,
// as RDATEs. A reminder
// (mode pop or executepop) becomes a VALARM at the event's start, and the
// task's target goes into the description.
#include <chrono>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Records.h"

struct CalendarExport {
    std::string text;                 // UTF-8, CRLF lines folded at 75 octets
    int events = 0;                   // tasks written
    std::vector<std::string> unused;  // names of tasks that never fall due after `from` (ANSI)
};

// Writes every task of `tasks` that falls due after `from`, as seen by
// `clock`'s local time.
CalendarExport ExportCalendar(IClock& clock, const TimedTaskList& tasks, std::chrono::sys_seconds from);
