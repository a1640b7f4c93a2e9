#pragma once
// A thin object layer over the SQLite 3 C interface. Every failure, the
// layer's own checks and every non-zero SQLite result alike, is thrown as a
// CppSQLite3Exception whose message reads "NAME[code]: detail". The layer
// converts no text: statements, bound values and column texts are UTF-8.
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Corvane::Kernel::DB {

// The code of the layer's own errors.
inline constexpr int CPPSQLITE_ERROR = 1000;

class CppSQLite3Exception {
public:
    // `detail` may be null; it is then taken as the empty text.
    CppSQLite3Exception(int code, const char* detail);
    CppSQLite3Exception(const CppSQLite3Exception& other);
    CppSQLite3Exception& operator=(const CppSQLite3Exception& other);
    virtual ~CppSQLite3Exception();

    int ErrorCode() const { return code_; }
    // The formatted message; null only when SQLite could not allocate it.
    const char* ErrorMessage() const { return message_; }

    static const char* ErrorCodeName(int code);

private:
    int code_;
    char* message_;  // from sqlite3_mprintf, released with sqlite3_free
};

// A forward-only cursor over the rows of one statement. Movable, not
// copyable: the cursor that owns a statement is the only one to release it.
class CppSQLite3Query {
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(sqlite3* connection, sqlite3_stmt* statement, bool eof, bool ownsStatement = true);
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    virtual ~CppSQLite3Query();

    bool IsEof() const;
    void NextRow();
    int FieldCount() const;
    // UTF-8 text of column `field` of the current row; null for SQL NULL.
    const char* FieldValue(int field) const;
    const char* FieldName(int field) const;
    // Column `field` as SQLite converts it to an integer (0 for SQL NULL).
    int FieldInt(int field) const;
    // The storage class (1 integer, 2 float, 3 text, 4 blob, 5 null).
    int FieldType(int field) const;
    // Releases the statement now; a cursor that does not own it leaves it.
    void Finalize();

private:
    void CheckStatement() const;
    void CheckField(int field) const;

    sqlite3* connection_ = nullptr;  // only for error texts
    sqlite3_stmt* statement_ = nullptr;
    bool eof_ = true;
    int fieldCount_ = 0;
    bool ownsStatement_ = false;
};

// The connection. Movable, not copyable; destroying it closes the database.
class CppSQLite3DB {
public:
    CppSQLite3DB() = default;
    CppSQLite3DB(CppSQLite3DB&& other) noexcept;
    CppSQLite3DB& operator=(CppSQLite3DB&& other) noexcept;
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    virtual ~CppSQLite3DB();

    // Opens (and, when missing, creates) the database at the UTF-8 `path`.
    void Open(const std::string& path);
    // Opens the existing database at the UTF-8 `path` for reading only:
    // SQLite then writes nothing into the file, and every write fails with
    // SQLITE_READONLY.
    void OpenReadOnly(const std::string& path);
    void Close();
    bool IsOpen() const { return connection_ != nullptr; }
    int BusyTimeout() const { return busyTimeoutMs_; }
    // How long a statement waits for another process's lock before it
    // fails with SQLITE_BUSY; applies now and at every later Open.
    void SetBusyTimeout(int milliseconds);
    // The row id of the last row this connection inserted.
    long long LastInsertRowId() const;
    // True when SQLite could open the file for reading only.
    bool IsReadOnly() const;

    // Runs a statement that yields no rows, with one UTF-8 value bound as
    // text for each "?" in `sql`; returns the number of changed rows.
    int ExecuteStatement(const std::string& sql, const std::vector<std::string>& values = {});
    // Compiles the first statement of `sql`; the caller finalises it.
    sqlite3_stmt* Compile(const std::string& sql);
    // Runs a query with bound values; the cursor stands on the first row.
    CppSQLite3Query ExecuteQuery(const std::string& sql, const std::vector<std::string>& values = {});
    // Column 0 of the first row as an integer; 0 for SQL NULL.
    int ExecuteScalar(const std::string& sql);
    bool TableExists(const std::string& table);

private:
    void OpenWith(const std::string& path, int flags);
    void CheckOpen() const;
    void BindAll(sqlite3_stmt* statement, const std::vector<std::string>& values);

    sqlite3* connection_ = nullptr;
    int busyTimeoutMs_ = 60000;
};

}  // namespace Corvane::Kernel::DB
