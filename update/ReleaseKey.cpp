// The release public key, given by the build (TIKORA_RELEASE_PUBLIC_KEY:
// 128 hexadecimal digits, the P-256 point's X and Y). Kept in a file of its
// own, so that another key rebuilds only this file.
#include "update/Signature.h"

#ifndef TIKORA_RELEASE_PUBLIC_KEY
#error "TIKORA_RELEASE_PUBLIC_KEY must be defined by the build"
#endif

std::vector<unsigned char> BuiltInReleaseKey() {
    std::vector<unsigned char> key;
    if (!HexToBytes(TIKORA_RELEASE_PUBLIC_KEY, key) || key.size() != 64) key.clear();
    return key;
}
