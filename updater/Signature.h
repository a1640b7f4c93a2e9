#pragma once
// ECDSA over the NIST curve P-256 with SHA-256 (FIPS 186-4), verified
// through Windows' CNG, which Wine provides as well: the updater carries only
// a public key and checks what the release side signed with the private one.
#include <string>
#include <vector>

// True when `signature` (64 bytes: r then s, each big-endian) is a valid
// signature of `message` for `publicKey` (64 bytes: X then Y, big-endian).
// False for keys or signatures of another length, or a point not on the curve.
bool VerifyP256Signature(const std::vector<unsigned char>& publicKey, const std::string& message,
                         const std::vector<unsigned char>& signature);
