// OrbUpdate.exe: Tikora's updater.
//
//   OrbUpdate.exe -s              the check Tikora starts at every start; says
//                                 nothing unless it has a release to offer or
//                                 an update the user chose went wrong
//   OrbUpdate.exe                 the same check, started by hand: it also says
//                                 why there is nothing to install
//   OrbUpdate.exe -c              the check asked for in Tikora's about box: as
//                                 -s, but a release the user skipped is
//                                 offered again; Tikora reads the outcome
//                                 from OrbUpdate.log and says it
//   OrbUpdate.exe -install DIR    (its own copy, after "立即更新") installs the
//                                 checked release into the program folder DIR
//
// Exit code 0 when nothing went wrong, 1 for a refused release, 2 for a
// failure, 3 for a command line it does not know.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "core/Helpers.h"
#include "core/ProductName.h"
#include "core/UniqueOwner.h"
#include "update/ServerSettings.h"
#include "updater/OfferDialog.h"
#include "updater/Updater.h"

namespace {

// One updater at a time for this user: Tikora starts a check at every start,
// and two would ask the same question twice or download into the same file.
constexpr const char* kUpdaterMutex = TIKORA_PRODUCT_NAME "_OrbUpdate";

// Takes the updater's mutex, waiting up to `waitMs` for a run that ends.
// False when another run keeps it.
bool TakeTurn(UniqueHandle& mutex, DWORD waitMs) {
    mutex.reset(CreateMutexA(nullptr, FALSE, kUpdaterMutex));
    if (!mutex) return true;  // without the mutex nothing is shared either
    const DWORD waited = WaitForSingleObject(mutex.get(), waitMs);
    return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

int ExitCodeOf(UpdateOutcome outcome) {
    switch (outcome) {
    case UpdateOutcome::BadManifest:
    case UpdateOutcome::BadSignature:
    case UpdateOutcome::WrongSize:
    case UpdateOutcome::WrongDigest:
    case UpdateOutcome::BadAuthenticode: return 1;
    case UpdateOutcome::NoRelease:
    case UpdateOutcome::DownloadFailed:
    case UpdateOutcome::InstallFailed:
    case UpdateOutcome::NoProgram: return 2;
    default: return 0;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::vector<std::string> args = CommandLineWords(CP_ACP);

    const UpdaterUser user{AskAboutRelease, TellUser, WatchInstaller};
    UniqueHandle turn;
    if (args.size() == 2 && args[0] == "-install") {
        std::string appDir = args[1];
        while (!appDir.empty() && appDir.back() == '\\') appDir.pop_back();
        if (appDir.empty()) return 3;
        // The check that started this copy ends right after starting it.
        if (!TakeTurn(turn, 30000)) return 2;
        return ExitCodeOf(RunInstallation(PlacesFor(appDir), user));
    }
    if (args.size() > 1 || (args.size() == 1 && args[0] != "-s" && args[0] != "-c")) return 3;
    // Another check or installation runs: it does what this one would.
    if (!TakeTurn(turn, 0)) return 0;

    const std::string appDir = GetAppDirectory();
    if (appDir.empty()) return 2;
    const bool interactive = args.empty();
    const UpdaterPlaces places = PlacesFor(appDir);
    const bool offerSkipped = args.size() == 1 && args[0] == "-c";
    return ExitCodeOf(RunUpdateCheck(places, LoadServerSettings(places.Settings()), interactive, user, offerSkipped));
}
