#pragma once
// Backups of the user's data: byte-for-byte copies of "config.db" under the
// extension ".obbak". A restore never touches the open database; it stages
// the chosen file as "config.obbak", which the next start swaps in.
#include <ctime>
#include <string>

#include "core/DataPlaces.h"

// "ob_%Y%m%d" for `localDate`: the stem of a day's backup name, and the
// default name the save dialogs offer.
std::string BackupStem(const std::tm& localDate);
// The stem for today's local date.
std::string TodayBackupStem();

// Files of the application directory `directory` (no trailing backslash);
// the database, the backup folder and the pending restore are DataPlaces'.
// directory\bak\ob_YYYYMMDD.obbak for `localDate`.
std::string AutoBackupFileIn(const std::string& directory, const std::tm& localDate);

// directory\bak\before-restore-`stamp`.obbak: where a start that applies
// a restore keeps the data it replaces. `stamp` is "YYYYMMDD-HHMMSS".
std::string BeforeRestoreFileIn(const std::string& directory, const std::string& stamp);
// "YYYYMMDD-HHMMSS" of the local time now, for names of kept files.
std::string LocalTimestamp();

// Writes the file's data through to the disk (FlushFileBuffers), so that a
// rename that follows never puts an empty or partial file in place after a
// crash. False with a reason in `why` (may be null).
bool FlushFileToDisk(const std::string& path, std::string* why);

// Copies `from` over `to` through a temporary file beside `to`, flushed to
// the disk before it takes the final name, so that a failed copy or a crash
// never leaves a truncated file under that name. False with a reason in
// `why` (may be null) when the copy failed; `to` is then as it was.
bool CopyFileSafely(const std::string& from, const std::string& to, std::string* why);

// The newest file under `backupDirectory` (*.obbak, by the time it was
// last written) that passes the check a restore makes; empty when none.
std::string NewestGoodBackup(const std::string& backupDirectory);

// What an automatic backup did.
struct AutoBackupOutcome {
    enum Kind {
        Written,  // `target` now holds a copy of the database
        Skipped,  // the database was not fit to replace `target`; it is unchanged
        Failed,   // the copy could not be written; `target` is unchanged
    } kind = Skipped;
    std::string why;  // for Skipped and Failed, in Chinese
};
// Copies `database` over the day's backup `target`, unless that could put
// worse data in place of good: a database that fails the restore check, or
// one that holds no rows while `target` holds some, is not copied.
AutoBackupOutcome WriteAutoBackup(const std::string& database, const std::string& target);

// The question a restore or an import asks before anything changes: what
// the chosen file holds, what the current data holds, and where the
// current data will be kept.
std::string RestoreQuestion(const std::string& chosenFile, const std::string& currentDatabase);

// Stages `chosen` as the pending restore `pending`, after checking that it
// is one of the program's databases. False with a reason in `why` when it is
// refused or cannot be copied; `pending` is then untouched.
bool StageRestore(const std::string& chosen, const std::string& pending, std::string* why);

// Starts the program's own executable again: normal priority, shown
// normally, no arguments (so it comes up visible). True when it started.
bool RelaunchSelf();
