/*
 * Checks a program image for a release signature in a trailer at its end, and separately asks
 * Windows about its Authenticode signature. VerifySignedImage finds where the signed part ends,
 * blanks the header fields that Authenticode signing rewrites and verifies the rest, so that
 * signing afterwards does not spoil the trailer. CVerifiedProgram::Open reads the file through a
 * handle that bars writers and keeps that handle only for a verified image, so the file stays the
 * one that was checked.
 */
#include "update/SignedFile.h"

#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/OsCalls.h"
#include "update/Signature.h"

namespace {

constexpr char kMark[] = "TKRSIG01";
constexpr std::size_t kMarkSize = sizeof kMark - 1;
// The trailer is the signature followed by the mark. VerifyP256Signature takes 64 bytes only, so
// with the 8 of the mark the trailer has to be 72.
constexpr std::size_t kSignatureSize = kSignatureTrailerSize - kMarkSize;

// Little-endian, from the top byte down: 78 56 34 12 gives 0x12345678. The caller must make sure
// that four bytes lie at `at`.
std::uint32_t Read32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Where the two fields that Authenticode writes lie in the PE header.
struct PeFields {
    std::size_t checksum = 0;
    std::size_t security = 0;  // 0: the image has no certificate-table entry
};

bool FindPeFields(const std::string& bytes, PeFields& fields) {
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
    // The DOS header's last field, at 60, holds the offset of the PE header; the size check above
    // makes it readable.
    const std::size_t pe = Read32(bytes, 60);
    const std::size_t optional = pe + 24;
    // `pe` is compared first so that the subtraction cannot wrap. 24 is the PE mark and file
    // header, 112 the longer of the two fixed optional headers, so the reads up to the directory
    // count stay inside.
    if (pe > bytes.size() || bytes.size() - pe < 24 + 112 || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return false;
    const unsigned magic = static_cast<unsigned char>(bytes[optional]) | static_cast<unsigned char>(bytes[optional + 1]) << 8;
    std::size_t count = 0, directories = 0;
    // PE32 and PE32+ differ in field widths, which moves the directory count and the table after
    // it by 16 bytes; the checksum sits at 64 in both.
    if (magic == 0x10b) {
        count = Read32(bytes, optional + 92);
        directories = optional + 96;
    } else if (magic == 0x20b) {
        count = Read32(bytes, optional + 108);
        directories = optional + 112;
    } else {
        return false;
    }
    fields.checksum = optional + 64;
    fields.security = 0;
    // The certificate table is directory entry 4 and each entry is 8 bytes, so it lies 32 bytes
    // into the table and exists only when at least five entries are declared.
    if (count > 4) {
        fields.security = directories + 4 * 8;
        if (fields.security + 8 > bytes.size()) return false;
    }
    return true;
}

}  // namespace

SignedFileStatus VerifySignedImage(const std::string& bytes, const std::vector<unsigned char>& publicKey) {
    PeFields fields;
    if (!FindPeFields(bytes, fields)) return SignedFileStatus::NotSigned;

    // The signed part ends where an Authenticode certificate table begins;
    // that table must end the file, so nothing unsigned follows it.
    std::size_t end = bytes.size();
    if (fields.security != 0) {
        // Unlike the other directories, this one holds a file offset, not an address in memory, so
        // it indexes `bytes` directly.
        const std::size_t table = Read32(bytes, fields.security), tableSize = Read32(bytes, fields.security + 4);
        if (tableSize != 0) {
            // In a file of 10000 bytes a table at 9000 must be exactly 1000 long.
            if (table > bytes.size() || bytes.size() - table != tableSize) return SignedFileStatus::NotSigned;
            end = table;
            // The table starts on a multiple of 8, so signing may have put up to 7 zero bytes
            // before it. The mark ends in '1', so this cannot eat into the trailer.
            for (int pad = 0; pad < 7 && end > 0 && bytes[end - 1] == '\0'; ++pad) --end;
        }
    }
    // Makes room for the trailer and keeps the checksum field within the covered part; tested
    // first, it also keeps the subtraction below from wrapping.
    if (end < kSignatureTrailerSize + fields.checksum + 4 ||
        bytes.compare(end - kMarkSize, kMarkSize, kMark, kMarkSize) != 0)
        return SignedFileStatus::NotSigned;

    const std::size_t covered = end - kSignatureTrailerSize;
    std::string message = bytes.substr(0, covered);
    // The signing side must have signed the image with these same fields zeroed, or the digest
    // differs.
    std::memset(message.data() + fields.checksum, 0, 4);
    if (fields.security != 0 && fields.security + 8 <= covered) std::memset(message.data() + fields.security, 0, 8);
    const std::vector<unsigned char> signature(bytes.begin() + static_cast<std::ptrdiff_t>(covered),
                                               bytes.begin() + static_cast<std::ptrdiff_t>(covered + kSignatureSize));
    return VerifyP256Signature(publicKey, message, signature) ? SignedFileStatus::Verified
                                                              : SignedFileStatus::BadSignature;
}

AuthenticodeVerdict VerifyAuthenticode(const std::string& path, void* file) {
    AuthenticodeVerdict verdict;
    // The length -1 makes the count include the closing zero, so `wide` ends in one.
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0) return verdict;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);

    WINTRUST_FILE_INFO info{};
    info.cbStruct = sizeof info;
    info.pcwszFilePath = wide.c_str();
    // With a handle given, Windows checks that open file instead of opening the path again.
    info.hFile = file;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    // No revocation lookup, so a revoked certificate is not noticed by this check.
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &info;
    data.dwStateAction = WTD_STATEACTION_IGNORE;  // nothing to close afterwards
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // This window value tells Windows that no user is there to ask.
    verdict.code = os::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    switch (static_cast<HRESULT>(verdict.code)) {
    case S_OK: verdict.status = AuthenticodeStatus::Trusted; break;
    case TRUST_E_NOSIGNATURE:
    case TRUST_E_SUBJECT_FORM_UNKNOWN: verdict.status = AuthenticodeStatus::NotSigned; break;
    case TRUST_E_BAD_DIGEST: verdict.status = AuthenticodeStatus::Changed; break;
    // Any other code, such as an expired certificate or an unknown root; `code` keeps which one it
    // was.
    default: verdict.status = AuthenticodeStatus::Untrusted; break;
    }
    return verdict;
}

SignedFileStatus CVerifiedProgram::Open(const std::string& path, const std::vector<unsigned char>& publicKey,
                                        std::int64_t maxBytes) {
    // A file held from an earlier call is let go first, so a failed Open leaves none held.
    file_.reset();
    // Shared for reading only: while this is held, the file can be read and
    // started but not written, replaced or deleted.
    UniqueFile file(os::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return SignedFileStatus::Unreadable;
    LARGE_INTEGER size{};
    // Refused before the buffer is allocated, so `maxBytes` bounds the memory too.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > maxBytes) return SignedFileStatus::Unreadable;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD read = 0;
        // At most 1 MiB per call: a file of 2.5 MiB takes at least three reads.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
        // Zero bytes read means the file ended before its measured size, and would otherwise loop
        // forever.
        if (!os::ReadFile(file.get(), bytes.data() + got, want, &read, nullptr) || read == 0)
            return SignedFileStatus::Unreadable;
        got += read;
    }
    const SignedFileStatus status = VerifySignedImage(bytes, publicKey);
    // Otherwise the local owner closes the file on return.
    if (status == SignedFileStatus::Verified) file_ = std::move(file);
    return status;
}
