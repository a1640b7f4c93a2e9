#include "storage/ConfigStore.h"

#include <windows.h>
#include <objbase.h>

#include <charconv>
#include <functional>
#include <unordered_map>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "core/ProgramFiles.h"
#include "core/UniqueOwner.h"
#include "core/Win32Error.h"
#include "storage/Backup.h"
#include "storage/DatabaseCheck.h"
#include "storage/Settings.h"
#include "core/VersionReader.h"

using Corvane::Kernel::DB::CppSQLite3DB;
using Corvane::Kernel::DB::CppSQLite3Exception;
using Corvane::Kernel::DB::CppSQLite3Query;

namespace {


constexpr const char* kCreateShortcuts =
    "create table config_info (id INTEGER PRIMARY KEY AUTOINCREMENT,Name varchar(255),HotKeyName varchar(255),"
    "Mod varchar(50),VirtKey varchar(50),Execute varchar(255),Value varchar(255),Type varchar(255))";
constexpr const char* kCreateVersion = "create table config_version (version varchar(255))";
constexpr const char* kCreateTasks =
    "create table timer_info (id INTEGER PRIMARY KEY AUTOINCREMENT,Name varchar(255),Comments varchar(255),"
    "Execute varchar(255),Value varchar(50),Type varchar(50),Year varchar(255),Month varchar(255),"
    "Day varchar(255),Week varchar(255),ExactTime varchar(255),TimeType varchar(255),ModeType varchar(255))";
// How often each shortcut was started, by its row id in config_info, beside
// the original tables so that older copies read the file as before; made
// with the first count, so a start writes nothing into a file that needs
// nothing. The trigger deletes a count with its shortcut, also when another
// copy of the program deletes the row.
constexpr const char* kCreateUses =
    "create table if not exists shortcut_uses (ShortcutId INTEGER PRIMARY KEY, Uses INTEGER NOT NULL)";
constexpr const char* kCreateUsesTrigger =
    "create trigger if not exists shortcut_uses_gone after delete on config_info "
    "begin delete from shortcut_uses where ShortcutId = old.id; end";

// The one program a shortcut's hotkey is limited to, by the shortcut's row
// id, beside config_info so that an older program lists the row as before
// (and its hotkey acts everywhere there). Made with the first limited
// shortcut; the trigger deletes the limit with its row, also when another
// copy of the program deletes it.
constexpr const char* kCreatePrograms =
    "create table if not exists shortcut_program (ShortcutId INTEGER PRIMARY KEY, Program varchar(255) NOT NULL)";
constexpr const char* kCreateProgramsTrigger =
    "create trigger if not exists shortcut_program_gone after delete on config_info "
    "begin delete from shortcut_program where ShortcutId = old.id; end";

// The fields of interval tasks that have no column in timer_info, by the
// task's row id (AUTOINCREMENT never gives a deleted task's id again). An
// older program never reads it: it lists the task from timer_info alone.
// Made when the first interval task is written, so a file without one has
// the three tables it always had.
constexpr const char* kCreateIntervals =
    "create table if not exists timer_interval (id INTEGER PRIMARY KEY,Minutes INTEGER NOT NULL,LastTime varchar(255) NOT NULL,"
    "Workdays INTEGER NOT NULL)";

// The one-time reminders made from the tray's "稍后提醒我…", by row id:
// removed a day after they fell due unless the user edited them.
constexpr const char* kCreateQuickTimers = "create table if not exists timer_quick (id INTEGER PRIMARY KEY)";

// Texts that are plain ASCII read the same in UTF-8 and in code page 936,
// which spares the two conversions for most fields (digits, links, modes).
bool IsAscii(const char* text) {
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    return true;
}

std::string ToDatabase(const std::string& ansi) {
    return IsAscii(ansi.c_str()) ? std::string(ansi.c_str()) : AnsiToUtf8(ansi);
}

// A NULL column (ModeType of a task older than that column) reads as the
// empty text, which the program treats as "execute".
std::string FromDatabase(const char* utf8) {
    if (!utf8) return {};
    return IsAscii(utf8) ? std::string(utf8) : Utf8ToAnsi(utf8);
}

std::string Field(const CppSQLite3Query& query, int field) { return FromDatabase(query.FieldValue(field)); }

int Identifier(const CppSQLite3Query& query) {
    const char* text = query.FieldValue(0);
    int id = 0;
    if (text) std::from_chars(text, text + std::strlen(text), id);  // not a number: stays 0
    return id;
}

// What went wrong, for the user: SQLite's texts are English.
std::string DescribeFailure(const CppSQLite3Exception& e) { return SqliteCodeText(e.ErrorCode()); }

bool IsLockedOut(const CppSQLite3Exception& e) {
    const int code = e.ErrorCode() & 0xFF;
    return code == 5 /* SQLITE_BUSY */ || code == 6 /* SQLITE_LOCKED */;
}

// The columns of a table after its id, in the table's order, with the record
// field each one holds (the records' own text fields): rows are read,
// inserted and updated by these.
const auto& ColumnsOf(const ShortcutRecord&) { return kShortcutFields; }
const auto& ColumnsOf(const TimedTaskRecord&) { return kTimedTaskFields; }

// A row of "select *" (the id first, then the columns) into `record`.
template <class Record>
void ReadRecord(const CppSQLite3Query& query, Record& record) {
    record.id = Identifier(query);
    int field = 1;
    for (const auto& column : ColumnsOf(record)) record.*column.field = Field(query, field++);
}

// The columns but `skip` (may be null), each followed by `suffix`, joined by
// commas: "Name,HotKeyName" or "Name=?,HotKeyName=?".
template <class Record>
std::string ColumnList(const Record& record, const char* suffix, const char* skip = nullptr) {
    std::string list;
    for (const auto& column : ColumnsOf(record)) {
        if (skip && std::strcmp(column.name, skip) == 0) continue;
        list += (list.empty() ? "" : ",") + std::string(column.name) + suffix;
    }
    return list;
}

// The record's texts for those columns, as the database holds them.
template <class Record>
std::vector<std::string> ColumnValues(const Record& record, const char* skip = nullptr) {
    std::vector<std::string> values;
    for (const auto& column : ColumnsOf(record))
        if (!skip || std::strcmp(column.name, skip) != 0) values.push_back(ToDatabase(record.*column.field));
    return values;
}

// "insert into TABLE (every column) values(?,...)".
template <class Record>
std::string InsertStatement(const char* table, const Record& record) {
    std::string marks;
    for (size_t i = 0; i < std::size(ColumnsOf(record)); ++i) marks += i ? ",?" : "?";
    return std::string("insert into ") + table + " (" + ColumnList(record, "") + ") values(" + marks + ")";
}

// "update TABLE set every column but `skip` where id=?", or "where Name=?".
template <class Record>
std::string UpdateStatement(const char* table, const Record& record, const char* skip, bool byId) {
    return std::string("update ") + table + " set " + ColumnList(record, "=?", skip) +
           (byId ? " where id=?" : " where Name=?");
}

constexpr const char* kRowGone = "数据库中已没有这一条记录（可能已被其他程序删除）";

// Whether a new file can be made in `directory`, as SQLite must for the
// journal of every write. The probe file is gone again when its handle is.
bool DirectoryWritable(const std::string& directory) {
    const std::string probe = DatabaseFileIn(directory) + "-probe";
    const UniqueFile file(os::CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return static_cast<bool>(file);
}

// A name made by `nameFor` from the local time now (and a number, when
// that is taken) that no file has yet, for a file kept aside.
std::string UnusedName(const std::function<std::string(const std::string&)>& nameFor) {
    const std::string stamp = LocalTimestamp();
    std::string name = nameFor(stamp);
    for (int n = 2; PathExists(name) && n < 100; ++n) name = nameFor(stamp + "-" + std::to_string(n));
    return name;
}

// The four shapes of the data operations. Each catches the layer's
// exceptions itself and gives the operation's failure value.

// load: appends whole rows as they come, so an error in the middle keeps
// the rows read so far and adds no half-read one. 0 (with the reason in
// `failure`) when it ended early, so that the list is not shown as whole.
template <class Record>
int LoadAll(CppSQLite3DB& db, const char* sql, void (*read)(const CppSQLite3Query&, Record&),
            std::vector<Record>& into, std::string& failure) {
    try {
        CppSQLite3Query query = db.ExecuteQuery(sql);
        while (!query.IsEof()) {
            Record record;
            read(query, record);
            into.push_back(std::move(record));
            query.NextRow();
        }
        return 1;
    } catch (const CppSQLite3Exception& e) {
        failure = DescribeFailure(e);  // the list keeps what was read
        return 0;
    }
}

// A whole table read leaves its pages in the connection's cache, a second
// copy of every row that stays for the program's life: a load is rare, and
// the rows live on in the lists, so the cache is given back at once.
void ReleaseCache(CppSQLite3DB& db) {
    try {
        db.ExecuteStatement("pragma shrink_memory");
    } catch (const CppSQLite3Exception&) {
        // Only memory is at stake; the rows are read.
    }
}

// get: every row found overwrites the record, the last one wins; no row
// (or an error before the first) leaves it as it was.
template <class Record>
void GetLast(CppSQLite3DB& db, const char* sql, const std::string& name,
             void (*read)(const CppSQLite3Query&, Record&), Record& record) {
    try {
        CppSQLite3Query query = db.ExecuteQuery(sql, {ToDatabase(name)});
        while (!query.IsEof()) {
            Record found;
            read(query, found);
            record = std::move(found);
            query.NextRow();
        }
    } catch (const CppSQLite3Exception&) {
        // The record keeps the last row read, or what it had.
    }
}

// exists: 1 when a row matches exactly, 0 when none or on any error.
int Exists(CppSQLite3DB& db, const char* sql, const std::string& value, std::string& failure) {
    try {
        return db.ExecuteQuery(sql, {value}).IsEof() ? 0 : 1;
    } catch (const CppSQLite3Exception& e) {
        failure = DescribeFailure(e);
        return 0;
    }
}

}  // namespace

CConfigStore::CConfigStore() {
    // The shell's folder and file dialogs need COM on the main thread. Older
    // systems than Vista (major version 5 and lower) were left without it.
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version) && version.dwMajorVersion > 5) {
        // S_FALSE (already initialised on this thread) must be balanced too.
        comInitialised_ = SUCCEEDED(CoInitialize(nullptr));
    }
}

CConfigStore::~CConfigStore() {
    if (comInitialised_) CoUninitialize();
    // db closes itself as the last member to go; a close error is swallowed.
}

void CConfigStore::Initialise() { Initialise(GetAppDirectory()); }

void CConfigStore::Initialise(const std::string& directory) {
    initError_.clear();
    restoreError_.clear();
    startNotice_.clear();
    keptBeforeRestore_.clear();
    replacedVersion_.clear();
    ready_ = created_ = restored_ = false;
    guard_ = WriteGuard::Writable;
    try {
        db.Close();
    } catch (const CppSQLite3Exception& e) {
        initError_ = "无法关闭原来的配置数据库：" + DescribeFailure(e);
        return;
    }
    directory_ = directory;
    if (directory.empty()) {
        dbPath_.clear();
        initError_ = "找不到程序所在的文件夹，无法打开配置数据库。";
        return;
    }
    dbPath_ = DatabaseFileIn(directory);

    ApplyPendingRestore();

    // SQLite takes a missing or empty file for a new database; the user
    // must hear of either when data was there before.
    WIN32_FILE_ATTRIBUTE_DATA found{};
    const bool existed = GetFileAttributesExA(dbPath_.c_str(), GetFileExInfoStandard, &found) != 0;
    const bool empty = existed && found.nFileSizeHigh == 0 && found.nFileSizeLow == 0;

    // A damaged file, or another program's, is judged before anything can
    // write into it; it is then only read.
    if (existed && !empty) {
        std::string why;
        const FoundDatabase kind = JudgeDatabase(dbPath_, &why);
        if (kind == FoundDatabase::Damaged) return void(OpenGuarded(WriteGuard::Damaged, why));
        if (kind == FoundDatabase::Foreign) return void(OpenGuarded(WriteGuard::Foreign, why));
    }

    const std::string version = CurrentVersion();
    const char* stage = "打开";
    try {
        db.SetBusyTimeout(kBusyTimeoutMs);
        db.Open(AnsiToUtf8(dbPath_));
        stage = "建表";
        if (!db.TableExists("config_info")) db.ExecuteStatement(kCreateShortcuts);
        if (db.TableExists("timer_info")) {
            stage = "添加 ModeType 列";
            if (!TasksHaveModeType()) db.ExecuteStatement("alter table timer_info add ModeType varchar(255)");
        } else {
            db.ExecuteStatement(kCreateTasks);
        }
        stage = "记录版本";
        // The version is bound, never written into the statement, so no
        // version text can change what the statement does.
        const std::vector<std::string> values{ToDatabase(version)};
        if (!db.TableExists("config_version")) {
            db.ExecuteStatement(kCreateVersion);
            db.ExecuteStatement("insert into config_version (version) values(?)", values);
        } else if (const std::string stored = ReadStoredVersion(); stored != version) {
            // An emptied table gets its row back; otherwise every row is set.
            if (db.ExecuteStatement("update config_version set version = ?", values) == 0)
                db.ExecuteStatement("insert into config_version (version) values(?)", values);
            replacedVersion_ = stored;
        }
    } catch (const CppSQLite3Exception& e) {
        // Half-set-up tables are not to be written; every operation now
        // fails at once instead of waiting on a lock again.
        try {
            db.Close();
        } catch (const CppSQLite3Exception&) {
        }
        if (IsLockedOut(e))
            initError_ = "配置数据库 " + dbPath_ + " 正被另一个程序锁定，无法读取。请关闭该程序后重新启动本程序。";
        else
            initError_ = "配置数据库 " + dbPath_ + " 初始化失败（" + stage + "）：" + DescribeFailure(e);
        return;
    }
    ready_ = true;
    created_ = !existed || empty;
    if (created_) CheckFoundDatabase(existed, empty);
    // Reading may still work; the user must learn that changes will not be
    // kept before making them.
    if (db.IsReadOnly())
        initError_ = "配置数据库 " + dbPath_ + " 是只读的，所做的修改无法保存。";
    else if (!DirectoryWritable(directory))
        initError_ = "无法在文件夹 " + directory + " 中写入文件，所做的修改无法保存。";
}

bool CConfigStore::OpenGuarded(WriteGuard guard, const std::string& why) {
    try {
        db.SetBusyTimeout(kBusyTimeoutMs);
        db.OpenReadOnly(AnsiToUtf8(dbPath_));
    } catch (const CppSQLite3Exception& e) {
        initError_ = "配置数据库 " + dbPath_ + " 无法打开：" + DescribeFailure(e);
        return false;
    }
    guard_ = guard;
    ready_ = true;
    // A file cut inside a page or scribbled over still opens, and would
    // show blank or wrong rows without a word; another program's file would
    // get our tables added to it.
    const std::string what =
        guard == WriteGuard::Damaged
            ? "配置数据库 " + dbPath_ + " 已损坏：" + why + "。显示的快捷键和定时任务可能不全或有误。"
            : "配置数据库 " + dbPath_ + " " + why + "，可能是其他程序的文件。";
    startNotice_ = what + "\n\n为了不再改动这个文件，本程序只读取它，不向其中写入任何内容，所做的修改无法保存。" +
                   GoodBackupAdvice();
    return true;
}

void CConfigStore::CheckFoundDatabase(bool existed, bool empty) {
    std::string what;
    if (empty)
        what = "配置数据库 " + dbPath_ + " 是一个空文件（0 字节），已换成一个新的空数据库。";
    else if (!existed) {
        if (NewestGoodBackup(BackupDirectoryIn(directory_)).empty()) return;  // a first start: nothing was lost
        what = "找不到配置数据库 " + dbPath_ + "，已新建一个空数据库。";
    }
    startNotice_ = what + GoodBackupAdvice();
}

std::string CConfigStore::GoodBackupAdvice() const {
    const std::string newest = NewestGoodBackup(BackupDirectoryIn(directory_));
    return newest.empty() ? "\n\nbak 文件夹中没有完好的备份。"
                          : "\n\n最近一份完好的备份是：\n" + newest + "\n可以在“设置”中用“数据恢复”选择它。";
}

bool CConfigStore::HoldsTable(const char* table) {
    try {
        return db.TableExists(table);
    } catch (const CppSQLite3Exception&) {
        return true;  // the read itself then says what is wrong
    }
}

bool CConfigStore::StartEmpty(std::string* why) {
    if (guard_ == WriteGuard::Writable) {
        if (why) *why = "配置数据库可以正常使用，无需另起一个空数据库。";
        return false;
    }
    try {
        db.Close();
    } catch (const CppSQLite3Exception& e) {
        if (why) *why = "无法关闭配置数据库：" + DescribeFailure(e);
        return false;
    }
    const std::string kind = guard_ == WriteGuard::Damaged ? ".damaged-" : ".foreign-";
    const std::string aside = UnusedName([&](const std::string& stamp) { return dbPath_ + kind + stamp; });
    // The file keeps its bytes under the new name; its journal files go
    // along under the names SQLite looks for beside it, so nothing of it is
    // left to be played into the new database.
    if (!os::MoveFileExA(dbPath_.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const std::string reason = "无法将 " + dbPath_ + " 改名为 " + aside + "（" + LastErrorText() + "）";
        Initialise(directory_);  // back to reading it as it is
        if (why) *why = reason;
        return false;
    }
    std::string sideFailure;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string side = dbPath_ + suffix;
        if (PathExists(side) && !os::MoveFileExA(side.c_str(), (aside + suffix).c_str(), MOVEFILE_WRITE_THROUGH))
            sideFailure = "无法将 " + side + " 改名（" + LastErrorText() + "）";
    }
    if (!sideFailure.empty()) {
        // Put back together as it was, rather than a new database beside a
        // stranger's journal.
        os::MoveFileExA(aside.c_str(), dbPath_.c_str(), MOVEFILE_WRITE_THROUGH);
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (PathExists(aside + suffix)) os::MoveFileExA((aside + suffix).c_str(), (dbPath_ + suffix).c_str(), MOVEFILE_WRITE_THROUGH);
        Initialise(directory_);
        if (why) *why = sideFailure;
        return false;
    }
    Initialise(directory_);
    // The user chose this; a missing database needs no word now.
    startNotice_.clear();
    setAside_ = aside;
    if (!DatabaseReady() || guard_ != WriteGuard::Writable) {
        if (why) *why = InitialiseError().empty() ? "无法新建配置数据库。" : InitialiseError();
        return false;
    }
    return true;
}

void CConfigStore::ApplyPendingRestore() {
    const std::string pending = PendingRestoreFileIn(directory_);
    if (!PathExists(pending)) return;

    std::string why;
    if (!IsProgramDatabase(pending, &why)) {
        // Never let a wrong file replace working data; keep it for the user
        // to look at, under a name that is not tried again.
        const std::string aside = UnusedName([&](const std::string& stamp) { return pending + ".rejected-" + stamp; });
        restoreError_ = "待恢复的备份 " + pending + " 不是本程序的数据库（" + why + "），未恢复，原有数据保持不变。";
        if (os::MoveFileExA(pending.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH))
            restoreError_ += "该文件已改名为 " + aside + "。";
        else
            restoreError_ += "该文件无法改名（" + WindowsErrorText(GetLastError()) + "）。";
        return;
    }
    const auto refuse = [&](const std::string& reason) {
        restoreError_ = "无法恢复 " + pending + "：" + reason + "。原有数据保持不变，下次启动时再试。";
    };
    // The data about to be replaced is kept first: without that copy
    // nothing is replaced, so a restore can always be undone.
    if (PathExists(dbPath_) && !KeepReplacedDatabase(why)) return refuse("无法保存当前数据的副本（" + why + "）");
    // A journal or WAL beside config.db belongs to the data just kept. Gone
    // before the move, it can never be played back into the restored file,
    // whatever happens in between.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string side = dbPath_ + suffix;
        if (PathExists(side) && !os::DeleteFileA(side.c_str()))
            return refuse("无法删除 " + side + "（" + WindowsErrorText(GetLastError()) + "）");
    }
    if (!FlushFileToDisk(pending, &why)) return refuse("无法写入磁盘（" + why + "）");
    // One replacing move: either the restored file is config.db afterwards,
    // or the old one still is. The pending file then stays for the next start.
    if (!os::MoveFileExA(pending.c_str(), dbPath_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return refuse("无法替换配置数据库（" + WindowsErrorText(GetLastError()) + "）");
    restored_ = true;
}

bool CConfigStore::KeepReplacedDatabase(std::string& why) {
    // Opened once, SQLite plays the file's own hot journal back into it or
    // folds its WAL in, so the kept copy stands on its own. A damaged file,
    // or another program's, is kept exactly as it is instead.
    if (const FoundDatabase found = JudgeDatabase(dbPath_, nullptr);
        found != FoundDatabase::Damaged && found != FoundDatabase::Foreign) {
        CppSQLite3DB settle;
        settle.SetBusyTimeout(kBusyTimeoutMs);
        try {
            settle.Open(AnsiToUtf8(dbPath_));
            settle.ExecuteScalar("select count(*) from sqlite_master");
            settle.Close();
        } catch (const CppSQLite3Exception&) {
            // Kept as it is, with what is beside it below.
        }
    }
    const std::string bak = BackupDirectoryIn(directory_);
    os::CreateDirectoryA(bak.c_str(), nullptr);  // usually there; a failure shows in the copy
    const std::string kept =
        UnusedName([&](const std::string& stamp) { return BeforeRestoreFileIn(directory_, stamp); });
    if (!CopyFileSafely(dbPath_, kept, &why)) return false;
    // What SQLite could not settle stays paired with the copy, under the
    // names SQLite looks for beside it.
    for (const char* suffix : {"-journal", "-wal"}) {
        const std::string side = dbPath_ + suffix;
        if (PathExists(side) && !CopyFileSafely(side, kept + suffix, &why)) return false;
    }
    keptBeforeRestore_ = kept;
    return true;
}

bool CConfigStore::TasksHaveModeType() {
    CppSQLite3Query query = db.ExecuteQuery("select * from timer_info order by 1;");
    // SQLite's column names ignore letter case; a differently written
    // "modetype" is the same column and must not be added again.
    for (int field = 0; field < query.FieldCount(); ++field) {
        const char* name = query.FieldName(field);
        if (name && lstrcmpiA(name, "ModeType") == 0) return true;
    }
    return false;
}

std::string CConfigStore::ReadStoredVersion() {
    std::string version;
    CppSQLite3Query query = db.ExecuteQuery("select * from config_version");
    while (!query.IsEof()) {
        version = Field(query, 0);
        query.NextRow();
    }
    return version;
}

std::string CConfigStore::CurrentVersion() {
    const std::string directory = directory_.empty() ? GetAppDirectory() : directory_;
    return directory.empty() ? std::string() : ReadProductVersion(ProgramFiles{directory}.Program());
}

std::string CConfigStore::StoredVersion() {
    try {
        return ReadStoredVersion();
    } catch (const CppSQLite3Exception&) {
        return {};
    }
}

int CConfigStore::VersionChanged() { return StoredVersion() != CurrentVersion() ? 1 : 0; }

// ---- the shapes of the data operations ------------------------------------------

int CConfigStore::Change(const char* sql, const std::vector<std::string>& values, bool mustMatch) {
    if (guard_ != WriteGuard::Writable) {
        // The connection is read-only as well; this says why in words.
        lastFailure_ = guard_ == WriteGuard::Damaged ? "配置数据库已损坏，只能读取，修改无法保存"
                                                     : "配置数据库是其他程序的文件，只能读取，修改无法保存";
        return 0;
    }
    try {
        if (db.ExecuteStatement(sql, values) == 0 && mustMatch) {
            lastFailure_ = kRowGone;
            return 0;
        }
        return 1;
    } catch (const CppSQLite3Exception& e) {
        lastFailure_ = DescribeFailure(e);
        return 0;
    }
}

template <class Record>
int CConfigStore::UpdateChanged(const char* table, const Record& before, const Record& after) {
    std::string sql = std::string("update ") + table + " set ";
    std::vector<std::string> values;
    for (const auto& column : ColumnsOf(before)) {
        if (before.*column.field == after.*column.field) continue;
        sql += std::string(values.empty() ? "" : ",") + column.name + "=?";
        values.push_back(ToDatabase(after.*column.field));
    }
    const std::string id = std::to_string(before.id);
    if (values.empty()) {
        // Nothing to write; the row must still be there for the edit to hold.
        const std::string exists = std::string("select id from ") + table + " where id=?";
        if (Exists(db, exists.c_str(), id, lastFailure_)) return 1;
        if (lastFailure_.empty()) lastFailure_ = kRowGone;
        return 0;
    }
    sql += " where id=?";
    values.push_back(id);
    return Change(sql.c_str(), values, true);
}

// ---- shortcuts -------------------------------------------------------------

int CConfigStore::AddShortcut(ShortcutRecord record, int* id) {
    lastFailure_.clear();
    const auto add = [&] {
        const int added = Change(InsertStatement("config_info", record).c_str(), ColumnValues(record), true);
        if (!added) return 0;
        const int row = static_cast<int>(db.LastInsertRowId());
        if (!record.program.empty() && !WriteShortcutProgram(row, record.program)) return 0;
        if (id) *id = row;
        return 1;
    };
    // A row and its limit are written together or not at all (the
    // savepoint is the tasks' own, which nests as well).
    return record.program.empty() ? add() : InTaskSavepoint(add);
}

int CConfigStore::UpdateShortcut(ShortcutRecord record) {
    lastFailure_.clear();
    return InTaskSavepoint([&] {
        // The name is what finds the row without an id, so it is not written.
        std::vector<std::string> values = ColumnValues(record, "Name");
        const bool byId = record.id > 0;
        values.push_back(byId ? std::to_string(record.id) : ToDatabase(record.Name));
        if (!Change(UpdateStatement("config_info", record, "Name", byId).c_str(), values, true)) return 0;
        if (byId) return WriteShortcutProgram(record.id, record.program);
        std::vector<int> ids;
        for (CppSQLite3Query rows = db.ExecuteQuery("select id from config_info where Name=?", {ToDatabase(record.Name)});
             !rows.IsEof(); rows.NextRow())
            ids.push_back(Identifier(rows));
        int written = 1;
        for (const int row : ids) written &= WriteShortcutProgram(row, record.program);
        return written;
    });
}

int CConfigStore::UpdateShortcut(const ShortcutRecord& before, const ShortcutRecord& after) {
    lastFailure_.clear();
    if (before.program == after.program) return UpdateChanged("config_info", before, after);
    return InTaskSavepoint([&] {
        return UpdateChanged("config_info", before, after) && WriteShortcutProgram(before.id, after.program);
    });
}

int CConfigStore::WriteShortcutProgram(int id, const std::string& program) {
    if (program.empty()) {
        // A file that never held a limit needs no table for none.
        if (!HoldsTable("shortcut_program")) return 1;
        return Change("delete from shortcut_program where ShortcutId=?", {std::to_string(id)}, false);
    }
    if (!HoldsTable("shortcut_program") &&
        (!Change(kCreatePrograms, {}, false) || !Change(kCreateProgramsTrigger, {}, false)))
        return 0;
    return Change("insert or replace into shortcut_program (ShortcutId, Program) values(?, ?)",
                  {std::to_string(id), ToDatabase(program)}, true);
}

void CConfigStore::ReadShortcutPrograms(ShortcutList& shortcuts, std::size_t from) {
    if (from >= shortcuts.size() || !HoldsTable("shortcut_program")) return;
    try {
        std::unordered_map<int, std::string> programs;
        for (CppSQLite3Query query = db.ExecuteQuery("select ShortcutId, Program from shortcut_program");
             !query.IsEof(); query.NextRow())
            programs[Identifier(query)] = Field(query, 1);
        for (std::size_t i = from; i < shortcuts.size(); ++i)
            if (const auto found = programs.find(shortcuts[i].id); found != programs.end())
                shortcuts[i].program = found->second;
    } catch (const CppSQLite3Exception& e) {
        // The shortcuts still list; their hotkeys then act everywhere, as
        // in an older program.
        lastFailure_ = DescribeFailure(e);
    }
}

int CConfigStore::DeleteShortcut(const std::string& name) {
    lastFailure_.clear();
    return Change("delete from config_info where Name=?", {ToDatabase(name)}, false);
}

int CConfigStore::DeleteShortcut(int id) {
    lastFailure_.clear();
    return Change("delete from config_info where id=?", {std::to_string(id)}, false);
}

int CConfigStore::LoadShortcuts(ShortcutList& into) {
    lastFailure_.clear();
    // Another program's file need not hold our tables: it then holds none of our rows.
    if (guard_ != WriteGuard::Writable && !HoldsTable("config_info")) return 1;
    const std::size_t from = into.size();
    const int loaded = LoadAll(db, "select * from config_info", ReadRecord<ShortcutRecord>, into, lastFailure_);
    ReadShortcutPrograms(into, from);
    ReleaseCache(db);
    return loaded;
}

void CConfigStore::GetShortcut(const std::string& name, ShortcutRecord& record) {
    GetLast(db, "select * from config_info where Name=?", name, ReadRecord<ShortcutRecord>, record);
    ShortcutList found{record};
    ReadShortcutPrograms(found, 0);
    record = std::move(found.front());
}

int CConfigStore::ShortcutExists(const std::string& name) {
    lastFailure_.clear();
    return Exists(db, "select * from config_info where Name=?", ToDatabase(name), lastFailure_);
}

int CConfigStore::CountShortcutUse(int id) {
    lastFailure_.clear();
    if (!HoldsTable("shortcut_uses") && (!Change(kCreateUses, {}, false) || !Change(kCreateUsesTrigger, {}, false)))
        return 0;
    return Change("insert into shortcut_uses (ShortcutId, Uses) values(?, 1) "
                  "on conflict(ShortcutId) do update set Uses = Uses + 1",
                  {std::to_string(id)}, true);
}

int CConfigStore::LoadShortcutUses(std::unordered_map<int, unsigned>& into) {
    lastFailure_.clear();
    // A file without the table has counted nothing yet.
    if (!HoldsTable("shortcut_uses")) return 1;
    try {
        CppSQLite3Query query = db.ExecuteQuery("select ShortcutId, Uses from shortcut_uses");
        for (; !query.IsEof(); query.NextRow()) {
            const int uses = query.FieldInt(1);
            if (uses > 0) into[query.FieldInt(0)] = static_cast<unsigned>(uses);
        }
        return 1;
    } catch (const CppSQLite3Exception& e) {
        lastFailure_ = DescribeFailure(e);
        return 0;
    }
}

// ---- timed tasks -----------------------------------------------------------

// An interval task's row in timer_interval goes with its row in timer_info:
// both are written in one savepoint (which nests in a caller's transaction),
// so neither stays without the other.
int CConfigStore::InTaskSavepoint(const std::function<int()>& change) {
    if (guard_ != WriteGuard::Writable) return Change("", {}, false);  // refuses, and says why
    try {
        db.ExecuteStatement("savepoint timed_task");
        const int done = change();
        if (done) {
            db.ExecuteStatement("release timed_task");
            return 1;
        }
        const std::string failure = lastFailure_;  // what failed, not the undoing
        db.ExecuteStatement("rollback to timed_task");
        db.ExecuteStatement("release timed_task");
        lastFailure_ = failure;
        return 0;
    } catch (const CppSQLite3Exception& e) {
        if (lastFailure_.empty()) lastFailure_ = DescribeFailure(e);
        try {
            db.ExecuteStatement("rollback to timed_task");
            db.ExecuteStatement("release timed_task");
        } catch (const CppSQLite3Exception&) {
        }
        return 0;
    }
}

int CConfigStore::WriteSideFields(int id, const TimedTaskRecord& record) {
    if (!WriteQuickTimer(id, record)) return 0;
    if (record.TimeType != TimeType::Interval) {
        if (!HoldsTable("timer_interval")) return 1;
        return Change("delete from timer_interval where id=?", {std::to_string(id)}, false);
    }
    if (!Change(kCreateIntervals, {}, false)) return 0;
    const TaskInterval& interval = record.interval;
    return Change("insert or replace into timer_interval (id,Minutes,LastTime,Workdays) values(?,?,?,?)",
                  {std::to_string(id), std::to_string(interval.minutes), ToDatabase(interval.lastTime),
                   interval.workdays ? "1" : "0"},
                  true);
}

int CConfigStore::WriteQuickTimer(int id, const TimedTaskRecord& record) {
    if (!record.quickTimer) {
        if (!HoldsTable("timer_quick")) return 1;
        return Change("delete from timer_quick where id=?", {std::to_string(id)}, false);
    }
    return Change(kCreateQuickTimers, {}, false) &&
           Change("insert or replace into timer_quick (id) values(?)", {std::to_string(id)}, true);
}

int CConfigStore::ForgetSideFields(const char* where, const std::string& value) {
    if (HoldsTable("timer_quick") &&
        !Change((std::string("delete from timer_quick where ") + where).c_str(), {value}, false))
        return 0;
    if (!HoldsTable("timer_interval")) return 1;
    return Change((std::string("delete from timer_interval where ") + where).c_str(), {value}, false);
}

void CConfigStore::ReadSideFields(TimedTaskList& tasks, std::size_t from) {
    if (HoldsTable("timer_quick")) {
        try {
            std::unordered_map<int, bool> quick;
            for (CppSQLite3Query query = db.ExecuteQuery("select id from timer_quick"); !query.IsEof(); query.NextRow())
                quick[Identifier(query)] = true;
            for (std::size_t i = from; i < tasks.size(); ++i) tasks[i].quickTimer = quick.count(tasks[i].id) != 0;
        } catch (const CppSQLite3Exception& e) {
            lastFailure_ = DescribeFailure(e);  // kept, then: a day after it is not removed
        }
    }
    // A file without the table (none written yet) has no interval fields.
    if (!HoldsTable("timer_interval")) return;
    try {
        CppSQLite3Query query = db.ExecuteQuery("select id,Minutes,LastTime,Workdays from timer_interval");
        std::unordered_map<int, TaskInterval> intervals;
        while (!query.IsEof()) {
            TaskInterval interval;
            const char* minutes = query.FieldValue(1);
            if (minutes) std::from_chars(minutes, minutes + std::strlen(minutes), interval.minutes);
            interval.lastTime = Field(query, 2);
            const char* workdays = query.FieldValue(3);
            interval.workdays = workdays && std::strcmp(workdays, "0") != 0;
            intervals[Identifier(query)] = std::move(interval);
            query.NextRow();
        }
        for (std::size_t i = from; i < tasks.size(); ++i) {
            TimedTaskRecord& task = tasks[i];
            // A row whose type an older program changed keeps no interval.
            if (task.TimeType != TimeType::Interval) continue;
            if (const auto found = intervals.find(task.id); found != intervals.end()) task.interval = found->second;
        }
    } catch (const CppSQLite3Exception& e) {
        // The tasks still list; without their fields they never fire.
        lastFailure_ = DescribeFailure(e);
    }
}

int CConfigStore::AddTimedTask(TimedTaskRecord record, int* id) {
    lastFailure_.clear();
    int added = 0;
    return InTaskSavepoint([&] {
        added = Change(InsertStatement("timer_info", record).c_str(), ColumnValues(record), true);
        if (!added) return 0;
        const int row = static_cast<int>(db.LastInsertRowId());
        if ((record.TimeType == TimeType::Interval || record.quickTimer) && !WriteSideFields(row, record)) return 0;
        if (id) *id = row;
        return 1;
    });
}

int CConfigStore::UpdateTimedTask(TimedTaskRecord record) {
    lastFailure_.clear();
    return InTaskSavepoint([&] {
        // Name is set to its own value: a task keeps its name.
        std::vector<std::string> values = ColumnValues(record);
        const bool byId = record.id > 0;
        values.push_back(byId ? std::to_string(record.id) : ToDatabase(record.Name));
        if (!Change(UpdateStatement("timer_info", record, nullptr, byId).c_str(), values, true)) return 0;
        if (byId) return WriteSideFields(record.id, record);
        // Every row of the name is now of the record's type and interval.
        int written = 1;
        CppSQLite3Query rows = db.ExecuteQuery("select id from timer_info where Name=?", {ToDatabase(record.Name)});
        std::vector<int> ids;
        for (; !rows.IsEof(); rows.NextRow()) ids.push_back(Identifier(rows));
        for (const int row : ids) written &= WriteSideFields(row, record);
        return written;
    });
}

int CConfigStore::UpdateTimedTask(const TimedTaskRecord& before, const TimedTaskRecord& after) {
    lastFailure_.clear();
    return InTaskSavepoint([&] {
        if (!UpdateChanged("timer_info", before, after)) return 0;
        if (before.TimeType == after.TimeType && before.interval == after.interval &&
            before.quickTimer == after.quickTimer)
            return 1;
        return WriteSideFields(before.id, after);
    });
}

int CConfigStore::DeleteTimedTask(const std::string& name) {
    lastFailure_.clear();
    return InTaskSavepoint([&] {
        // The ids first, while their rows are there; the row first, so a
        // locked file fails at once.
        std::vector<std::string> ids;
        CppSQLite3Query rows = db.ExecuteQuery("select id from timer_info where Name=?", {ToDatabase(name)});
        for (; !rows.IsEof(); rows.NextRow()) ids.push_back(std::to_string(Identifier(rows)));
        if (!Change("delete from timer_info where Name=?", {ToDatabase(name)}, false)) return 0;
        for (const std::string& id : ids)
            if (!ForgetSideFields("id=?", id)) return 0;
        return 1;
    });
}

int CConfigStore::DeleteTimedTask(int id) {
    lastFailure_.clear();
    return InTaskSavepoint([&] {
        return Change("delete from timer_info where id=?", {std::to_string(id)}, false) &&
               ForgetSideFields("id=?", std::to_string(id));
    });
}

int CConfigStore::LoadTimedTasks(TimedTaskList& into) {
    lastFailure_.clear();
    if (guard_ != WriteGuard::Writable && !HoldsTable("timer_info")) return 1;
    const std::size_t from = into.size();
    const int loaded = LoadAll(db, "select * from timer_info", ReadRecord<TimedTaskRecord>, into, lastFailure_);
    ReadSideFields(into, from);
    ReleaseCache(db);
    return loaded;
}

void CConfigStore::GetTimedTask(const std::string& name, TimedTaskRecord& record) {
    TimedTaskList found;
    GetLast(db, "select * from timer_info where Name=?", name, ReadRecord<TimedTaskRecord>, record);
    found.push_back(record);
    ReadSideFields(found, 0);
    record = std::move(found.front());
}

int CConfigStore::TimedTaskExists(const std::string& name) {
    lastFailure_.clear();
    return Exists(db, "select * from timer_info where Name=?", ToDatabase(name), lastFailure_);
}
