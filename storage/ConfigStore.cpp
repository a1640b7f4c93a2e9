#include "storage/ConfigStore.h"

#include <windows.h>
#include <objbase.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "storage/DatabaseCheck.h"
#include "update/VersionReader.h"

using Corvane::Kernel::DB::CppSQLite3DB;
using Corvane::Kernel::DB::CppSQLite3Exception;
using Corvane::Kernel::DB::CppSQLite3Query;

namespace {

constexpr const char* kDatabaseName = "config.db";
constexpr const char* kPendingRestoreName = "config.obbak";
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

void ReadShortcut(const CppSQLite3Query& query, ShortcutRecord& record) {
    record.id = Identifier(query);
    record.Name = Field(query, 1);
    record.HotKeyName = Field(query, 2);
    record.Mod = Field(query, 3);
    record.VirtKey = Field(query, 4);
    record.Execute = Field(query, 5);
    record.Value = Field(query, 6);
    record.Type = Field(query, 7);
}

void ReadTimedTask(const CppSQLite3Query& query, TimedTaskRecord& record) {
    record.id = Identifier(query);
    record.Name = Field(query, 1);
    record.Comments = Field(query, 2);
    record.Execute = Field(query, 3);
    record.Value = Field(query, 4);
    record.Type = Field(query, 5);
    record.Year = Field(query, 6);
    record.Month = Field(query, 7);
    record.Day = Field(query, 8);
    record.Week = Field(query, 9);
    record.ExactTime = Field(query, 10);
    record.TimeType = Field(query, 11);
    record.ModeType = Field(query, 12);
}

std::string DescribeFailure(const CppSQLite3Exception& e) {
    return FromDatabase(e.ErrorMessage() ? e.ErrorMessage() : "");
}

// "YYYYmmdd-HHMMSS" of the local time, for names of set-aside files.
std::string Timestamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

// Whether a new file can be made in `directory`, as SQLite must for the
// journal of every write. The probe file is gone again when its handle is.
bool DirectoryWritable(const std::string& directory) {
    const std::string probe = directory + "\\config.db-probe";
    HANDLE file = os::CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// The four shapes of the data operations. Each catches the layer's
// exceptions itself and gives the operation's failure value.

// add, update, delete: 1, or 0 on any error.
int Change(CppSQLite3DB& db, const char* sql, const std::vector<std::string>& values) {
    try {
        db.ExecuteStatement(sql, values);
        return 1;
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

// load: appends whole rows as they come, so an error in the middle keeps
// the rows read so far and adds no half-read one.
template <class Record>
void LoadAll(CppSQLite3DB& db, const char* sql, void (*read)(const CppSQLite3Query&, Record&),
             std::vector<Record>& into) {
    try {
        CppSQLite3Query query = db.ExecuteQuery(sql);
        while (!query.IsEof()) {
            Record record;
            read(query, record);
            into.push_back(std::move(record));
            query.NextRow();
        }
    } catch (const CppSQLite3Exception&) {
        // The list keeps what was read.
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
int Exists(CppSQLite3DB& db, const char* sql, const std::string& name) {
    try {
        return db.ExecuteQuery(sql, {ToDatabase(name)}).IsEof() ? 0 : 1;
    } catch (const CppSQLite3Exception&) {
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
    dbPath_ = directory + "\\" + kDatabaseName;

    ApplyPendingRestore();

    const std::string version = CurrentVersion();
    const char* stage = "打开";
    try {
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
        } else if (ReadStoredVersion() != version) {
            // An emptied table gets its row back; otherwise every row is set.
            if (db.ExecuteStatement("update config_version set version = ?", values) == 0)
                db.ExecuteStatement("insert into config_version (version) values(?)", values);
        }
    } catch (const CppSQLite3Exception& e) {
        initError_ = "配置数据库 " + dbPath_ + " 初始化失败（" + stage + "）：" + DescribeFailure(e);
        return;
    }
    // Reading may still work; the user must learn that changes will not be
    // kept before making them.
    if (db.IsReadOnly())
        initError_ = "配置数据库 " + dbPath_ + " 是只读的，所做的修改无法保存。";
    else if (!DirectoryWritable(directory))
        initError_ = "无法在文件夹 " + directory + " 中写入文件，所做的修改无法保存。";
}

void CConfigStore::ApplyPendingRestore() {
    const std::string pending = directory_ + "\\" + kPendingRestoreName;
    if (!PathExists(pending)) return;

    std::string why;
    if (!IsProgramDatabase(pending, &why)) {
        // Never let a wrong file replace working data; keep it for the user
        // to look at, under a name that is not tried again.
        std::string aside = pending + ".rejected-" + Timestamp();
        for (int n = 2; PathExists(aside) && n < 100; ++n) aside = pending + ".rejected-" + Timestamp() + "-" + std::to_string(n);
        restoreError_ = "待恢复的备份 " + pending + " 不是本程序的数据库（" + why + "），未恢复，原有数据保持不变。";
        if (os::MoveFileExA(pending.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH))
            restoreError_ += "该文件已改名为 " + aside + "。";
        else
            restoreError_ += "该文件无法改名（错误 " + std::to_string(GetLastError()) + "）。";
        return;
    }

    // One replacing move: either the restored file is config.db afterwards,
    // or the old one still is. The pending file then stays for the next start.
    if (!os::MoveFileExA(pending.c_str(), dbPath_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        restoreError_ = "无法用 " + pending + " 替换配置数据库（错误 " + std::to_string(GetLastError()) +
                        "），原有数据保持不变，下次启动时再试。";
        return;
    }
    // A journal left by the replaced file would be played back into the
    // restored one and damage it. Missing files are the normal case here.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) os::DeleteFileA((dbPath_ + suffix).c_str());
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

// ---- shortcuts -------------------------------------------------------------

int CConfigStore::AddShortcut(ShortcutRecord record) {
    return Change(db, "insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type) values(?,?,?,?,?,?,?)",
                  {ToDatabase(record.Name), ToDatabase(record.HotKeyName), ToDatabase(record.Mod),
                   ToDatabase(record.VirtKey), ToDatabase(record.Execute), ToDatabase(record.Value),
                   ToDatabase(record.Type)});
}

int CConfigStore::UpdateShortcut(ShortcutRecord record) {
    return Change(db, "update config_info set HotKeyName=?,Mod=?,VirtKey=?,Execute=?,Value=?,Type=? where Name=?",
                  {ToDatabase(record.HotKeyName), ToDatabase(record.Mod), ToDatabase(record.VirtKey),
                   ToDatabase(record.Execute), ToDatabase(record.Value), ToDatabase(record.Type),
                   ToDatabase(record.Name)});
}

int CConfigStore::DeleteShortcut(const std::string& name) {
    return Change(db, "delete from config_info where Name=?", {ToDatabase(name)});
}

void CConfigStore::LoadShortcuts(ShortcutList& into) { LoadAll(db, "select * from config_info", ReadShortcut, into); }

void CConfigStore::GetShortcut(const std::string& name, ShortcutRecord& record) {
    GetLast(db, "select * from config_info where Name=?", name, ReadShortcut, record);
}

int CConfigStore::ShortcutExists(const std::string& name) {
    return Exists(db, "select * from config_info where Name=?", name);
}

// ---- timed tasks -----------------------------------------------------------

int CConfigStore::AddTimedTask(TimedTaskRecord record) {
    return Change(db,
                  "insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType,"
                  "ModeType) values(?,?,?,?,?,?,?,?,?,?,?,?)",
                  {ToDatabase(record.Name), ToDatabase(record.Comments), ToDatabase(record.Execute),
                   ToDatabase(record.Value), ToDatabase(record.Type), ToDatabase(record.Year), ToDatabase(record.Month),
                   ToDatabase(record.Day), ToDatabase(record.Week), ToDatabase(record.ExactTime),
                   ToDatabase(record.TimeType), ToDatabase(record.ModeType)});
}

int CConfigStore::UpdateTimedTask(TimedTaskRecord record) {
    // Name is set to its own value: a task keeps its name.
    const std::string name = ToDatabase(record.Name);
    return Change(db,
                  "update timer_info set Name=?,Comments=?,Execute=?,Value=?,Type=?,Year=?,Month=?,Day=?,Week=?,"
                  "ExactTime=?,TimeType=?,ModeType=? where Name=?",
                  {name, ToDatabase(record.Comments), ToDatabase(record.Execute), ToDatabase(record.Value),
                   ToDatabase(record.Type), ToDatabase(record.Year), ToDatabase(record.Month), ToDatabase(record.Day),
                   ToDatabase(record.Week), ToDatabase(record.ExactTime), ToDatabase(record.TimeType),
                   ToDatabase(record.ModeType), name});
}

int CConfigStore::DeleteTimedTask(const std::string& name) {
    return Change(db, "delete from timer_info where Name=?", {ToDatabase(name)});
}

void CConfigStore::LoadTimedTasks(TimedTaskList& into) { LoadAll(db, "select * from timer_info", ReadTimedTask, into); }

void CConfigStore::GetTimedTask(const std::string& name, TimedTaskRecord& record) {
    GetLast(db, "select * from timer_info where Name=?", name, ReadTimedTask, record);
}

int CConfigStore::TimedTaskExists(const std::string& name) {
    return Exists(db, "select * from timer_info where Name=?", name);
}
