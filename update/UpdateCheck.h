#pragma once
// The once-per-start update check: ask the update server for a newer
// updater, download and verify it, and start whatever verified updater is
// present. Only an updater signed for the built-in release key is taken or
// started (update/SignedFile.h). Returns 1 when a new updater was downloaded
// and verified.
// `transfer` is the only state it shares; its abort stops the check's
// transfers, and then nothing new is started.
#include <string>

#include "update/Transfer.h"

class ISystemCalls;

int CheckUpdater(ISystemCalls& system, const std::string& updateServer, const std::string& directory,
                 TransferState& transfer);
