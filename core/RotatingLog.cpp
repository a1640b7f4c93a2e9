#include "core/RotatingLog.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/OsCalls.h"
#include "core/UniqueOwner.h"

namespace {
// A line longer than this is cut, so that no single line can carry a file
// far past its size.
constexpr std::size_t kLongestLine = 8 * 1024;

std::string Timestamp() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32] = {};
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return text;
}

std::string OneLine(const std::string& utf8, std::size_t longest) {
    std::string line;
    line.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            // A CRLF is one break.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            line += " | ";
        } else {
            line += c;
        }
    }
    if (line.size() > longest) {
        std::size_t cut = longest;
        // Never in the middle of a character: back off over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
        line += "...";
    }
    return line;
}
}  // namespace

CRotatingLog::CRotatingLog(std::string directory, std::string name)
    : CRotatingLog(std::move(directory), std::move(name), Limits{}) {}

CRotatingLog::CRotatingLog(std::string directory, std::string name, Limits limits)
    : directory_(std::move(directory)), name_(std::move(name)), limits_(limits) {
    limits_.files = std::max(limits_.files, 1);
}

std::string CRotatingLog::FilePath(int index) const {
    const std::string stem = directory_ + "\\" + name_;
    return index == 0 ? stem + ".log" : stem + "." + std::to_string(index) + ".log";
}

bool CRotatingLog::Write(const std::string& utf8) {
    const std::size_t longest =
        static_cast<std::size_t>(std::min<std::uint64_t>(kLongestLine, std::max<std::uint64_t>(limits_.fileBytes, 64)));
    const std::string line = Timestamp() + " " + OneLine(utf8, longest) + "\r\n";
    std::lock_guard<std::mutex> lock(mutex_);
    if (directory_.empty() || !RotateIfFull(line.size())) return false;
    // Opened for each line and shared for deletion, so another process (or
    // a user's editor) reading the log never keeps it from rotating.
    const UniqueFile file(os::CreateFileA(FilePath(0).c_str(), FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return os::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
}

bool CRotatingLog::RotateIfFull(std::uint64_t adding) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // No file yet: the line starts one.
    if (!GetFileAttributesExA(FilePath(0).c_str(), GetFileExInfoStandard, &data)) return true;
    const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size == 0 || size + adding <= limits_.fileBytes) return true;
    // The oldest goes first; a missing one is no failure.
    const std::string oldest = FilePath(limits_.files - 1);
    if (!os::DeleteFileA(oldest.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
        GetLastError() != ERROR_PATH_NOT_FOUND)
        return false;
    for (int i = limits_.files - 2; i >= 0; --i) {
        const std::string from = FilePath(i);
        if (!os::MoveFileExA(from.c_str(), FilePath(i + 1).c_str(), MOVEFILE_REPLACE_EXISTING) && i == 0)
            // A full log that cannot move aside takes no more lines: the log
            // stays within its size and loses the newest instead.
            return false;
    }
    return true;
}
