#include "storage/ConfigStore.h"

#include <windows.h>
#include <objbase.h>

#include <charconv>
#include <functional>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/Helpers.h"
#include "core/OsCalls.h"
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

constexpr const char* kProgramName = "Orbqikey.exe";

constexpr const char* kCreateShortcuts =
    "create table config_info (id INTEGER PRIMARY KEY AUTOINCREMENT,Name varchar(255),HotKeyName varchar(255),"
    "Mod varchar(50),VirtKey varchar(50),Execute varchar(255),Value varchar(255),Type varchar(255))";
constexpr const char* kCreateVersion = "create table config_version (version varchar(255))";
constexpr const char* kCreateTasks =
    "create table timer_info (id INTEGER PRIMARY KEY AUTOINCREMENT,Name varchar(255),Comments varchar(255),"
    "Execute varchar(255),Value varchar(50),Type varchar(50),Year varchar(255),Month varchar(255),"
    "Day varchar(255),Week varchar(255),ExactTime varchar(255),TimeType varchar(255),ModeType varchar(255))";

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
    std::string version = directory.empty() ? std::string() : ReadProductVersion(directory + "\\" + kProgramName);
    SetLastKnownProgramVersion(version);
    return version;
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
    const int added = Change(InsertStatement("config_info", record).c_str(), ColumnValues(record), true);
    if (added && id) *id = static_cast<int>(db.LastInsertRowId());
    return added;
}

int CConfigStore::UpdateShortcut(ShortcutRecord record) {
    lastFailure_.clear();
    // The name is what finds the row without an id, so it is not written.
    std::vector<std::string> values = ColumnValues(record, "Name");
    const bool byId = record.id > 0;
    values.push_back(byId ? std::to_string(record.id) : ToDatabase(record.Name));
    return Change(UpdateStatement("config_info", record, "Name", byId).c_str(), values, true);
}

int CConfigStore::UpdateShortcut(const ShortcutRecord& before, const ShortcutRecord& after) {
    lastFailure_.clear();
    return UpdateChanged("config_info", before, after);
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
    return LoadAll(db, "select * from config_info", ReadRecord<ShortcutRecord>, into, lastFailure_);
}

void CConfigStore::GetShortcut(const std::string& name, ShortcutRecord& record) {
    GetLast(db, "select * from config_info where Name=?", name, ReadRecord<ShortcutRecord>, record);
}

int CConfigStore::ShortcutExists(const std::string& name) {
    lastFailure_.clear();
    return Exists(db, "select * from config_info where Name=?", ToDatabase(name), lastFailure_);
}

// ---- timed tasks -----------------------------------------------------------

int CConfigStore::AddTimedTask(TimedTaskRecord record, int* id) {
    lastFailure_.clear();
    const int added = Change(InsertStatement("timer_info", record).c_str(), ColumnValues(record), true);
    if (added && id) *id = static_cast<int>(db.LastInsertRowId());
    return added;
}

int CConfigStore::UpdateTimedTask(TimedTaskRecord record) {
    lastFailure_.clear();
    // Name is set to its own value: a task keeps its name.
    std::vector<std::string> values = ColumnValues(record);
    const bool byId = record.id > 0;
    values.push_back(byId ? std::to_string(record.id) : ToDatabase(record.Name));
    return Change(UpdateStatement("timer_info", record, nullptr, byId).c_str(), values, true);
}

int CConfigStore::UpdateTimedTask(const TimedTaskRecord& before, const TimedTaskRecord& after) {
    lastFailure_.clear();
    return UpdateChanged("timer_info", before, after);
}

int CConfigStore::DeleteTimedTask(const std::string& name) {
    lastFailure_.clear();
    return Change("delete from timer_info where Name=?", {ToDatabase(name)}, false);
}

int CConfigStore::DeleteTimedTask(int id) {
    lastFailure_.clear();
    return Change("delete from timer_info where id=?", {std::to_string(id)}, false);
}

int CConfigStore::LoadTimedTasks(TimedTaskList& into) {
    lastFailure_.clear();
    if (guard_ != WriteGuard::Writable && !HoldsTable("timer_info")) return 1;
    return LoadAll(db, "select * from timer_info", ReadRecord<TimedTaskRecord>, into, lastFailure_);
}

void CConfigStore::GetTimedTask(const std::string& name, TimedTaskRecord& record) {
    GetLast(db, "select * from timer_info where Name=?", name, ReadRecord<TimedTaskRecord>, record);
}

int CConfigStore::TimedTaskExists(const std::string& name) {
    lastFailure_.clear();
    return Exists(db, "select * from timer_info where Name=?", ToDatabase(name), lastFailure_);
}
