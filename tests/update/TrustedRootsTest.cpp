// The roots an HTTPS server must chain to: our base64 and PEM armour against
// the system's own decoder, the system's root store as libcurl gets it, and
// a roots file that replaces it.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/update/UpdateTestSupport.h"
#include "update/TrustedRoots.h"

using namespace update_test;

namespace {

std::string Base64Of(const std::string& text) {
    return Base64(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The DER bytes of each PEM block, decoded by crypt32, not by our code.
std::vector<std::string> DecodeBlocks(const std::string& pem) {
    std::vector<std::string> blocks;
    const std::string end = "-----END CERTIFICATE-----\n";
    for (std::size_t at = 0; at < pem.size();) {
        const std::size_t stop = pem.find(end, at);
        if (stop == std::string::npos) break;
        const std::string block = pem.substr(at, stop + end.size() - at);
        DWORD size = 0;
        if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                                  nullptr, &size, nullptr, nullptr))
            return {};
        std::string der(size, '\0');
        CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                             reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
        blocks.push_back(der);
        at = stop + end.size();
    }
    return blocks;
}

std::vector<std::string> RootStoreCertificates() {
    std::vector<std::string> ders;
    HCERTSTORE store = CertOpenSystemStoreA(0, "ROOT");
    if (store == nullptr) return ders;
    PCCERT_CONTEXT c = nullptr;
    while ((c = CertEnumCertificatesInStore(store, c)) != nullptr)
        ders.emplace_back(reinterpret_cast<const char*>(c->pbCertEncoded), c->cbCertEncoded);
    CertCloseStore(store, 0);
    return ders;
}

}  // namespace

TEST(Base64, GivesTheRfc4648TestVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [input, expected] : vectors) EXPECT_EQ(Base64Of(input), expected) << input;
    EXPECT_EQ(Base64Of(std::string("\xFF\xFE\x00", 3)), "//4A");
}

TEST(PemCertificate, ArmoursTheBytesInLinesOf64_AsTheSystemDecoderReadsThem) {
    const std::string der = Pattern(1000, 3);
    const std::string pem = PemCertificate(reinterpret_cast<const unsigned char*>(der.data()), der.size());
    EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u);
    EXPECT_EQ(pem.substr(pem.size() - 26), "-----END CERTIFICATE-----\n");
    // 1000 bytes: 1336 digits, 20 full lines and one of 56.
    const std::string line1 = pem.substr(28, pem.find('\n', 28) - 28);
    EXPECT_EQ(line1.size(), 64u);
    EXPECT_NE(pem.find("\n" + Base64(reinterpret_cast<const unsigned char*>(der.data()) + 960, 40) + "\n"),
              std::string::npos);
    const auto blocks = DecodeBlocks(pem);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0] == der);
}

TEST(SystemRootsPem, HoldsEveryCertificateOfTheRootStore_InItsOrder) {
    const std::vector<std::string> store = RootStoreCertificates();
    ASSERT_FALSE(store.empty()) << "the prefix's root store is filled from the host's certificates";
    const std::vector<std::string> blocks = DecodeBlocks(SystemRootsPem());
    ASSERT_EQ(blocks.size(), store.size());
    for (std::size_t i = 0; i < store.size(); ++i) {
        EXPECT_TRUE(blocks[i] == store[i]) << "certificate " << i;
        PCCERT_CONTEXT parsed = CertCreateCertificateContext(
            X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(blocks[i].data()), static_cast<DWORD>(blocks[i].size()));
        EXPECT_NE(parsed, nullptr) << "certificate " << i;
        if (parsed) CertFreeCertificateContext(parsed);
    }
}

TEST(LoadTrustedRoots, TakesANamedFileInsteadOfTheSystemStore_AndRefusesOneWithoutCertificates) {
    TempDir dir;
    const std::string der = Pattern(300, 5);
    const std::string pem = PemCertificate(reinterpret_cast<const unsigned char*>(der.data()), der.size());
    WriteWhole(dir.File("roots.pem"), "comment line\n" + pem);
    WriteWhole(dir.File("empty.pem"), "");
    WriteWhole(dir.File("notes.pem"), "no certificate in here\n");

    std::string roots = "left over";
    EXPECT_TRUE(LoadTrustedRoots(dir.File("roots.pem"), roots));
    EXPECT_EQ(roots, "comment line\n" + pem) << "the file as it is, nothing of the system's";

    for (const char* refused : {"missing.pem", "empty.pem", "notes.pem"}) {
        roots = "left over";
        EXPECT_FALSE(LoadTrustedRoots(dir.File(refused), roots)) << refused;
        EXPECT_EQ(roots, "") << refused;
    }
    EXPECT_TRUE(LoadTrustedRoots("", roots));
    EXPECT_EQ(roots, SystemRootsPem());
}

// A cafile that names a pipe, a device or a file far beyond any roots file
// is refused without reading from it: a read from a pipe or a serial port
// may wait for ever, and held the update check, and "退出", with it.
TEST(LoadTrustedRoots, RefusesPipesDevicesAndFilesBeyondTheBound_WithoutWaitingOnThem) {
    TempDir dir;
    const std::string der = Pattern(300, 5);
    const std::string pem = PemCertificate(reinterpret_cast<const unsigned char*>(der.data()), der.size());
    ListeningPipe pipe("tikora-roots-" + std::to_string(GetCurrentProcessId()));
    ASSERT_TRUE(pipe.ok());
    WriteLargeFile(dir.File("huge.pem"), pem, 100LL << 20);
    WriteLargeFile(dir.File("just-over.pem"), pem, static_cast<LONGLONG>(kMaxRootsFileBytes) + 1);
    WriteLargeFile(dir.File("at-the-bound.pem"), pem, static_cast<LONGLONG>(kMaxRootsFileBytes));

    const std::string refused[] = {pipe.path(), "//./pipe/" + pipe.path().substr(9), "COM1", "com1:", "NUL",
                                   dir.File("con.pem"), "\\\\.\\COM1", "\\\\?\\GLOBALROOT\\Device\\Null",
                                   dir.File("huge.pem"), dir.File("just-over.pem")};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        // On a thread of its own, so a read that waits on the pipe cannot hold
        // the test for ever.
        std::string roots = "left over";
        bool loaded = true;
        const HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread reader([&] {
            loaded = LoadTrustedRoots(path, roots);
            SetEvent(done);
        });
        const bool ended = WaitForSingleObject(done, 20000) == WAIT_OBJECT_0;
        EXPECT_TRUE(ended) << "the read waits on what the path names";
        // A read left waiting on the pipe ends when its end closes.
        if (!ended) pipe.Close();
        reader.join();
        CloseHandle(done);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(roots, "");
    }

    std::string roots;
    EXPECT_TRUE(LoadTrustedRoots(dir.File("at-the-bound.pem"), roots)) << "the bound itself is allowed";
    EXPECT_EQ(roots.size(), kMaxRootsFileBytes);
    // A long path to a file on a drive is still a file.
    WriteWhole(dir.File("roots.pem"), pem);
    EXPECT_TRUE(LoadTrustedRoots("\\\\?\\" + dir.File("roots.pem"), roots));
}

TEST(LoadTrustedRoots, AnAbortStopsTheReading) {
    TempDir dir;
    const std::string der = Pattern(300, 5);
    WriteWhole(dir.File("roots.pem"), PemCertificate(reinterpret_cast<const unsigned char*>(der.data()), der.size()));
    std::atomic<bool> abort{true};
    std::string roots;
    EXPECT_FALSE(LoadTrustedRoots(dir.File("roots.pem"), roots, &abort));
    abort = false;
    EXPECT_TRUE(LoadTrustedRoots(dir.File("roots.pem"), roots, &abort));
}
