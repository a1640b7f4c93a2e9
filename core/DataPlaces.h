#pragma once
// Where the program keeps the user's data: every file and folder of theirs
// beside the executable, by name and by path. The store, the settings, the
// backups, the updater, the statistics program and the installer's list of
// kept files (packaging/Tikora.nsi, compared by a test) all take them from
// here, so an update or an uninstall never forgets one.
#include <string>
#include <vector>

inline constexpr char kDatabaseFileName[] = "config.db";
inline constexpr char kSettingsFileName[] = "config.ini";
inline constexpr char kBackupFolderName[] = "bak";
// A restore waiting for the next start, which swaps it in.
inline constexpr char kPendingRestoreFileName[] = "config.obbak";
// An imported holiday calendar, read when the scheduler starts.
inline constexpr char kHolidayCalendarFileName[] = "holidays.ics";
// Usage reports not sent yet, the user's feedback among them.
inline constexpr char kStatisticsQueueFileName[] = "Orbstatistics.queue";
// What a feedback carries beside its text (the log, a crash report): handed
// from the program to the statistics program, then kept by the report's id
// until it is sent with it.
inline constexpr char kReportAttachmentsFolderName[] = "Orbstatistics.attachments";

struct DataPlaces {
    std::string directory;  // the program's folder, without a trailing backslash

    std::string Database() const;         // directory\config.db
    std::string Settings() const;         // directory\config.ini
    std::string Backups() const;          // directory\bak
    std::string PendingRestore() const;   // directory\config.obbak
    std::string HolidayCalendar() const;  // directory\holidays.ics
    std::string StatisticsQueue() const;  // directory\Orbstatistics.queue
    std::string ReportAttachments() const;  // directory\Orbstatistics.attachments

    // The names in the program's folder that are the user's data, folders
    // (bak, crash) among them: the database with SQLite's side files and the
    // store's probe, the settings, a restore waiting (also half copied), the
    // holiday calendar, the backups, the unsent reports, the program's log
    // and its crash reports. An update never backs them up, puts them back
    // or unpacks over them; an uninstall keeps them unless told otherwise.
    static const std::vector<std::string>& UserDataNames();
    // Whether `name` (a bare file name) is one of them, ignoring the case of
    // ASCII letters as Windows does.
    static bool IsUserData(const std::string& name);
};

// The same places by the folder alone, as the store's callers name them.
inline std::string DatabaseFileIn(const std::string& directory) { return DataPlaces{directory}.Database(); }
inline std::string SettingsFileIn(const std::string& directory) { return DataPlaces{directory}.Settings(); }
inline std::string BackupDirectoryIn(const std::string& directory) { return DataPlaces{directory}.Backups(); }
inline std::string PendingRestoreFileIn(const std::string& directory) {
    return DataPlaces{directory}.PendingRestore();
}
