#include "core/Helpers.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/UniqueOwner.h"

std::string GetAppDirectory() {
    char buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    // A full buffer means the name was cut short; refuse rather than guess.
    if (length == 0 || length >= MAX_PATH) return {};
    std::string path(buffer, length);
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string GetField(const std::string& text, int index, char delimiter) {
    if (index < 0) return {};
    const auto count = std::count(text.begin(), text.end(), delimiter);
    if (count < index) return {};
    std::size_t start = 0;
    for (int skipped = 0; skipped < index; ++skipped) start = text.find(delimiter, start) + 1;
    const auto end = text.find(delimiter, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

namespace {

// Converts between two code pages through UTF-16, reading `text` up to its
// first zero byte.
std::string Recode(const std::string& text, UINT from, UINT to) {
    const char* source = text.c_str();  // stops at an embedded zero, by design
    const int wideLength = MultiByteToWideChar(from, 0, source, -1, nullptr, 0);
    if (wideLength <= 1) return {};
    std::vector<wchar_t> wide(wideLength);
    MultiByteToWideChar(from, 0, source, -1, wide.data(), wideLength);
    const int length = WideCharToMultiByte(to, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string result(length, '\0');
    WideCharToMultiByte(to, 0, wide.data(), -1, result.data(), length, nullptr, nullptr);
    result.resize(length - 1);  // drop the terminating zero
    return result;
}

}  // namespace

std::string AnsiToUtf8(const std::string& text) { return Recode(text, CP_ACP, CP_UTF8); }
std::string Utf8ToAnsi(const std::string& text) { return Recode(text, CP_UTF8, CP_ACP); }

bool RenameFileQuietly(const std::string& from, const std::string& to) {
    // The shell takes lists of paths ended by two zero bytes, in buffers of
    // 256 characters in this program's history; longer paths are refused.
    constexpr std::size_t kBuffer = 256;
    if (from.empty() || to.empty() || from.size() > kBuffer - 2 || to.size() > kBuffer - 2) return false;
    char source[kBuffer] = {};
    char target[kBuffer] = {};
    from.copy(source, from.size());
    to.copy(target, to.size());
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_RENAME;
    operation.pFrom = source;
    operation.pTo = target;
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
    return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

bool PathExists(const std::string& path) {
    return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool LinkFitsShell(const std::string& link) { return link.size() <= kLongestLink; }

std::string LinkTooLongText(const std::string& link) {
    if (LinkFitsShell(link)) return {};
    return "目标路径有 " + std::to_string(link.size()) + " 个字符，超过了系统能打开的 " + std::to_string(kLongestLink) +
           " 个字符";
}

std::string TimeStamp(const char* pattern, bool utc) {
    SYSTEMTIME now;
    if (utc)
        GetSystemTime(&now);
    else
        GetLocalTime(&now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, pattern, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    return stamp;
}

std::string LogLineStamp() { return TimeStamp("%04u-%02u-%02u %02u:%02u:%02u "); }

std::vector<std::string> CommandLineWords(unsigned codePage) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    const UniqueLocal owned(words);
    std::vector<std::string> converted;
    for (int i = 1; words && i < count; ++i) {
        const int length = WideCharToMultiByte(codePage, 0, words[i], -1, nullptr, 0, nullptr, nullptr);
        std::string word(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        if (length > 1) WideCharToMultiByte(codePage, 0, words[i], -1, word.data(), length, nullptr, nullptr);
        word.resize(static_cast<std::size_t>(length > 1 ? length - 1 : 0));
        converted.push_back(std::move(word));
    }
    return converted;
}
