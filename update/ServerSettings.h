#pragma once
// Where the update check and the website link go, and the word by which the
// statistics program knows that this program started it. Each comes from
// "config.ini" beside the program when set there and falls back to a
// built-in value otherwise:
//
//   [server]
//   update=https://...     update server; "goto.php?..." is appended
//   website=https://...    redirect server of the website link
//   cafile=C:\...\roots.pem  PEM certificates that replace the system's root
//                          store as the roots the update server's HTTPS
//                          certificate must chain to (a private server's CA)
//   [report]
//   passphrase=...         12 characters, no blanks
//   [update]
//   skip=X.Y.Z.W           the release the user chose to skip ("跳过此版本")
//
// The built-in servers are https addresses, so that the updater the program
// later starts comes from a server whose certificate was verified. An
// address without a scheme is sent as plain HTTP.
#include <string>

struct ServerSettings {
    std::string updateServer;   // without a trailing "/"
    std::string websiteServer;  // without a trailing "/"
    std::string caFile;         // empty: the system's root store
    std::string passPhrase;
};

inline constexpr const char* kDefaultUpdateServer = "https://update.tikora.net";
inline constexpr const char* kDefaultWebsiteServer = "https://www.tikora.net";
inline constexpr const char* kDefaultPassPhrase = "OrbqikeyStat";

// Reads the settings from the given "config.ini".
ServerSettings LoadServerSettings(const std::string& iniPath);
// Reads them from "config.ini" in `directory`.
ServerSettings LoadServerSettingsIn(const std::string& directory);
// Reads them from "config.ini" in the application directory.
ServerSettings LoadServerSettings();

// The release version the user chose to skip in OrbUpdate.exe, or empty.
std::string LoadSkippedVersion(const std::string& iniPath);
// Remembers `version` as skipped; false when "config.ini" cannot be written.
bool SaveSkippedVersion(const std::string& iniPath, const std::string& version);
