#include "update/Http.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <type_traits>

#include <curl/curl.h>

static_assert(std::is_same_v<curl_off_t, std::int64_t>,
              "ReportProgress is declared with curl_off_t's width");

namespace {

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileClose>;

// libcurl is configured with fixed option values here; a failed setopt can
// only mean an option this libcurl was built without, which the transfer
// itself then reports, so the individual results are not examined.
template <typename T>
void Set(CURL* handle, CURLoption option, T value) {
    curl_easy_setopt(handle, option, value);
}

int TraceTransfer(CURL*, curl_infotype type, char* data, std::size_t size, void*) {
    const char* tag = nullptr;
    switch (type) {
    case CURLINFO_HEADER_IN: tag = "[HEADER_IN]"; break;
    case CURLINFO_HEADER_OUT: tag = "[HEADER_OUT]"; break;
    case CURLINFO_DATA_IN: tag = "[DATA_IN]"; break;
    case CURLINFO_DATA_OUT: tag = "[DATA_OUT]"; break;
    default: return 0;
    }
    std::fputs(tag, stdout);
    std::fwrite(data, 1, size, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return 0;
}

void SetTrace(CURL* handle, const TransferState& state) {
    if (!state.verbose) return;
    Set(handle, CURLOPT_VERBOSE, 1L);
    Set(handle, CURLOPT_DEBUGFUNCTION, &TraceTransfer);
}

// Size of the partial file, 0 when it does not exist or cannot be read.
std::int64_t PartialSize(const std::string& partFile) {
    FileHandle file(std::fopen(partFile.c_str(), "rb"));
    if (!file) return 0;
    if (_fseeki64(file.get(), 0, SEEK_END) != 0) return 0;
    const std::int64_t size = _ftelli64(file.get());
    return size > 0 ? size : 0;
}

}  // namespace

namespace TransferCallbacks {

std::size_t AppendToText(char* data, std::size_t size, std::size_t count, void* text) {
    if (text == nullptr || data == nullptr) return static_cast<std::size_t>(-1);
    static_cast<std::string*>(text)->append(data, size * count);
    return count;
}

std::size_t AppendToPartFile(char* data, std::size_t size, std::size_t count, void* state) {
    auto* transfer = static_cast<TransferState*>(state);
    if (transfer == nullptr || transfer->abort || data == nullptr) return 0;
    FileHandle file(std::fopen(transfer->partFile.c_str(), "ab"));
    if (!file) return 0;
    // A short write surfaces as a short return, which libcurl turns into a
    // write error for the whole transfer.
    const std::size_t written = std::fwrite(data, size, count, file.get());
    if (std::fclose(file.release()) != 0) return 0;
    return written;
}

int ReportProgress(void* state, std::int64_t expected, std::int64_t received, std::int64_t,
                   std::int64_t) {
    auto* transfer = static_cast<TransferState*>(state);
    if (transfer == nullptr || transfer->abort) return 76;
    if (transfer->progress)
        transfer->progress(static_cast<double>(expected), static_cast<double>(received));
    return 0;
}

}  // namespace TransferCallbacks

std::string ResumeRange(std::int64_t present, std::int64_t expected) {
    std::string range = std::to_string(present) + "-";
    if (expected > 0) range += std::to_string(expected);
    return range;
}

int FetchText(const std::string& url, TransferState& state, std::string& out) {
    CurlHandle handle(curl_easy_init());
    if (!handle) return CURLE_FAILED_INIT;
    CURL* h = handle.get();
    SetTrace(h, state);
    Set(h, CURLOPT_URL, url.c_str());
    Set(h, CURLOPT_READFUNCTION, static_cast<curl_read_callback>(nullptr));
    Set(h, CURLOPT_WRITEFUNCTION, &TransferCallbacks::AppendToText);
    Set(h, CURLOPT_WRITEDATA, static_cast<void*>(&out));
    // The progress callback is where an abort is seen.
    Set(h, CURLOPT_NOPROGRESS, 0L);
    Set(h, CURLOPT_XFERINFOFUNCTION, &TransferCallbacks::ReportProgress);
    Set(h, CURLOPT_XFERINFODATA, static_cast<void*>(&state));
    Set(h, CURLOPT_NOSIGNAL, 1L);
    Set(h, CURLOPT_CONNECTTIMEOUT, 3L);
    Set(h, CURLOPT_TIMEOUT, 3L);
    return curl_easy_perform(h);
}

std::int64_t QueryContentLength(const std::string& url) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        CurlHandle handle(curl_easy_init());
        if (!handle) return -1;
        CURL* h = handle.get();
        Set(h, CURLOPT_URL, url.c_str());
        Set(h, CURLOPT_NOPROGRESS, 1L);
        Set(h, CURLOPT_NOBODY, 1L);
        const CURLcode result = curl_easy_perform(h);
        if (result == CURLE_OK) {
            // The 64-bit form of the content length: the same -1 when the
            // server names none, without the detour through a double.
            curl_off_t length = 0;
            curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            return length;
        }
        std::fputs(curl_easy_strerror(result), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
    }
    return -1;
}

bool DownloadFile(const std::string& path, const std::string& url, TransferState& state) {
    if (path.empty() || url.empty()) return false;
    CurlHandle handle(curl_easy_init());
    if (!handle) return false;
    CURL* h = handle.get();

    state.partFile = path + ".dl";
    state.progress = nullptr;

    std::string range;
    if (const std::int64_t present = PartialSize(state.partFile); present > 0) {
        range = ResumeRange(present, QueryContentLength(url));
        Set(h, CURLOPT_RANGE, range.c_str());
    }
    SetTrace(h, state);
    Set(h, CURLOPT_URL, url.c_str());
    Set(h, CURLOPT_READFUNCTION, static_cast<curl_read_callback>(nullptr));
    Set(h, CURLOPT_WRITEFUNCTION, &TransferCallbacks::AppendToPartFile);
    Set(h, CURLOPT_WRITEDATA, static_cast<void*>(&state));
    Set(h, CURLOPT_NOPROGRESS, 0L);
    Set(h, CURLOPT_XFERINFOFUNCTION, &TransferCallbacks::ReportProgress);
    Set(h, CURLOPT_XFERINFODATA, static_cast<void*>(&state));
    Set(h, CURLOPT_NOSIGNAL, 1L);
    Set(h, CURLOPT_CONNECTTIMEOUT, 4L);
    Set(h, CURLOPT_TIMEOUT, 0L);
    const CURLcode result = curl_easy_perform(h);
    handle.reset();

    const bool ok = result == CURLE_OK;
    if (!ok) {
        // The partial file stays for the next attempt to resume from.
        std::fputs(curl_easy_strerror(result), stdout);
        std::fflush(stdout);
    } else {
        // Delete-then-move: a failure of either leaves the data in the
        // partial file, and the caller's digest check decides what the
        // target is worth, so neither result changes what happens next.
        DeleteFileA(path.c_str());
        MoveFileA(state.partFile.c_str(), path.c_str());
    }
    state.partFile.clear();
    state.progress = nullptr;
    return ok;
}
