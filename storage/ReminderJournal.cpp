#include "storage/ReminderJournal.h"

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
        return true;
    } catch (const CppSQLite3Exception&) {
        try {
            db_.Close();
        } catch (const CppSQLite3Exception&) {
        }
        return false;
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

bool CReminderJournal::Run(const std::vector<Statement>& statements) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.IsOpen()) return false;
    const bool transaction = statements.size() > 1;
    try {
        // Made with the first thing to keep, so a start that keeps nothing
        // leaves the file as it found it.
        if (!tablesMade_) {
            db_.ExecuteStatement(
                "create table if not exists scheduler_state (id INTEGER PRIMARY KEY, LastExamined varchar(50))");
            db_.ExecuteStatement(
                "create table if not exists timer_state (Name varchar(255) PRIMARY KEY, LastShown varchar(50), "
                "SnoozeUntil varchar(50))");
            tablesMade_ = true;
        }
        if (transaction) db_.ExecuteStatement("begin");
        for (const auto& [sql, values] : statements) db_.ExecuteStatement(sql, values);
        if (transaction) db_.ExecuteStatement("commit");
        return true;
    } catch (const CppSQLite3Exception&) {
        if (transaction) {
            try {
                db_.ExecuteStatement("rollback");
            } catch (const CppSQLite3Exception&) {
                // Nothing was begun, or SQLite rolled back already.
            }
        }
        return false;
    }
}

std::optional<std::int64_t> CReminderJournal::LastExamined() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.IsOpen() || !db_.TableExists("scheduler_state")) return std::nullopt;
    try {
        auto query = db_.ExecuteQuery("select LastExamined from scheduler_state where id = 1");
        if (query.IsEof()) return std::nullopt;
        return SecondOf(query.FieldValue(0));
    } catch (const CppSQLite3Exception&) {
        return std::nullopt;
    }
}

bool CReminderJournal::SaveLastExamined(std::int64_t second) {
    return Run({{"insert into scheduler_state (id, LastExamined) values (1, ?) "
                 "on conflict(id) do update set LastExamined = excluded.LastExamined",
                 {std::to_string(second)}}});
}

std::map<std::string, IReminderMemory::TaskState> CReminderJournal::TaskStates() {
    std::map<std::string, TaskState> states;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.IsOpen()) return states;
    try {
        if (!db_.TableExists("timer_state")) return states;
        for (auto query = db_.ExecuteQuery("select Name, LastShown, SnoozeUntil from timer_state"); !query.IsEof();
             query.NextRow()) {
            const char* name = query.FieldValue(0);
            states[Utf8ToAnsi(name ? name : "")] = {SecondOf(query.FieldValue(1)), SecondOf(query.FieldValue(2))};
        }
    } catch (const CppSQLite3Exception&) {
        // The rows read so far are kept.
    }
    return states;
}

bool CReminderJournal::SaveShown(const Shown& shown) {
    std::vector<Statement> statements;
    for (const auto& [task, due] : shown)
        statements.push_back({"insert into timer_state (Name, LastShown, SnoozeUntil) values (?, ?, '') "
                              "on conflict(Name) do update set LastShown = excluded.LastShown",
                              {AnsiToUtf8(task), std::to_string(due)}});
    return statements.empty() || Run(statements);
}

bool CReminderJournal::SaveSnooze(const std::string& task, std::optional<std::int64_t> until) {
    const std::string text = until ? std::to_string(*until) : std::string();
    return Run({{"insert into timer_state (Name, LastShown, SnoozeUntil) values (?, '', ?) "
                 "on conflict(Name) do update set SnoozeUntil = excluded.SnoozeUntil",
                 {AnsiToUtf8(task), text}}});
}

bool CReminderJournal::Forget(const std::string& task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            if (!db_.IsOpen() || !db_.TableExists("timer_state")) return true;
        } catch (const CppSQLite3Exception&) {
            return false;
        }
    }
    return Run({{"delete from timer_state where Name = ?", {AnsiToUtf8(task)}}});
}
