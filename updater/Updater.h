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
    Later,          // "[later]"
    SkipChosen,     // "[skip]"
    InstallStarted, // "[install-started]" the copy that installs runs
    Updated,        // "[updated]"
    InstallFailed,  // "[install-failed]"
    NoProgram,      // "[no-program]" no readable Orbqikey.exe beside the updater
};
const char* OutcomeTag(UpdateOutcome outcome);

enum class OfferChoice { UpdateNow, Later, Skip };

// What a signed manifest means for this installation, before any download.
enum class ReleaseFit { Newer, NotNewer, Skipped };
ReleaseFit FitOfRelease(const ReleaseManifest& manifest, const ReleaseVersion& installed,
                        const std::string& skippedVersion);

// Whether the file at `path` is the announced installer: empty when it is,
// otherwise the reason. `outcome` gets WrongSize or WrongDigest.
std::string CheckInstallerFile(const std::string& path, const ReleaseManifest& manifest, UpdateOutcome& outcome);

// Where one run works. Every path is ANSI and without a trailing backslash.
struct UpdaterPlaces {
    std::string appDir;   // Orbqikey.exe, config.ini, OrbUpdate.log
    std::string workDir;  // the downloaded installer, the manifest, the backup
    std::string Program() const { return appDir + "\\Orbqikey.exe"; }
    std::string Settings() const { return appDir + "\\config.ini"; }
    std::string Log() const { return appDir + "\\OrbUpdate.log"; }
    std::string ManifestCopy() const { return workDir + "\\release.txt"; }
    std::string InstallCopy() const { return workDir + "\\OrbUpdate-install.exe"; }
    std::string Installer(const ReleaseManifest& m) const {
        return workDir + "\\Tikora-" + FormatVersion(m.version) + "-setup.exe";
    }
};
// The places for a program folder: the work folder is "TikoraUpdate" in the
// user's temporary folder.
UpdaterPlaces PlacesFor(const std::string& appDir);

// What the two runs need from the user: a question and a message.
struct UpdaterUser {
    std::function<OfferChoice(const ReleaseManifest&)> ask;
    std::function<void(const std::string& message)> tell;  // ANSI
};

// One run's report, kept in OrbUpdate.log beside the program (each check
// starts it afresh; the installation appends). Lines are ANSI.
class UpdateLog {
public:
    UpdateLog(std::string path, bool fresh);
    void Write(UpdateOutcome outcome, const std::string& text) const;
    void Note(const std::string& text) const;

private:
    std::string path_;
};

// The check, against the update server of `settings` and with its roots of
// trust. `interactive` (started by hand, without "-s") also tells the user
// when there is nothing to install.
UpdateOutcome RunUpdateCheck(const UpdaterPlaces& places, const ServerSettings& settings, bool interactive,
                             const UpdaterUser& user);
// The installation of the release in places.ManifestCopy().
UpdateOutcome RunInstallation(const UpdaterPlaces& places, const UpdaterUser& user);
