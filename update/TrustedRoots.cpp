#include "update/TrustedRoots.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <memory>

#include "core/UniqueOwner.h"

namespace {

constexpr char kPemBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kPemEnd[] = "-----END CERTIFICATE-----";

struct CertStoreTraits {
    using Handle = HCERTSTORE;
    static HCERTSTORE none() { return nullptr; }
    static void free(HCERTSTORE store) { CertCloseStore(store, 0); }
};
using StoreHandle = UniqueOwner<CertStoreTraits>;
using FileHandle = UniqueStdFile;

// The whole file, or false when it cannot be read to its end. A roots file
// is a few hundred kilobytes at most; anything beyond 16 MiB is not one.
bool ReadSmallFile(const std::string& path, std::string& out) {
    out.clear();
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    char buffer[16384];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        out.append(buffer, got);
        if (out.size() > (16u << 20)) return false;
        if (got < sizeof buffer) return std::ferror(file.get()) == 0;
    }
}

}  // namespace

std::string Base64(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned group = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += kDigits[(group >> 6) & 63];
        out += kDigits[group & 63];
    }
    if (const std::size_t left = size - i; left > 0) {
        const unsigned group = (data[i] << 16) | (left == 2 ? data[i + 1] << 8 : 0);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += left == 2 ? kDigits[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string PemCertificate(const unsigned char* der, std::size_t size) {
    const std::string body = Base64(der, size);
    std::string pem = std::string(kPemBegin) + "\n";
    for (std::size_t at = 0; at < body.size(); at += 64) pem += body.substr(at, 64) + "\n";
    return pem + kPemEnd + "\n";
}

std::string SystemRootsPem() {
    // The current user's view of the store: the machine's roots and any the
    // user added, as Windows itself uses them for this user.
    StoreHandle store(CertOpenSystemStoreA(0, "ROOT"));
    if (!store) return {};
    std::string pem;
    PCCERT_CONTEXT certificate = nullptr;
    // The enumeration frees the previous context as it hands out the next.
    while ((certificate = CertEnumCertificatesInStore(store.get(), certificate)) != nullptr) {
        if (certificate->dwCertEncodingType & X509_ASN_ENCODING)
            pem += PemCertificate(certificate->pbCertEncoded, certificate->cbCertEncoded);
    }
    return pem;
}

bool LoadTrustedRoots(const std::string& caFile, std::string& pem) {
    if (caFile.empty()) {
        pem = SystemRootsPem();
    } else if (!ReadSmallFile(caFile, pem)) {
        pem.clear();
    }
    if (pem.find(kPemBegin) != std::string::npos) return true;
    pem.clear();
    return false;
}
