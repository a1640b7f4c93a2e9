#pragma once
// ECDSA over the NIST curve P-256 with SHA-256 (FIPS 186-4), verified
// through Windows' CNG, which Wine provides as well: the program and its
// updater carry only the release's public key and check what the release
// side signed with the private one (the release manifest, and OrbUpdate.exe
// itself).
#include <string>
#include <vector>

// True when `signature` (64 bytes: r then s, each big-endian) is a valid
// signature of `message` for `publicKey` (64 bytes: X then Y, big-endian).
// False for keys or signatures of another length, or a point not on the curve.
bool VerifyP256Signature(const std::vector<unsigned char>& publicKey, const std::string& message,
                         const std::vector<unsigned char>& signature);

// Hexadecimal digits (either case) to bytes; false for an odd count or any
// other character.
bool HexToBytes(const std::string& hex, std::vector<unsigned char>& bytes);

// The release public key built into this program (64 bytes), from the
// build's TIKORA_RELEASE_PUBLIC_KEY; empty when the build gave none.
std::vector<unsigned char> BuiltInReleaseKey();
