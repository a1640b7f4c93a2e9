#include "updater/Updater.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "TikoraVersion.h"
#include "core/ProductName.h"
#include "core/ProgramFiles.h"
#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "core/RunningCopy.h"
#include "core/UniqueOwner.h"
#include "core/Win32Error.h"
#include "update/Digest.h"
#include "update/Http.h"
#include "update/ServerSettings.h"
#include "update/SignedFile.h"
#include "update/UsageReport.h"
#include "core/VersionReader.h"
#include "updater/ZipArchive.h"

namespace {

// How long each outside program may take before the step counts as failed.
constexpr DWORD kExitCommandWaitMs = 15000;  // "-exit" itself waits up to 5 s
constexpr DWORD kGoneWaitMs = 5000;
constexpr DWORD kInstallerWaitMs = 180000;

// The whole file; empty when it cannot be read whole (a manifest of half
// its lines is refused as any other).
std::string ReadWholeFile(const std::string& path) {
    UniqueFile file(os::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxInstallerSize) return {};
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD read = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (!os::ReadFile(file.get(), bytes.data() + done, want, &read, nullptr) || read == 0) return {};
        done += read;
    }
    return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    UniqueFile file(os::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    if (!file) return false;
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (!os::WriteFile(file.get(), bytes.data() + done, want, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

std::int64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A started program, owned until it is waited for.
struct Started {
    UniqueHandle process;
    UniqueHandle thread;
    bool ok() const { return static_cast<bool>(process); }
};

Started Start(const std::string& exe, const std::string& arguments, const std::string& directory,
              DWORD flags = 0) {
    std::string command = "\"" + exe + "\"";
    if (!arguments.empty()) command += " " + arguments;
    std::vector<char> buffer(command.begin(), command.end());
    buffer.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info))
        return {};
    return {UniqueHandle(info.hProcess), UniqueHandle(info.hThread)};
}

// Ends a program started here that must not go on, and waits for its end.
void EndStarted(const Started& started) {
    TerminateProcess(started.process.get(), 1);
    WaitForSingleObject(started.process.get(), 5000);
}

// Why a program that ended within its time failed; empty for exit code 0.
std::string ExitCodeText(const Started& started, const std::string& name) {
    DWORD code = 1;
    GetExitCodeProcess(started.process.get(), &code);
    if (code != 0) return name + "失败（退出码 " + std::to_string(code) + "）";
    return {};
}

std::string OverrunText(const std::string& name, DWORD waitMs) {
    return name + "在 " + std::to_string(waitMs / 1000) + " 秒内没有结束";
}

// Runs a program to its end. Empty on success (exit code 0), else why not.
std::string RunToEnd(const std::string& exe, const std::string& arguments, const std::string& directory,
                     DWORD waitMs, const std::string& name) {
    Started started = Start(exe, arguments, directory);
    if (!started.ok()) return "无法启动" + name + "：" + LastErrorText();
    if (WaitForSingleObject(started.process.get(), waitMs) != WAIT_OBJECT_0) {
        // Ours to end: it was started here and has overrun its time.
        EndStarted(started);
        return OverrunText(name, waitMs);
    }
    return ExitCodeText(started, name);
}

// Whether the running Tikora shows its main window; true when that cannot
// be told (showing it again is the harmless guess).
bool TikoraShown() {
    HWND window = PublishedWindow();
    return !window || IsWindowVisible(window);
}

bool WaitUntilTikoraGone(DWORD waitMs) {
    const DWORD start = GetTickCount();
    while (RunningCopyExists()) {
        if (GetTickCount() - start > waitMs) return false;
        Sleep(100);
    }
    return true;
}

// Files in the program folder that belong to the user, never backed up or
// put back: an update must not turn their data back to an older state.
// The updater's logs count as the user's too: a restore must not turn them
// back, and the installation's own lines must stay.
bool IsUserFile(const UpdaterPlaces& places, const std::string& name) {
    if (DataPlaces::IsUserData(name)) return true;
    for (int age = 0; age < kKeptUpdateLogs; ++age)
        if (Lower(places.appDir + "\\" + name) == Lower(places.Log(age))) return true;
    return false;
}

std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const UniqueFind search(FindFirstFileA((directory + "\\*").c_str(), &found));
    if (!search) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(search.get(), &found));
    return names;
}

// The program's files as they were before the installer ran.
class ProgramBackup {
public:
    explicit ProgramBackup(const UpdaterPlaces& places)
        : places_(places), appDir_(places.appDir), backupDir_(places.workDir + "\\backup") {}

    std::string Take() {
        for (const std::string& old : FilesIn(backupDir_)) os::DeleteFileA((backupDir_ + "\\" + old).c_str());
        os::CreateDirectoryA(backupDir_.c_str(), nullptr);
        for (const std::string& name : FilesIn(appDir_)) {
            if (IsUserFile(places_, name)) continue;
            if (!os::CopyFileA((appDir_ + "\\" + name).c_str(), (backupDir_ + "\\" + name).c_str(), FALSE))
                return "无法备份 " + name + "：" + LastErrorText();
            names_.push_back(name);
        }
        return {};
    }

    // After a good installation the copies are of no use any more.
    void Discard() const {
        for (const std::string& name : names_) os::DeleteFileA((backupDir_ + "\\" + name).c_str());
        os::RemoveDirectoryA(backupDir_.c_str());
    }

    // Empty when every file is back as it was.
    std::string Restore() const {
        std::string failed;
        for (const std::string& name : names_) {
            if (!os::CopyFileA((backupDir_ + "\\" + name).c_str(), (appDir_ + "\\" + name).c_str(), FALSE))
                failed += (failed.empty() ? "" : "、") + name;
        }
        return failed.empty() ? std::string() : "无法恢复 " + failed + "（备份在 " + backupDir_ + "）";
    }

private:
    const UpdaterPlaces& places_;
    std::string appDir_, backupDir_;
    std::vector<std::string> names_;
};

// Parses a manifest and verifies it against `key`: the outcome that refuses
// it, with `why`, or none when it is accepted.
std::optional<UpdateOutcome> ManifestRefusal(const std::string& text, ReleaseManifest& manifest, std::string& why,
                                             const std::vector<unsigned char>& key) {
    why = ParseManifest(text, manifest);
    if (!why.empty()) return UpdateOutcome::BadManifest;
    if (!VerifyManifestSignature(manifest, key)) {
        why = "发布说明的签名与内置的公钥不符，已拒绝版本 " + FormatVersion(manifest.version);
        return UpdateOutcome::BadSignature;
    }
    return std::nullopt;
}

// Whether `held` and the file `path` names now are one file.
bool IsSameFile(HANDLE held, const std::string& path) {
    UniqueFile named(os::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION a, b;
    if (!named || !GetFileInformationByHandle(held, &a) || !GetFileInformationByHandle(named.get(), &b)) return false;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Whether the file at `path` is the announced download: empty when it is.
std::string CheckDownload(const std::string& path, const ReleaseDownload& download, UpdateOutcome& outcome) {
    const std::int64_t size = FileSize(path);
    if (size != download.size) {
        outcome = UpdateOutcome::WrongSize;
        return "下载的文件有 " + std::to_string(size < 0 ? 0 : size) + " 字节，发布说明写的是 " +
               std::to_string(download.size) + " 字节";
    }
    if (Sha256OfFile(path) != download.sha256) {
        outcome = UpdateOutcome::WrongDigest;
        return "下载的文件的 SHA-256 与发布说明不符";
    }
    return {};
}

// Whether the installer of a release signed with Authenticode carries a
// signature Windows trusts (on top of the size and SHA-256 the manifest
// signs): empty when it does. `file`, when open, is the installer's handle.
std::string CheckInstallerSignature(const std::string& path, HANDLE file, UpdateOutcome& outcome) {
    const AuthenticodeVerdict verdict = VerifyAuthenticode(path, file);
    if (verdict.status == AuthenticodeStatus::Trusted) return {};
    outcome = UpdateOutcome::BadAuthenticode;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(verdict.code));
    switch (verdict.status) {
    case AuthenticodeStatus::NotSigned: return "安装程序没有 Authenticode 签名，而这个版本的发布说明写明它是签名的";
    case AuthenticodeStatus::Changed: return "安装程序在 Authenticode 签名之后被改动过";
    default: return std::string("安装程序的 Authenticode 签名不受 Windows 信任（") + code + "）";
    }
}

ReleaseDownload InstallerDownload(const ReleaseManifest& manifest) {
    return {manifest.url, manifest.size, manifest.sha256};
}

// What this copy updates from: the installer, or the zip for a portable copy.
struct UpdatePackage {
    ReleaseDownload download;
    std::string path;
    bool portable = false;
    bool authenticode = false;  // the installer must carry a trusted signature
};
UpdatePackage PackageFor(const UpdaterPlaces& places, const ReleaseManifest& manifest, bool portable) {
    if (portable && manifest.portable) return {*manifest.portable, places.PortableZip(manifest), true, false};
    return {InstallerDownload(manifest), places.Installer(manifest), false, manifest.authenticode};
}

// Whether the file at package.path is the package as announced: empty when
// it is. `file`, when open, is its handle.
std::string CheckPackage(const UpdatePackage& package, HANDLE file, UpdateOutcome& outcome) {
    std::string why = CheckDownload(package.path, package.download, outcome);
    if (why.empty() && package.authenticode) why = CheckInstallerSignature(package.path, file, outcome);
    return why;
}

// Opens the download so that, while `held` stays open, nobody can write,
// replace, rename or delete it (read only is shared), then checks it. Empty
// when it is the announced file.
std::string HoldCheckedDownload(const UpdatePackage& package, UniqueFile& held) {
    held.reset(os::CreateFileA(package.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held) return "无法锁定下载的文件 " + package.path + "：" + LastErrorText();
    UpdateOutcome wrong;
    return CheckPackage(package, held.get(), wrong);
}

// Reads the held file from its start; false when it cannot be read whole.
bool ReadHeld(HANDLE held, std::int64_t size, std::string& bytes) {
    if (SetFilePointer(held, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (!os::ReadFile(held, bytes.data() + done, want, &read, nullptr) || read == 0) return false;
        done += read;
    }
    return true;
}

// Unpacks the program files of the held portable zip into the program's
// folder: each file is written beside its place first and then moved there,
// so a failure leaves whole files only. Never the user's data: a name of
// theirs, or an entry in a folder (bak\ among them), is left out. Empty on
// success.
std::string UnpackProgramFiles(const UpdaterPlaces& places, HANDLE held, const ReleaseDownload& zip,
                               bool& changed) {
    std::string bytes;
    if (!ReadHeld(held, zip.size, bytes)) return "无法读取便携版压缩包：" + LastErrorText();
    std::vector<ZipEntry> entries;
    if (std::string why = ReadZipArchive(bytes, entries, kMaxInstallerSize); !why.empty()) return why;
    bool hasProgram = false;
    for (const ZipEntry& entry : entries)
        hasProgram = hasProgram || Lower(entry.name) == Lower(kProgramFileName);
    if (!hasProgram) return std::string("便携版压缩包中没有 ") + kProgramFileName;
    for (const ZipEntry& entry : entries) {
        const std::string& name = entry.name;
        if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." || name == ".." ||
            IsUserFile(places, name))
            continue;
        const std::string target = places.appDir + "\\" + name;
        const std::string fresh = target + ".new";
        if (!WriteWholeFile(fresh, entry.bytes)) {
            os::DeleteFileA(fresh.c_str());
            return "无法写入 " + fresh + "：" + LastErrorText();
        }
        changed = true;
        if (!os::MoveFileExA(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            const std::string why = "无法替换 " + name + "：" + LastErrorText();
            os::DeleteFileA(fresh.c_str());
            return why;
        }
    }
    return {};
}

bool InstalledVersion(const UpdaterPlaces& places, ReleaseVersion& installed) {
    return ParseVersion(ReadProductVersion(places.Program()), installed);
}

// Removes installers and zips of other releases that earlier checks left
// behind.
void RemoveOtherInstallers(const UpdaterPlaces& places, const std::string& keep) {
    for (const std::string& name : FilesIn(places.workDir)) {
        const std::string lower = Lower(name);
        if (lower.rfind("tikora-", 0) != 0 ||
            (lower.find("-setup.exe") == std::string::npos && lower.find("-portable.zip") == std::string::npos))
            continue;
        const std::string path = places.workDir + "\\" + name;
        if (Lower(path) != Lower(keep) && Lower(path) != Lower(keep + ".dl")) os::DeleteFileA(path.c_str());
    }
}

}  // namespace

const char* OutcomeTag(UpdateOutcome outcome) {
    switch (outcome) {
    case UpdateOutcome::NoRelease: return "[fetch]";
    case UpdateOutcome::BadManifest: return "[format]";
    case UpdateOutcome::BadSignature: return "[signature]";
    case UpdateOutcome::NotNewer: return "[not-newer]";
    case UpdateOutcome::Skipped: return "[skipped]";
    case UpdateOutcome::DownloadFailed: return "[download]";
    case UpdateOutcome::WrongSize: return "[size]";
    case UpdateOutcome::WrongDigest: return "[sha256]";
    case UpdateOutcome::BadAuthenticode: return "[authenticode]";
    case UpdateOutcome::Later: return "[later]";
    case UpdateOutcome::SkipChosen: return "[skip]";
    case UpdateOutcome::InstallStarted: return "[install-started]";
    case UpdateOutcome::Updated: return "[updated]";
    case UpdateOutcome::InstallFailed: return "[install-failed]";
    case UpdateOutcome::InstallCancelled: return "[install-cancelled]";
    case UpdateOutcome::NoProgram: return "[no-program]";
    case UpdateOutcome::PortableByHand: return "[portable-by-hand]";
    }
    return "[?]";
}

ReleaseFit FitOfRelease(const ReleaseManifest& manifest, const ReleaseVersion& installed,
                        const std::string& skippedVersion) {
    if (!(manifest.version > installed)) return ReleaseFit::NotNewer;
    ReleaseVersion skipped;
    if (ParseVersion(skippedVersion, skipped) && skipped == manifest.version) return ReleaseFit::Skipped;
    return ReleaseFit::Newer;
}

std::string CheckInstallerFile(const std::string& path, const ReleaseManifest& manifest, UpdateOutcome& outcome) {
    const std::int64_t size = FileSize(path);
    if (size != manifest.size) {
        outcome = UpdateOutcome::WrongSize;
        return "下载的安装程序有 " + std::to_string(size < 0 ? 0 : size) + " 字节，发布说明写的是 " +
               std::to_string(manifest.size) + " 字节";
    }
    std::string why = CheckDownload(path, InstallerDownload(manifest), outcome);
    if (why.empty() && manifest.authenticode) why = CheckInstallerSignature(path, nullptr, outcome);
    return why;
}

bool IsInstalledCopy(const std::string& appDir) {
    HKEY key = nullptr;
    if (os::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" TIKORA_PRODUCT_NAME, 0,
                          KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const UniqueKey owned(key);
    char location[MAX_PATH * 2] = "";
    DWORD type = 0, length = sizeof location - 1;
    if (RegQueryValueExA(key, "InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(location), &length) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    location[std::min<DWORD>(length, sizeof location - 1)] = '\0';
    auto plain = [](std::string path) {
        while (!path.empty() && (path.back() == '\\' || path.back() == '\0')) path.pop_back();
        return Lower(path);
    };
    return plain(location) == plain(appDir);
}

UpdaterPlaces PlacesFor(const std::string& appDir) {
    UpdaterPlaces places;
    places.appDir = appDir;
    char temp[MAX_PATH + 1] = "";
    const DWORD length = GetTempPathA(sizeof temp, temp);
    std::string base = length > 0 && length < sizeof temp ? std::string(temp, length) : appDir + "\\";
    while (!base.empty() && base.back() == '\\') base.pop_back();
    places.workDir = base + "\\" TIKORA_UPDATE_FOLDER;
    os::CreateDirectoryA(places.workDir.c_str(), nullptr);
    return places;
}

UpdateLog::UpdateLog(const UpdaterPlaces& places, bool fresh) : path_(places.Log()) {
    if (!fresh) return;
    // The oldest goes, each other moves one place back: the log of an
    // installation survives the check of the program it started.
    os::DeleteFileA(places.Log(kKeptUpdateLogs - 1).c_str());
    for (int age = kKeptUpdateLogs - 1; age > 0; --age)
        os::MoveFileExA(places.Log(age - 1).c_str(), places.Log(age).c_str(), MOVEFILE_REPLACE_EXISTING);
    os::DeleteFileA(path_.c_str());
}

void UpdateLog::Note(const std::string& text) const {
    const std::string stamp = LogLineStamp();
    // UTF-8 whatever the machine's code page, marked as such for Notepad
    // (an appending stream's position says nothing of the file's length).
    const bool starts = FileSize(path_) <= 0;
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    if (starts) out << "\xEF\xBB\xBF";
    out << stamp << AnsiToUtf8(text) << "\r\n";
    // Standard output too, for whoever started the updater from a console.
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void UpdateLog::Write(UpdateOutcome outcome, const std::string& text) const {
    Note(std::string(OutcomeTag(outcome)) + " " + text);
}

UpdateOutcome RunUpdateCheck(const UpdaterPlaces& places, const ServerSettings& settings, bool interactive,
                             const UpdaterUser& user, bool offerSkipped) {
    const UpdateLog log(places, true);
    // The copy an earlier installation ran from, which could not remove itself.
    os::DeleteFileA(places.InstallCopy().c_str());
    auto end = [&](UpdateOutcome outcome, const std::string& text, bool sayIt) {
        log.Write(outcome, text);
        if (sayIt) user.tell(text);
        return outcome;
    };

    ReleaseVersion installed;
    if (!InstalledVersion(places, installed))
        return end(UpdateOutcome::NoProgram, "无法读取 " + places.Program() + " 的版本", interactive);

    const std::string url =
        settings.updateServer + "/goto.php?ver=" + FormatVersion(installed) + "&action=downapp";
    log.Note("已安装 " + FormatVersion(installed) + "，询问 " + url);
    TransferState transfer;
    transfer.caFile = settings.caFile;
    std::string answer;
    if (const int code = FetchText(url, transfer, answer); code != 0)
        return end(UpdateOutcome::NoRelease, "更新服务器没有回答（传输错误 " + std::to_string(code) + "）", interactive);

    ReleaseManifest manifest;
    std::string why;
    if (const auto refused = ManifestRefusal(answer, manifest, why, BuiltInReleaseKey()))
        return end(*refused, why, interactive);

    const std::string version = FormatVersion(manifest.version);
    switch (FitOfRelease(manifest, installed, offerSkipped ? std::string() : LoadSkippedVersion(places.Settings()))) {
    case ReleaseFit::NotNewer:
        return end(UpdateOutcome::NotNewer, "最新的版本是 " + version + "，已安装 " + FormatVersion(installed) + "，无需更新",
                   interactive);
    case ReleaseFit::Skipped:
        return end(UpdateOutcome::Skipped, "版本 " + version + " 已被跳过", interactive);
    case ReleaseFit::Newer: break;
    }

    // The question; an outcome unless the user chose "立即更新".
    auto offer = [&]() -> std::optional<UpdateOutcome> {
        switch (user.ask(manifest)) {
        case OfferChoice::Later: return end(UpdateOutcome::Later, "用户选择稍后更新到 " + version, false);
        case OfferChoice::Skip:
            if (!SaveSkippedVersion(places.Settings(), version))
                return end(UpdateOutcome::SkipChosen, "无法在 config.ini 中记下跳过的版本：" + LastErrorText(), true);
            return end(UpdateOutcome::SkipChosen, "用户跳过了版本 " + version, false);
        case OfferChoice::UpdateNow: break;
        }
        return std::nullopt;
    };
    const bool portable = !IsInstalledCopy(places.appDir);
    if (portable && !manifest.portable) {
        // Nothing to download: the installer would register this copy.
        log.Note("这是便携版，版本 " + version + " 没有便携版压缩包");
        if (const auto declined = offer()) return *declined;
        return end(UpdateOutcome::PortableByHand,
                   "这是便携版 " TIKORA_PRODUCT_NAME "（" + places.appDir + "），无法自动更新。请从 " +
                       WebsiteAddress(settings.websiteServer, FormatVersion(installed)) + " 下载 Tikora-" + version +
                       "-portable.zip，退出 " TIKORA_PRODUCT_NAME " 后把其中的文件解压到这个文件夹，替换原来的程序文件；config.db、config.ini 和 bak 文件夹保持不动",
                   true);
    }
    const UpdatePackage package = PackageFor(places, manifest, portable);
    const std::string installer = package.path;
    RemoveOtherInstallers(places, installer);
    UpdateOutcome wrong = UpdateOutcome::WrongSize;
    if (!CheckPackage(package, nullptr, wrong).empty()) {
        os::DeleteFileA(installer.c_str());
        // A part file as long as the whole installer or longer cannot turn
        // into the announced file by resuming; start it again.
        const std::string part = installer + ".dl";
        if (FileSize(part) >= package.download.size) os::DeleteFileA(part.c_str());
        log.Note("下载 " + package.download.url);
        // No more than the signed size is fetched: a server that sends more
        // is cut off there, not at the general limit.
        transfer.limits.downloadBytes = package.download.size;
        int result = 0;
        if (!DownloadFile(installer, package.download.url, transfer, &result)) {
            if (result == kTransferTooLarge)
                return end(UpdateOutcome::WrongSize,
                           std::string(package.portable ? "服务器送来的便携版压缩包" : "服务器送来的安装程序") +
                               "超过发布说明写的 " + std::to_string(package.download.size) +
                               " 字节，已停止下载并删除，不会安装",
                           interactive);
            const std::string code = "（传输错误 " + std::to_string(result) + "）";
            // Only a part file that was kept is resumed.
            if (FileSize(part) > 0)
                return end(UpdateOutcome::DownloadFailed, "安装程序没有下载完整" + code + "，下次启动时继续下载",
                           interactive);
            return end(UpdateOutcome::DownloadFailed, "安装程序没有下载" + code + "，下次启动时重新下载", interactive);
        }
        if (why = package.portable ? CheckDownload(installer, package.download, wrong)
                                   : CheckInstallerFile(installer, manifest, wrong);
            !why.empty()) {
            os::DeleteFileA(installer.c_str());
            return end(wrong, why + "，已删除，不会安装", interactive);
        }
    }
    log.Note("版本 " + version + (package.portable ? " 的便携版压缩包" : " 的安装程序") + "已下载并核对");

    if (const auto declined = offer()) return *declined;

    // The installation runs from a copy, so the installer may replace this
    // file; the copy checks the manifest and the installer once more.
    char self[MAX_PATH];
    const DWORD selfLength = GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string copy = places.InstallCopy();
    if (!WriteWholeFile(places.ManifestCopy(), answer) || selfLength == 0 || selfLength >= MAX_PATH ||
        !os::CopyFileA(self, copy.c_str(), FALSE))
        return end(UpdateOutcome::InstallFailed, "无法准备安装：" + LastErrorText() + "。" TIKORA_PRODUCT_NAME " 保持原来的版本", true);
    Started installing = Start(copy, "-install \"" + places.appDir + "\"", places.workDir);
    if (!installing.ok())
        return end(UpdateOutcome::InstallFailed, "无法启动安装：" + LastErrorText() + "。" TIKORA_PRODUCT_NAME " 保持原来的版本", true);
    return end(UpdateOutcome::InstallStarted, "开始安装版本 " + version, false);
}

UpdateOutcome RunInstallation(const UpdaterPlaces& places, const UpdaterUser& user,
                              const InstallationSeams& seams) {
    const UpdateLog log(places, false);
    std::string version = "?";
    ReleaseVersion installed;
    auto fail = [&](const std::string& why) {
        const std::string text = "更新到 " + version + " 失败：" + why + "。" TIKORA_PRODUCT_NAME " 保持原来的版本" +
                                 (InstalledVersion(places, installed) ? " " + FormatVersion(installed) : std::string());
        log.Write(UpdateOutcome::InstallFailed, text);
        user.tell(text);
        return UpdateOutcome::InstallFailed;
    };

    ReleaseManifest manifest;
    std::string why;
    if (ManifestRefusal(ReadWholeFile(places.ManifestCopy()), manifest, why,
                        seams.releaseKey.empty() ? BuiltInReleaseKey() : seams.releaseKey))
        return fail(why);
    version = FormatVersion(manifest.version);
    if (!InstalledVersion(places, installed)) return fail("无法读取 " + places.Program() + " 的版本");
    if (FitOfRelease(manifest, installed, "") != ReleaseFit::Newer) return fail("它并不比已安装的版本新");
    const bool portable = !(seams.installedCopy ? seams.installedCopy : IsInstalledCopy)(places.appDir);
    if (portable && !manifest.portable) return fail("这是便携版，而这个版本没有便携版压缩包");
    const UpdatePackage package = PackageFor(places, manifest, portable);
    const std::string installer = package.path;
    // Held from here until the installer has ended.
    UniqueFile held;
    if (why = HoldCheckedDownload(package, held); !why.empty()) return fail(why);

    const bool wasRunning = RunningCopyExists();
    const bool wasShown = wasRunning && TikoraShown();
    if (wasRunning) {
        log.Note("请正在运行的 " TIKORA_PRODUCT_NAME " 退出");
        why = RunToEnd(places.Program(), "-exit", places.appDir, kExitCommandWaitMs, "退出命令");
        if (!why.empty() || !WaitUntilTikoraGone(kGoneWaitMs)) return fail(why.empty() ? TIKORA_PRODUCT_NAME " 没有退出" : why);
    }

    ProgramBackup backup(places);
    why = backup.Take();
    bool cancelled = false;
    bool ran = false;  // only then can the program's files have changed
    if (why.empty() && package.portable) {
        // A portable copy is never registered: its files come from the zip.
        log.Note("解压便携版压缩包 " + installer + " 到 " + places.appDir);
        why = UnpackProgramFiles(places, held.get(), package.download, ran);
        held.reset();
        if (why.empty()) {
            ReleaseVersion now;
            if (!InstalledVersion(places, now) || now != manifest.version)
                why = "解压之后的程序版本是 " + ReadProductVersion(places.Program()) + "，不是 " + version;
        }
        if (!why.empty() && ran) {
            if (const std::string restore = backup.Restore(); !restore.empty()) why += "；" + restore;
        }
    } else if (why.empty()) {
        if (seams.beforeInstallerStarts) seams.beforeInstallerStarts(installer);
        log.Note("运行安装程序 " + installer);
        // The installer wants its folder last and unquoted, even with blanks.
        // It starts suspended, and runs only when its file is still the one
        // held and checked.
        const Started started = Start(installer, "/S /D=" + places.appDir, places.workDir, CREATE_SUSPENDED);
        if (!started.ok()) {
            why = "无法启动安装程序：" + LastErrorText();
        } else if (!IsSameFile(held.get(), installer)) {
            EndStarted(started);
            why = "安装程序在核对之后被换掉了，没有运行它";
        } else {
            ResumeThread(started.thread.get());
            ran = true;
            const InstallerWait waited =
                user.watchInstaller
                    ? user.watchInstaller(started.process.get(), kInstallerWaitMs, version)
                    : (WaitForSingleObject(started.process.get(), kInstallerWaitMs) == WAIT_OBJECT_0
                           ? InstallerWait::Ended
                           : InstallerWait::TimedOut);
            if (waited != InstallerWait::Ended) EndStarted(started);
            if (waited == InstallerWait::TimedOut) why = OverrunText("安装程序", kInstallerWaitMs);
            cancelled = waited == InstallerWait::Cancelled;
            if (waited == InstallerWait::Ended) why = ExitCodeText(started, "安装程序");
        }
        held.reset();
        if (why.empty() && !cancelled) {
            ReleaseVersion now;
            if (!InstalledVersion(places, now) || now != manifest.version)
                why = "安装之后的程序版本是 " + ReadProductVersion(places.Program()) + "，不是 " + version;
        }
        if ((!why.empty() || cancelled) && ran) {
            if (const std::string restore = backup.Restore(); !restore.empty())
                why += (why.empty() ? "" : "；") + restore;
        }
    }

    // Tikora runs again as it ran before, whether or not the update worked.
    std::string restart;
    if (wasRunning && !Start(places.Program(), wasShown ? "" : "-s", places.appDir).ok())
        restart = "无法重新启动 " TIKORA_PRODUCT_NAME "：" + LastErrorText();
    if (cancelled && why.empty() && restart.empty()) {
        // The user chose it and every file is back: nothing to tell.
        log.Write(UpdateOutcome::InstallCancelled,
                  "用户取消了到版本 " + version + " 的安装，已恢复原来的文件" +
                      (InstalledVersion(places, installed) ? "，" TIKORA_PRODUCT_NAME " 仍是版本 " + FormatVersion(installed)
                                                           : std::string()));
        return UpdateOutcome::InstallCancelled;
    }
    if (cancelled) why = "安装已取消" + (why.empty() ? std::string() : "；" + why);
    if (!why.empty()) return fail(restart.empty() ? why : why + "；" + restart);
    log.Write(UpdateOutcome::Updated, "已更新到版本 " + version);
    backup.Discard();
    os::DeleteFileA(installer.c_str());
    os::DeleteFileA(places.ManifestCopy().c_str());
    if (!restart.empty()) {
        log.Note(restart);
        user.tell("已更新到版本 " + version + "，但" + restart);
    }
    return UpdateOutcome::Updated;
}
