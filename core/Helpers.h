#pragma once
// Small stateless helpers shared by every part of the program.
#include <cstddef>
#include <string>
#include <vector>

// Directory of the running executable, ANSI, without a trailing backslash.
// Empty when the path does not fit MAX_PATH: a truncated directory would
// point every file of the program at the wrong place.
std::string GetAppDirectory();

// Field `index` (0-based) of `text` split at every `delimiter`. A text with n
// delimiters has fields 0..n; a field that does not exist is empty.
std::string GetField(const std::string& text, int index, char delimiter);

// Code-page conversions through UTF-16. Both read up to the first zero byte
// and never fail: unmappable characters become the target's default.
std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);

// The local time as the logs beside the program date their lines:
// "YYYY-MM-DD HH:MM:SS ".
std::string LogLineStamp();
// Local time (or, with `utc`, the system's UTC) through `pattern`, a printf
// form that takes year, month, day, hour, minute and second in that order.
std::string TimeStamp(const char* pattern, bool utc = false);
// The words of this process's command line after the program's own name,
// each converted into code page `codePage` (CP_ACP, CP_UTF8).
std::vector<std::string> CommandLineWords(unsigned codePage);

// Renames `from` to `to` with the shell's silent file operation. False on
// any failure, and for paths too long for the shell's fixed buffers.
bool RenameFileQuietly(const std::string& from, const std::string& to);

// True when any file-system object exists at `path` (ANSI).
bool PathExists(const std::string& path);

// The longest link the shell's ANSI calls take: MAX_PATH less its closing
// zero. Given a longer one, ShellExecuteA may start the program it launched
// before once more, with the link as that program's command line.
constexpr std::size_t kLongestLink = 259;

// False when `link` is too long for the shell (see kLongestLink).
bool LinkFitsShell(const std::string& link);

// Empty when `link` fits the shell; otherwise why it cannot be opened, in
// the words every page shows: "目标路径有 N 个字符，超过了系统能打开的 259 个字符".
std::string LinkTooLongText(const std::string& link);
