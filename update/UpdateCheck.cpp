// Once per start: ask the update server for a newer updater, download and
// verify it, and start whatever verified updater is present.
#include <windows.h>

#include <algorithm>

#include "core/Helpers.h"
#include "core/SystemCalls.h"
#include "storage/ConfigStore.h"
#include "update/Digest.h"
#include "update/Http.h"
#include "update/ServerSettings.h"
#include "update/UpdateCheck.h"
#include "update/VersionReader.h"

int CConfigStore::CheckUpdater() {
    const ServerSettings settings = LoadServerSettings();
    transfer.caFile = settings.caFile;
    return CheckUpdater(RealSystemCalls(), settings.updateServer, GetAppDirectory());
}

int CConfigStore::CheckUpdater(ISystemCalls& system, const std::string& updateServer,
                               const std::string& directory) {
    return ::CheckUpdater(system, updateServer, directory, transfer);
}

int CheckUpdater(ISystemCalls& system, const std::string& updateServer, const std::string& directory,
                 TransferState& transfer) {
    // Without a directory the updater path would point at the drive's root.
    if (directory.empty()) return 0;
    const std::string updater = directory + "\\OrbUpdate.exe";

    const std::string version = PathExists(updater) ? ReadProductVersion(updater) : "0";
    const std::string url = updateServer + "/goto.php?ver=" + version + "&action=downupdate";

    // Only a whole answer with a success status is read: an error page, a
    // redirect or an answer cut off by a limit announces nothing, whatever
    // its body says.
    std::string answer;
    if (FetchText(url, transfer, answer) != 0) answer.clear();
    // Stopped (the program is ending): nothing is judged, removed or started.
    if (transfer.abort) return 0;
    answer = Utf8ToAnsi(answer);

    int result = 0;
    bool rejected = false;
    if (GetField(answer, 1, '}') == "1") {
        // Whether the download worked shows in the digest: a failed one
        // leaves the previous file, which does not match the new digest.
        DownloadFile(updater, GetField(answer, 2, '}'), transfer);
        // An interrupted download says nothing about the file already
        // there; the partial file stays for the next start to resume.
        if (transfer.abort) return 0;
        std::string announced = GetField(answer, 3, '}');
        std::transform(announced.begin(), announced.end(), announced.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        // An empty digest means the file could not be read (or is missing);
        // it must not pass as a match for an answer without a digest.
        const std::string actual = Md5OfFile(updater);
        if (!actual.empty() && actual == announced) {
            result = 1;
        } else {
            // A file that could not be removed (for example because it is
            // running) is still not trusted: it is never started below.
            rejected = true;
            DeleteFileA(updater.c_str());
        }
    }

    if (!rejected && PathExists(updater)) {
        // Whether the updater started is not this program's business; it
        // would only be tried again at the next start anyway.
        system.ShellExecute("open", updater, "-s", "", SW_SHOW);
    }
    return result;
}
