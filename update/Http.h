#pragma once
// The three kinds of transfer the update check needs, each on its own libcurl
// easy handle that lives only for that one call: a small text answer into
// memory, the length of a remote file, and a resumable download to disk.
// Diagnostics go to standard output; nothing here shows anything to the user.
//
// Every transfer:
//   - checks an HTTPS server's certificate chain against the trusted roots
//     (update/TrustedRoots.h; state.caFile or the system's root store) and
//     its name against the URL's host, and refuses it otherwise (60). Without
//     roots to check against, HTTPS is refused (77), never run unchecked;
//   - speaks only HTTP and HTTPS, follows no redirect and sends no user agent;
//   - counts only an answer with a success status (2xx). Any other status,
//     an unfollowed redirect included, fails the transfer with 22 and keeps
//     none of its body;
//   - stops at its next callback once state.abort is set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/UniqueOwner.h"
#include "update/Transfer.h"

// Result codes beyond libcurl's own transfer errors.
constexpr int kTransferFailedInit = 2;       // no easy handle (CURLE_FAILED_INIT)
constexpr int kTransferBadStatus = 22;       // not a 2xx answer (CURLE_HTTP_RETURNED_ERROR)
constexpr int kTransferTooLarge = 63;        // over its size limit (CURLE_FILESIZE_EXCEEDED)
constexpr int kTransferPeerUnverified = 60;  // certificate refused (CURLE_PEER_FAILED_VERIFICATION)
constexpr int kTransferNoRoots = 77;         // no trusted roots for HTTPS (CURLE_SSL_CACERT_BADFILE)
constexpr int kTransferFileFailed = 23;      // partial file not opened or written (CURLE_WRITE_ERROR)

// Appends the body of `url` to `out` and returns the libcurl result code (0 on
// success). The body is kept as far as it arrived even when the code reports
// a failure, but never beyond state.limits.textBytes (an answer that goes on
// fails with 63) and never the body of a failed status. Bounded by 3-second
// limits.
int FetchText(const std::string& url, TransferState& state, std::string& out);

// Posts `body` (of type `contentType`) to `url` and appends the answer to
// `out`, with FetchText's limits, rules and result codes: only a 2xx answer
// counts as received.
int PostText(const std::string& url, const std::string& body, const std::string& contentType,
             TransferState& state, std::string& out);

// The length a header-only request for `url` reports, or -1 when the server
// gives none, answers with a failed status, or three attempts failed. Each
// attempt is bounded by state.limits' connect and stall limits.
std::int64_t QueryContentLength(const std::string& url, TransferState& state);
std::int64_t QueryContentLength(const std::string& url);

// Downloads `url` into `path` + ".dl", resuming what an earlier attempt left
// there, and moves it onto `path` only when the transfer succeeded. The
// partial file stays for the next attempt only when the transfer broke off
// (network, time limit, abort); it is removed when the server answered with a
// failed status, the file grew beyond state.limits.downloadBytes or it could
// not be opened or written (a full disk: 23, with the system's error in
// state.fileError). The partial file is opened once for the transfer, and
// written out whole and closed before it takes `path`'s place. A partial
// file the server cannot resume (416: it is already as long as the file, or
// longer) is discarded and the file fetched once more from its start.
// `result`, when given, receives the transfer's result code (0 on success),
// so a caller can tell a refused size (63) from a transfer that broke off.
bool DownloadFile(const std::string& path, const std::string& url, TransferState& state, int* result = nullptr);

// The range asked for when `present` bytes of a file are already on disk and
// the server announced `expected` bytes (-1 or 0: unknown), e.g. "1000-5000"
// or "1000-".
std::string ResumeRange(std::int64_t present, std::int64_t expected);

// The callbacks handed to libcurl; visible so their refusal rules can be
// exercised without a server.
namespace TransferCallbacks {

// What every body passes before any of it is kept: an answer with a success
// status, and no more bytes in all than the limit.
class BodyGate {
public:
    // `handle` is the easy handle whose status is read (none: not checked);
    // `already` counts bytes kept before this transfer (a resumed file).
    BodyGate(void* handle, std::int64_t limit, std::int64_t already = 0)
        : handle_(handle), limit_(limit), kept_(already) {}

    // True when `bytes` more may be kept; false refuses them, and the
    // callback then fails the transfer.
    bool Admit(std::size_t bytes);
    // The status of the answer (0 before one arrived or without a handle).
    long Status() const;
    // The result of the whole transfer, given libcurl's: a refused status
    // or size in place of the write error it caused, and a failed status
    // also when the answer had no body to refuse.
    int Outcome(int curlResult) const;
    bool StatusRefused() const { return statusRefused_; }
    bool TooLarge() const { return tooLarge_; }

private:
    void* handle_;
    std::int64_t limit_;
    std::int64_t kept_;
    bool statusRefused_ = false;
    bool tooLarge_ = false;
};

struct TextSink {
    BodyGate gate;
    std::string* text = nullptr;
};

// The partial file of one transfer, opened at its first chunk and kept open
// to the transfer's end. A failed step leaves `failed` set and the system's
// error in state->fileError.
struct FileSink {
    BodyGate gate;
    TransferState* state = nullptr;
    // Write from the start, over whatever the file held; else append.
    bool fromStart = false;
    UniqueFile file;
    // Received, not yet written: written out at kPartFileBufferBytes and at
    // the transfer's end (WritePending).
    std::vector<char> pending;
    bool failed = false;
};

constexpr std::size_t kPartFileBufferBytes = 1 << 20;

// Write function of FetchText: appends the chunk to sink->text.
std::size_t AppendToText(char* data, std::size_t size, std::size_t count, void* sink);
// Write function of DownloadFile: appends the chunk to sink->state->partFile.
std::size_t AppendToPartFile(char* data, std::size_t size, std::size_t count, void* sink);
// Writes what the sink holds to its file; false when the file failed.
bool WritePending(FileSink& sink);
// Marks the partial file's step that just failed, with the system's error;
// 0, the write function's refusal.
std::size_t PartFileFailed(FileSink& sink);
// Transfer-information function of DownloadFile (data: the TransferState):
// 76 (abort) when the state is missing or abort is set, else reports
// progress to the hook.
int ReportProgress(void* state, std::int64_t expected, std::int64_t received, std::int64_t,
                   std::int64_t);

}  // namespace TransferCallbacks
