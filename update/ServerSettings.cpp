#include "update/ServerSettings.h"

#include <windows.h>

#include "core/DataPlaces.h"
#include "core/Helpers.h"
#include "core/OsCalls.h"

namespace {

// An empty or missing value takes the built-in one: a blank address would
// only produce requests that can never succeed.
std::string Read(const std::string& iniPath, const char* section, const char* key,
                 const char* fallback) {
    char buffer[1024] = "";
    GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, iniPath.c_str());
    std::string value = buffer;
    return value.empty() ? fallback : value;
}

// The request paths are appended with their own "/".
std::string ReadAddress(const std::string& iniPath, const char* key, const char* fallback) {
    std::string address = Read(iniPath, "server", key, fallback);
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address.empty() ? fallback : address;
}

}  // namespace

ServerSettings LoadServerSettings(const std::string& iniPath) {
    ServerSettings settings;
    settings.updateServer = ReadAddress(iniPath, "update", kDefaultUpdateServer);
    settings.websiteServer = ReadAddress(iniPath, "website", kDefaultWebsiteServer);
    settings.caFile = Read(iniPath, "server", "cafile", "");
    settings.passPhrase = Read(iniPath, "report", "passphrase", kDefaultPassPhrase);
    return settings;
}

ServerSettings LoadServerSettingsIn(const std::string& directory) {
    return LoadServerSettings(SettingsFileIn(directory));
}

ServerSettings LoadServerSettings() { return LoadServerSettingsIn(GetAppDirectory()); }

std::string LoadSkippedVersion(const std::string& iniPath) {
    char buffer[64] = "";
    GetPrivateProfileStringA("update", "skip", "", buffer, sizeof buffer, iniPath.c_str());
    return buffer;
}

bool SaveSkippedVersion(const std::string& iniPath, const std::string& version) {
    return os::WritePrivateProfileStringA("update", "skip", version.c_str(), iniPath.c_str()) != FALSE;
}
