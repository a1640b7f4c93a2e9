#include "updater/Release.h"

#include <cstdio>

#include "update/Signature.h"

namespace {

constexpr std::size_t kMaxManifest = 64 * 1024;
constexpr const char* kFormat = "tikora-release-1";
constexpr const char* kSignatureKey = "signature=";

bool IsDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The line without the one carriage return a server or an editor on Windows
// may have put before its line feed.
std::string WithoutCarriageReturn(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// An address the transfer helper may be given: http or https only (libcurl
// would take other schemes, and a file path, too), and nothing that could
// end it early or split it.
bool IsDownloadAddress(const std::string& url) {
    const bool http = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
    if (!http) return false;
    const std::size_t host = url.find("//") + 2;
    if (host >= url.size() || url[host] == '/') return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

}  // namespace

bool ParseVersion(const std::string& text, ReleaseVersion& version) {
    ReleaseVersion parsed;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t end = part < 3 ? text.find('.', start) : text.size();
        if (end == std::string::npos) return false;
        const std::string digits = text.substr(start, end - start);
        if (!IsDigits(digits) || digits.size() > 5) return false;
        const unsigned long value = std::stoul(digits);
        if (value > 65535) return false;
        parsed.parts[part] = static_cast<unsigned>(value);
        start = end + 1;
    }
    version = parsed;
    return true;
}

std::string FormatVersion(const ReleaseVersion& version) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", version.parts[0], version.parts[1], version.parts[2],
                  version.parts[3]);
    return text;
}

std::string ParseManifest(const std::string& text, ReleaseManifest& manifest) {
    if (text.empty()) return "更新服务器没有给出发布说明";
    if (text.size() > kMaxManifest) return "发布说明过长";
    if (text.find('\0') != std::string::npos) return "发布说明含有零字节";

    // The signature line is the last one; everything before it is signed.
    std::size_t signatureAt = std::string::npos;
    if (text.compare(0, std::char_traits<char>::length(kSignatureKey), kSignatureKey) == 0) signatureAt = 0;
    else if (const std::size_t at = text.rfind(std::string("\n") + kSignatureKey); at != std::string::npos)
        signatureAt = at + 1;
    if (signatureAt == std::string::npos) return "发布说明没有签名";
    const std::size_t lineEnd = text.find('\n', signatureAt);
    const std::string signatureLine =
        WithoutCarriageReturn(text.substr(signatureAt, lineEnd == std::string::npos ? std::string::npos : lineEnd - signatureAt));
    if (lineEnd != std::string::npos && lineEnd + 1 != text.size()) return "签名之后还有未签名的内容";

    ReleaseManifest parsed;
    parsed.signedPart = text.substr(0, signatureAt);
    if (!HexToBytes(signatureLine.substr(std::char_traits<char>::length(kSignatureKey)), parsed.signature) ||
        parsed.signature.size() != 64)
        return "签名不是 128 位十六进制数";

    bool haveFormat = false, haveVersion = false, haveUrl = false, haveSize = false, haveSha = false;
    bool havePortableUrl = false, havePortableSize = false, havePortableSha = false, haveAuthenticode = false;
    ReleaseDownload portable;
    std::size_t start = 0;
    while (start < parsed.signedPart.size()) {
        std::size_t end = parsed.signedPart.find('\n', start);
        if (end == std::string::npos) end = parsed.signedPart.size();
        const std::string line = WithoutCarriageReturn(parsed.signedPart.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) return "发布说明中有一行不是“名称=值”：" + line;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);

        if (!haveFormat) {
            if (key != "format" || value != kFormat) return "发布说明的格式不认识";
            haveFormat = true;
            continue;
        }
        auto once = [&](bool& seen) {
            if (seen) return false;
            seen = true;
            return true;
        };
        if (key == "format") {
            return "发布说明的格式出现了两次";
        } else if (key == "version") {
            if (!once(haveVersion)) return "发布说明中的版本出现了两次";
            if (!ParseVersion(value, parsed.version)) return "发布说明中的版本不是 X.Y.Z.W：" + value;
        } else if (key == "url") {
            if (!once(haveUrl)) return "发布说明中的下载地址出现了两次";
            if (!IsDownloadAddress(value)) return "发布说明中的下载地址不是 http 或 https 地址";
            parsed.url = value;
        } else if (key == "size" || key == "portable_size") {
            const bool ofZip = key == "portable_size";
            const std::string what = ofZip ? "便携版的大小" : "大小";
            if (!once(ofZip ? havePortableSize : haveSize)) return "发布说明中的" + what + "出现了两次";
            std::int64_t& size = ofZip ? portable.size : parsed.size;
            if (!IsDigits(value) || value.size() > 12) return "发布说明中的" + what + "不是数字";
            size = std::stoll(value);
            if (size <= 0 || size > kMaxInstallerSize)
                return std::string("发布说明中的") + (ofZip ? "便携版" : "安装程序") + "大小超出范围";
        } else if (key == "sha256" || key == "portable_sha256") {
            const bool ofZip = key == "portable_sha256";
            const std::string what = ofZip ? "便携版的 SHA-256" : " SHA-256";
            if (!once(ofZip ? havePortableSha : haveSha)) return "发布说明中的" + what + " 出现了两次";
            std::vector<unsigned char> digest;
            if (value.size() != 64 || !HexToBytes(value, digest)) return "发布说明中的" + what + " 不是 64 位十六进制数";
            std::string& sha = ofZip ? portable.sha256 : parsed.sha256;
            sha.clear();
            for (char c : value) sha += (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
        } else if (key == "portable_url") {
            if (!once(havePortableUrl)) return "发布说明中的便携版下载地址出现了两次";
            if (!IsDownloadAddress(value)) return "发布说明中的便携版下载地址不是 http 或 https 地址";
            portable.url = value;
        } else if (key == "authenticode") {
            if (!once(haveAuthenticode)) return "发布说明中的 authenticode 出现了两次";
            // Only the one value: anything else may be meant as a signed release.
            if (value != "1") return "发布说明中的 authenticode 不是 1：" + value;
            parsed.authenticode = true;
        } else if (key == "notes") {
            parsed.notes.push_back(value);
        }
        // Other keys are left for later versions of the format; the
        // signature covers them all the same.
    }
    if (!haveFormat) return "发布说明的格式不认识";
    if (!haveVersion || !haveUrl || !haveSize || !haveSha) return "发布说明缺少版本、下载地址、大小或 SHA-256";
    if (havePortableUrl || havePortableSize || havePortableSha) {
        if (!havePortableUrl || !havePortableSize || !havePortableSha)
            return "发布说明中的便携版缺少下载地址、大小或 SHA-256";
        parsed.portable = portable;
    }
    manifest = std::move(parsed);
    return {};
}

bool VerifyManifestSignature(const ReleaseManifest& manifest, const std::vector<unsigned char>& publicKey) {
    return VerifyP256Signature(publicKey, manifest.signedPart, manifest.signature);
}
