#pragma once
// What the scheduler must remember across a restart, kept in two tables of
// "config.db" beside the design's own (whose tables and columns stay as they
// are, so an older copy of the program still reads the file):
//   scheduler_state (id 1): LastExamined, the last second the scheduler
//     examined;
//   timer_state, one row per task by Name: LastShown, the due second of the
//     last reminder shown, and SnoozeUntil, a pending snooze ("" for none).
// Seconds are UTC seconds since 1970 as decimal text (64-bit). The tables
// are made when there is first something to keep.
//
// The journal has its own connection, guarded by its own mutex, so the
// scheduler thread and the main thread may both use it; the store's
// connection stays the main thread's alone. Every operation swallows the
// access layer's exceptions and reports failure as false or "none": a lost
// write costs a reminder shown twice, never the program.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/ReminderMemory.h"
#include "storage/CppSQLite3.h"

class CReminderJournal final : public IReminderMemory {
public:
    // Opens `databasePath` (ANSI); the tables come with the first write.
    bool Open(const std::string& databasePath);
    void Close();
    bool IsOpen();

    std::optional<std::int64_t> LastExamined() override;
    bool SaveLastExamined(std::int64_t second) override;

    // Every task's state, by Name (ANSI).
    std::map<std::string, TaskState> TaskStates() override;
    bool SaveShown(const Shown& shown) override;
    bool SaveSnooze(const std::string& task, std::optional<std::int64_t> until) override;
    bool Forget(const std::string& task) override;

private:
    // Runs the statements in one transaction (one disk write for many).
    using Statement = std::pair<std::string, std::vector<std::string>>;
    bool Run(const std::vector<Statement>& statements);

    std::mutex mutex_;
    Corvane::Kernel::DB::CppSQLite3DB db_;
    bool tablesMade_ = false;
};
