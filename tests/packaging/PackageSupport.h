#pragma once
// What the tests of the packages share: the packages e2e.packages made, the
// registry entries and links an install leaves, and the user's data as bytes.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/driver/TempDir.h"

namespace packaging {

// The installer's Windows path (TIKORA_SETUP) and the folder the portable
// zip was unpacked to (TIKORA_PORTABLE), as e2e.packages passes them.
std::string SetupPath();
std::string PortableFolder();

// Runs the installer with `arguments`; its exit code, or -1 when it did not
// end within `timeoutMs`.
int RunSetup(const std::string& arguments, unsigned timeoutMs = 60000);

inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tikora";
inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// A value under HKCU, text or number as text; nothing when it is not there.
std::optional<std::string> UserValue(const char* key, const char* name);
bool UserKeyExists(const char* key);
void SetUserValue(const char* key, const char* name, const std::string& text);

// The current user's Start-menu and desktop links of Tikora.
std::string StartMenuLink();
std::string DesktopLink();
// %LOCALAPPDATA%.
std::string LocalAppData();

// The read-me both packages put beside the program, and the list of the
// files an install wrote into its folder.
inline constexpr const char* kReadme = "Tikora-readme.txt";
// The user's guide, an HTML page made from the README.
inline constexpr const char* kGuide = "使用说明.html";
inline constexpr const char* kFileList = "install.lst";

bool Exists(const std::string& path);
using testsupport::FolderNames;
// The file list at `path`, a name a line, UTF-16 with its mark.
std::vector<std::string> ReadFileList(const std::string& path);
bool WriteFileList(const std::string& path, const std::vector<std::string>& names);
std::string ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, const std::string& bytes);

// Every row of every table of the database at `path`, each column's type and
// bytes as stored, for comparing byte for byte. Empty when it cannot be read.
// The scheduler's scheduler_state is left out: every exit of the program
// rewrites the second it last examined there.
std::vector<std::string> DatabaseRows(const std::string& path);

// The main dialog of Tikora process `pid` (titled "Tikora", holding the
// version label), once it exists; null after `timeoutMs`.
HWND WaitForMainDialog(DWORD pid, unsigned timeoutMs = 20000);
// A Tikora main dialog of any process, or null.
HWND AnyMainDialog();

// Runs "EXE -exit" and returns its exit code (-1 when it did not end).
int ExitCommand(const std::string& exe);

// Writes the build's program to `target` with the version resource of
// `version` ("1.0.0.2", as many digits as the build's), as a release other
// than the build's would be. False when the tool failed.
bool WriteProgramOfVersion(const std::string& target, const std::string& version);

// Waits until no process runs a program from `folder` or below (the updater
// an installed program started outlives it); false after `timeoutMs`.
bool WaitUntilNothingRunsFrom(const std::string& folder, unsigned timeoutMs = 30000);

}  // namespace packaging
