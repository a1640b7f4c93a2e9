#pragma once
// State shared by the HTTP transfers and their libcurl callbacks.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// How far one transfer may go. The defaults are the program's; tests shorten
// the waits.
struct TransferLimits {
    // A text answer is a few fields; an endless one must not fill memory.
    std::size_t textBytes = 64 * 1024;
    // An updater is a few megabytes; an endless download must not fill the
    // disk.
    std::int64_t downloadBytes = std::int64_t{64} << 20;
    // Connecting (TLS handshake included) to the length query's and the
    // download's server.
    long connectSeconds = 4;
    // The length query and the download fail when fewer than
    // stallBytesPerSecond arrive, on average, for stallSeconds.
    long stallSeconds = 20;
    long stallBytesPerSecond = 1024;
};

struct TransferState {
    bool verbose = false;  // trace traffic to standard output
    // Set by any thread: a running transfer stops at its next callback, and
    // one that starts later stops at its first. Nothing here clears it.
    std::atomic<bool> abort{false};
    std::string partFile;  // partial file of the running download
    // The system's error of the last download's failed step on its partial
    // file (0: none failed).
    unsigned long fileError = 0;
    std::function<void(double expected, double received)> progress;
    // A file of PEM certificates that replace the system's root store as the
    // roots an HTTPS server's chain must end in; empty: the system's.
    std::string caFile;
    TransferLimits limits;

    // Any thread: sets `abort` and wakes the transfers of this state that
    // wait on their servers, so a stalled one ends at once rather than at
    // libcurl's next progress call.
    void Abort();
    // The waits of the running transfers (libcurl multi handles), kept by
    // the transfers for Abort.
    std::mutex wakersMutex;
    std::vector<void*> wakers;
};
