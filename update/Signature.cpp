/*
 * Verifies a P-256 signature through CNG: the raw key is wrapped into a key blob and imported, the
 * message is hashed with SHA-256, and the digest is checked against the signature. Any failing
 * step, such as a provider that does not open, gives false just as a wrong signature does. The CNG
 * handles are held by owners that release them on every return path.
 */
#include "update/Signature.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <utility>

#include "core/UniqueOwner.h"

namespace {

// Bytes of one 256-bit number; X, Y, r and s each take this many, so key and signature are 64
// bytes each.
constexpr std::size_t kCoordinate = 32;

// Tells UniqueOwner which value means "no handle" and how to release one; the key and hash traits
// below do the same.
struct AlgorithmTraits {
    using Handle = BCRYPT_ALG_HANDLE;
    static Handle none() { return nullptr; }
    static void free(Handle h) { BCryptCloseAlgorithmProvider(h, 0); }
};
using Algorithm = UniqueOwner<AlgorithmTraits>;

struct KeyTraits {
    using Handle = BCRYPT_KEY_HANDLE;
    static Handle none() { return nullptr; }
    static void free(Handle h) { BCryptDestroyKey(h); }
};
using Key = UniqueOwner<KeyTraits>;

struct HashTraits {
    using Handle = BCRYPT_HASH_HANDLE;
    static Handle none() { return nullptr; }
    static void free(Handle h) { BCryptDestroyHash(h); }
};
using Hash = UniqueOwner<HashTraits>;

Algorithm Open(LPCWSTR name) {
    BCRYPT_ALG_HANDLE handle = nullptr;
    // The empty owner is the failure sign that both callers test.
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, name, nullptr, 0))) return Algorithm();
    return Algorithm(handle);
}

bool Sha256(const std::string& message, unsigned char (&digest)[32]) {
    Algorithm sha = Open(BCRYPT_SHA256_ALGORITHM);
    if (!sha) return false;
    // No hash object of our own: CNG keeps it itself from Windows 7 on.
    BCRYPT_HASH_HANDLE hashHandle = nullptr;
    if (!BCRYPT_SUCCESS(BCryptCreateHash(sha.get(), &hashHandle, nullptr, 0, nullptr, 0, 0))) return false;
    // Declared after `sha`, so it is destroyed first: the hash goes before the provider it came
    // from.
    Hash hash(hashHandle);
    // CNG's parameter is not const, but the input is only read.
    auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(message.data()));
    return BCRYPT_SUCCESS(BCryptHashData(hash.get(), bytes, static_cast<ULONG>(message.size()), 0)) &&
           BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest, sizeof digest, 0));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // A valid digit gives 0 to 15, so -1 cannot be mistaken for one.
    return -1;
}

}  // namespace

bool HexToBytes(const std::string& hex, std::vector<unsigned char>& bytes) {
    if (hex.size() % 2 != 0) return false;
    // Filled apart from `bytes`, which keeps its old content when a bad digit turns up. Empty
    // input succeeds with no bytes.
    std::vector<unsigned char> out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        // "A7" gives 10 * 16 + 7 = 167.
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    bytes = std::move(out);
    return true;
}

bool VerifyP256Signature(const std::vector<unsigned char>& publicKey, const std::string& message,
                         const std::vector<unsigned char>& signature) {
    if (publicKey.size() != 2 * kCoordinate || signature.size() != 2 * kCoordinate) return false;

    Algorithm ecdsa = Open(BCRYPT_ECDSA_P256_ALGORITHM);
    if (!ecdsa) return false;
    // The key blob is its header followed by X and Y; CNG refuses a point
    // that is not on the curve here, before any signature is looked at.
    std::vector<unsigned char> blob(sizeof(BCRYPT_ECCKEY_BLOB) + publicKey.size());
    // The header states the length of one coordinate, 32, not of the whole key. With its 8 bytes
    // the blob is 8 + 64 = 72 long.
    BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, static_cast<ULONG>(kCoordinate)};
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, publicKey.data(), publicKey.size());
    BCRYPT_KEY_HANDLE keyHandle = nullptr;
    if (!BCRYPT_SUCCESS(BCryptImportKeyPair(ecdsa.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &keyHandle, blob.data(),
                                            static_cast<ULONG>(blob.size()), 0)))
        return false;
    Key key(keyHandle);

    unsigned char digest[32];
    if (!Sha256(message, digest)) return false;
    // ECDSA takes no padding information, hence the null. The signature goes in as plain r and s,
    // the form CNG expects.
    return BCRYPT_SUCCESS(BCryptVerifySignature(key.get(), nullptr, digest, sizeof digest,
                                                const_cast<PUCHAR>(signature.data()),
                                                static_cast<ULONG>(signature.size()), 0));
}
