#pragma once
// What OrbUpdate.exe does, apart from its window and its command line.
//
// The check (started by Tikora with "-s" at every start): ask the update
// server for the newest release, accept it only when its signature holds for
// the built-in key, it is newer than the installed Orbqikey.exe and not the
// one the user skipped, and its installer downloads complete with the
// announced size and SHA-256; then ask the user once.
//
// The installation (after "立即更新", from a copy of the updater outside the
// program's folder, so that the installer can replace OrbUpdate.exe too):
// check all of it again, quit the running Tikora, back the program's files
// up, run the installer silently into the same folder, and start Tikora again
// as it was. Any failure puts the backed-up files back and says why.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DataPlaces.h"
#include "core/ProductName.h"
#include "core/ProgramFiles.h"
#include "update/ServerSettings.h"
#include "updater/Release.h"

// Why a check or an installation ended; the log's first word for each.
enum class UpdateOutcome {
    NoRelease,      // "[fetch]" the server gave no manifest
    BadManifest,    // "[format]"
    BadSignature,   // "[signature]"
    NotNewer,       // "[not-newer]"
    Skipped,        // "[skipped]"
    DownloadFailed, // "[download]"
    WrongSize,      // "[size]"
    WrongDigest,    // "[sha256]"
    BadAuthenticode, // "[authenticode]" a signed release's installer without a trusted Authenticode signature
    Later,          // "[later]"
    SkipChosen,     // "[skip]"
    InstallStarted, // "[install-started]" the copy that installs runs
    Updated,        // "[updated]"
    InstallFailed,  // "[install-failed]"
    InstallCancelled, // "[install-cancelled]" the user ended the running installer
    NoProgram,      // "[no-program]" no readable Orbqikey.exe beside the updater
    PortableByHand, // "[portable-by-hand]" a portable copy, and the release has no zip
};
const char* OutcomeTag(UpdateOutcome outcome);

enum class OfferChoice { UpdateNow, Later, Skip };

// What a signed manifest means for this installation, before any download.
enum class ReleaseFit { Newer, NotNewer, Skipped };
ReleaseFit FitOfRelease(const ReleaseManifest& manifest, const ReleaseVersion& installed,
                        const std::string& skippedVersion);

// Whether the file at `path` is the announced installer: empty when it is,
// otherwise the reason. `outcome` gets WrongSize or WrongDigest, or
// BadAuthenticode when the manifest says the release is signed with
// Authenticode and Windows does not trust the installer's signature.
std::string CheckInstallerFile(const std::string& path, const ReleaseManifest& manifest, UpdateOutcome& outcome);

// How many runs' logs are kept: OrbUpdate.log and the older ones before it.
constexpr int kKeptUpdateLogs = 5;

// Where one run works. Every path is ANSI and without a trailing backslash.
struct UpdaterPlaces {
    std::string appDir;   // Orbqikey.exe, config.ini, OrbUpdate.log
    std::string workDir;  // the downloaded installer, the manifest, the backup
    std::string Program() const { return ProgramFiles{appDir}.Program(); }
    std::string Settings() const { return SettingsFileIn(appDir); }
    // This run's log (0), or the log of the run `age` runs before it:
    // OrbUpdate.log, OrbUpdate.1.log, ...
    std::string Log(int age = 0) const {
        return appDir + "\\OrbUpdate" + (age > 0 ? "." + std::to_string(age) : std::string()) + ".log";
    }
    std::string ManifestCopy() const { return workDir + "\\release.txt"; }
    std::string InstallCopy() const { return workDir + "\\OrbUpdate-install.exe"; }
    std::string Installer(const ReleaseManifest& m) const {
        return workDir + "\\" TIKORA_PRODUCT_NAME "-" + FormatVersion(m.version) + "-setup.exe";
    }
    std::string PortableZip(const ReleaseManifest& m) const {
        return workDir + "\\" TIKORA_PRODUCT_NAME "-" + FormatVersion(m.version) + "-portable.zip";
    }
};

// Whether the copy in `appDir` was installed: the Uninstall entry "Tikora"
// of this user names its folder. A portable copy is updated from the zip,
// never by the installer, which would register it.
bool IsInstalledCopy(const std::string& appDir);
// The places for a program folder: the work folder is "TikoraUpdate" in the
// user's temporary folder.
UpdaterPlaces PlacesFor(const std::string& appDir);

// How the wait for the running installer ended.
enum class InstallerWait { Ended, TimedOut, Cancelled };

// What the two runs need from the user: a question, a message, and a notice
// while the installer runs.
struct UpdaterUser {
    std::function<OfferChoice(const ReleaseManifest&)> ask;
    std::function<void(const std::string& message)> tell;  // ANSI
    // Waits up to `waitMs` for the installer `process` (a HANDLE) to end,
    // showing that it runs and letting the user cancel it. Null: waits
    // without showing anything.
    std::function<InstallerWait(void* process, unsigned long waitMs, const std::string& version)> watchInstaller;
};

// One run's report, kept in OrbUpdate.log beside the program, in UTF-8. Each
// check starts a new one and keeps the logs of the kKeptUpdateLogs - 1 runs
// before it (OrbUpdate.1.log the latest of them); the installation appends
// to the log of the check that started it.
class UpdateLog {
public:
    UpdateLog(const UpdaterPlaces& places, bool fresh);
    void Write(UpdateOutcome outcome, const std::string& text) const;  // ANSI text
    void Note(const std::string& text) const;                          // ANSI text

private:
    std::string path_;
};

// What a test puts in place of fixed parts of the installation.
struct InstallationSeams {
    // The key the release must verify with; empty: BuiltInReleaseKey().
    std::vector<unsigned char> releaseKey;
    // Called after the installer was checked and before it is started.
    std::function<void(const std::string& installer)> beforeInstallerStarts;
    // Whether the copy in the folder was installed; null: IsInstalledCopy.
    std::function<bool(const std::string& appDir)> installedCopy;
};

// The check, against the update server of `settings` and with its roots of
// trust. `interactive` (started by hand, without "-s") also tells the user
// when there is nothing to install. `offerSkipped` (asked for in Tikora's
// about box) offers a release the user skipped again.
UpdateOutcome RunUpdateCheck(const UpdaterPlaces& places, const ServerSettings& settings, bool interactive,
                             const UpdaterUser& user, bool offerSkipped = false);
// The installation of the release in places.ManifestCopy(). The installer
// is held open, so that nobody can change, replace or delete it, from its
// check until it has ended: what runs is what was checked.
UpdateOutcome RunInstallation(const UpdaterPlaces& places, const UpdaterUser& user,
                              const InstallationSeams& seams = {});
