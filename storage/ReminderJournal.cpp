#include "storage/ReminderJournal.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/Helpers.h"
#include "storage/ConfigStore.h"

using Corvane::Kernel::DB::CppSQLite3Exception;

namespace {
std::optional<std::int64_t> SecondOf(const char* text) {
    if (!text || !*text) return std::nullopt;
    std::int64_t value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<int> IdOf(const char* text) {
    const auto value = SecondOf(text);
    if (!value || *value <= 0 || *value > INT32_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

constexpr const char* kCreateSchedulerState =
    "create table if not exists scheduler_state (id INTEGER PRIMARY KEY, LastExamined varchar(50))";
constexpr const char* kCreateTimerState =
    "create table if not exists timer_state (TaskId INTEGER PRIMARY KEY, LastShown varchar(50), "
    "SnoozeUntil varchar(50))";

using Columns = std::vector<std::string>;

// The table's column names, lower case (SQLite's names ignore case) and
// sorted; none when there is no such table.
Columns ColumnsOf(Corvane::Kernel::DB::CppSQLite3DB& db, const char* table) {
    Columns columns;
    for (auto query = db.ExecuteQuery(std::string("pragma table_info(") + table + ")"); !query.IsEof();
         query.NextRow()) {
        std::string name = query.FieldValue(1) ? query.FieldValue(1) : "";
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        columns.push_back(name);
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}
}  // namespace

bool CReminderJournal::Open(const std::string& databasePath) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        db_.Open(AnsiToUtf8(databasePath));
        // Some of its writes come from the main thread (a snooze, a
        // suspend): a locked file costs them at most this long, and the
        // write is lost rather than the window frozen.
        db_.SetBusyTimeout(CConfigStore::kBusyTimeoutMs);
        tablesMade_ = false;
        ExamineTables();
        return true;
    } catch (const CppSQLite3Exception&) {
        try {
            db_.Close();
        } catch (const CppSQLite3Exception&) {
        }
        return false;
    }
}

void CReminderJournal::ExamineTables() {
    foreign_ = {};
    timerStateByName_ = false;
    const Columns scheduler = ColumnsOf(db_, "scheduler_state");
    foreign_.schedulerState = !scheduler.empty() && scheduler != Columns{"id", "lastexamined"};
    const Columns timer = ColumnsOf(db_, "timer_state");
    if (timer.empty() || timer == Columns{"lastshown", "snoozeuntil", "taskid"}) return;
    if (timer != Columns{"lastshown", "name", "snoozeuntil"}) {
        foreign_.timerState = true;
        return;
    }
    // Kept by name by earlier versions. A name two tasks share (or that
    // reads alike in the ANSI code page, as the old rows were written)
    // names no task for certain, so its row goes.
    try {
        db_.ExecuteStatement("begin");
        db_.ExecuteStatement("alter table timer_state rename to timer_state_by_name");
        db_.ExecuteStatement(kCreateTimerState);
        db_.ExecuteStatement(
            "insert into timer_state (TaskId, LastShown, SnoozeUntil) "
            "select t.id, s.LastShown, s.SnoozeUntil from timer_state_by_name s join timer_info t on t.Name = s.Name "
            "where (select count(*) from timer_info u where u.Name = s.Name) = 1");
        db_.ExecuteStatement("drop table timer_state_by_name");
        db_.ExecuteStatement("commit");
    } catch (const CppSQLite3Exception&) {
        try {
            db_.ExecuteStatement("rollback");
        } catch (const CppSQLite3Exception&) {
        }
        // Left by name (a read-only file, no timer_info): read as nothing,
        // and not written, but ours, so nothing to tell.
        timerStateByName_ = true;
    }
}

void CReminderJournal::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        db_.Close();
    } catch (const CppSQLite3Exception&) {
    }
}

bool CReminderJournal::IsOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return db_.IsOpen();
}

CReminderJournal::Foreign CReminderJournal::ForeignTables() {
    std::lock_guard<std::mutex> lock(mutex_);
    return foreign_;
}

bool CReminderJournal::Run(Table table, const std::vector<Statement>& statements, Flush flush) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.IsOpen()) return false;
    // Never written into: its columns mean something this program does not know.
    if (table == Table::SchedulerState ? foreign_.schedulerState : !TimerStateUsable()) return false;
    const bool transaction = statements.size() > 1;
    // Set for these statements alone; SQLite's own default (FULL) again after.
    const auto synchronous = [&](const char* level) {
        if (flush == Flush::Not) db_.ExecuteStatement(std::string("pragma synchronous = ") + level);
    };
    try {
        // Made with the first thing to keep, so a start that keeps nothing
        // leaves the file as it found it.
        if (!tablesMade_) {
            if (!foreign_.schedulerState) db_.ExecuteStatement(kCreateSchedulerState);
            if (TimerStateUsable()) db_.ExecuteStatement(kCreateTimerState);
            tablesMade_ = true;
        }
        synchronous("OFF");
        if (transaction) db_.ExecuteStatement("begin");
        for (const auto& [sql, values] : statements) db_.ExecuteStatement(sql, values);
        if (transaction) db_.ExecuteStatement("commit");
        synchronous("FULL");
        return true;
    } catch (const CppSQLite3Exception&) {
        try {
            if (transaction) db_.ExecuteStatement("rollback");
        } catch (const CppSQLite3Exception&) {
            // Nothing was begun, or SQLite rolled back already.
        }
        try {
            synchronous("FULL");
        } catch (const CppSQLite3Exception&) {
        }
        return false;
    }
}

std::optional<std::int64_t> CReminderJournal::LastExamined() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.IsOpen() || foreign_.schedulerState) return std::nullopt;
    try {
        if (!db_.TableExists("scheduler_state")) return std::nullopt;
        auto query = db_.ExecuteQuery("select LastExamined from scheduler_state where id = 1");
        if (query.IsEof()) return std::nullopt;
        return SecondOf(query.FieldValue(0));
    } catch (const CppSQLite3Exception&) {
        return std::nullopt;
    }
}

bool CReminderJournal::SaveLastExamined(std::int64_t second) {
    return Run(Table::SchedulerState, {{"insert into scheduler_state (id, LastExamined) values (1, ?) "
                                        "on conflict(id) do update set LastExamined = excluded.LastExamined",
                                        {std::to_string(second)}}},
               Flush::Not);
}

std::map<int, IReminderMemory::TaskState> CReminderJournal::TaskStates() {
    std::map<int, TaskState> states;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.IsOpen() || !TimerStateUsable()) return states;
    try {
        if (!db_.TableExists("timer_state")) return states;
        for (auto query = db_.ExecuteQuery("select TaskId, LastShown, SnoozeUntil from timer_state"); !query.IsEof();
             query.NextRow())
            if (const auto id = IdOf(query.FieldValue(0)))
                states[*id] = {SecondOf(query.FieldValue(1)), SecondOf(query.FieldValue(2))};
    } catch (const CppSQLite3Exception&) {
        // The rows read so far are kept.
    }
    return states;
}

bool CReminderJournal::SaveShown(const Shown& shown) {
    std::vector<Statement> statements;
    for (const auto& [task, due] : shown)
        statements.push_back({"insert into timer_state (TaskId, LastShown, SnoozeUntil) values (?, ?, '') "
                              "on conflict(TaskId) do update set LastShown = excluded.LastShown",
                              {std::to_string(task), std::to_string(due)}});
    return statements.empty() || Run(Table::TimerState, statements);
}

bool CReminderJournal::SaveSnooze(int task, std::optional<std::int64_t> until) {
    const std::string text = until ? std::to_string(*until) : std::string();
    return Run(Table::TimerState, {{"insert into timer_state (TaskId, LastShown, SnoozeUntil) values (?, '', ?) "
                                    "on conflict(TaskId) do update set SnoozeUntil = excluded.SnoozeUntil",
                                    {std::to_string(task), text}}});
}

bool CReminderJournal::Forget(int task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            if (!db_.IsOpen() || !TimerStateUsable() || !db_.TableExists("timer_state")) return true;
        } catch (const CppSQLite3Exception&) {
            return false;
        }
    }
    return Run(Table::TimerState, {{"delete from timer_state where TaskId = ?", {std::to_string(task)}}});
}

std::map<int, std::string> CReminderJournal::TaskNames() {
    std::map<int, std::string> names;
    try {
        if (!db_.IsOpen() || !db_.TableExists("timer_info")) return names;
        for (auto query = db_.ExecuteQuery("select id, Name from timer_info"); !query.IsEof(); query.NextRow())
            if (const auto id = IdOf(query.FieldValue(0))) names[*id] = query.FieldValue(1) ? query.FieldValue(1) : "";
    } catch (const CppSQLite3Exception&) {
        // The rows read so far are kept.
    }
    return names;
}

bool CReminderJournal::CarryOverInto(const std::string& databasePath) {
    const std::optional<std::int64_t> last = LastExamined();
    const std::map<int, TaskState> ours = TaskStates();
    std::map<int, std::string> ourNames;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ourNames = TaskNames();
    }
    CReminderJournal other;
    if (!other.Open(databasePath)) return false;
    std::map<int, std::string> theirNames;
    {
        std::lock_guard<std::mutex> lock(other.mutex_);
        theirNames = other.TaskNames();
    }
    const std::map<int, TaskState> theirs = other.TaskStates();

    bool kept = !last || other.SaveLastExamined(*last);
    IReminderMemory::Shown shown;
    for (const auto& [id, state] : ours) {
        // Another file's row of this id is the same task only when it bears
        // the same name; any other row keeps its own memory.
        const auto name = ourNames.find(id);
        const auto theirName = theirNames.find(id);
        if (name == ourNames.end() || theirName == theirNames.end() || name->second != theirName->second) continue;
        const auto their = theirs.find(id);
        const std::optional<std::int64_t> theirShown =
            their != theirs.end() ? their->second.lastShown : std::nullopt;
        if (state.lastShown && (!theirShown || *theirShown < *state.lastShown)) shown.emplace_back(id, *state.lastShown);
        if (state.snoozeUntil) kept = other.SaveSnooze(id, state.snoozeUntil) && kept;
    }
    kept = other.SaveShown(shown) && kept;
    other.Close();
    return kept;
}
