// The release manifest: its form, its signature, the versions, and the
// checks of a downloaded installer. The signed manifest below was made with
// scripts/sign-manifest.sh and a throwaway key whose public half is kKeyA;
// kKeyB is another key's.
#include "updater/Release.h"
#include "updater/Updater.h"

#include <windows.h>
#include <wintrust.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/driver/InjectedFailure.h"
#include "tests/driver/TempDir.h"
#include "tests/driver/Tools.h"
#include "update/Digest.h"
#include "update/ServerSettings.h"

namespace {

// This file's narrow literals are compiled to the ANSI code page; the
// manifest is UTF-8 on the wire.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

const std::string kSigned = Utf8(
    u8"format=tikora-release-1\n"
    u8"version=1.0.0.2\n"
    u8"url=https://update.example.test/Tikora-1.0.0.2-setup.exe\n"
    u8"size=1834221\n"
    u8"sha256=9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08\n"
    u8"notes=修复：提醒不再重复弹出\n"
    u8"notes=新增：跳过此版本\n"
    u8"signature=3cbd937ac0615599b02991db1540568f37b7dc2a3433f2ef8ec24d42a61079d2"
    u8"9c7f1fccf2723ef0261c838c7ccff0f4b038f56ab9697eb2ee223b89d48f3d37\n");

const char* kKeyA =
    "7b11da8f181d6546c37db976c01dbb4c64c564960df741e364ea80320f78eb24"
    "2d52490d2f8ad7bf7467eca39afce01ec20fd6976d3a130aa8c2550868f58499";
const char* kKeyB =
    "460f33988c301c80500e1ebdbb9db28398057d3e1ce2e91b790ad0ca8376453b"
    "f44d4a3d33814b69cb14a26f49f9dbb55f2a526aba06f578f1466fac3383eff0";

std::vector<unsigned char> Key(const char* hex) {
    std::vector<unsigned char> key;
    EXPECT_TRUE(HexToBytes(hex, key));
    return key;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

ReleaseManifest Parsed(const std::string& text) {
    ReleaseManifest manifest;
    EXPECT_EQ(ParseManifest(text, manifest), "");
    return manifest;
}

ReleaseVersion V(const char* text) {
    ReleaseVersion version;
    EXPECT_TRUE(ParseVersion(text, version)) << text;
    return version;
}

}  // namespace

TEST(ReleaseManifest, SignedManifest_ParsesEveryField_AndVerifiesWithItsKey) {
    const ReleaseManifest manifest = Parsed(kSigned);
    EXPECT_EQ(FormatVersion(manifest.version), "1.0.0.2");
    EXPECT_EQ(manifest.url, "https://update.example.test/Tikora-1.0.0.2-setup.exe");
    EXPECT_EQ(manifest.size, 1834221);
    EXPECT_EQ(manifest.sha256, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    ASSERT_EQ(manifest.notes.size(), 2u);
    EXPECT_EQ(manifest.notes[0], Utf8(u8"修复：提醒不再重复弹出"));
    EXPECT_EQ(manifest.signedPart, kSigned.substr(0, kSigned.find("signature=")));
    EXPECT_TRUE(VerifyManifestSignature(manifest, Key(kKeyA)));
}

TEST(ReleaseManifest, AnotherKey_DoesNotVerify) {
    EXPECT_FALSE(VerifyManifestSignature(Parsed(kSigned), Key(kKeyB)));
}

TEST(ReleaseManifest, AnyFieldEditedAfterSigning_DoesNotVerify) {
    const struct {
        const char* from;
        const char* to;
    } edits[] = {
        {"version=1.0.0.2", "version=1.0.0.3"},
        {"url=https://update.example.test/", "url=https://evil.example.test/"},
        {"size=1834221", "size=1834222"},
        {"sha256=9F86", "sha256=0F86"},
        {"notes=", "notes=x"},
        {"format=tikora-release-1\n", "format=tikora-release-1\nextra=1\n"},
        {"signature=3cbd", "signature=3cbe"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.to);
        const ReleaseManifest manifest = Parsed(Replace(kSigned, edit.from, edit.to));
        EXPECT_FALSE(VerifyManifestSignature(manifest, Key(kKeyA)));
    }
}

TEST(ReleaseManifest, KeyThatIsNoPointOfTheCurve_VerifiesNothing) {
    std::vector<unsigned char> key = Key(kKeyA);
    key[63] ^= 1;
    EXPECT_FALSE(VerifyManifestSignature(Parsed(kSigned), key));
    EXPECT_FALSE(VerifyManifestSignature(Parsed(kSigned), {}));
}

TEST(ReleaseManifest, MalformedManifests_AreRefusedWithAReason) {
    const std::string sig =
        "signature=3cbd937ac0615599b02991db1540568f37b7dc2a3433f2ef8ec24d42a61079d2"
        "9c7f1fccf2723ef0261c838c7ccff0f4b038f56ab9697eb2ee223b89d48f3d37\n";
    const std::string fields =
        "version=1.0.0.2\nurl=https://h.test/a.exe\nsize=10\nsha256=" + std::string(64, 'a') + "\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no signature", "format=tikora-release-1\n" + fields},
        {"unsigned line after the signature", "format=tikora-release-1\n" + fields + sig + "notes=x\n"},
        {"short signature", "format=tikora-release-1\n" + fields + "signature=abcd\n"},
        {"another format", "format=tikora-release-2\n" + fields + sig},
        {"format not first", fields + "format=tikora-release-1\n" + sig},
        {"no version", Replace("format=tikora-release-1\n" + fields + sig, "version=1.0.0.2\n", "")},
        {"three-part version", Replace("format=tikora-release-1\n" + fields + sig, "1.0.0.2", "1.0.2")},
        {"version part too large", Replace("format=tikora-release-1\n" + fields + sig, "1.0.0.2", "1.0.0.65536")},
        {"two versions", "format=tikora-release-1\nversion=9.0.0.0\n" + fields + sig},
        {"file address", Replace("format=tikora-release-1\n" + fields + sig, "https://h.test/a.exe", "file:///C:/a.exe")},
        {"address with a blank", Replace("format=tikora-release-1\n" + fields + sig, "h.test/a", "h.test/ a")},
        {"size zero", Replace("format=tikora-release-1\n" + fields + sig, "size=10", "size=0")},
        {"size over the cap", Replace("format=tikora-release-1\n" + fields + sig, "size=10", "size=67108865")},
        {"size not a number", Replace("format=tikora-release-1\n" + fields + sig, "size=10", "size=-10")},
        {"short digest", Replace("format=tikora-release-1\n" + fields + sig, std::string(64, 'a'), std::string(63, 'a'))},
        {"no key", "format=tikora-release-1\n" + fields + "just text\n" + sig},
        {"zero byte", "format=tikora-release-1\n" + fields + std::string("notes=a\0b\n", 10) + sig},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseManifest manifest;
        manifest.url = "untouched";
        EXPECT_NE(ParseManifest(c.text, manifest), "");
        EXPECT_EQ(manifest.url, "untouched") << "a refused manifest leaves the output alone";
    }
}

TEST(ReleaseManifest, CarriageReturnsAndUnknownKeys_AreTolerated) {
    const std::string text =
        "format=tikora-release-1\r\nversion=1.0.0.2\r\nurl=http://h.test/a.exe\r\nsize=10\r\nlater=1\r\nsha256=" +
        std::string(64, 'B') + "\r\nsignature=" + std::string(128, '0') + "\r\n";
    const ReleaseManifest manifest = Parsed(text);
    EXPECT_EQ(manifest.url, "http://h.test/a.exe");
    EXPECT_EQ(manifest.sha256, std::string(64, 'b'));
}

// The portable zip is optional, and named by all three of its keys or none.
TEST(ReleaseManifest, PortableZip_IsOptional_AndNeedsAddressSizeAndDigest) {
    const std::string head =
        "format=tikora-release-1\nversion=1.0.0.2\nurl=https://h.test/a.exe\nsize=10\nsha256=" + std::string(64, 'a') + "\n";
    const std::string zip = "portable_url=https://h.test/a.zip\nportable_size=20\nportable_sha256=" +
                            std::string(64, 'C') + "\n";
    const std::string sig = "signature=" + std::string(128, '0') + "\n";
    EXPECT_FALSE(Parsed(head + sig).portable.has_value());
    const ReleaseManifest manifest = Parsed(head + zip + sig);
    ASSERT_TRUE(manifest.portable.has_value());
    EXPECT_EQ(manifest.portable->url, "https://h.test/a.zip");
    EXPECT_EQ(manifest.portable->size, 20);
    EXPECT_EQ(manifest.portable->sha256, std::string(64, 'c'));
    EXPECT_EQ(manifest.size, 10) << "the installer's fields are its own";
    for (const std::string& broken :
         {Replace(zip, "portable_size=20\n", ""), Replace(zip, "https://h.test/a.zip", "file:///C:/a.zip"),
          Replace(zip, "portable_size=20", "portable_size=0"), zip + "portable_size=21\n",
          Replace(zip, std::string(64, 'C'), std::string(63, 'C'))}) {
        SCOPED_TRACE(broken);
        ReleaseManifest refused;
        EXPECT_NE(ParseManifest(head + broken + sig, refused), "");
    }
}

// A release signed with Authenticode says so in one signed line, of one value.
TEST(ReleaseManifest, TheAuthenticodeLine_MarksASignedRelease) {
    const std::string head =
        "format=tikora-release-1\nversion=1.0.0.2\nurl=https://h.test/a.exe\nsize=10\nsha256=" + std::string(64, 'a') + "\n";
    const std::string tail = "signature=" + std::string(128, '0') + "\n";
    EXPECT_FALSE(Parsed(head + tail).authenticode);
    EXPECT_TRUE(Parsed(head + "authenticode=1\n" + tail).authenticode);
    for (const char* wrong : {"authenticode=0\n", "authenticode=yes\n", "authenticode=\n", "authenticode=1\nauthenticode=1\n"}) {
        SCOPED_TRACE(wrong);
        ReleaseManifest manifest;
        EXPECT_NE(ParseManifest(head + wrong + tail, manifest), "");
    }
}

TEST(ReleaseVersion, ParsesFourParts_AndOrdersThemAsNumbers) {
    EXPECT_LT(V("1.0.0.9"), V("1.0.0.10"));
    EXPECT_LT(V("1.0.0.1"), V("1.0.1.0"));
    EXPECT_LT(V("1.9.9.9"), V("2.0.0.0"));
    EXPECT_EQ(V("1.0.0.1"), V("1.0.0.1"));
    EXPECT_EQ(FormatVersion(V("65535.0.10.7")), "65535.0.10.7");
    ReleaseVersion version;
    for (const char* bad : {"", "1.0.0", "1.0.0.1.2", "1.0.0.", "a.0.0.1", "1.0.0.-1", "1..0.1", " 1.0.0.1",
                            "1.0.0.70000", "1.0.0.000001"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseVersion(bad, version));
    }
}

TEST(ReleaseFit, OnlyANewerVersionThatWasNotSkipped_IsOffered) {
    ReleaseManifest manifest = Parsed(kSigned);  // 1.0.0.2
    EXPECT_EQ(FitOfRelease(manifest, V("1.0.0.1"), ""), ReleaseFit::Newer);
    EXPECT_EQ(FitOfRelease(manifest, V("1.0.0.2"), ""), ReleaseFit::NotNewer) << "no reinstall of the same";
    EXPECT_EQ(FitOfRelease(manifest, V("1.0.0.3"), ""), ReleaseFit::NotNewer) << "no downgrade";
    EXPECT_EQ(FitOfRelease(manifest, V("1.0.0.1"), "1.0.0.2"), ReleaseFit::Skipped);
    EXPECT_EQ(FitOfRelease(manifest, V("1.0.0.1"), "1.0.0.1"), ReleaseFit::Newer) << "another skipped version";
    EXPECT_EQ(FitOfRelease(manifest, V("1.0.0.1"), "junk"), ReleaseFit::Newer);
}

TEST(InstallerCheck, OnlyTheAnnouncedSizeAndDigest_Pass) {
    testsupport::TempDir dir("installer");
    ReleaseManifest manifest;
    manifest.size = 3;
    manifest.sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";  // "abc"
    UpdateOutcome outcome = UpdateOutcome::Updated;

    ASSERT_TRUE(dir.Write("good.exe", "abc"));
    EXPECT_EQ(CheckInstallerFile(dir.File("good.exe"), manifest, outcome), "");

    ASSERT_TRUE(dir.Write("truncated.exe", "ab"));
    EXPECT_NE(CheckInstallerFile(dir.File("truncated.exe"), manifest, outcome), "");
    EXPECT_EQ(outcome, UpdateOutcome::WrongSize);

    ASSERT_TRUE(dir.Write("tampered.exe", "abd"));
    EXPECT_NE(CheckInstallerFile(dir.File("tampered.exe"), manifest, outcome), "");
    EXPECT_EQ(outcome, UpdateOutcome::WrongDigest);

    EXPECT_NE(CheckInstallerFile(dir.File("missing.exe"), manifest, outcome), "");
    EXPECT_EQ(outcome, UpdateOutcome::WrongSize);
}

// The installer of a release whose manifest says "authenticode=1" must also
// carry an Authenticode signature Windows trusts. Wine's own verdicts are
// real for a missing signature and a changed file; an untrusted root, which
// Wine trusts, is Windows' verdict given through the table.
TEST(InstallerCheck, ASignedReleasesInstaller_NeedsATrustedAuthenticodeSignature) {
    testsupport::TempDir dir("installer");
    std::string changed = testsupport::ReadFileBytes(testsupport::ToolPath("fake_updater_authenticode"));
    ASSERT_GT(changed.size(), 4096u) << "tools/fake_updater_authenticode.exe is made by a build with osslsigncode";
    changed[2048] = static_cast<char>(changed[2048] ^ 1);
    ASSERT_TRUE(dir.Write("changed.exe", changed));
    auto check = [](const std::string& path, bool authenticode, UpdateOutcome& outcome) {
        ReleaseManifest manifest;
        manifest.size = static_cast<std::int64_t>(testsupport::ReadFileBytes(path).size());
        manifest.sha256 = Sha256OfFile(path);
        manifest.authenticode = authenticode;
        outcome = UpdateOutcome::Updated;
        return CheckInstallerFile(path, manifest, outcome);
    };
    const std::string signedSetup = testsupport::ToolPath("fake_updater_authenticode");
    const std::string unsignedSetup = testsupport::ToolPath("fake_updater");
    UpdateOutcome outcome;

    EXPECT_EQ(check(unsignedSetup, false, outcome), "") << "an unsigned release is checked as before";
    const std::string unsignedWhy = check(unsignedSetup, true, outcome);
    EXPECT_NE(unsignedWhy.find("没有 Authenticode 签名"), std::string::npos) << unsignedWhy;
    EXPECT_EQ(outcome, UpdateOutcome::BadAuthenticode);
    const std::string changedWhy = check(dir.File("changed.exe"), true, outcome);
    EXPECT_NE(changedWhy.find("签名之后被改动"), std::string::npos) << changedWhy;
    EXPECT_EQ(outcome, UpdateOutcome::BadAuthenticode);
    {
        testsupport::InjectedFailure<&::WinVerifyTrust> windows("WinVerifyTrust", static_cast<DWORD>(CERT_E_UNTRUSTEDROOT));
        const std::string why = check(signedSetup, true, outcome);
        EXPECT_NE(why.find("不受 Windows 信任（0x800b0109）"), std::string::npos) << why;
        EXPECT_EQ(outcome, UpdateOutcome::BadAuthenticode);
        EXPECT_EQ(check(unsignedSetup, false, outcome), "");
        EXPECT_EQ(windows.Calls(), 1) << "asked only for a signed release";
    }
    {
        testsupport::InjectedFailure<&::WinVerifyTrust> windows("WinVerifyTrust", ERROR_SUCCESS);
        EXPECT_EQ(check(signedSetup, true, outcome), "");
        // Size and digest come first: a wrong file is never taken for signed.
        ReleaseManifest manifest;
        manifest.size = 3;
        manifest.sha256 = std::string(64, '0');
        manifest.authenticode = true;
        EXPECT_NE(CheckInstallerFile(signedSetup, manifest, outcome), "");
        EXPECT_EQ(outcome, UpdateOutcome::WrongSize);
    }
}

TEST(SkippedVersion, IsRememberedInConfigIni_BesideTheOtherSettings) {
    testsupport::TempDir dir("skip");
    const std::string ini = dir.File("config.ini");
    ASSERT_TRUE(dir.Write("config.ini", "[basic]\r\nautorun=1\r\n"));
    EXPECT_EQ(LoadSkippedVersion(ini), "");
    EXPECT_TRUE(SaveSkippedVersion(ini, "1.0.0.2"));
    EXPECT_EQ(LoadSkippedVersion(ini), "1.0.0.2");
    const std::string text = dir.Read("config.ini");
    EXPECT_NE(text.find("autorun=1"), std::string::npos);
    EXPECT_NE(text.find("[update]"), std::string::npos);
}

TEST(BuiltInKey, IsAPointOfTheCurve) {
    // A build whose key CNG cannot import would refuse every release.
    const std::vector<unsigned char> key = BuiltInReleaseKey();
    ASSERT_EQ(key.size(), 64u);
    ReleaseManifest manifest = Parsed(kSigned);
    EXPECT_FALSE(VerifyManifestSignature(manifest, key)) << "the throwaway key is not the build's";
}
