#include "tests/packaging/PackageSupport.h"

#include <shlobj.h>
#include <sqlite3.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/Helpers.h"
#include "core/UniqueOwner.h"
#include "tests/driver/Driver.h"

namespace packaging {
namespace {

constexpr int kVersionLabel = 1023;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Folder(int csidl) {
    char path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return "";
    return path;
}

// The list holds names as UTF-16; the tests' names are ANSI.
std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), static_cast<int>(wide.size()))));
    return wide;
}
std::string Ansi(const std::wstring& wide) {
    std::string text(wide.size() * 2, '\0');
    text.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                                             text.data(), static_cast<int>(text.size()), nullptr, nullptr)));
    return text;
}

}  // namespace

std::string SetupPath() { return Environment("TIKORA_SETUP"); }
std::string PortableFolder() { return Environment("TIKORA_PORTABLE"); }

int RunSetup(const std::string& arguments, unsigned timeoutMs) {
    driver::Process setup = driver::Process::Launch(SetupPath(), arguments);
    DWORD code = 0;
    if (!setup.ok() || !setup.WaitForExit(timeoutMs, &code)) return -1;
    return static_cast<int>(code);
}

std::optional<std::string> UserValue(const char* key, const char* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<std::string> result;
    if (RegQueryValueExA(opened, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::string data(size, '\0');
        if (RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS) {
            if (type == REG_DWORD) {
                DWORD number = 0;
                std::memcpy(&number, data.data(), sizeof number);
                result = std::to_string(number);
            } else {
                result = data.c_str();
            }
        }
    }
    RegCloseKey(opened);
    return result;
}

bool UserKeyExists(const char* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

void SetUserValue(const char* key, const char* name, const std::string& text) {
    HKEY opened = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(opened);
}

std::string StartMenuLink() { return Folder(CSIDL_PROGRAMS) + "\\Tikora.lnk"; }
std::string DesktopLink() { return Folder(CSIDL_DESKTOPDIRECTORY) + "\\Tikora.lnk"; }
std::string LocalAppData() { return Folder(CSIDL_LOCAL_APPDATA); }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> ReadFileList(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    std::vector<std::string> names;
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0 || bytes.size() % 2 != 0) return names;
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        names.push_back(Ansi(text.substr(start, end - start)));
        start = end + 2;
    }
    return names;
}

bool WriteFileList(const std::string& path, const std::vector<std::string>& names) {
    std::wstring text = L"\xFEFF";
    for (const std::string& name : names) text += Wide(name) + L"\r\n";
    return WriteBytes(path, std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::vector<std::string> DatabaseRows(const std::string& path) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(AnsiToUtf8(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(db, "select name from sqlite_master where type='table' and name <> 'scheduler_state' order by name", -1, &list,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(list) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    }
    sqlite3_finalize(list);
    for (const std::string& table : tables) {
        sqlite3_stmt* select = nullptr;
        const std::string sql = "select * from \"" + table + "\" order by rowid";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(select) == SQLITE_ROW) {
            std::string row = table;
            for (int i = 0; i < sqlite3_column_count(select); ++i) {
                const int type = sqlite3_column_type(select, i);
                const void* bytes = sqlite3_column_blob(select, i);
                const int size = sqlite3_column_bytes(select, i);
                row += "|" + std::to_string(type) + ":";
                if (bytes) row.append(static_cast<const char*>(bytes), static_cast<size_t>(size));
            }
            rows.push_back(row);
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return rows;
}

HWND WaitForMainDialog(DWORD pid, unsigned timeoutMs) {
    HWND found = nullptr;
    driver::WaitUntil(
        [&] {
            for (HWND candidate : driver::FindWindows({"#32770", "Tikora", pid, false}))
                if (driver::Item(candidate, kVersionLabel)) found = candidate;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

HWND AnyMainDialog() { return WaitForMainDialog(0, 0); }

int ExitCommand(const std::string& exe) {
    driver::Process messenger = driver::Process::Launch(exe, "-exit");
    DWORD code = 0;
    if (!messenger.ok() || !messenger.WaitForExit(15000, &code)) return -1;
    return static_cast<int>(code);
}

bool WriteProgramOfVersion(const std::string& target, const std::string& version) {
    driver::Process reversion = driver::Process::Launch(
        driver::BuildFile("tools/reversion.exe"), "\"" + driver::ProgramPath() + "\" \"" + target + "\" " + version);
    DWORD code = 1;
    return reversion.ok() && reversion.WaitForExit(30000, &code) && code == 0;
}

namespace {
bool SomethingRunsFrom(const std::string& folder) {
    const UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    const std::string within = folder + "\\";
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        char image[MAX_PATH * 2] = {};
        DWORD length = sizeof image;
        if (process && QueryFullProcessImageNameA(process.get(), 0, image, &length) &&
            CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, image, static_cast<int>(std::min<std::size_t>(length, within.size())),
                           within.c_str(), static_cast<int>(within.size())) == CSTR_EQUAL)
            return true;
        entry.dwSize = sizeof entry;
    }
    return false;
}
}  // namespace

bool WaitUntilNothingRunsFrom(const std::string& folder, unsigned timeoutMs) {
    return driver::WaitUntil([&] { return !SomethingRunsFrom(folder); }, timeoutMs);
}

}  // namespace packaging
