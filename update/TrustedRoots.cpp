#include "update/TrustedRoots.h"

#include <windows.h>
#include <wincrypt.h>

#include <cctype>

#include "core/OsCalls.h"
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

// Whether `path` names a device rather than a file: the device namespaces
// (\\.\, \\?\ and \??\ before anything but a drive) and the names
// Windows keeps for devices in any folder and with any extension (COM1,
// NUL, "con.pem", ...). Opening one may wait on the device for ever.
bool NamesADevice(const std::string& path) {
    auto startsWith = [&](const char* prefix) { return path.rfind(prefix, 0) == 0; };
    if (startsWith("\\\\.\\") || startsWith("//./")) return true;
    if (startsWith("\\\\?\\") || startsWith("\\??\\") || startsWith("//?/")) {
        const bool drive = path.size() >= 7 && std::isalpha(static_cast<unsigned char>(path[4])) && path[5] == ':' &&
                           (path[6] == '\\' || path[6] == '/');
        if (!drive) return true;
    }
    // The last name, without a trailing colon ("COM1:"), its extension and
    // trailing blanks, which Windows all ignores in a device name.
    std::string name = path;
    while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
    if (const std::size_t cut = name.find_last_of("\\/:"); cut != std::string::npos) name.erase(0, cut + 1);
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
        if (name == device) return true;
    return name.size() == 4 && (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) && name[3] >= '0' &&
           name[3] <= '9';
}

// The whole file, or false. Only a regular file on a disk is read, never a
// pipe, a console or a serial port, whose reads may wait for ever: a
// `cafile` naming one must not hold the update check, and with it "退出".
// A roots file is a few hundred kilobytes; anything beyond the bound is not
// one and is not read at all. `abort` ends the reading between chunks.
bool ReadRootsFile(const std::string& path, std::string& out, const std::atomic<bool>* abort) {
    out.clear();
    if (NamesADevice(path)) return false;
    UniqueFile file(os::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // GetFileType cannot fail for an open handle; an unknown type is refused.
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > static_cast<LONGLONG>(kMaxRootsFileBytes)) return false;
    char buffer[65536];
    for (;;) {
        if (abort != nullptr && *abort) return false;
        DWORD got = 0;
        if (!os::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return false;
        if (got == 0) return true;
        out.append(buffer, got);
        // A file that grows while it is read is held to the same bound.
        if (out.size() > kMaxRootsFileBytes) return false;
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

bool LoadTrustedRoots(const std::string& caFile, std::string& pem, const std::atomic<bool>* abort) {
    if (caFile.empty()) {
        pem = SystemRootsPem();
    } else if (!ReadRootsFile(caFile, pem, abort)) {
        pem.clear();
    }
    if (pem.find(kPemBegin) != std::string::npos) return true;
    pem.clear();
    return false;
}
