#pragma once
// What the scheduler must remember across a restart, kept in two tables of
// "config.db" beside the design's own (whose tables and columns stay as they
// are, so an older copy of the program still reads the file):
//   scheduler_state (id 1): LastExamined, the last second the scheduler
//     examined;
//   timer_state, one row per task by TaskId (the task's id in timer_info,
//     so two tasks of one name are two rows): LastShown, the due second of
//     the last reminder shown, and SnoozeUntil, a pending snooze ("" for
//     none).
// Seconds are UTC seconds since 1970 as decimal text (64-bit). The tables
// are made when there is first something to keep. A timer_state of earlier
// versions, keyed by Name, is moved to TaskId once as the journal opens:
// each row whose name one task alone bears goes to that task's id, the rest
// is dropped (at worst a reminder shows once more).
//
// A table of either name with other columns is another program's or a
// later version's: the journal neither reads nor writes it, and says so
// (ForeignTables), so the program goes on without that memory.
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
#include <vector>

#include "core/ReminderMemory.h"
#include "storage/CppSQLite3.h"

class CReminderJournal final : public IReminderMemory {
public:
    // Opens `databasePath` (ANSI), looks at the two tables and moves an
    // earlier timer_state to row ids; the tables come with the first write.
    bool Open(const std::string& databasePath);
    void Close();
    bool IsOpen();

    // The state tables found with columns the journal does not know.
    struct Foreign {
        bool schedulerState = false;  // the look-back has no last examined second
        bool timerState = false;      // no reminder shown or snoozed is remembered
        bool Any() const { return schedulerState || timerState; }
    };
    Foreign ForeignTables();

    std::optional<std::int64_t> LastExamined() override;
    // Written without waiting for the disk (it outlives the process, not a
    // power cut): it is saved at every exit, where three flushes on a busy
    // disk took a second, and a second lost with the power only makes the
    // next start look back over seconds whose reminders are kept as shown.
    bool SaveLastExamined(std::int64_t second) override;

    // Every task's state, by row id.
    std::map<int, TaskState> TaskStates() override;
    bool SaveShown(const Shown& shown) override;
    bool SaveSnooze(int task, std::optional<std::int64_t> until) override;
    bool Forget(int task) override;

    // Writes this journal's memory into the database at `databasePath`
    // (ANSI; a restore's staged file): the last examined second, and what
    // was shown or snoozed for every task that the other file holds under
    // the same id and name (a later LastShown there stays). So a copy
    // started on that file looks back only on what this copy did not
    // examine. False when nothing could be written.
    bool CarryOverInto(const std::string& databasePath);

private:
    enum class Table { SchedulerState, TimerState };
    // Runs the statements in one transaction (one disk write for many),
    // unless `table` is foreign.
    using Statement = std::pair<std::string, std::vector<std::string>>;
    enum class Flush { WaitForDisk, Not };
    bool Run(Table table, const std::vector<Statement>& statements, Flush flush = Flush::WaitForDisk);
    // With the mutex held.
    void ExamineTables();
    std::map<int, std::string> TaskNames();  // timer_info's id -> Name (UTF-8)
    bool TimerStateUsable() const { return !foreign_.timerState && !timerStateByName_; }

    std::mutex mutex_;
    Corvane::Kernel::DB::CppSQLite3DB db_;
    bool tablesMade_ = false;
    Foreign foreign_;
    bool timerStateByName_ = false;  // an earlier version's table that could not be moved to ids
};
