#pragma once
// A release as the update server announces it: a small UTF-8 text of
// "key=value" lines, signed as a whole (the format is described in the
// README under "Releases and the update server").
//
//   format=tikora-release-1
//   version=1.0.0.2
//   url=https://.../Tikora-1.0.0.2-setup.exe
//   size=1834221
//   sha256=<64 lower-case hexadecimal digits>
//   authenticode=1                               (optional: the installer
//                                                carries an Authenticode
//                                                signature Windows must trust)
//   notes=<one line of the release notes>        (any number of these)
//   portable_url=https://.../Tikora-1.0.0.2-portable.zip   (optional, the
//   portable_size=2972762                        three together: the portable
//   portable_sha256=<64 hexadecimal digits>      zip, for portable copies)
//   signature=<128 hexadecimal digits>           (always the last line)
//
// The signature covers every byte before the "signature=" line.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/Signature.h"

// A four-part version, as the version resources carry it (each part 0-65535).
struct ReleaseVersion {
    std::array<unsigned, 4> parts{};
    auto operator<=>(const ReleaseVersion&) const = default;
};

// Reads "X.Y.Z.W": exactly four decimal parts, each 0-65535, nothing else.
bool ParseVersion(const std::string& text, ReleaseVersion& version);
std::string FormatVersion(const ReleaseVersion& version);

// The largest installer a release may announce; a download is refused
// before it starts when the manifest announces more.
inline constexpr std::int64_t kMaxInstallerSize = 64LL * 1024 * 1024;

// A file of the release to download, as the manifest signs it.
struct ReleaseDownload {
    std::string url;
    std::int64_t size = 0;
    std::string sha256;  // 64 lower-case digits
};

struct ReleaseManifest {
    ReleaseVersion version;
    std::string url;
    std::int64_t size = 0;
    std::string sha256;                  // 64 lower-case digits
    // The release was signed with Authenticode, so its installer must carry
    // a signature that Windows trusts. Signed with the rest, so that nobody
    // can drop the line to skip that check.
    bool authenticode = false;
    std::vector<std::string> notes;      // UTF-8, in their order
    // The portable zip; none when the manifest names none (then a portable
    // copy is told where to get it).
    std::optional<ReleaseDownload> portable;
    std::string signedPart;              // the exact bytes the signature covers
    std::vector<unsigned char> signature;  // 64 bytes: r and s, big-endian
};

// Parses `text` into `manifest`. Returns the empty text on success, or what
// is wrong with it (ANSI, for the user and the log). Checks the form only;
// whether the signature holds is VerifyRelease's business.
std::string ParseManifest(const std::string& text, ReleaseManifest& manifest);

// Whether the manifest's signature verifies with `publicKey`, 64 bytes of the
// P-256 point's coordinates X and Y. ECDSA with SHA-256 over signedPart.
bool VerifyManifestSignature(const ReleaseManifest& manifest, const std::vector<unsigned char>& publicKey);
