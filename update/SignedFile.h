#pragma once
// A program signed for the release key (scripts/sign-exe.sh): its bytes,
// then a trailer of the 64-byte signature (r and s, big-endian) and the
// 8-byte mark "TKRSIG01". The signature (update/Signature.h) covers every
// byte before the trailer, with the PE header's checksum and its
// certificate-table entry read as zeros. Authenticode writes those two
// fields and appends its certificate table after the trailer, so a program
// signed here first and with Authenticode after still verifies; up to 7 zero
// bytes that align the certificate table may stand between the two.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/UniqueOwner.h"

enum class SignedFileStatus {
    Verified,
    Unreadable,    // missing, not a disk file, or larger than allowed
    NotSigned,     // no PE image, or no trailer where it belongs
    BadSignature,  // a trailer whose signature does not hold for the key
};

inline constexpr std::size_t kSignatureTrailerSize = 72;

// Judges the whole contents of a program.
SignedFileStatus VerifySignedImage(const std::string& bytes, const std::vector<unsigned char>& publicKey);

// What Windows says of a file's Authenticode signature (WinVerifyTrust).
enum class AuthenticodeStatus {
    Trusted,    // signed, unchanged, by a certificate Windows trusts
    NotSigned,  // no Authenticode signature
    Changed,    // signed, but the file changed after signing
    Untrusted,  // signed by a certificate Windows does not trust, or unreadable
};
struct AuthenticodeVerdict {
    AuthenticodeStatus status = AuthenticodeStatus::Untrusted;
    long code = 0;  // WinVerifyTrust's result, for the log
};

// Judges the Authenticode signature of the file at `path` (ANSI); when
// `file` is an open handle of it, that handle's file is judged, so that a
// file held against changes is the one checked. Revocation is not asked
// for: it would wait on the network, and the release's own signature comes
// first.
AuthenticodeVerdict VerifyAuthenticode(const std::string& path, void* file = nullptr);

// A program file opened so that nobody can write, replace or delete it while
// this holds it, read (at most `maxBytes`) and judged. Its owner starts the
// program while holding it, so what starts is what was verified.
class CVerifiedProgram {
public:
    SignedFileStatus Open(const std::string& path, const std::vector<unsigned char>& publicKey,
                          std::int64_t maxBytes);
    // Lets the file go (before it is moved, for instance).
    void Close() { file_.reset(); }

private:
    UniqueFile file_;
};
