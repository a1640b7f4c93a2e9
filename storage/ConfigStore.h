#pragma once
// The one configuration store: the connection to "config.db" and the data
// operations on it. Every operation converts texts between the ANSI code
// page and UTF-8 at this border, catches the access layer's exceptions and
// returns its failure value; nothing here shows a message.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Records.h"
#include "storage/CppSQLite3.h"

class CConfigStore {
public:
    CConfigStore();
    ~CConfigStore();
    CConfigStore(const CConfigStore&) = delete;
    CConfigStore& operator=(const CConfigStore&) = delete;

    // Applies a pending "config.obbak", then opens, creates and migrates
    // "config.db" in `directory` (the application directory by default) and
    // records the program version.
    void Initialise();
    void Initialise(const std::string& directory);
    // Why Initialise could not open, create or migrate the database; empty
    // when it succeeded.
    const std::string& InitialiseError() const { return initError_; }
    // The database file Initialise worked on (ANSI).
    const std::string& DatabasePath() const { return dbPath_; }
    // Why a pending "config.obbak" was not applied by the last Initialise
    // (set aside as not a database of this program, or the replacing move
    // failed); empty when there was none or it was applied. The old data
    // is kept in either case.
    const std::string& RestoreError() const { return restoreError_; }
    // Whether the last Initialise opened, created and migrated the database
    // (it may still be read-only); false when InitialiseError says why not.
    bool DatabaseReady() const { return ready_; }
    // Whether the last Initialise made a new database because the file was
    // missing or empty.
    bool CreatedDatabase() const { return created_; }
    // Whether the last Initialise put a pending restore in place, and where
    // it kept the data that the restore replaced (empty when there was none).
    bool RestoredDatabase() const { return restored_; }
    const std::string& KeptBeforeRestore() const { return keptBeforeRestore_; }
    // What the user must learn about the database found at start, although
    // it opened: an empty file replaced by a new database, a missing one
    // where backups exist, or one that fails SQLite's quick check. It names
    // the newest good backup. Empty when there is nothing to tell.
    const std::string& StartNotice() const { return startNotice_; }
    // Whether the store may write the database it opened. A file that fails
    // its check, or holds tables of another program, is opened for reading
    // only: no data operation, state table, journal or backup writes into
    // it, each write fails (0) with LastFailure saying why, and StartNotice
    // tells the user once.
    enum class WriteGuard { Writable, Damaged, Foreign };
    WriteGuard Guard() const { return guard_; }
    // Sets a guarded database aside (config.db renamed to
    // config.db.damaged-YYYYMMDD-HHMMSS, or .foreign-, with its journal
    // files beside it under the same name) and initialises a new, empty
    // one. The file is never deleted. False with a reason in `why` (may be
    // null) when it could not be renamed (the store then stays as it was)
    // or the new database could not be made.
    bool StartEmpty(std::string* why);
    // Where StartEmpty put the file it set aside; empty before.
    const std::string& SetAside() const { return setAside_; }
    // Why the last failed data operation failed, in Chinese.
    const std::string& LastFailure() const { return lastFailure_; }
    // How long an operation on the main thread waits for another process's
    // lock before it fails: short, so a locked database is told at once
    // instead of freezing the window.
    static constexpr int kBusyTimeoutMs = 1500;

    // The product version of the program file beside the database (empty
    // without one), read afresh at each call.
    std::string CurrentVersion();
    std::string StoredVersion();
    int VersionChanged();
    // The version config_version held before the last Initialise recorded
    // this program's in its place; empty when it held this one already, or
    // none (a new database), or nothing was recorded.
    const std::string& ReplacedVersion() const { return replacedVersion_; }

    // Rows are addressed by their id: two names that read alike in the ANSI
    // code page (characters outside it read as "?") are still two rows.
    //
    // Add: `id` (may be null) receives the new row's id.
    int AddShortcut(ShortcutRecord record, int* id = nullptr);
    // Writes every field to the row `record.id` (by Name for a record
    // without an id). 0 when no row matched.
    int UpdateShortcut(ShortcutRecord record);
    // Writes only the fields in which `after` differs from `before`, to the
    // row `before.id`, so that text this program cannot show stays as it is
    // stored. 0 when that row is gone.
    int UpdateShortcut(const ShortcutRecord& before, const ShortcutRecord& after);
    int DeleteShortcut(const std::string& name);
    // Deletes the row `id`; 1 also when no such row is left, 0 on an error.
    int DeleteShortcut(int id);
    // Appends every stored shortcut to `into`. 0 when reading stopped
    // early: `into` then holds only the rows read before.
    int LoadShortcuts(ShortcutList& into);
    void GetShortcut(const std::string& name, ShortcutRecord& record);
    int ShortcutExists(const std::string& name);
    // One more start of the shortcut of row `id` (by its hotkey or from the
    // launcher box). A count goes with its shortcut's row.
    int CountShortcutUse(int id);
    // Every count kept, row id -> times started, into `into`. 0 when the
    // counts could not be read (`into` then holds those read before).
    int LoadShortcutUses(std::unordered_map<int, unsigned>& into);

    int AddTimedTask(TimedTaskRecord record, int* id = nullptr);
    int UpdateTimedTask(TimedTaskRecord record);
    int UpdateTimedTask(const TimedTaskRecord& before, const TimedTaskRecord& after);
    int DeleteTimedTask(const std::string& name);
    int DeleteTimedTask(int id);
    int LoadTimedTasks(TimedTaskList& into);
    void GetTimedTask(const std::string& name, TimedTaskRecord& record);
    int TimedTaskExists(const std::string& name);

    Corvane::Kernel::DB::CppSQLite3DB db;

private:
    void ApplyPendingRestore();
    bool KeepReplacedDatabase(std::string& why);
    void CheckFoundDatabase(bool existed, bool empty);
    bool OpenGuarded(WriteGuard guard, const std::string& why);
    std::string GoodBackupAdvice() const;
    bool HoldsTable(const char* table);
    int Change(const char* sql, const std::vector<std::string>& values, bool mustMatch);
    template <class Record>
    int UpdateChanged(const char* table, const Record& before, const Record& after);
    bool TasksHaveModeType();
    int InTaskSavepoint(const std::function<int()>& change);
    // The fields of timed tasks kept beside timer_info (interval, quick
    // timer), written, removed and read (into the tasks from position `from` on).
    int WriteSideFields(int id, const TimedTaskRecord& record);
    int ForgetSideFields(const char* where, const std::string& value);
    int WriteQuickTimer(int id, const TimedTaskRecord& record);
    void ReadSideFields(TimedTaskList& tasks, std::size_t from);
    // A shortcut's program limit (ShortcutRecord::program), written (empty:
    // removed) and read into the shortcuts from position `from` on.
    int WriteShortcutProgram(int id, const std::string& program);
    void ReadShortcutPrograms(ShortcutList& shortcuts, std::size_t from);
    std::string ReadStoredVersion();  // throws, unlike StoredVersion

    std::string directory_;
    std::string dbPath_;
    std::string initError_;
    std::string restoreError_;
    std::string startNotice_;
    std::string keptBeforeRestore_;
    std::string replacedVersion_;
    std::string lastFailure_;
    std::string setAside_;
    WriteGuard guard_ = WriteGuard::Writable;
    bool ready_ = false;
    bool created_ = false;
    bool restored_ = false;
    bool comInitialised_ = false;
};
