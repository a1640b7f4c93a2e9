#pragma once
// Reading the portable package, a zip archive, so that a portable copy is
// updated from it in place without a program of its own to unpack it.
// Entries stored (method 0) or deflated (method 8, RFC 1951) are read, each
// checked against its CRC-32; encrypted, split and ZIP64 archives are not.
#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
    // As stored, "/" between folders, in the ANSI code page: a name the zip
    // marks as UTF-8 is converted.
    std::string name;
    std::string bytes;  // the unpacked contents
};

// Unpacks every entry of the archive `archive` (the whole file's bytes).
// Empty on success, otherwise what is wrong with it (ANSI, for the log and
// the user). No entry may unpack to more than `maxEntryBytes`.
std::string ReadZipArchive(const std::string& archive, std::vector<ZipEntry>& entries,
                           std::uint64_t maxEntryBytes);

// Inflates the raw deflate stream `in` into `out`, at most `maxBytes`; false
// for a broken stream or one that would be longer.
bool InflateRaw(const std::string& in, std::string& out, std::uint64_t maxBytes);
