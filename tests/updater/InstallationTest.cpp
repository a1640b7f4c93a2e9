// The installation run of OrbUpdate.exe, on real files and real processes:
// the installer is a copy of tests/tools/fake_installer.exe with the files it
// writes packed onto it, and the release is signed with a key pair made here.
#include "updater/Updater.h"

#include <windows.h>
#include <bcrypt.h>
#include <wintrust.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CrashReport.h"
#include "core/DataPlaces.h"
#include "core/OsCalls.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/driver/TempDir.h"
#include "tests/driver/Tools.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

std::string Hex(const unsigned char* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// The SHA-256 digest of `bytes`, through CNG as the release side's tools.
std::vector<unsigned char> Sha256Bytes(const std::string& bytes) {
    std::vector<unsigned char> digest(32);
    BCRYPT_ALG_HANDLE sha = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&sha, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
        BCRYPT_SUCCESS(BCryptCreateHash(sha, &hash, nullptr, 0, nullptr, 0, 0))) {
        BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                       static_cast<ULONG>(bytes.size()), 0);
        BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    }
    if (hash) BCryptDestroyHash(hash);
    if (sha) BCryptCloseAlgorithmProvider(sha, 0);
    return digest;
}

std::string Sha256(const std::string& bytes) {
    const std::vector<unsigned char> digest = Sha256Bytes(bytes);
    return Hex(digest.data(), digest.size());
}

// A release key pair of this test's own; the installation is told to trust
// its public half.
class SigningKey {
public:
    SigningKey() {
        BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0);
        BCryptGenerateKeyPair(algorithm_, &key_, 256, 0);
        BCryptFinalizeKeyPair(key_, 0);
        unsigned char blob[sizeof(BCRYPT_ECCKEY_BLOB) + 64];
        ULONG length = 0;
        if (BCRYPT_SUCCESS(BCryptExportKey(key_, nullptr, BCRYPT_ECCPUBLIC_BLOB, blob, sizeof blob, &length, 0)) &&
            length == sizeof blob)
            publicKey_.assign(blob + sizeof(BCRYPT_ECCKEY_BLOB), blob + sizeof blob);
    }
    ~SigningKey() {
        if (key_) BCryptDestroyKey(key_);
        if (algorithm_) BCryptCloseAlgorithmProvider(algorithm_, 0);
    }
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    const std::vector<unsigned char>& PublicKey() const { return publicKey_; }

    // The manifest `body` with its signature line.
    std::string Sign(const std::string& body) const {
        std::vector<unsigned char> digest = Sha256Bytes(body);
        unsigned char signature[64] = {};
        ULONG length = 0;
        EXPECT_TRUE(BCRYPT_SUCCESS(BCryptSignHash(key_, nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                                                  signature, sizeof signature, &length, 0)));
        return body + "signature=" + Hex(signature, sizeof signature) + "\n";
    }

private:
    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
    BCRYPT_KEY_HANDLE key_ = nullptr;
    std::vector<unsigned char> publicKey_;
};

// fake_installer.exe with `entries` (name, bytes) packed onto it, in the
// form fake_installer.cpp reads.
std::string FakeInstaller(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string data = ReadFileBytes(testsupport::ToolPath("fake_installer"));
    EXPECT_FALSE(data.empty());
    const std::uint64_t first = data.size();
    auto put = [&data](const auto& number) { data.append(reinterpret_cast<const char*>(&number), sizeof number); };
    for (const auto& [name, bytes] : entries) {
        put(static_cast<std::uint32_t>(name.size()));
        data += name;
        put(static_cast<std::uint64_t>(bytes.size()));
        data += bytes;
    }
    put(first);
    return data + "TKFAKEIN";
}

// A program folder holding version 2.5.0.17 of a small program as
// Orbqikey.exe, a work folder, and a signed release of 2.5.0.18 whose
// installer writes that version. `evil` is another installer, which leaves
// evil.txt in the program folder when it runs. An `authenticode` release
// says that its installer is signed with Authenticode (the fake is not).
class Rig {
public:
    // `installs` names the files the release's installer writes besides
    // Orbqikey.exe; with `installsNewVersion` false that program stays at
    // the old version, so the installation fails and puts the files back.
    explicit Rig(std::vector<std::pair<std::string, std::string>> installs = {}, bool installsNewVersion = true,
                 bool authenticode = false) {
        places_.appDir = dir_.File("app");
        places_.workDir = dir_.File("work");
        CreateDirectoryA(places_.appDir.c_str(), nullptr);
        CreateDirectoryA(places_.workDir.c_str(), nullptr);
        EXPECT_TRUE(testsupport::CopyFileTo(testsupport::ToolPath("versioned"), places_.Program()));
        oldProgram = ReadFileBytes(places_.Program());
        EXPECT_EQ(testsupport::RunTool("reversion", "\"" + places_.Program() + "\" \"" + dir_.File("new.exe") +
                                                        "\" 2.5.0.18"),
                  0);
        newProgram = ReadFileBytes(dir_.File("new.exe"));

        installs.insert(installs.begin(), {"Orbqikey.exe", installsNewVersion ? newProgram : oldProgram});
        const std::string checked = FakeInstaller(installs);
        evil = dir_.File("evil-setup.exe");
        EXPECT_TRUE(WriteFileBytes(evil, FakeInstaller({{"evil.txt", "the swapped installer ran"}})));
        const std::string body = "format=tikora-release-1\nversion=2.5.0.18\nurl=http://127.0.0.1:1/setup.exe\nsize=" +
                                 std::to_string(checked.size()) + "\nsha256=" + Sha256(checked) + "\n" +
                                 (authenticode ? "authenticode=1\n" : "");
        EXPECT_TRUE(WriteFileBytes(places_.ManifestCopy(), key_.Sign(body)));
        ReleaseManifest manifest;
        EXPECT_EQ(ParseManifest(ReadFileBytes(places_.ManifestCopy()), manifest), "");
        installer = places_.Installer(manifest);
        EXPECT_TRUE(WriteFileBytes(installer, checked));
        seams.releaseKey = key_.PublicKey();
        // Installed, as the installer registers a copy: it updates with the installer.
        seams.installedCopy = [](const std::string&) { return true; };
        EXPECT_EQ(seams.releaseKey.size(), 64u);
        ready = !oldProgram.empty() && !newProgram.empty() && seams.releaseKey.size() == 64;
    }

    UpdateOutcome Run() {
        const UpdaterUser user{nullptr, [this](const std::string& text) { told.push_back(text); }, nullptr};
        return RunInstallation(places_, user, seams);
    }
    std::string Program() const { return ReadFileBytes(places_.Program()); }
    std::string AppFile(const std::string& name) const { return places_.appDir + "\\" + name; }
    std::string ManifestCopy() const { return places_.ManifestCopy(); }
    bool EvilRan() const {
        return GetFileAttributesA((places_.appDir + "\\evil.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    }

private:
    testsupport::TempDir dir_{"install"};
    SigningKey key_;
    UpdaterPlaces places_;

public:
    bool ready = false;
    InstallationSeams seams;
    std::string installer, evil, oldProgram, newProgram;
    std::vector<std::string> told;
};

TEST(Installation, TheCheckedInstallerRuns) {
    Rig rig;
    ASSERT_TRUE(rig.ready);
    EXPECT_EQ(rig.Run(), UpdateOutcome::Updated);
    EXPECT_TRUE(rig.Program() == rig.newProgram);
    EXPECT_TRUE(rig.told.empty());
}

// The copy of the manifest is read through the OS-call seam: one that
// cannot be read is refused like a broken one, and nothing runs.
TEST(Installation, AManifestCopyThatCannotBeRead_IsRefused_AndNothingRuns) {
    Rig rig;
    ASSERT_TRUE(rig.ready);
    UpdateOutcome outcome = UpdateOutcome::Updated;
    {
        const std::string manifest = rig.ManifestCopy();
        testsupport::InjectedFailure<&::CreateFileA> unreadable(
            "CreateFileA", ERROR_SHARING_VIOLATION,
            [&](LPCSTR name, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) { return manifest == name; });
        outcome = rig.Run();
        EXPECT_EQ(unreadable.Failures(), 1);
    }
    EXPECT_EQ(outcome, UpdateOutcome::InstallFailed);
    EXPECT_TRUE(rig.Program() == rig.oldProgram);
    ASSERT_EQ(rig.told.size(), 1u);
}

TEST(Installation, AnInstallerChangedBeforeItsCheck_IsRefused) {
    Rig rig;
    ASSERT_TRUE(rig.ready);
    ASSERT_TRUE(testsupport::CopyFileTo(rig.evil, rig.installer));
    EXPECT_EQ(rig.Run(), UpdateOutcome::InstallFailed);
    EXPECT_FALSE(rig.EvilRan());
    EXPECT_TRUE(rig.Program() == rig.oldProgram);
    EXPECT_EQ(rig.told.size(), 1u);
}

// A release that says its installer is signed with Authenticode installs
// only an installer Windows trusts: the unsigned fake is refused for real by
// Wine's wintrust; Windows' other verdicts come through the table.
TEST(Installation, ASignedReleasesInstallerWithoutATrustedSignature_NeverRuns) {
    {
        Rig rig({}, true, true);
        ASSERT_TRUE(rig.ready);
        EXPECT_EQ(rig.Run(), UpdateOutcome::InstallFailed);
        EXPECT_TRUE(rig.Program() == rig.oldProgram);
        ASSERT_EQ(rig.told.size(), 1u);
        EXPECT_NE(rig.told[0].find("没有 Authenticode 签名"), std::string::npos) << rig.told[0];
    }
    {
        Rig rig({}, true, true);
        ASSERT_TRUE(rig.ready);
        testsupport::InjectedFailure<&::WinVerifyTrust> windows("WinVerifyTrust", static_cast<DWORD>(CERT_E_UNTRUSTEDROOT));
        EXPECT_EQ(rig.Run(), UpdateOutcome::InstallFailed);
        EXPECT_TRUE(rig.Program() == rig.oldProgram);
        EXPECT_EQ(windows.Calls(), 1);
    }
    {
        Rig rig({}, true, true);
        ASSERT_TRUE(rig.ready);
        testsupport::InjectedFailure<&::WinVerifyTrust> windows("WinVerifyTrust", ERROR_SUCCESS);
        EXPECT_EQ(rig.Run(), UpdateOutcome::Updated) << "trusted by Windows";
        EXPECT_TRUE(rig.Program() == rig.newProgram);
        EXPECT_EQ(windows.Calls(), 1);
    }
}

// A failed installation puts the program's files back, never the user's: a
// file of theirs that changed meanwhile keeps its new contents.
TEST(Installation, AFailedInstallation_LeavesTheUsersFilesAsTheyAre) {
    std::vector<std::pair<std::string, std::string>> installs;
    for (const std::string& name : DataPlaces::UserDataNames())
        if (name != kBackupFolderName && name != kCrashFolderName) installs.emplace_back(name, "after " + name);
    installs.emplace_back("Orbstatistics.exe", "new statistics");
    Rig rig(installs, false);
    ASSERT_TRUE(rig.ready);
    for (const auto& [name, bytes] : installs) ASSERT_TRUE(WriteFileBytes(rig.AppFile(name), "before " + name));
    EXPECT_EQ(rig.Run(), UpdateOutcome::InstallFailed);
    EXPECT_TRUE(rig.Program() == rig.oldProgram);
    EXPECT_EQ(ReadFileBytes(rig.AppFile("Orbstatistics.exe")), "before Orbstatistics.exe");
    for (const auto& [name, bytes] : installs) {
        if (name == "Orbstatistics.exe") continue;
        EXPECT_EQ(ReadFileBytes(rig.AppFile(name)), bytes) << name;
    }
}

// Whatever a program of the user's does to the checked installer before it
// starts, what runs is what was checked: the change is refused, or else the
// installation is, and the user is told.
TEST(Installation, AnInstallerSwappedAfterItsCheck_NeverRuns) {
    using Swap = std::function<void(const std::string& installer, const std::string& evil)>;
    const struct {
        const char* name;
        Swap swap;
    } swaps[] = {
        {"replaced by a move",
         [](const std::string& installer, const std::string& evil) {
             MoveFileExA(evil.c_str(), installer.c_str(), MOVEFILE_REPLACE_EXISTING);
         }},
        {"overwritten by a copy",
         [](const std::string& installer, const std::string& evil) {
             CopyFileA(evil.c_str(), installer.c_str(), FALSE);
         }},
        {"deleted and written anew",
         [](const std::string& installer, const std::string& evil) {
             DeleteFileA(installer.c_str());
             CopyFileA(evil.c_str(), installer.c_str(), FALSE);
         }},
        {"moved away and written anew",
         [](const std::string& installer, const std::string& evil) {
             MoveFileA(installer.c_str(), (installer + ".old").c_str());
             CopyFileA(evil.c_str(), installer.c_str(), FALSE);
         }},
        {"its folder moved away and made anew",
         [](const std::string& installer, const std::string& evil) {
             const std::string folder = installer.substr(0, installer.rfind('\\'));
             if (!MoveFileA(folder.c_str(), (folder + ".old").c_str())) return;
             CreateDirectoryA(folder.c_str(), nullptr);
             CopyFileA(evil.c_str(), installer.c_str(), FALSE);
         }},
    };
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.name);
        Rig rig;
        ASSERT_TRUE(rig.ready);
        bool swapped = false;
        rig.seams.beforeInstallerStarts = [&](const std::string& installer) {
            EXPECT_EQ(installer, rig.installer);
            swap.swap(installer, rig.evil);
            swapped = true;
        };

        const UpdateOutcome outcome = rig.Run();
        EXPECT_TRUE(swapped);
        EXPECT_FALSE(rig.EvilRan());
        if (outcome == UpdateOutcome::Updated) {
            EXPECT_TRUE(rig.Program() == rig.newProgram) << "the checked installer ran";
            EXPECT_TRUE(rig.told.empty());
        } else {
            EXPECT_EQ(outcome, UpdateOutcome::InstallFailed);
            EXPECT_TRUE(rig.Program() == rig.oldProgram) << "the old program stays";
            ASSERT_EQ(rig.told.size(), 1u);
            EXPECT_NE(rig.told[0].find("被换掉"), std::string::npos) << rig.told[0];
        }
    }
}

}  // namespace

namespace {

// The UTF-8 bytes of a text literal, which this file compiles to the ANSI
// code page.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace

TEST(UpdateLog, EachCheckStartsOne_KeepingTheRunsBefore_InUtf8) {
    testsupport::TempDir dir("updatelog");
    UpdaterPlaces places;
    places.appDir = dir.Path();
    for (int run = 1; run <= kKeptUpdateLogs + 2; ++run) {
        const UpdateLog log(places, true);
        log.Note("检查 " + std::to_string(run));
        log.Write(UpdateOutcome::NotNewer, "无需更新");
    }
    const UpdateLog installation(places, false);
    installation.Write(UpdateOutcome::Updated, "已更新");

    for (int age = 0; age < kKeptUpdateLogs; ++age) {
        SCOPED_TRACE(age);
        const std::string text = ReadFileBytes(places.Log(age));
        const std::string run = std::to_string(kKeptUpdateLogs + 2 - age);
        EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "marked as UTF-8 at its start";
        EXPECT_EQ(text.find("\xEF\xBB\xBF", 1), std::string::npos) << "and only there";
        EXPECT_NE(text.find(Utf8(u8"检查 ") + run + "\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find(Utf8(u8"[not-newer] 无需更新")), std::string::npos);
        EXPECT_EQ(text.find(Utf8(u8"[updated] 已更新")) != std::string::npos, age == 0) << "appended to the latest";
    }
    EXPECT_EQ(GetFileAttributesA(places.Log(kKeptUpdateLogs).c_str()), INVALID_FILE_ATTRIBUTES)
        << "no more than " << kKeptUpdateLogs << " are kept";
}
