/*
 * Measures and reads the log and crash files a report may carry, and passes the user's choice from
 * one process to another through a small text file. ReadAttachments measures each attachment
 * first, then bounds every file again while loading it, since the files can change in between.
 * HandOverAttachments ties the choice to a digest of the report's text; TakeAttachmentHandOver
 * removes the file and returns the choice only when the digest of its own text matches. Nothing is
 * kept in memory between calls: each one finds its files again from appDir.
 */
#include "update/ReportAttachment.h"

#include <windows.h>

#include "core/CrashReport.h"
#include "core/DataPlaces.h"
#include "core/OsCalls.h"
#include "core/ProgramLog.h"
#include "core/RotatingLog.h"
#include "core/UniqueOwner.h"
#include "update/Digest.h"

namespace {
constexpr char kHandOverName[] = "feedback.next";
// Writer and reader share these line starts. A hand-over for the log and crash report "a" is three
// lines: "for=" with the digest, "log" and "crash=a".
constexpr char kHandOverFor[] = "for=";
constexpr char kHandOverLog[] = "log";
constexpr char kHandOverCrash[] = "crash=";

// The size of the file at `path`; false when there is none.
bool SizeOf(const std::string& path, std::uint64_t& bytes) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A directory of that name counts as no file, and `bytes` then keeps the caller's value.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    bytes = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// Appends the whole file to `out`, at most `limit` bytes of it.
AttachmentStatus AppendFile(const std::string& path, std::uint64_t limit, std::string& out) {
    // All three share modes are granted, so a log still open for writing can be read, and can be
    // renamed or deleted meanwhile.
    const UniqueFile file(os::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only a missing file in an existing folder is Missing; a missing folder gives another error
    // and so Unreadable.
    if (!file) return GetLastError() == ERROR_FILE_NOT_FOUND ? AttachmentStatus::Missing : AttachmentStatus::Unreadable;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return AttachmentStatus::Unreadable;
    // Checked before the buffer grows, so the limit bounds the memory taken and keeps the size
    // within the DWORD that ReadFile accepts.
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) return AttachmentStatus::TooLarge;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty file skips the read and is Ready. A short read counts as a failure, and `out` is
    // cut back to what it held before.
    if (size.QuadPart > 0 && (!os::ReadFile(file.get(), out.data() + start, static_cast<DWORD>(size.QuadPart), &got,
                                            nullptr) ||
                              got != size.QuadPart)) {
        out.resize(start);
        return AttachmentStatus::Unreadable;
    }
    return AttachmentStatus::Ready;
}

// The name becomes part of a path and a line of the hand-over: separators, a colon or ".." could
// lead out of the crash folder, a line break would add a line, and wildcards name no single file.
bool IsBareName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '\\' || c == '/' || c == ':' || c == '\n' || c == '\r' || c == '*' || c == '?') return false;
    return true;
}

// The log's files, oldest first.
std::vector<std::string> LogFiles(const std::string& appDir) {
    const CRotatingLog log(appDir, kProgramLogName);
    std::vector<std::string> paths;
    // The highest age is the oldest file: with three files the ages run 2, 1, 0, so the joined
    // text reads in the order it was written.
    for (int age = CRotatingLog::Limits{}.files - 1; age >= 0; --age) paths.push_back(log.FilePath(age));
    return paths;
}

std::string CrashFile(const std::string& appDir, const std::string& crashReport, const char* extension) {
    return CrashFolderIn(appDir) + "\\" + crashReport + extension;
}

std::string TextDigest(const std::string& utf8Text) {
    DigestRequest request;
    request.text = utf8Text;
    request.algorithm = kDigestSha2;
    return ComputeDigest(request);
}
}  // namespace

// Follows the rotation's own limits, so changing those moves this bound with them.
std::uint64_t MaxAttachedLogBytes() {
    const CRotatingLog::Limits limits;
    return limits.fileBytes * static_cast<std::uint64_t>(limits.files);
}

AttachmentSize ProgramLogSize(const std::string& appDir) {
    AttachmentSize size{AttachmentStatus::Missing, std::string(kProgramLogName) + ".log", 0, MaxAttachedLogBytes()};
    for (const std::string& path : LogFiles(appDir)) {
        std::uint64_t bytes = 0;
        // A file that is not there is skipped, as a log that has not rotated yet lacks the older
        // ones; one existing file is enough for Ready.
        if (!SizeOf(path, bytes)) continue;
        size.bytes += bytes;
        size.status = AttachmentStatus::Ready;
    }
    if (size.status == AttachmentStatus::Ready && size.bytes > size.limit) size.status = AttachmentStatus::TooLarge;
    return size;
}

AttachmentSize CrashReportSize(const std::string& appDir, const std::string& crashReport) {
    // Foreign is the starting answer, so a refused name returns before any path is built from it.
    AttachmentSize size{AttachmentStatus::Foreign, crashReport + ".dmp", 0, kMaxAttachedDumpBytes};
    if (!IsBareName(crashReport)) return size;
    std::uint64_t line = 0;
    if (!SizeOf(CrashFile(appDir, crashReport, ".txt"), line)) {
        size.status = AttachmentStatus::Missing;
        return size;
    }
    std::uint64_t dump = 0;
    // The result is ignored on purpose: without a dump the size stays 0 and the report is its line
    // alone.
    SizeOf(CrashFile(appDir, crashReport, ".dmp"), dump);
    size.bytes = line + dump;
    // Each file is held to its own bound, not the sum: a dump of exactly 4194304 bytes with a line
    // of 100 is Ready, though `bytes` is then 4194404 and above `limit`.
    size.status = dump > kMaxAttachedDumpBytes || line > kMaxAttachedCrashLineBytes ? AttachmentStatus::TooLarge
                                                                                    : AttachmentStatus::Ready;
    return size;
}

std::string NewestCrashReport(const std::string& appDir) {
    WIN32_FIND_DATAA found{};
    // A missing folder and one without a match both end here with an empty name.
    const UniqueFind search(FindFirstFileA((CrashFolderIn(appDir) + "\\*.txt").c_str(), &found));
    if (!search) return {};
    std::string newest;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string name = found.cFileName;
        // Cuts the four characters of ".txt", so "a.txt" is compared and returned as "a", the form
        // CrashReportSize expects.
        name.resize(name.size() - 4);
        if (name > newest) newest = name;
    } while (FindNextFileA(search.get(), &found));
    return newest;
}

AttachmentStatus ReadAttachments(const std::string& appDir, const ReportAttachments& chosen,
                                 std::vector<Attachment>& out) {
    // Collected here and moved to `out` only at the end, so a failure on the way leaves the
    // caller's vector as it was.
    std::vector<Attachment> read;
    if (chosen.log) {
        const AttachmentSize size = ProgramLogSize(appDir);
        if (size.status != AttachmentStatus::Ready) return size.status;
        Attachment log{size.name, {}};
        for (const std::string& path : LogFiles(appDir)) {
            // The log may have rotated since it was measured: each file and
            // all of them stay within the bound.
            const AttachmentStatus status = AppendFile(path, size.limit - log.bytes.size(), log.bytes);
            // A file that rotation took away after the measuring is passed over; any other failure
            // gives up the whole reading.
            if (status != AttachmentStatus::Ready && status != AttachmentStatus::Missing) return status;
        }
        read.push_back(std::move(log));
    }
    if (!chosen.crashReport.empty()) {
        const AttachmentSize size = CrashReportSize(appDir, chosen.crashReport);
        if (size.status != AttachmentStatus::Ready) return size.status;
        Attachment line{chosen.crashReport + ".txt", {}};
        AttachmentStatus status =
            AppendFile(CrashFile(appDir, chosen.crashReport, ".txt"), kMaxAttachedCrashLineBytes, line.bytes);
        if (status != AttachmentStatus::Ready) return status;
        read.push_back(std::move(line));
        Attachment dump{size.name, {}};
        // The line is already in the list, so a missing dump is no failure here; one that is too
        // large or unreadable still is.
        status = AppendFile(CrashFile(appDir, chosen.crashReport, ".dmp"), kMaxAttachedDumpBytes, dump.bytes);
        if (status == AttachmentStatus::Ready)
            read.push_back(std::move(dump));
        else if (status != AttachmentStatus::Missing)
            return status;
    }
    out = std::move(read);
    return AttachmentStatus::Ready;
}

std::string AttachmentHandOverIn(const std::string& appDir) {
    return DataPlaces{appDir}.ReportAttachments() + "\\" + kHandOverName;
}

bool HandOverAttachments(const std::string& appDir, const std::string& utf8Text, const ReportAttachments& chosen) {
    // Removed before anything else, so an empty choice or a refused name cannot leave an earlier
    // hand-over behind.
    DropAttachmentHandOver(appDir);
    if (chosen.Empty()) return true;
    if (!chosen.crashReport.empty() && !IsBareName(chosen.crashReport)) return false;
    std::string text = kHandOverFor + TextDigest(utf8Text) + "\n";
    if (chosen.log) text += std::string(kHandOverLog) + "\n";
    if (!chosen.crashReport.empty()) text += kHandOverCrash + chosen.crashReport + "\n";
    const std::string path = AttachmentHandOverIn(appDir);
    // Twice: a statistics run that just sent the last kept file removes
    // the folder, and may do so between its making and the file's.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The result is not needed: an existing folder is fine, and a folder that could not be
        // made shows when the file is created.
        os::CreateDirectoryA(DataPlaces{appDir}.ReportAttachments().c_str(), nullptr);
        bool written = false;
        {
            // The inner block closes the file before the delete below; it is opened without
            // sharing, so it could not be deleted while still open.
            const UniqueFile file(os::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD wrote = 0;
            written = file &&
                      os::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) &&
                      wrote == text.size();
        }
        if (written) return true;
        // Removes what a failed write may have left, after the last attempt too.
        DropAttachmentHandOver(appDir);
    }
    return false;
}

void DropAttachmentHandOver(const std::string& appDir) { os::DeleteFileA(AttachmentHandOverIn(appDir).c_str()); }

ReportAttachments TakeAttachmentHandOver(const std::string& appDir, const std::string& utf8Text) {
    const std::string path = AttachmentHandOverIn(appDir);
    std::string text;
    // The writer needs only up to three short lines; a file above 4096 bytes is dropped unread.
    if (AppendFile(path, 4096, text) != AttachmentStatus::Ready) {
        DropAttachmentHandOver(appDir);
        return {};
    }
    // Taken whatever it says: a hand-over is for one run only.
    DropAttachmentHandOver(appDir);
    ReportAttachments chosen;
    // Stays false without a "for=" line, so a file that names no text attaches nothing.
    bool ours = false;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // rfind from position 0 tests the start of the line only. sizeof counts the closing zero,
        // so 5 - 1 = 4 characters of "for=" are cut off.
        if (line.rfind(kHandOverFor, 0) == 0) ours = line.substr(sizeof kHandOverFor - 1) == TextDigest(utf8Text);
        if (line == kHandOverLog) chosen.log = true;
        // The name is taken unchecked here; ReadAttachments refuses one that is not bare, through
        // CrashReportSize.
        if (line.rfind(kHandOverCrash, 0) == 0) chosen.crashReport = line.substr(sizeof kHandOverCrash - 1);
        start = end + 1;
    }
    // Judged after all lines are read, so their order does not matter.
    return ours ? chosen : ReportAttachments{};
}
