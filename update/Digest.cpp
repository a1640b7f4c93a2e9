#include "update/Digest.h"
#include "update/DigestAlgorithms.h"

#include "core/OsCalls.h"
#include "core/UniqueOwner.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Chunk sizes in which each algorithm is fed from a file.
constexpr std::size_t kCrcChunk = 4096;
constexpr std::size_t kMd5Chunk = 2048;
constexpr std::size_t kOtherChunk = 16000;

// The disk is read in pieces of this size and handed out chunk by chunk, so
// small chunks cost no extra system calls. It is a multiple of every chunk
// size above, so no chunk straddles two reads of a regular file.
constexpr std::size_t kReadSize = 512000;

using CFileHandle = UniqueFile;

// A file opened for binary reading, read in fixed-size chunks through one
// bounded buffer; the whole file is never held in memory.
class CChunkedFile {
public:
    explicit CChunkedFile(const std::string& path)
        : file_(path.empty() ? INVALID_HANDLE_VALUE
                             : os::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
        if (static_cast<bool>(file_)) buffer_.reset(new std::uint8_t[kReadSize]);
    }

    bool Opened() const { return static_cast<bool>(file_); }
    bool Failed() const { return failed_; }

    // The next chunk of at most `chunk` bytes (chunk <= kReadSize); fewer
    // only at the end of the file or after a failed read, none after that.
    std::size_t Read(std::size_t chunk, const std::uint8_t*& data) {
        if (filled_ - next_ < chunk && !ended_) Refill();
        const std::size_t count = filled_ - next_ < chunk ? filled_ - next_ : chunk;
        data = buffer_.get() + next_;
        next_ += count;
        return count;
    }

private:
    void Refill() {
        const std::size_t left = filled_ - next_;
        if (left != 0) std::memmove(buffer_.get(), buffer_.get() + next_, left);
        filled_ = left;
        next_ = 0;
        while (filled_ < kReadSize) {
            DWORD got = 0;
            if (!os::ReadFile(file_.get(), buffer_.get() + filled_, static_cast<DWORD>(kReadSize - filled_), &got,
                          nullptr)) {
                failed_ = ended_ = true;
                return;
            }
            if (got == 0) {
                ended_ = true;
                return;
            }
            filled_ += got;
        }
    }

    CFileHandle file_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t filled_ = 0;
    std::size_t next_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

// Feeds the request's input to `hash`. False when there is no input to
// digest: a file that cannot be opened or fails while being read, or an
// unknown input mode.
template <class Hash>
bool FeedInput(const DigestRequest& request, Hash& hash, std::size_t chunk) {
    if (request.inputMode == kDigestText) {
        hash.Update(request.text.data(), request.text.size());
        return true;
    }
    if (request.inputMode != kDigestFile) return false;
    CChunkedFile file(request.filePath);
    if (!file.Opened()) return false;
    for (;;) {
        const std::uint8_t* data = nullptr;
        const std::size_t count = file.Read(chunk, data);
        hash.Update(data, count);
        if (count < chunk) break;
    }
    // A digest of part of the file would be reported as the file's digest.
    return !file.Failed();
}

// CRC-32 reads a file until a read returns nothing, and keeps the checksum
// of whatever it read when a read fails. Text input ends at the first zero
// byte.
std::uint32_t Crc32Of(const DigestRequest& request) {
    std::uint32_t reg = CCrc32Static::kInitial;
    if (request.inputMode == kDigestText) {
        const std::size_t length = std::strlen(request.text.c_str());
        reg = CCrc32Static::Update(reg, request.text.data(), length);
    } else if (request.inputMode == kDigestFile) {
        CChunkedFile file(request.filePath);
        if (file.Opened()) {
            for (;;) {
                const std::uint8_t* data = nullptr;
                const std::size_t count = file.Read(kCrcChunk, data);
                if (count == 0) break;
                reg = CCrc32Static::Update(reg, data, count);
            }
        }
    }
    return ~reg;
}

template <class Hash>
bool DigestOf(const DigestRequest& request, Hash hash, std::size_t chunk, DigestBytes& out) {
    if (!FeedInput(request, hash, chunk)) return false;
    out = hash.Finish();
    return true;
}

// Raw digest bytes of the request; false leaves the result empty.
bool RawDigest(const DigestRequest& request, DigestBytes& out) {
    switch (request.algorithm) {
    case kDigestGost94: return DigestOf(request, CGost94(), kOtherChunk, out);
    case kDigestMd2: return DigestOf(request, CMD2(), kOtherChunk, out);
    case kDigestMd4: return DigestOf(request, CMD4(), kOtherChunk, out);
    case kDigestMd5: return DigestOf(request, CMD5(), kMd5Chunk, out);
    case kDigestSha1: return DigestOf(request, CSha1(), kOtherChunk, out);
    case kDigestSha2:
        switch (request.shaBits) {
        case 256:
        case 32: return DigestOf(request, CSha256(), kOtherChunk, out);
        case 384:
        case 48: return DigestOf(request, CSha512(48), kOtherChunk, out);
        case 512:
        case 64: return DigestOf(request, CSha512(64), kOtherChunk, out);
        default: return false;
        }
    default: return false;
    }
}

std::string ApplyStyle(const std::string& digits, int style) {
    const bool spaced = style == kDigestSpaced || style == kDigestSpacedUpper;
    const bool upper = style == kDigestUpper || style == kDigestSpacedUpper;
    std::string out;
    out.reserve(spaced ? digits.size() * 3 / 2 + 1 : digits.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        char c = digits[i];
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out += c;
        if (spaced && i % 2 == 1) out += ' ';
    }
    return out;
}

}  // namespace

std::string ComputeDigest(DigestRequest& request) {
    static constexpr char kHex[] = "0123456789abcdef";
    request.work.clear();
    if (request.algorithm == kDigestCrc32) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(Crc32Of(request)));
        request.work = digits;
    } else {
        DigestBytes bytes;
        if (RawDigest(request, bytes)) {
            for (const std::uint8_t byte : bytes) {
                request.work += kHex[byte >> 4];
                request.work += kHex[byte & 0x0F];
            }
        }
    }
    return ApplyStyle(request.work, request.outputStyle);
}

std::string Md5OfFile(const std::string& path) {
    DigestRequest request;
    request.algorithm = kDigestMd5;
    request.inputMode = kDigestFile;
    request.filePath = path;
    request.outputStyle = kDigestPlain;
    return ComputeDigest(request);
}

std::string Sha256OfFile(const std::string& path) {
    DigestRequest request;
    request.algorithm = kDigestSha2;
    request.shaBits = 256;
    request.inputMode = kDigestFile;
    request.filePath = path;
    request.outputStyle = kDigestPlain;
    return ComputeDigest(request);
}
