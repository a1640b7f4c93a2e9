#include "storage/CppSQLite3.h"

#include <sqlite3.h>

#include <utility>

namespace Corvane::Kernel::DB {

namespace {

constexpr const char* kNotOpen = "Database not open";
constexpr const char* kNullStatement = "Null Virtual Machine pointer";
constexpr const char* kBadField = "Invalid field index requested";
constexpr const char* kCannotClose = "Unable to close database";
constexpr const char* kBadScalar = "Invalid scalar query";

[[noreturn]] void Throw(int code, const char* detail) { throw CppSQLite3Exception(code, detail); }

// SQLite's error text for the connection, or the empty text without one.
const char* ErrorText(sqlite3* connection) { return connection ? sqlite3_errmsg(connection) : ""; }

// Finalises a statement whose step failed and throws what finalising says.
// SQLite reports the step's error again from sqlite3_finalize; a step that
// merely yielded a row where none was expected finalises cleanly, and the
// step's own result is thrown then, so no failure is reported as SQLITE_OK.
[[noreturn]] void ThrowFailedStep(sqlite3* connection, sqlite3_stmt* statement, int stepResult) {
    const int finalised = sqlite3_finalize(statement);
    if (finalised != SQLITE_OK) Throw(finalised, ErrorText(connection));
    Throw(stepResult, sqlite3_errstr(stepResult));
}

}  // namespace

// ---- CppSQLite3Exception ---------------------------------------------------

CppSQLite3Exception::CppSQLite3Exception(int code, const char* detail)
    : code_(code), message_(sqlite3_mprintf("%s[%d]: %s", ErrorCodeName(code), code, detail ? detail : "")) {}

CppSQLite3Exception::CppSQLite3Exception(const CppSQLite3Exception& other)
    : code_(other.code_), message_(other.message_ ? sqlite3_mprintf("%s", other.message_) : nullptr) {}

CppSQLite3Exception& CppSQLite3Exception::operator=(const CppSQLite3Exception& other) {
    if (this != &other) {
        char* copy = other.message_ ? sqlite3_mprintf("%s", other.message_) : nullptr;
        sqlite3_free(message_);
        message_ = copy;
        code_ = other.code_;
    }
    return *this;
}

CppSQLite3Exception::~CppSQLite3Exception() { sqlite3_free(message_); }

const char* CppSQLite3Exception::ErrorCodeName(int code) {
    switch (code) {
    case SQLITE_OK: return "SQLITE_OK";
    case SQLITE_ERROR: return "SQLITE_ERROR";
    case SQLITE_INTERNAL: return "SQLITE_INTERNAL";
    case SQLITE_PERM: return "SQLITE_PERM";
    case SQLITE_ABORT: return "SQLITE_ABORT";
    case SQLITE_BUSY: return "SQLITE_BUSY";
    case SQLITE_LOCKED: return "SQLITE_LOCKED";
    case SQLITE_NOMEM: return "SQLITE_NOMEM";
    case SQLITE_READONLY: return "SQLITE_READONLY";
    case SQLITE_INTERRUPT: return "SQLITE_INTERRUPT";
    case SQLITE_IOERR: return "SQLITE_IOERR";
    case SQLITE_CORRUPT: return "SQLITE_CORRUPT";
    case SQLITE_NOTFOUND: return "SQLITE_NOTFOUND";
    case SQLITE_FULL: return "SQLITE_FULL";
    case SQLITE_CANTOPEN: return "SQLITE_CANTOPEN";
    case SQLITE_PROTOCOL: return "SQLITE_PROTOCOL";
    case SQLITE_EMPTY: return "SQLITE_EMPTY";
    case SQLITE_SCHEMA: return "SQLITE_SCHEMA";
    case SQLITE_TOOBIG: return "SQLITE_TOOBIG";
    case SQLITE_CONSTRAINT: return "SQLITE_CONSTRAINT";
    case SQLITE_MISMATCH: return "SQLITE_MISMATCH";
    case SQLITE_MISUSE: return "SQLITE_MISUSE";
    case SQLITE_NOLFS: return "SQLITE_NOLFS";
    case SQLITE_AUTH: return "SQLITE_AUTH";
    case SQLITE_FORMAT: return "SQLITE_FORMAT";
    case SQLITE_RANGE: return "SQLITE_RANGE";
    case SQLITE_ROW: return "SQLITE_ROW";
    case SQLITE_DONE: return "SQLITE_DONE";
    case CPPSQLITE_ERROR: return "CPPSQLITE_ERROR";
    default: return "UNKNOWN_ERROR";
    }
}

// ---- CppSQLite3Query -------------------------------------------------------

CppSQLite3Query::CppSQLite3Query(sqlite3* connection, sqlite3_stmt* statement, bool eof, bool ownsStatement)
    : connection_(connection),
      statement_(statement),
      eof_(eof),
      fieldCount_(statement ? sqlite3_column_count(statement) : 0),
      ownsStatement_(ownsStatement) {}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : connection_(other.connection_),
      statement_(std::exchange(other.statement_, nullptr)),
      eof_(std::exchange(other.eof_, true)),
      fieldCount_(std::exchange(other.fieldCount_, 0)),
      ownsStatement_(std::exchange(other.ownsStatement_, false)) {}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
    if (this != &other) {
        try {
            Finalize();
        } catch (const CppSQLite3Exception&) {
            // The statement is released either way; its last error is of no
            // use to a cursor that is being replaced.
        }
        connection_ = other.connection_;
        statement_ = std::exchange(other.statement_, nullptr);
        eof_ = std::exchange(other.eof_, true);
        fieldCount_ = std::exchange(other.fieldCount_, 0);
        ownsStatement_ = std::exchange(other.ownsStatement_, false);
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query() {
    try {
        Finalize();
    } catch (const CppSQLite3Exception&) {
        // A destructor cannot report; finalising released the statement anyway.
    }
}

void CppSQLite3Query::CheckStatement() const {
    if (!statement_) Throw(CPPSQLITE_ERROR, kNullStatement);
}

void CppSQLite3Query::CheckField(int field) const {
    CheckStatement();
    if (field < 0 || field > fieldCount_ - 1) Throw(CPPSQLITE_ERROR, kBadField);
}

bool CppSQLite3Query::IsEof() const {
    CheckStatement();
    return eof_;
}

void CppSQLite3Query::NextRow() {
    CheckStatement();
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_DONE) {
        eof_ = true;
    } else if (result != SQLITE_ROW) {
        sqlite3_stmt* failed = std::exchange(statement_, nullptr);
        eof_ = true;
        ThrowFailedStep(connection_, failed, result);
    }
}

int CppSQLite3Query::FieldCount() const {
    CheckStatement();
    return fieldCount_;
}

const char* CppSQLite3Query::FieldValue(int field) const {
    CheckField(field);
    return reinterpret_cast<const char*>(sqlite3_column_text(statement_, field));
}

const char* CppSQLite3Query::FieldName(int field) const {
    CheckField(field);
    return sqlite3_column_name(statement_, field);
}

int CppSQLite3Query::FieldInt(int field) const {
    CheckField(field);
    return sqlite3_column_int(statement_, field);
}

int CppSQLite3Query::FieldType(int field) const {
    CheckField(field);
    return sqlite3_column_type(statement_, field);
}

void CppSQLite3Query::Finalize() {
    if (!statement_ || !ownsStatement_) return;
    const int result = sqlite3_finalize(std::exchange(statement_, nullptr));
    if (result != SQLITE_OK) Throw(result, ErrorText(connection_));
}

// ---- CppSQLite3DB ----------------------------------------------------------

CppSQLite3DB::CppSQLite3DB(CppSQLite3DB&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)), busyTimeoutMs_(other.busyTimeoutMs_) {}

CppSQLite3DB& CppSQLite3DB::operator=(CppSQLite3DB&& other) noexcept {
    if (this != &other) {
        try {
            Close();
        } catch (const CppSQLite3Exception&) {
            // Still busy with statements of its own: hand the handle to SQLite
            // to close once they are gone rather than lose it.
            sqlite3_close_v2(std::exchange(connection_, nullptr));
        }
        connection_ = std::exchange(other.connection_, nullptr);
        busyTimeoutMs_ = other.busyTimeoutMs_;
    }
    return *this;
}

CppSQLite3DB::~CppSQLite3DB() {
    try {
        Close();
    } catch (const CppSQLite3Exception&) {
        // Nothing to report to at destruction; see the move above.
        sqlite3_close_v2(std::exchange(connection_, nullptr));
    }
}

void CppSQLite3DB::Open(const std::string& path) { OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); }

void CppSQLite3DB::OpenReadOnly(const std::string& path) { OpenWith(path, SQLITE_OPEN_READONLY); }

void CppSQLite3DB::OpenWith(const std::string& path, int flags) {
    const int result = sqlite3_open_v2(path.c_str(), &connection_, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite hands back a handle even when opening fails; it holds only
        // the error text, which is taken before the handle is released, so
        // the connection reads as closed afterwards.
        CppSQLite3Exception failure(result, ErrorText(connection_));
        sqlite3_close(std::exchange(connection_, nullptr));
        throw failure;
    }
    sqlite3_busy_timeout(connection_, busyTimeoutMs_);
}

void CppSQLite3DB::Close() {
    if (!connection_) return;
    if (sqlite3_close(connection_) != SQLITE_OK) Throw(CPPSQLITE_ERROR, kCannotClose);
    connection_ = nullptr;
}

void CppSQLite3DB::SetBusyTimeout(int milliseconds) {
    busyTimeoutMs_ = milliseconds;
    if (connection_) sqlite3_busy_timeout(connection_, busyTimeoutMs_);
}

long long CppSQLite3DB::LastInsertRowId() const {
    CheckOpen();
    return sqlite3_last_insert_rowid(connection_);
}

bool CppSQLite3DB::IsReadOnly() const {
    CheckOpen();
    return sqlite3_db_readonly(connection_, "main") == 1;
}

void CppSQLite3DB::CheckOpen() const {
    if (!connection_) Throw(CPPSQLITE_ERROR, kNotOpen);
}

void CppSQLite3DB::BindAll(sqlite3_stmt* statement, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int result = sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].c_str(),
                                             static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
        if (result != SQLITE_OK) {
            CppSQLite3Exception failure(result, ErrorText(connection_));
            sqlite3_finalize(statement);
            throw failure;
        }
    }
}

int CppSQLite3DB::ExecuteStatement(const std::string& sql, const std::vector<std::string>& values) {
    CheckOpen();
    if (values.empty()) {
        char* error = nullptr;
        const int result = sqlite3_exec(connection_, sql.c_str(), nullptr, nullptr, &error);
        if (result != SQLITE_OK) {
            CppSQLite3Exception failure(result, error);
            sqlite3_free(error);
            throw failure;
        }
    } else {
        sqlite3_stmt* statement = Compile(sql);
        // Values for a text without a statement would bind to nothing.
        if (!statement) Throw(CPPSQLITE_ERROR, kNullStatement);
        BindAll(statement, values);
        const int result = sqlite3_step(statement);
        if (result != SQLITE_DONE) ThrowFailedStep(connection_, statement, result);
        sqlite3_finalize(statement);  // a statement that ran to its end finalises cleanly
    }
    return sqlite3_changes(connection_);
}

sqlite3_stmt* CppSQLite3DB::Compile(const std::string& sql) {
    CheckOpen();
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(connection_, sql.c_str(), -1, &statement, nullptr);
    if (result != SQLITE_OK) Throw(result, ErrorText(connection_));
    return statement;
}

CppSQLite3Query CppSQLite3DB::ExecuteQuery(const std::string& sql, const std::vector<std::string>& values) {
    CheckOpen();
    sqlite3_stmt* statement = Compile(sql);
    // A text without a statement (empty, or only a comment) compiles to
    // nothing: the cursor then reports the missing statement when used.
    if (!statement) return CppSQLite3Query(connection_, nullptr, true);
    BindAll(statement, values);
    const int result = sqlite3_step(statement);
    if (result == SQLITE_DONE) return CppSQLite3Query(connection_, statement, true);
    if (result == SQLITE_ROW) return CppSQLite3Query(connection_, statement, false);
    ThrowFailedStep(connection_, statement, result);
}

int CppSQLite3DB::ExecuteScalar(const std::string& sql) {
    CppSQLite3Query query = ExecuteQuery(sql);
    if (query.IsEof() || query.FieldCount() < 1) Throw(CPPSQLITE_ERROR, kBadScalar);
    if (query.FieldType(0) == SQLITE_NULL) return 0;
    return query.FieldInt(0);
}

bool CppSQLite3DB::TableExists(const std::string& table) {
    // %q doubles any apostrophe, so no name can end the literal early.
    char* sql = sqlite3_mprintf("select count(*) from sqlite_master where type='table' and name='%q'", table.c_str());
    if (!sql) Throw(SQLITE_NOMEM, "");
    std::string text(sql);
    sqlite3_free(sql);
    return ExecuteScalar(text) > 0;
}

}  // namespace Corvane::Kernel::DB
