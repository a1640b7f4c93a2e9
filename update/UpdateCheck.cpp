// Once per start: ask the update server for a newer updater, download and
// verify it, and start whatever verified updater is present.
#include <windows.h>

#include <algorithm>

#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "core/SystemCalls.h"
#include "update/Digest.h"
#include "update/Http.h"
#include "update/Signature.h"
#include "update/SignedFile.h"
#include "update/UpdateCheck.h"
#include "core/VersionReader.h"

namespace {

// Puts the verified download `fresh` in the place of `updater`. The updater
// it replaces stays as `previous` until the new one, in its place, verifies
// again; on any failure it is put back, so a working updater is never lost.
bool ReplaceUpdater(const std::string& updater, const std::string& fresh, const std::string& previous,
                    const std::vector<unsigned char>& key, std::int64_t maxBytes) {
    const bool hadOne = PathExists(updater);
    os::DeleteFileA(previous.c_str());  // a leftover of an interrupted replacement
    if (hadOne && !os::MoveFileExA(updater.c_str(), previous.c_str(), 0)) return false;
    auto putBack = [&] {
        if (hadOne) os::MoveFileExA(previous.c_str(), updater.c_str(), MOVEFILE_REPLACE_EXISTING);
    };
    if (!os::MoveFileExA(fresh.c_str(), updater.c_str(), 0)) {
        putBack();
        return false;
    }
    CVerifiedProgram placed;
    if (placed.Open(updater, key, maxBytes) != SignedFileStatus::Verified) {
        placed.Close();
        os::DeleteFileA(updater.c_str());
        putBack();
        return false;
    }
    placed.Close();
    os::DeleteFileA(previous.c_str());
    return true;
}

}  // namespace

int CheckUpdater(ISystemCalls& system, const std::string& updateServer, const std::string& directory,
                 TransferState& transfer) {
    // Without a directory the updater path would point at the drive's root.
    if (directory.empty()) return 0;
    const std::string updater = directory + "\\OrbUpdate.exe";
    // The download goes beside it, never over it: only a file that verifies
    // ever takes the updater's place.
    const std::string fresh = updater + ".new";
    const std::string previous = updater + ".old";
    const std::vector<unsigned char> key = BuiltInReleaseKey();
    const std::int64_t maxBytes = transfer.limits.downloadBytes;

    // An updater that does not verify counts as none, so the server offers
    // a signed one in its place.
    std::string version = "0";
    {
        CVerifiedProgram installed;
        if (installed.Open(updater, key, maxBytes) == SignedFileStatus::Verified) version = ReadProductVersion(updater);
    }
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
    if (GetField(answer, 1, '}') == "1") {
        // A download that broke off keeps its partial file to resume at the
        // next start; one that failed otherwise leaves nothing. Either way
        // the installed updater is untouched.
        const bool downloaded = DownloadFile(fresh, GetField(answer, 2, '}'), transfer);
        if (transfer.abort) return 0;
        std::string announced = GetField(answer, 3, '}');
        std::transform(announced.begin(), announced.end(), announced.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        if (downloaded) {
            // The digest only says the download arrived as announced; the
            // signature says it is ours. An empty digest means the file
            // could not be read; it must not pass for a match.
            const std::string actual = Md5OfFile(fresh);
            CVerifiedProgram candidate;
            const bool genuine = !actual.empty() && actual == announced &&
                                 candidate.Open(fresh, key, maxBytes) == SignedFileStatus::Verified;
            candidate.Close();
            if (genuine && ReplaceUpdater(updater, fresh, previous, key, maxBytes)) result = 1;
        }
        // Whatever was not taken goes: a file that fails either check is
        // never kept, let alone started.
        os::DeleteFileA(fresh.c_str());
    }

    // Held shared for reading only until it has started, so the program that
    // starts is the one that verified.
    CVerifiedProgram program;
    if (program.Open(updater, key, maxBytes) == SignedFileStatus::Verified) {
        // Whether the updater started is not this program's business; it
        // would only be tried again at the next start anyway.
        system.ShellExecute("open", updater, "-s", "", SW_SHOW);
    }
    return result;
}
