// Programs signed for the release key (scripts/sign-exe.sh): the build's
// own updater and the tests' signed fake updater verify with the key built
// into the program; any change to the covered bytes or the trailer does not,
// while what Authenticode writes afterwards changes nothing. And what
// WinVerifyTrust says of an Authenticode signature.
#include <windows.h>
#include <wintrust.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/driver/Driver.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/driver/Tools.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/Signature.h"
#include "update/SignedFile.h"

using namespace update_test;

namespace {

std::string SignedUpdater() { return ReadWhole(testsupport::ToolPath("fake_updater_signed")); }
// The signed fake signed after that with Authenticode (osslsigncode), by the
// build's throw-away certificate, as a release signs the updater.
std::string AuthenticodeUpdater() { return ReadWhole(testsupport::ToolPath("fake_updater_authenticode")); }

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// The PE32 header fields Authenticode writes: the checksum and the
// certificate table's entry (offset, size).
std::size_t ChecksumAt(const std::string& image) { return Get32(image, 60) + 24 + 64; }
std::size_t SecurityAt(const std::string& image) { return Get32(image, 60) + 24 + 96 + 4 * 8; }

// What Authenticode signing does to a file: pads it to 8 bytes, appends a
// certificate table, and points the header's entry at it with a new
// checksum.
std::string WithCertificateTable(std::string image, std::size_t tableSize) {
    while (image.size() % 8 != 0) image += '\0';
    Put32(image, SecurityAt(image), static_cast<std::uint32_t>(image.size()));
    Put32(image, SecurityAt(image) + 4, static_cast<std::uint32_t>(tableSize));
    Put32(image, ChecksumAt(image), 0x1234567u);
    return image + Pattern(tableSize, 9);
}

}  // namespace

TEST(SignedFile, TheBuildsUpdaterAndTheSignedFakeVerifyWithTheBuiltInKey) {
    const std::string fake = SignedUpdater();
    ASSERT_FALSE(fake.empty()) << "tools/fake_updater_signed.exe is made by a build with the test key";
    EXPECT_EQ(VerifySignedImage(fake, BuiltInReleaseKey()), SignedFileStatus::Verified);
    EXPECT_EQ(VerifySignedImage(ReadWhole(driver::BuildFile("OrbUpdate.exe")), BuiltInReleaseKey()),
              SignedFileStatus::Verified);
    // The trailer is all the signing adds.
    EXPECT_TRUE(fake.substr(0, fake.size() - kSignatureTrailerSize) ==
                ReadWhole(testsupport::ToolPath("fake_updater")));
}

TEST(SignedFile, AnyChangeToTheProgramOrItsTrailerFails) {
    const std::string signed_ = SignedUpdater();
    ASSERT_GT(signed_.size(), 4096u);
    const std::vector<unsigned char> key = BuiltInReleaseKey();
    auto flipped = [&](std::size_t at) {
        std::string copy = signed_;
        copy[at] = static_cast<char>(copy[at] ^ 0x20);
        return copy;
    };
    std::vector<unsigned char> otherKey = key;
    otherKey[63] ^= 1;
    struct Case {
        const char* what;
        std::string bytes;
        SignedFileStatus expected;
    } cases[] = {
        {"unsigned", ReadWhole(testsupport::ToolPath("fake_updater")), SignedFileStatus::NotSigned},
        {"empty", "", SignedFileStatus::NotSigned},
        {"not a program", std::string(200, 'M'), SignedFileStatus::NotSigned},
        {"a byte of code", flipped(2048), SignedFileStatus::BadSignature},
        {"the DOS header's first byte after MZ", flipped(2), SignedFileStatus::BadSignature},
        {"a byte of the signature", flipped(signed_.size() - 40), SignedFileStatus::BadSignature},
        {"the mark", flipped(signed_.size() - 1), SignedFileStatus::NotSigned},
        {"bytes after the trailer", signed_ + "MZ", SignedFileStatus::NotSigned},
        {"the trailer cut short", signed_.substr(0, signed_.size() - 1), SignedFileStatus::NotSigned},
        {"another program with this one's trailer",
         ReadWhole(driver::BuildFile("Orbqikey.exe")) + signed_.substr(signed_.size() - kSignatureTrailerSize),
         SignedFileStatus::BadSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VerifySignedImage(c.bytes, key), c.expected);
    }
    EXPECT_EQ(VerifySignedImage(signed_, otherKey), SignedFileStatus::BadSignature);
    EXPECT_EQ(VerifySignedImage(signed_, {}), SignedFileStatus::BadSignature);
}

TEST(SignedFile, AnAuthenticodeSignatureAddedAfterwardsKeepsItValid) {
    const std::string signed_ = SignedUpdater();
    const std::vector<unsigned char> key = BuiltInReleaseKey();
    const std::string authenticode = WithCertificateTable(signed_, 1000);
    EXPECT_EQ(VerifySignedImage(authenticode, key), SignedFileStatus::Verified);

    std::string changedTable = authenticode;
    changedTable.back() = static_cast<char>(changedTable.back() ^ 1);
    EXPECT_EQ(VerifySignedImage(changedTable, key), SignedFileStatus::Verified) << "the table is not covered";
    std::string changedCode = authenticode;
    changedCode[2048] = static_cast<char>(changedCode[2048] ^ 1);
    EXPECT_EQ(VerifySignedImage(changedCode, key), SignedFileStatus::BadSignature);
    // The table must end the file: nothing unchecked may follow it.
    EXPECT_EQ(VerifySignedImage(authenticode + "x", key), SignedFileStatus::NotSigned);
    // Authenticode over an unsigned program carries no trailer of ours.
    EXPECT_EQ(VerifySignedImage(WithCertificateTable(ReadWhole(testsupport::ToolPath("fake_updater")), 1000), key),
              SignedFileStatus::NotSigned);
}

TEST(SignedFile, ARealAuthenticodeSignatureAfterTheTrailerKeepsItValid) {
    const std::string both = AuthenticodeUpdater(), signed_ = SignedUpdater();
    ASSERT_FALSE(both.empty()) << "tools/fake_updater_authenticode.exe is made by a build with osslsigncode";
    const std::vector<unsigned char> key = BuiltInReleaseKey();
    ASSERT_NE(Get32(both, SecurityAt(both) + 4), 0u) << "no certificate table";
    EXPECT_EQ(Get32(both, SecurityAt(both)), (signed_.size() + 7) / 8 * 8) << "the table follows the trailer";
    EXPECT_EQ(VerifySignedImage(both, key), SignedFileStatus::Verified);
    std::string changedCode = both;
    changedCode[2048] = static_cast<char>(changedCode[2048] ^ 1);
    EXPECT_EQ(VerifySignedImage(changedCode, key), SignedFileStatus::BadSignature);
}

namespace {

bool UnderWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace

// Measured under Wine 8: its wintrust checks that a signature is there and
// that the file's digest is the signed one, but trusts every root; Windows
// refuses the throw-away root (CERT_E_UNTRUSTEDROOT).
TEST(Authenticode, SignedChangedAndUnsignedFilesAreToldApart) {
    TempDir dir;
    std::string changed = AuthenticodeUpdater();
    ASSERT_GT(changed.size(), 4096u) << "tools/fake_updater_authenticode.exe is made by a build with osslsigncode";
    changed[2048] = static_cast<char>(changed[2048] ^ 1);
    WriteWhole(dir.File("changed.exe"), changed);

    EXPECT_EQ(VerifyAuthenticode(testsupport::ToolPath("fake_updater_signed")).status, AuthenticodeStatus::NotSigned)
        << "our own trailer is no Authenticode signature";
    EXPECT_EQ(VerifyAuthenticode(dir.File("changed.exe")).status, AuthenticodeStatus::Changed);
    EXPECT_NE(VerifyAuthenticode(dir.File("missing.exe")).status, AuthenticodeStatus::Trusted);
    const AuthenticodeVerdict verdict = VerifyAuthenticode(testsupport::ToolPath("fake_updater_authenticode"));
    if (UnderWine())
        EXPECT_EQ(verdict.status, AuthenticodeStatus::Trusted) << std::hex << verdict.code;
    else
        EXPECT_EQ(verdict.status, AuthenticodeStatus::Untrusted) << std::hex << verdict.code;
}

TEST(Authenticode, TheHeldFileIsTheOneJudged) {
    TempDir dir;
    WriteWhole(dir.File("setup.exe"), AuthenticodeUpdater());
    UniqueFile held(CreateFileA(dir.File("setup.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    const AuthenticodeVerdict byPath = VerifyAuthenticode(dir.File("setup.exe"));
    ASSERT_NE(byPath.status, AuthenticodeStatus::NotSigned);
    ASSERT_EQ(VerifyAuthenticode(testsupport::ToolPath("fake_updater")).status, AuthenticodeStatus::NotSigned);
    // Another file's name beside the handle: the handle's file is judged.
    EXPECT_EQ(VerifyAuthenticode(testsupport::ToolPath("fake_updater"), held.get()).status, byPath.status);
}

// What Wine cannot say, the table says in its place: each verdict of
// Windows is told apart, and only a success trusts the file.
TEST(Authenticode, EachVerdictOfWindowsIsTakenAsItIs) {
    const struct {
        DWORD code;
        AuthenticodeStatus status;
    } cases[] = {
        {ERROR_SUCCESS, AuthenticodeStatus::Trusted},
        {static_cast<DWORD>(CERT_E_UNTRUSTEDROOT), AuthenticodeStatus::Untrusted},
        {static_cast<DWORD>(CERT_E_EXPIRED), AuthenticodeStatus::Untrusted},
        {static_cast<DWORD>(TRUST_E_EXPLICIT_DISTRUST), AuthenticodeStatus::Untrusted},
        {static_cast<DWORD>(CRYPT_E_SECURITY_SETTINGS), AuthenticodeStatus::Untrusted},
        {static_cast<DWORD>(TRUST_E_BAD_DIGEST), AuthenticodeStatus::Changed},
        {static_cast<DWORD>(TRUST_E_NOSIGNATURE), AuthenticodeStatus::NotSigned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        testsupport::InjectedFailure<&::WinVerifyTrust> verdict("WinVerifyTrust", c.code);
        const AuthenticodeVerdict got = VerifyAuthenticode(testsupport::ToolPath("fake_updater_authenticode"));
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(static_cast<DWORD>(got.code), c.code);
        EXPECT_EQ(verdict.Calls(), 1);
    }
}

TEST(SignedFile, AVerifiedProgramCannotBeChangedWhileHeld) {
    TempDir dir;
    const std::string path = dir.File("OrbUpdate.exe");
    WriteWhole(path, SignedUpdater());
    {
        CVerifiedProgram program;
        ASSERT_EQ(program.Open(path, BuiltInReleaseKey(), 64 << 20), SignedFileStatus::Verified);
        const HANDLE writer =
            CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        EXPECT_FALSE(DeleteFileA(path.c_str()));
        EXPECT_FALSE(MoveFileA(path.c_str(), dir.File("moved.exe").c_str()));
        // Reading (and so starting) it stays possible.
        EXPECT_FALSE(ReadWhole(path).empty());
    }
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "let go at the end of its life";

    WriteWhole(path, SignedUpdater());
    CVerifiedProgram program;
    EXPECT_EQ(program.Open(path, BuiltInReleaseKey(), 4096), SignedFileStatus::Unreadable) << "beyond the bound";
    EXPECT_EQ(program.Open(dir.File("missing.exe"), BuiltInReleaseKey(), 64 << 20), SignedFileStatus::Unreadable);
    WriteWhole(path, ReadWhole(testsupport::ToolPath("fake_updater")));
    EXPECT_EQ(program.Open(path, BuiltInReleaseKey(), 64 << 20), SignedFileStatus::NotSigned);
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "a program that failed is not held";
}
