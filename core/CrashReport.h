#pragma once
// Crash reports: an exception nobody handles leaves, in the folder "crash"
// beside the program, a small minidump and a text of one line saying what
// happened (Tikora-YYYYMMDD-HHMMSS-mmm-PID.dmp and .txt), at most the last five
// of each, and a mark that the next start finds and takes away to say so
// once. Nothing is sent anywhere.
#include <string>

inline constexpr char kCrashFolderName[] = "crash";
inline constexpr int kCrashReportsKept = 5;

// Makes `appDirectory`\crash the place for reports of this process and
// sets the process's unhandled-exception filter. `version` goes into each
// report's line. Call once, early, from the main thread.
void InstallCrashHandler(const std::string& appDirectory, const std::string& version);

// `appDirectory`\crash.
std::string CrashFolderIn(const std::string& appDirectory);

// What the last run left: the line of its newest report, when it ended in a
// crash that no start has announced yet. Takes the mark away, so that only
// one start says it. Empty when there is nothing to say.
std::string TakeUnannouncedCrash(const std::string& appDirectory);
