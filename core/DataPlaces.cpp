#include "core/DataPlaces.h"

#include "core/CrashReport.h"
#include "core/ProgramLog.h"
#include "core/RotatingLog.h"

namespace {
std::string In(const std::string& directory, const char* name) { return directory + "\\" + name; }

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string> MakeUserDataNames() {
    const std::string database = kDatabaseFileName;
    const std::string restore = kPendingRestoreFileName;
    const std::string queue = kStatisticsQueueFileName;
    std::vector<std::string> names{database,
                                   database + "-journal",
                                   database + "-wal",
                                   database + "-shm",
                                   database + "-probe",
                                   kSettingsFileName,
                                   restore,
                                   restore + ".part",
                                   kHolidayCalendarFileName,
                                   kBackupFolderName,
                                   queue,
                                   queue + ".new",
                                   kReportAttachmentsFolderName};
    // The program's log and the files it rotates into (see CRotatingLog).
    const std::string log = kProgramLogName;
    names.push_back(log + ".log");
    for (int age = 1; age < CRotatingLog::Limits{}.files; ++age) names.push_back(log + "." + std::to_string(age) + ".log");
    names.push_back(kCrashFolderName);
    return names;
}
}  // namespace

std::string DataPlaces::Database() const { return In(directory, kDatabaseFileName); }
std::string DataPlaces::Settings() const { return In(directory, kSettingsFileName); }
std::string DataPlaces::Backups() const { return In(directory, kBackupFolderName); }
std::string DataPlaces::PendingRestore() const { return In(directory, kPendingRestoreFileName); }
std::string DataPlaces::HolidayCalendar() const { return In(directory, kHolidayCalendarFileName); }
std::string DataPlaces::StatisticsQueue() const { return In(directory, kStatisticsQueueFileName); }
std::string DataPlaces::ReportAttachments() const { return In(directory, kReportAttachmentsFolderName); }

const std::vector<std::string>& DataPlaces::UserDataNames() {
    static const std::vector<std::string> names = MakeUserDataNames();
    return names;
}

bool DataPlaces::IsUserData(const std::string& name) {
    const std::string lower = LowerAscii(name);
    for (const std::string& user : UserDataNames())
        if (lower == LowerAscii(user)) return true;
    return false;
}
