#include "core/SnippetText.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "core/Records.h"

std::wstring Utf8ToUtf16(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string Utf16ToUtf8(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), utf8.data(), length, nullptr,
                            nullptr);
    return utf8;
}

namespace {

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The ANSI bytes of one character (one or two UTF-16 units), or empty when
// the code page cannot give exactly this character back: no default
// character, no best fit (which turns "①" into "1" in some code pages).
std::string AnsiOfExactly(const wchar_t* units, int count) {
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, count, bytes, sizeof bytes, nullptr,
                                           &usedDefault);
    if (length <= 0 || usedDefault) return {};
    wchar_t back[4];
    const int backLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, length, back, 4);
    if (backLength != count || std::wmemcmp(back, units, static_cast<std::size_t>(count)) != 0) return {};
    return std::string(bytes, static_cast<std::size_t>(length));
}

std::string Escaped(unsigned codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "\\u{%X}", codePoint);
    return text;
}

bool StartsEscape(const std::wstring& text, std::size_t at) {
    return at + 2 < text.size() && text[at] == L'\\' && text[at + 1] == L'u' && text[at + 2] == L'{';
}

void AppendCodePoint(std::wstring& text, unsigned codePoint) {
    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        text += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
        text += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
        text += static_cast<wchar_t>(codePoint);
    }
}

std::wstring AnsiToUtf16(const std::string& ansi) {
    if (ansi.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
    return wide;
}

}  // namespace

std::string SnippetStoredForm(const std::string& utf8) {
    const std::wstring text = Utf8ToUtf16(utf8);
    std::string stored;
    for (std::size_t i = 0; i < text.size();) {
        const int count = IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
        const unsigned codePoint =
            count == 2 ? 0x10000 + ((text[i] - 0xD800u) << 10) + (text[i + 1] - 0xDC00u) : text[i];
        if (StartsEscape(text, i)) {
            stored += Escaped(codePoint);  // a backslash the reading would take for a form
        } else if (codePoint < 0x80) {
            stored += static_cast<char>(codePoint);
        } else {
            const std::string ansi = AnsiOfExactly(&text[i], count);
            stored += ansi.empty() ? Escaped(codePoint) : ansi;
        }
        i += static_cast<std::size_t>(count);
    }
    return stored;
}

std::string SnippetText(const std::string& stored) {
    // Read as characters, not bytes: a GBK character's second byte may be a
    // backslash.
    const std::wstring ansi = AnsiToUtf16(stored);
    std::wstring text;
    for (std::size_t i = 0; i < ansi.size();) {
        if (StartsEscape(ansi, i)) {
            std::size_t end = i + 3;
            unsigned codePoint = 0;
            while (end < ansi.size() && end - (i + 3) < 6 && std::iswxdigit(ansi[end])) {
                const wchar_t digit = ansi[end];
                codePoint = codePoint * 16 +
                            static_cast<unsigned>(digit <= L'9' ? digit - L'0' : (digit | 0x20) - L'a' + 10);
                ++end;
            }
            if (end > i + 3 && end < ansi.size() && ansi[end] == L'}' && codePoint <= 0x10FFFF) {
                AppendCodePoint(text, codePoint);
                i = end + 1;
                continue;
            }
        }
        text += ansi[i++];
    }
    return Utf16ToUtf8(text);
}

bool SnippetFitsStore(const std::string& utf8) {
    // The stored form is ANSI: one UTF-16 unit per character.
    return AnsiToUtf16(SnippetStoredForm(utf8)).size() <= static_cast<std::size_t>(kStoredTextLength);
}

