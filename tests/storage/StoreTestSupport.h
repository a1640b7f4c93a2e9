#pragma once
// Shared by the store's tests: hand-made databases in the schemas this
// program has written over time, and a look at what a file really holds.
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "core/Records.h"
#include "storage/CppSQLite3.h"
#include "tests/driver/TempDir.h"

namespace storetest {

using Corvane::Kernel::DB::CppSQLite3DB;
using Corvane::Kernel::DB::CppSQLite3Query;

inline constexpr const char* kShortcutTable =
    "create table config_info (id INTEGER PRIMARY KEY AUTOINCREMENT,Name varchar(255),HotKeyName varchar(255),"
    "Mod varchar(50),VirtKey varchar(50),Execute varchar(255),Value varchar(255),Type varchar(255))";
inline constexpr const char* kTaskTable =
    "create table timer_info (id INTEGER PRIMARY KEY AUTOINCREMENT,Name varchar(255),Comments varchar(255),"
    "Execute varchar(255),Value varchar(50),Type varchar(50),Year varchar(255),Month varchar(255),"
    "Day varchar(255),Week varchar(255),ExactTime varchar(255),TimeType varchar(255),ModeType varchar(255))";
// timer_info as the first versions made it, before ModeType.
inline constexpr const char* kOldTaskTable =
    "create table timer_info (id INTEGER PRIMARY KEY AUTOINCREMENT,Name varchar(255),Comments varchar(255),"
    "Execute varchar(255),Value varchar(50),Type varchar(50),Year varchar(255),Month varchar(255),"
    "Day varchar(255),Week varchar(255),ExactTime varchar(255),TimeType varchar(255))";
inline constexpr const char* kVersionTable = "create table config_version (version varchar(255))";
// The side table of how often each shortcut was started.
inline constexpr const char* kShortcutUsesTable =
    "create table shortcut_uses (ShortcutId INTEGER PRIMARY KEY, Uses INTEGER NOT NULL)";

// The Windows path of a file in the build folder (a Unix path under Wine,
// reached through drive Z:).
inline std::string BuildFile(const std::string& relative) {
    std::string path = std::string(TIKORA_BUILD_DIR) + "/" + relative;
    if (path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Opens the database at the ANSI `path` with the access layer itself.
inline CppSQLite3DB OpenRaw(const std::string& path) {
    CppSQLite3DB db;
    db.Open(AnsiToUtf8(path));
    return db;
}

// Every row of `sql` as UTF-8 texts, SQL NULL as "NULL".
inline std::vector<std::vector<std::string>> Rows(CppSQLite3DB& db, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    CppSQLite3Query query = db.ExecuteQuery(sql);
    while (!query.IsEof()) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < query.FieldCount(); ++i) row.emplace_back(query.FieldValue(i) ? query.FieldValue(i) : "NULL");
        query.NextRow();
    }
    return rows;
}

// The column names of `table`, in order.
inline std::vector<std::string> Columns(CppSQLite3DB& db, const std::string& table) {
    std::vector<std::string> names;
    for (const auto& row : Rows(db, "pragma table_info(" + table + ")")) names.push_back(row[1]);
    return names;
}

// A shortcut and a task whose texts hold Chinese (ANSI), apostrophes and
// percent signs, the texts most likely to be mangled on the way.
inline ShortcutRecord TrickyShortcut(const std::string& name) {
    return {0, name, "Ctrl + Alt + N", "3", "78", "C:\\Program Files\\it's 100%\\记事本.exe", "%s 'quoted' 无",
            LinkType::File};
}
inline TimedTaskRecord TrickyTask(const std::string& name) {
    return {0,          name,          "该休息了，别忘了'喝水' 100%", "http://example.com/?a=1&b='2'", kNoParameters,
            LinkType::Web, "2024",     "12",
            "31",       "1,5",         "09:30:00",                   TimeType::Weekly,
            ModeType::ExecutePop};
}

// The bytes of another program's SQLite file: a table of notes with one
// row, and nothing of ours.
inline std::string ForeignDatabase() {
    testsupport::TempDir source("tikora-foreign");
    {
        CppSQLite3DB db = OpenRaw(source.File("notes.db"));
        db.ExecuteStatement("create table notes (id INTEGER PRIMARY KEY, body TEXT)");
        db.ExecuteStatement("insert into notes (body) values ('buy milk')");
    }
    return source.Read("notes.db");
}

}  // namespace storetest
