// Exports a fixed table of timed tasks, one of every time type and of the
// texts that iCalendar must escape, as the timed-task page does, and writes
// beside the calendar what the program itself says of each task: its next
// due seconds, so a real iCalendar parser can be held against them.
//
//   ics_tool DIR    writes DIR/tasks.ics and DIR/expected.txt
//
// expected.txt: per written task one line "UID<TAB>stamp stamp ..." with up
// to twenty local due seconds (YYYYMMDDTHHMMSS), then "unused<TAB>name" for
// each task that never falls due. Local time is UTC here, whatever the
// machine's zone. Exit code 0, or 1 when a file cannot be written.
#include <cstdio>
#include <string>

#include "core/Helpers.h"
#include "scheduling/CalendarExport.h"
#include "scheduling/DueTimes.h"
#include "scheduling/NextDueTime.h"
#include "tests/driver/FakeClock.h"
#include "tests/driver/TimeTask.h"

namespace {

TimedTaskRecord Task(int id, const char* name, const char* type, std::string time, std::string year = "",
                     std::string month = "", std::string day = "", std::string week = "") {
    TimedTaskRecord task =
        testsupport::TimeTask(type, std::move(year), std::move(month), std::move(day), std::move(week), std::move(time));
    task.id = id;
    task.Name = name;
    task.ModeType = ModeType::Execute;
    task.Execute = "C:\\Windows\\system32\\calc.exe";
    task.Value = kNoParameters;
    task.Type = LinkType::File;
    return task;
}

std::string Stamp(testsupport::FakeClock& clock, std::chrono::sys_seconds at) {
    using namespace std::chrono;
    const auto local = LocalSecondsOf(clock, at);
    if (!local) return "?";
    const auto day = floor<days>(*local);
    const year_month_day date{day};
    const long long second = (*local - day).count();
    char text[24];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02lld%02lld%02lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), second / 3600,
                  second / 60 % 60, second % 60);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ics_tool DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    testsupport::FakeClock clock;  // local time is UTC
    const auto from = testsupport::FakeClock::Local(2027, 1, 3, 12, 0, 0);

    TimedTaskList tasks = {
        Task(1, "喝水", TimeType::Daily, "08-30-00"),
        Task(2, "周会, 第一; 第二", TimeType::Weekly, "09-00-15", "", "", "", "5`1`3"),
        Task(3, "月底", TimeType::Monthly, "18-00-00", "", "", "31"),
        Task(4, "闰日", TimeType::Yearly, "07-00-00", "", "02", "29"),
        Task(5, "一次", TimeType::Exact, "10-20-30", "2027", "03", "04"),
        Task(6, "已过", TimeType::Exact, "10-20-30", "2026", "03", "04"),
        Task(7, "打卡", TimeType::Workday, "09-00-00"),
        Task(8, "春节", TimeType::LunarYearly, "09-00-00", "", "01", "01"),
        Task(9, "腊月三十", TimeType::LunarYearly, "20-00-00", "", "12", "30"),
        Task(0, "新加的", TimeType::Daily, "23-59-59"),
        Task(10, "未知", "每隔一天", "08-00-00"),
        // Intervals: one a rule says exactly, one it cannot (18:45 would be
        // in the last hour), one on working days.
        Task(11, "起来活动", TimeType::Interval, "09-00-00", "", "", "", "1`2`3`4`5"),
        Task(12, "喝水间隔", TimeType::Interval, "09-00-00", "", "", "", "1`2`3`4`5"),
        Task(13, "打卡间隔", TimeType::Interval, "10-00-00", "", "", "", "1`2`3`4`5"),
    };
    tasks[11].interval = {30, "17-30-00", false};
    tasks[12].interval = {45, "18-00-00", false};
    tasks[13].interval = {60, "16-00-00", true};
    tasks[0].ModeType = ModeType::Pop;
    tasks[0].Comments = "起来走走\\喝一杯水\r\n第二行";
    tasks[6].ModeType = ModeType::ExecutePop;
    tasks[7].Comments = std::string(200, 'x') + "长长的说明，折行处不可切开一个汉字。" + std::string(30, 'y');

    const CalendarExport calendar = ExportCalendar(clock, tasks, from);
    std::FILE* ics = std::fopen((dir + "\\tasks.ics").c_str(), "wb");
    std::FILE* expected = std::fopen((dir + "\\expected.txt").c_str(), "wb");
    if (!ics || !expected) return 1;
    std::fwrite(calendar.text.data(), 1, calendar.text.size(), ics);
    std::fclose(ics);
    int index = 0;
    for (const TimedTaskRecord& task : tasks) {
        ++index;
        auto at = NextDueTime(clock, task, from);
        if (!at) {
            std::fprintf(expected, "unused\t%s\n", AnsiToUtf8(task.Name).c_str());
            continue;
        }
        std::string line = task.id > 0 ? "task-" + std::to_string(task.id) : "new-" + std::to_string(index);
        line += "@tikora\t";
        for (int n = 0; at && n < 20; ++n, at = NextDueTime(clock, task, *at)) line += (n ? " " : "") + Stamp(clock, *at);
        std::fprintf(expected, "%s\n", line.c_str());
    }
    std::fclose(expected);
    return 0;
}
