#pragma once
// A text log in UTF-8 that never grows without bound: NAME.log takes the
// lines; when the next line would take it past its size, it becomes
// NAME.1.log, NAME.1.log becomes NAME.2.log and so on, and the oldest goes.
// Each line starts with the local time. Any program of ours may keep one;
// every file step goes through the OS-call seam, so a test can make any of
// them fail.
#include <cstdint>
#include <mutex>
#include <string>

class CRotatingLog {
public:
    struct Limits {
        std::uint64_t fileBytes = 256 * 1024;
        int files = 3;  // NAME.log and NAME.1.log .. NAME.(files-1).log
    };

    // `directory` without a trailing backslash (ANSI); `name` without ".log".
    CRotatingLog(std::string directory, std::string name);
    CRotatingLog(std::string directory, std::string name, Limits limits);

    // Appends "YYYY-MM-DD HH:MM:SS.mmm " + `utf8` and CRLF. Line breaks in
    // `utf8` become " | ", so one call is always one line. Any thread. False
    // when the line could not be written: a log is never worth failing the
    // caller for, so callers may ignore it.
    bool Write(const std::string& utf8);

    // NAME.log for 0, NAME.i.log for i > 0.
    std::string FilePath(int index) const;

private:
    bool RotateIfFull(std::uint64_t adding);

    std::string directory_;
    std::string name_;
    Limits limits_;
    std::mutex mutex_;
};
