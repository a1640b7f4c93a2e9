#pragma once
// Tells whether a file is a configuration database this program can use:
// an intact SQLite database holding config_info with its columns, and
// timer_info with its columns where it has that table (start-up creates a
// missing one), and no table that is not ours. Restore, import and the automatic backup refuse anything
// else, so a wrong or damaged file never replaces the user's data.
#include <string>

// `path` is ANSI. The file is only read, never created or changed. On
// false, `why` (when given) receives the reason as Chinese ANSI text for the
// user.
bool IsProgramDatabase(const std::string& path, std::string* why);

// Whether `table` belongs to this program's databases: SQLite's own
// (sqlite_*), the design's three and the side tables this program adds.
// Letter case is ignored, as SQLite ignores it.
bool IsOurTable(const std::string& table);

// What an existing database file is, told by reading it only (no journal
// is played back, nothing is written).
enum class FoundDatabase {
    Ours,     // intact, and every table in it is ours
    Damaged,  // fails SQLite's quick check, or is cut short
    Foreign,  // intact, but holds tables that are not ours
    Unknown,  // cannot be told read-only: not a database, locked, or a
              // journal waits to be played back
};
// `why` (may be null) receives, in Chinese, the damage or the foreign
// tables' names.
FoundDatabase JudgeDatabase(const std::string& path, std::string* why);

// How many shortcuts and timed tasks a database holds.
struct DataCounts {
    int shortcuts = 0;
    int tasks = 0;
    int Total() const { return shortcuts + tasks; }
};
// Counts the rows of config_info and timer_info (a missing timer_info holds
// none) in the database at `path`, read only. False with a reason in `why`
// when the file cannot be read as such a database.
bool CountRows(const std::string& path, DataCounts& counts, std::string* why);

// Whether the file's size fits what its SQLite header says: a whole number
// of pages, and no fewer pages than the header counts. A copy cut short
// inside a page can pass SQLite's quick check, since the missing bytes
// read as zeros, and then shows blank rows. False with a reason in `why`.
bool SizeFitsHeader(const std::string& path, std::string* why);

// A Chinese text for the user that says what an SQLite result code means.
std::string SqliteCodeText(int code);
