#include "storage/DatabaseCheck.h"

#include <windows.h>
#include <sqlite3.h>

#include <memory>

#include "core/Helpers.h"
#include "core/UniqueOwner.h"

namespace {

struct ConnectionTraits {
    using Handle = sqlite3*;
    static sqlite3* none() { return nullptr; }
    static void free(sqlite3* connection) { sqlite3_close(connection); }
};
struct StatementTraits {
    using Handle = sqlite3_stmt*;
    static sqlite3_stmt* none() { return nullptr; }
    static void free(sqlite3_stmt* statement) { sqlite3_finalize(statement); }
};
using Connection = UniqueOwner<ConnectionTraits>;
using Statement = UniqueOwner<StatementTraits>;

// The leading columns every reader takes by position. timer_info may end
// before ModeType: the store adds that column when it opens the file.
constexpr const char* kShortcutColumns[] = {"id", "Name", "HotKeyName", "Mod", "VirtKey", "Execute", "Value", "Type"};
constexpr const char* kTaskColumns[] = {"id",   "Name", "Comments", "Execute", "Value",     "Type",
                                        "Year", "Month", "Day",     "Week",    "ExactTime", "TimeType"};

bool Refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// The reason of the connection's last failure, in the user's language.
std::string Failure(sqlite3* connection) { return SqliteCodeText(sqlite3_errcode(connection)); }

// Whether `table` is a table (not a view or an index of that name, which
// would stop the store from creating its own). False with a reason in
// `why` when it cannot be told.
bool IsTable(sqlite3* connection, const char* table, bool& present, std::string* why) {
    const std::string sql =
        std::string("select count(*) from sqlite_master where type='table' and name='") + table + "'";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        return Refuse(why, "无法读取数据表目录：" + Failure(connection));
    const Statement statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) return Refuse(why, "无法读取数据表目录：" + Failure(connection));
    present = sqlite3_column_int(raw, 0) > 0;
    return true;
}

// SQLite compares column names without regard to letter case; so does this.
template <std::size_t N>
bool HasColumns(sqlite3* connection, const char* table, const char* const (&columns)[N], std::string* why) {
    const std::string sql = std::string("select * from ") + table;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        return Refuse(why, std::string("无法读取数据表 ") + table + "：" + Failure(connection));
    const Statement statement(raw);
    if (sqlite3_column_count(raw) < static_cast<int>(N))
        return Refuse(why, std::string("数据表 ") + table + " 的列不全");
    for (std::size_t i = 0; i < N; ++i) {
        const char* name = sqlite3_column_name(raw, static_cast<int>(i));
        if (!name || sqlite3_stricmp(name, columns[i]) != 0)
            return Refuse(why, std::string("数据表 ") + table + " 的第 " + std::to_string(i + 1) + " 列不是 " +
                                   columns[i]);
    }
    return true;
}

// Opens `path` for reading only; null with a reason when it is no file.
Connection OpenForReading(const std::string& path, std::string* why) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES) {
        Refuse(why, "文件不存在：" + path);
        return Connection();
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        Refuse(why, "不是文件：" + path);
        return Connection();
    }
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(AnsiToUtf8(path).c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Connection connection(raw);
    if (opened != SQLITE_OK) {
        Refuse(why, "无法打开文件：" + SqliteCodeText(opened));
        return Connection();
    }
    return connection;
}

bool Count(sqlite3* connection, const char* table, int& count, std::string* why) {
    const std::string sql = std::string("select count(*) from ") + table;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        return Refuse(why, std::string("无法读取数据表 ") + table + "：" + Failure(connection));
    const Statement statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return Refuse(why, std::string("无法读取数据表 ") + table + "：" + Failure(connection));
    count = sqlite3_column_int(raw, 0);
    return true;
}

}  // namespace

std::string SqliteCodeText(int code) {
    if (code == 1000) return "配置数据库没有打开";  // the access layer's own error
    switch (code & 0xFF) {
    case SQLITE_NOTADB: return "文件不是数据库";
    case SQLITE_CORRUPT: return "数据库文件已损坏";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "数据库正被其他程序使用（已锁定）";
    case SQLITE_CANTOPEN: return "无法打开数据库文件";
    case SQLITE_PERM:
    case SQLITE_READONLY: return "没有写入数据库文件的权限";
    case SQLITE_FULL: return "磁盘已满";
    case SQLITE_IOERR: return "读写数据库文件时出错";
    case SQLITE_NOMEM: return "内存不足";
    case SQLITE_CONSTRAINT: return "数据库拒绝了这项更改";
    case SQLITE_ERROR: return "数据库出错";
    default: return "数据库错误（代码 " + std::to_string(code) + "）";
    }
}

namespace {
bool PassesQuickCheck(sqlite3* connection, std::string* why, int* failure = nullptr) {
    // quick_check reads every page, so a file that is not a database, or is
    // cut short or damaged, is caught here rather than at the first load.
    // `failure` receives SQLite's code, or SQLITE_CORRUPT for damage found.
    sqlite3_stmt* raw = nullptr;
    const auto fail = [&](int code) {
        if (failure) *failure = code;
        return Refuse(why, "不是有效的数据库文件：" + SqliteCodeText(code));
    };
    if (sqlite3_prepare_v2(connection, "pragma quick_check(1)", -1, &raw, nullptr) != SQLITE_OK)
        return fail(sqlite3_errcode(connection));
    const Statement check(raw);
    if (const int step = sqlite3_step(raw); step != SQLITE_ROW) return fail(step);
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    // SQLite's own account of the damage is English and names pages; the
    // user needs to know only that the file is damaged.
    if (!verdict || std::string(verdict) != "ok") {
        if (failure) *failure = SQLITE_CORRUPT;
        return Refuse(why, "数据库文件已损坏（完整性检查未通过）");
    }
    return true;
}
}  // namespace

bool SizeFitsHeader(const std::string& path, std::string* why) {
    const UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Refuse(why, "无法读取文件：" + path);
    unsigned char header[100] = {};
    DWORD got = 0;
    LARGE_INTEGER size{};
    const bool read = ReadFile(file.get(), header, sizeof header, &got, nullptr) && GetFileSizeEx(file.get(), &size);
    if (!read) return Refuse(why, "无法读取文件：" + path);
    // An empty file is a new database, and a short one is caught by
    // SQLite itself as no database.
    if (got < sizeof header) return true;
    const auto be32 = [&](int at) {
        return (static_cast<unsigned long>(header[at]) << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) |
               header[at + 3];
    };
    const unsigned long pageSize = header[16] == 0 && header[17] == 1 ? 65536 : (header[16] << 8) | header[17];
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return true;  // not ours to judge: SQLite refuses it
    const unsigned long long bytes = static_cast<unsigned long long>(size.QuadPart);
    if (bytes % pageSize != 0) return Refuse(why, "数据库文件不完整（被截断）");
    // The page count in the header holds only while its change counter
    // matches; with a WAL beside it the file may be shorter, rightly.
    const unsigned long pages = be32(28);
    const bool countValid = pages != 0 && be32(92) == be32(24);
    if (countValid && bytes < static_cast<unsigned long long>(pages) * pageSize && !PathExists(path + "-wal"))
        return Refuse(why, "数据库文件不完整（被截断）");
    return true;
}

namespace {
// The tables of this program's databases. The state tables hold what the
// scheduler remembers across a restart; a table added beside them must be
// named here too, or a file that has it is taken for another program's.
constexpr const char* kOurTables[] = {"config_info", "timer_info", "config_version", "scheduler_state",
                                      "timer_state", "shortcut_uses",
                                      "timer_interval", "timer_quick",
                                      "shortcut_program"};

// Names the tables of the database that are not ours (empty: none); false
// when the table list cannot be read.
bool ForeignTables(sqlite3* connection, std::string& names, std::string* why) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection, "select name from sqlite_master where type='table' order by name", -1, &raw,
                           nullptr) != SQLITE_OK)
        return Refuse(why, "无法读取数据表目录：" + Failure(connection));
    const Statement statement(raw);
    int step = SQLITE_ROW;
    int found = 0;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        if (!name || IsOurTable(name)) continue;
        // A few names say enough; the rest are counted.
        if (++found <= 3) names += (names.empty() ? "" : "、") + Utf8ToAnsi(name);
    }
    if (step != SQLITE_DONE) return Refuse(why, "无法读取数据表目录：" + Failure(connection));
    if (found > 3) names += " 等 " + std::to_string(found) + " 个";
    return true;
}

std::string ForeignText(const std::string& names) { return "含有不属于本程序的数据表：" + names; }
}  // namespace

bool IsOurTable(const std::string& table) {
    if (sqlite3_strnicmp(table.c_str(), "sqlite_", 7) == 0) return true;
    for (const char* ours : kOurTables)
        if (sqlite3_stricmp(table.c_str(), ours) == 0) return true;
    return false;
}

FoundDatabase JudgeDatabase(const std::string& path, std::string* why) {
    const Connection connection = OpenForReading(path, why);
    if (!connection) return FoundDatabase::Unknown;
    if (!SizeFitsHeader(path, why)) return FoundDatabase::Damaged;
    sqlite3* raw = connection.get();
    if (int failure = SQLITE_OK; !PassesQuickCheck(raw, why, &failure)) {
        // Only damage, met by SQLite or found by the check, is damage; a
        // lock, a file that is no database at all or a journal that a
        // read-only connection may not play back are told by the store's
        // own open.
        return (failure & 0xFF) == SQLITE_CORRUPT ? FoundDatabase::Damaged : FoundDatabase::Unknown;
    }
    std::string names;
    if (!ForeignTables(raw, names, why)) return FoundDatabase::Unknown;
    if (!names.empty()) {
        Refuse(why, ForeignText(names));
        return FoundDatabase::Foreign;
    }
    return FoundDatabase::Ours;
}

bool IsProgramDatabase(const std::string& path, std::string* why) {
    const Connection connection = OpenForReading(path, why);
    if (!connection) return false;
    if (!SizeFitsHeader(path, why)) return false;
    sqlite3* raw = connection.get();
    if (!PassesQuickCheck(raw, why)) return false;
    std::string names;
    if (!ForeignTables(raw, names, why)) return false;
    if (!names.empty()) return Refuse(why, ForeignText(names));

    bool shortcuts = false, tasks = false;
    if (!IsTable(raw, "config_info", shortcuts, why) || !IsTable(raw, "timer_info", tasks, why)) return false;
    if (!shortcuts) return Refuse(why, "缺少数据表 config_info");
    if (!HasColumns(raw, "config_info", kShortcutColumns, why)) return false;
    // Start-up creates a missing timer_info, as it always has for files of
    // the first versions; one that is there must be the program's own.
    return !tasks || HasColumns(raw, "timer_info", kTaskColumns, why);
}

bool CountRows(const std::string& path, DataCounts& counts, std::string* why) {
    const Connection connection = OpenForReading(path, why);
    if (!connection) return false;
    bool tasks = false;
    DataCounts found;
    if (!Count(connection.get(), "config_info", found.shortcuts, why) ||
        !IsTable(connection.get(), "timer_info", tasks, why) ||
        (tasks && !Count(connection.get(), "timer_info", found.tasks, why)))
        return false;
    counts = found;
    return true;
}
