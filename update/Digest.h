#pragma once
// Message digests and checksums of a text or a file, as hexadecimal text.
// The update check uses Md5OfFile to verify a downloaded updater, and
// OrbUpdate.exe uses Sha256OfFile to verify a downloaded installer.
#include <string>

// Algorithm numbers of DigestRequest::algorithm.
constexpr int kDigestCrc32 = 1;
constexpr int kDigestGost94 = 2;  // GOST R 34.11-94 with the "test" parameter set
constexpr int kDigestMd2 = 3;
constexpr int kDigestMd4 = 4;
constexpr int kDigestMd5 = 5;
constexpr int kDigestSha1 = 6;
constexpr int kDigestSha2 = 7;  // SHA-256, SHA-384 or SHA-512 by shaBits

// Output styles of DigestRequest::outputStyle.
constexpr int kDigestPlain = 1;        // lower-case digits
constexpr int kDigestSpaced = 2;       // a blank after every pair of digits
constexpr int kDigestUpper = 3;        // upper-case digits
constexpr int kDigestSpacedUpper = 4;  // both

// Input modes of DigestRequest::inputMode.
constexpr int kDigestText = 1;
constexpr int kDigestFile = 2;

// One request, built fresh for each computation.
struct DigestRequest {
    std::string text;          // input in text mode: its bytes in the ANSI code page
    int algorithm = kDigestSha1;
    std::string filePath;      // input in file mode
    int outputStyle = kDigestPlain;
    int inputMode = kDigestText;
    int shaBits = 256;         // 256, 384, 512, or the byte counts 32, 48, 64
    std::string work;          // scratch: the hexadecimal digits are collected here
};

// The digest of the request's input as hexadecimal text in its output style.
// Never fails loudly: an unknown algorithm, an unreadable file or an unknown
// SHA-2 size gives the empty text, except CRC-32, which then gives the
// checksum of no data, "00000000".
std::string ComputeDigest(DigestRequest& request);

// 32 lower-case hexadecimal digits of the file's MD5 digest, or the empty
// text when the file cannot be read.
std::string Md5OfFile(const std::string& path);

// 64 lower-case hexadecimal digits of the file's SHA-256 digest, or the
// empty text when the file cannot be read to its end.
std::string Sha256OfFile(const std::string& path);
