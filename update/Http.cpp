#include "update/Http.h"

#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <wincrypt.h>
#define SECURITY_WIN32
#include <security.h>
#include <schannel.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <type_traits>

#include <curl/curl.h>

#include "core/OsCalls.h"
#include "core/UniqueOwner.h"
#include "update/TrustedRoots.h"

static_assert(std::is_same_v<curl_off_t, std::int64_t>,
              "ReportProgress is declared with curl_off_t's width");
static_assert(kTransferFailedInit == CURLE_FAILED_INIT && kTransferBadStatus == CURLE_HTTP_RETURNED_ERROR &&
                  kTransferTooLarge == CURLE_FILESIZE_EXCEEDED &&
                  kTransferPeerUnverified == CURLE_PEER_FAILED_VERIFICATION &&
                  kTransferNoRoots == CURLE_SSL_CACERT_BADFILE,
              "the named result codes are libcurl's");

namespace {

// The receive buffer of a download, the largest libcurl took before 7.88
// (CURL_MAX_READ_SIZE): a read of the socket takes up to this much, against
// 16 KiB by default.
constexpr long kDownloadBufferBytes = 512 * 1024;

struct CurlTraits {
    using Handle = CURL*;
    static CURL* none() { return nullptr; }
    static void free(CURL* handle) { curl_easy_cleanup(handle); }
};
using CurlHandle = UniqueOwner<CurlTraits>;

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

struct CurlUrlTraits {
    using Handle = CURLU*;
    static CURLU* none() { return nullptr; }
    static void free(CURLU* url) { curl_url_cleanup(url); }
};
using UrlHandle = UniqueOwner<CurlUrlTraits>;

struct CurlTextTraits {
    using Handle = char*;
    static char* none() { return nullptr; }
    static void free(char* text) { curl_free(text); }
};
using CurlText = UniqueOwner<CurlTextTraits>;

struct CertificateTraits {
    using Handle = PCCERT_CONTEXT;
    static PCCERT_CONTEXT none() { return nullptr; }
    static void free(PCCERT_CONTEXT certificate) { CertFreeCertificateContext(certificate); }
};
using Certificate = UniqueOwner<CertificateTraits>;

// The scheme of `url` as libcurl reads it ("http" for none); empty when it
// cannot be read.
std::string SchemeOf(const std::string& url) {
    UrlHandle parsed(curl_url());
    char* scheme = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return {};
    const CurlText owned(scheme);
    return scheme;
}

// The address bytes (4 or 16) of an HTTPS URL's host when it is an IP
// literal as libcurl reads it ("127.0.0.1", "[::1]"); empty for a name, for
// another scheme and for anything unreadable, whose host libcurl checks.
std::vector<unsigned char> HttpsIpLiteral(const std::string& url) {
    UrlHandle parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME) != CURLUE_OK) return {};
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return {};
    CurlText schemeText(scheme);
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return {};
    CurlText hostText(host);
    if (std::strcmp(scheme, "https") != 0) return {};
    std::string name = host;
    unsigned char bytes[16];
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        if (InetPtonA(AF_INET6, name.substr(1, name.size() - 2).c_str(), bytes) == 1) return {bytes, bytes + 16};
    } else if (InetPtonA(AF_INET, name.c_str(), bytes) == 1) {
        return {bytes, bytes + 4};
    }
    return {};
}

// Whether the certificate the peer of `handle` presented names `address`
// among its IP subject alternative names, as Windows' own check accepts it.
bool CertificateNamesAddress(CURL* handle, const std::vector<unsigned char>& address) {
    curl_tlssessioninfo* session = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || session == nullptr ||
        session->backend != CURLSSLBACKEND_SCHANNEL || session->internals == nullptr)
        return false;
    PCCERT_CONTEXT presented = nullptr;
    if (QueryContextAttributesA(static_cast<PCtxtHandle>(session->internals), SECPKG_ATTR_REMOTE_CERT_CONTEXT,
                                &presented) != SEC_E_OK ||
        presented == nullptr)
        return false;
    const Certificate certificate(presented);
    const CERT_INFO* info = certificate.get()->pCertInfo;
    const PCERT_EXTENSION extension = CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
    if (extension == nullptr) return false;
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                             extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size))
        return false;
    const UniqueLocal decoded(names);
    for (DWORD i = 0; i < names->cAltEntry; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        if (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == address.size() &&
            std::memcmp(entry.IPAddress.pbData, address.data(), address.size()) == 0)
            return true;
    }
    return false;
}

// The IP check of one handle, run by libcurl once the TLS handshake (and
// libcurl's chain check) is done and before the request is sent.
struct IpPeerCheck {
    CURL* handle = nullptr;
    const std::vector<unsigned char>* address = nullptr;
    bool refused = false;

    static int Run(void* data, char*, char*, int, int) {
        auto* check = static_cast<IpPeerCheck*>(data);
        check->refused = !CertificateNamesAddress(check->handle, *check->address);
        return check->refused ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
    }
};

// The trusted roots of one operation, read once for all its handles.
class Trust {
public:
    // Read with the transfer's abort: a stop while the roots are read ends
    // the reading, as it ends the transfer. Only for an HTTPS address: no
    // redirect is followed, so a plain one never needs them, and reading the
    // system's store takes longer than a whole loopback download.
    Trust(const TransferState& state, const std::string& url)
        : https_(SchemeOf(url) == "https"),
          available_(https_ && LoadTrustedRoots(state.caFile, pem_, &state.abort)),
          address_(HttpsIpLiteral(url)) {}

    // Every handle checks an HTTPS peer against the roots, by libcurl's own
    // chain and name check. Revocation is checked as far as it can be: a
    // revoked certificate fails, while a root or a test CA that names no
    // revocation list, or a list out of reach, does not, the same on Windows
    // (whose chain engine reports those) and under Wine (whose does not).
    // Without roots, HTTPS is switched off for the handle, so libcurl can
    // never fall back to the system's automatic validation.
    //
    // libcurl's Schannel host check, used with a CA blob, compares DNS names
    // only: a server named by IP address failed it whatever its certificate
    // said. For an IP literal alone, `check` (which must outlive the
    // transfer) takes its place: the certificate must name the address as an
    // IP subject alternative name, or nothing is sent. Names keep libcurl's
    // check.
    void Apply(CURL* handle, IpPeerCheck& check) const {
        Set(handle, CURLOPT_PROTOCOLS_STR, available_ ? "http,https" : "http");
        Set(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        Set(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!available_) return;
        curl_blob blob{const_cast<char*>(pem_.data()), pem_.size(), CURL_BLOB_COPY};
        Set(handle, CURLOPT_CAINFO_BLOB, &blob);
        Set(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
        if (address_.empty()) return;
        check = IpPeerCheck{handle, &address_, false};
        Set(handle, CURLOPT_SSL_VERIFYHOST, 0L);
        Set(handle, CURLOPT_PREREQFUNCTION, &IpPeerCheck::Run);
        Set(handle, CURLOPT_PREREQDATA, static_cast<void*>(&check));
    }

    // Names the real cause when HTTPS was refused for want of roots, or the
    // certificate did not name the server's address.
    int Outcome(int curlResult, const IpPeerCheck& check) const {
        if (check.refused) return CURLE_PEER_FAILED_VERIFICATION;
        return https_ && !available_ && curlResult == CURLE_UNSUPPORTED_PROTOCOL ? CURLE_SSL_CACERT_BADFILE
                                                                                 : curlResult;
    }

private:
    std::string pem_;
    bool https_;
    bool available_;
    std::vector<unsigned char> address_;
};

// The length query's and the download's bounds in time: a server that
// stalls cannot hold the update thread for ever.
void SetPatience(CURL* handle, const TransferLimits& limits) {
    Set(handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    Set(handle, CURLOPT_LOW_SPEED_LIMIT, limits.stallBytesPerSecond);
    Set(handle, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
}

// Transfer-information function of the transfers without a progress hook:
// they only need to notice an abort.
int StopWhenAborted(void* state, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const TransferState*>(state);
    return transfer == nullptr || transfer->abort ? 1 : 0;
}

struct CurlMultiTraits {
    using Handle = CURLM*;
    static CURLM* none() { return nullptr; }
    static void free(CURLM* multi) { curl_multi_cleanup(multi); }
};
using MultiHandle = UniqueOwner<CurlMultiTraits>;

// Runs the transfer of `handle` as curl_easy_perform would, on a multi
// handle that TransferState::Abort can wake from another thread, so a
// transfer waiting on a stalled server ends at once rather than at the
// next progress call.
CURLcode Perform(CURL* handle, TransferState& state) {
    MultiHandle multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) return curl_easy_perform(handle);
    {
        std::lock_guard<std::mutex> lock(state.wakersMutex);
        state.wakers.push_back(multi.get());
    }
    CURLcode result = CURLE_OK;
    bool done = false;
    for (int running = 1; running > 0;) {
        if (state.abort) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running > 0 && curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
            result = message->data.result;
            done = true;
        }
    }
    if (!done && result == CURLE_OK) result = CURLE_ABORTED_BY_CALLBACK;
    {
        std::lock_guard<std::mutex> lock(state.wakersMutex);
        std::erase(state.wakers, static_cast<void*>(multi.get()));
    }
    curl_multi_remove_handle(multi.get(), handle);
    return result;
}

void SetAbortCheck(CURL* handle, TransferState& state) {
    Set(handle, CURLOPT_NOPROGRESS, 0L);
    Set(handle, CURLOPT_XFERINFOFUNCTION, &StopWhenAborted);
    Set(handle, CURLOPT_XFERINFODATA, static_cast<void*>(&state));
}

bool SuccessStatus(long status) { return status >= 200 && status <= 299; }

void Report(int result, bool lineEnd) {
    std::fputs(curl_easy_strerror(static_cast<CURLcode>(result)), stdout);
    if (lineEnd) std::fputs("\n", stdout);
    std::fflush(stdout);
}

// Size of the partial file, 0 when there is none.
std::int64_t PartialSize(const std::string& partFile) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(partFile.c_str(), GetFileExInfoStandard, &data)) return 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// What a download and a text fetch set alike: the trace, the address and
// its trust (`check` lives as long as the transfer), and where the body goes.
void SetBodyTransfer(CURL* h, const TransferState& state, const std::string& url, const Trust& trust,
                     IpPeerCheck& check, curl_write_callback write, void* sink) {
    SetTrace(h, state);
    Set(h, CURLOPT_URL, url.c_str());
    trust.Apply(h, check);
    Set(h, CURLOPT_READFUNCTION, static_cast<curl_read_callback>(nullptr));
    Set(h, CURLOPT_WRITEFUNCTION, write);
    Set(h, CURLOPT_WRITEDATA, sink);
}

std::int64_t QueryLength(const std::string& url, TransferState& state, const Trust& trust) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        CurlHandle handle(curl_easy_init());
        if (!handle) return -1;
        CURL* h = handle.get();
        Set(h, CURLOPT_URL, url.c_str());
        IpPeerCheck check;
        trust.Apply(h, check);
        SetAbortCheck(h, state);
        Set(h, CURLOPT_NOBODY, 1L);
        Set(h, CURLOPT_NOSIGNAL, 1L);
        SetPatience(h, state.limits);
        int result = trust.Outcome(Perform(h, state), check);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        // The length of an error page is not the file's.
        if (result == CURLE_OK && !SuccessStatus(status)) result = CURLE_HTTP_RETURNED_ERROR;
        if (result == CURLE_OK) {
            // The 64-bit form of the content length: the same -1 when the
            // server names none, without the detour through a double.
            curl_off_t length = 0;
            curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            return length;
        }
        Report(result, true);
        if (state.abort) break;
    }
    return -1;
}

// A download's socket receives into a window this large. Wine's sockets
// (whose default the host's kernel never widens for them) otherwise held a
// loopback download to half of curl's speed; on Windows a fixed window of
// this size is as wide as its automatic tuning reaches on most links.
constexpr int kDownloadReceiveWindow = 4 << 20;

// Socket-option function of the download: the window above. A refusal is
// no reason to fail the transfer.
int WidenReceiveWindow(void*, curl_socket_t socket, curlsocktype) {
    const int bytes = kDownloadReceiveWindow;
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
    return CURL_SOCKOPT_OK;
}

enum class Resume { FromPartialFile, FromStart };

// One GET of the download into state.partFile; returns the result code and
// the answer's status.
int FetchIntoPartFile(const std::string& url, TransferState& state, const Trust& trust, Resume resume,
                      long& status) {
    status = 0;
    CurlHandle handle(curl_easy_init());
    if (!handle) return CURLE_FAILED_INIT;
    CURL* h = handle.get();

    std::int64_t present = 0;
    std::string range;
    if (resume == Resume::FromPartialFile) present = PartialSize(state.partFile);
    if (present > 0) {
        range = ResumeRange(present, QueryLength(url, state, trust));
        Set(h, CURLOPT_RANGE, range.c_str());
    }
    TransferCallbacks::FileSink sink{TransferCallbacks::BodyGate(h, state.limits.downloadBytes, present), &state};
    // Nothing to resume: whatever the file holds is written over.
    sink.fromStart = present == 0;
    IpPeerCheck check;
    SetBodyTransfer(h, state, url, trust, check, &TransferCallbacks::AppendToPartFile, &sink);
    Set(h, CURLOPT_NOPROGRESS, 0L);
    Set(h, CURLOPT_XFERINFOFUNCTION, &TransferCallbacks::ReportProgress);
    Set(h, CURLOPT_XFERINFODATA, static_cast<void*>(&state));
    Set(h, CURLOPT_NOSIGNAL, 1L);
    Set(h, CURLOPT_BUFFERSIZE, kDownloadBufferBytes);
    Set(h, CURLOPT_SOCKOPTFUNCTION, &WidenReceiveWindow);
    SetPatience(h, state.limits);
    Set(h, CURLOPT_TIMEOUT, 0L);
    // An announced length beyond the limit fails before the first byte; the
    // gate catches an answer that does not announce one.
    if (present < state.limits.downloadBytes)
        Set(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(state.limits.downloadBytes - present));
    int result = sink.gate.Outcome(trust.Outcome(Perform(h, state), check));
    status = sink.gate.Status();
    // What arrived is written out whatever ended the transfer: a download
    // that broke off resumes after it. Closed before it can take the
    // target's place.
    if (sink.file) TransferCallbacks::WritePending(sink);
    sink.file.reset();
    if (sink.failed) return kTransferFileFailed;
    // A write refused for any other reason was refused for an abort.
    return result == CURLE_WRITE_ERROR ? CURLE_ABORTED_BY_CALLBACK : result;
}

}  // namespace

namespace TransferCallbacks {

bool BodyGate::Admit(std::size_t bytes) {
    if (!SuccessStatus(Status()) && handle_ != nullptr) {
        statusRefused_ = true;
        return false;
    }
    if (static_cast<std::int64_t>(bytes) > limit_ - kept_) {
        tooLarge_ = true;
        return false;
    }
    kept_ += static_cast<std::int64_t>(bytes);
    return true;
}

long BodyGate::Status() const {
    long status = 0;
    if (handle_ != nullptr) curl_easy_getinfo(static_cast<CURL*>(handle_), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

int BodyGate::Outcome(int curlResult) const {
    if (statusRefused_) return CURLE_HTTP_RETURNED_ERROR;
    if (tooLarge_) return CURLE_FILESIZE_EXCEEDED;
    if (curlResult == CURLE_OK && handle_ != nullptr && !SuccessStatus(Status())) return CURLE_HTTP_RETURNED_ERROR;
    return curlResult;
}

std::size_t AppendToText(char* data, std::size_t size, std::size_t count, void* sink) {
    auto* text = static_cast<TextSink*>(sink);
    if (text == nullptr || text->text == nullptr || data == nullptr) return static_cast<std::size_t>(-1);
    if (!text->gate.Admit(size * count)) return static_cast<std::size_t>(-1);
    text->text->append(data, size * count);
    return count;
}

std::size_t PartFileFailed(FileSink& sink) {
    sink.failed = true;
    sink.state->fileError = GetLastError();
    return 0;
}

std::size_t AppendToPartFile(char* data, std::size_t size, std::size_t count, void* sink) {
    auto* file = static_cast<FileSink*>(sink);
    if (file == nullptr || file->state == nullptr || file->state->abort || data == nullptr || file->failed) return 0;
    const std::size_t bytes = size * count;
    if (!file->gate.Admit(bytes)) return 0;
    if (!file->file) {
        // Opened at the first chunk, so a transfer that brings nothing
        // leaves no file.
        file->file.reset(os::CreateFileA(file->state->partFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         file->fromStart ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                         nullptr));
        if (!file->file || !SetFilePointerEx(file->file.get(), LARGE_INTEGER{}, nullptr, FILE_END))
            return PartFileFailed(*file);
    }
    // libcurl hands over at most 16 KiB at a time; a write call for each
    // would cost more than the transfer.
    file->pending.insert(file->pending.end(), data, data + bytes);
    if (file->pending.size() >= kPartFileBufferBytes && !WritePending(*file)) return 0;
    return count;
}

bool WritePending(FileSink& sink) {
    if (sink.failed) return false;
    if (sink.pending.empty()) return true;
    DWORD written = 0;
    if (!os::WriteFile(sink.file.get(), sink.pending.data(), static_cast<DWORD>(sink.pending.size()), &written,
                       nullptr) ||
        written != sink.pending.size()) {
        PartFileFailed(sink);
        return false;
    }
    sink.pending.clear();
    return true;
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

void TransferState::Abort() {
    abort = true;
    std::lock_guard<std::mutex> lock(wakersMutex);
    for (void* multi : wakers) curl_multi_wakeup(static_cast<CURLM*>(multi));
}

std::string ResumeRange(std::int64_t present, std::int64_t expected) {
    std::string range = std::to_string(present) + "-";
    if (expected > 0) range += std::to_string(expected);
    return range;
}

namespace {

struct CurlListTraits {
    using Handle = curl_slist*;
    static curl_slist* none() { return nullptr; }
    static void free(curl_slist* list) { curl_slist_free_all(list); }
};
using HeaderList = UniqueOwner<CurlListTraits>;

// One request with a text answer; `prepare` adds what the method needs.
int TextRequest(const std::string& url, TransferState& state, std::string& out,
                const std::function<void(CURL*)>& prepare) {
    CurlHandle handle(curl_easy_init());
    if (!handle) return CURLE_FAILED_INIT;
    CURL* h = handle.get();
    if (prepare) prepare(h);
    const Trust trust(state, url);
    TransferCallbacks::TextSink sink{TransferCallbacks::BodyGate(h, static_cast<std::int64_t>(state.limits.textBytes)),
                                     &out};
    IpPeerCheck check;
    SetBodyTransfer(h, state, url, trust, check, &TransferCallbacks::AppendToText, &sink);
    SetAbortCheck(h, state);
    Set(h, CURLOPT_NOSIGNAL, 1L);
    Set(h, CURLOPT_CONNECTTIMEOUT, 3L);
    Set(h, CURLOPT_TIMEOUT, 3L);
    return sink.gate.Outcome(trust.Outcome(Perform(h, state), check));
}

}  // namespace

int FetchText(const std::string& url, TransferState& state, std::string& out) {
    return TextRequest(url, state, out, {});
}

int PostText(const std::string& url, const std::string& body, const std::string& contentType,
             TransferState& state, std::string& out) {
    HeaderList headers(curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str()));
    if (!headers) return CURLE_FAILED_INIT;
    // No "Expect: 100-continue": the body is small, and a server that never
    // answers the expectation would only cost a second's wait.
    curl_slist* more = curl_slist_append(headers.get(), "Expect:");
    if (more == nullptr) return CURLE_FAILED_INIT;
    return TextRequest(url, state, out, [&](CURL* h) {
        Set(h, CURLOPT_POST, 1L);
        Set(h, CURLOPT_POSTFIELDS, body.data());
        Set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        Set(h, CURLOPT_HTTPHEADER, headers.get());
    });
}

std::int64_t QueryContentLength(const std::string& url, TransferState& state) {
    return QueryLength(url, state, Trust(state, url));
}

std::int64_t QueryContentLength(const std::string& url) {
    TransferState state;
    return QueryContentLength(url, state);
}

bool DownloadFile(const std::string& path, const std::string& url, TransferState& state, int* result) {
    if (result != nullptr) *result = CURLE_URL_MALFORMAT;
    if (path.empty() || url.empty()) return false;
    state.partFile = path + ".dl";
    state.progress = nullptr;
    state.fileError = 0;
    const Trust trust(state, url);

    long status = 0;
    int code = FetchIntoPartFile(url, state, trust, Resume::FromPartialFile, status);
    if (code == CURLE_HTTP_RETURNED_ERROR && status == 416) {
        // Nothing left to resume: what is on disk is as long as the file or
        // longer, and appending could only make it wrong.
        os::DeleteFileA(state.partFile.c_str());
        code = FetchIntoPartFile(url, state, trust, Resume::FromStart, status);
    }
    if (result != nullptr) *result = code;

    const bool ok = code == CURLE_OK;
    if (!ok) {
        Report(code, false);
        // Only a transfer that broke off is worth resuming. What a server
        // refused to give, what grew beyond any updater, and what the disk
        // did not take (it may lack a piece in the middle) go.
        if (code == CURLE_HTTP_RETURNED_ERROR || code == CURLE_FILESIZE_EXCEEDED || code == kTransferFileFailed)
            os::DeleteFileA(state.partFile.c_str());
    } else {
        // Delete-then-move: a failure of either leaves the data in the
        // partial file, and the caller's digest check decides what the
        // target is worth, so neither result changes what happens next.
        os::DeleteFileA(path.c_str());
        os::MoveFileExA(state.partFile.c_str(), path.c_str(), MOVEFILE_COPY_ALLOWED);
    }
    state.partFile.clear();
    state.progress = nullptr;
    return ok;
}
