#include "core/WebAddress.h"

#include "core/Records.h"

#include <cctype>
#include <string_view>

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes of 0x80 and above are parts of double-byte characters of the ANSI
// code page: a host may be an international name.
bool IsHostByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '_';
}

// The scheme's length when `text` starts with "scheme://" or "mailto:";
// 0 otherwise. "localhost:8080" and "example.com:81/x" have no scheme: a
// name before a colon counts only with the two slashes after it.
size_t SchemeLength(std::string_view text) {
    if (text.empty() || !IsAsciiLetter(text[0])) return 0;
    size_t end = 1;
    while (end < text.size() && (IsAsciiLetter(text[end]) || IsAsciiDigit(text[end]) || text[end] == '+' ||
                                 text[end] == '-' || text[end] == '.'))
        ++end;
    if (text.substr(end, 3) == "://") return end;
    std::string scheme(text.substr(0, end));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "mailto" && text.size() > end + 1 && text[end] == ':') return end;
    return 0;
}

// A host with an optional port: "example.com", "www.例子.中国:8080",
// "[::1]:80", "localhost". With `singleName`, one label without dots
// counts too (the user named the scheme, as for an intranet host).
bool IsHostAndPort(std::string_view authority, bool singleName) {
    // User information before the host is allowed and not examined.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        for (char c : authority.substr(1, close - 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        host = {};
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.empty()) return false;
        size_t labels = 0;
        size_t start = 0;
        while (true) {
            const size_t dot = host.find('.', start);
            const std::string_view label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
            // A trailing dot ("example.com.") is the root and still a host.
            if (label.empty() && !(dot == std::string_view::npos && labels > 0)) return false;
            for (char c : label)
                if (!IsHostByte(c)) return false;
            if (!label.empty()) ++labels;
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
        std::string lower(host);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (labels < 2 && !singleName && lower != "localhost") return false;
    }
    if (port.size() > 5) return false;
    for (char c : port)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

}  // namespace

std::optional<std::string> WebAddressFromTyped(const std::string& typed) {
    std::string_view text = typed;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // A browser would search the web for text with blanks; the shell cannot
    // open it at all.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return std::nullopt;

    const size_t scheme = SchemeLength(text);
    std::string_view rest = text;
    bool namedScheme = false;
    if (scheme > 0) {
        namedScheme = true;
        std::string lower(text.substr(0, scheme));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "mailto") return std::string(text);
        rest = text.substr(scheme + 3);
        // Only the web's own schemes say what a host must look like; any
        // other ("ftp://", "file://") is the shell's to open.
        if (lower != "http" && lower != "https") {
            if (rest.empty()) return std::nullopt;
            return std::string(text);
        }
    }
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (!IsHostAndPort(authority, namedScheme)) return std::nullopt;
    if (namedScheme) return std::string(text);
    // The box stops at the store's width; the scheme put before a full box
    // would make a link the store cannot keep whole.
    std::string address = "http://" + std::string(text);
    if (address.size() > static_cast<size_t>(kStoredTextLength)) return std::nullopt;
    return address;
}

std::string WebAddressRefusedText(const std::string& typed) {
    const bool empty = typed.find_first_not_of(" \t") == std::string::npos;
    if (!empty && SchemeLength(typed) == 0 && typed.size() + 7 > static_cast<size_t>(kStoredTextLength))
        return "网址加上 http:// 后超过 " + std::to_string(kStoredTextLength) + " 个字符，无法保存。\n请写短一些，或自己写上 http:// 或 https://。";
    return (empty ? std::string("请输入网址。") : "“" + typed + "”不是有效的网址。") +
           "\n请输入如 www.example.com 或 https://www.example.com/page 的网址。";
}
