#pragma once
// State shared by the HTTP transfers and their libcurl callbacks.
#include <atomic>
#include <functional>
#include <string>

struct TransferState {
    bool verbose = false;  // trace traffic to standard output
    // Set by any thread: a running transfer stops at its next callback, and
    // one that starts later stops at its first. Nothing here clears it.
    std::atomic<bool> abort{false};
    std::string partFile;  // partial file of the running download
    std::function<void(double expected, double received)> progress;
};
