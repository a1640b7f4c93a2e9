// Certificate checks of the transfers and the update check against real TLS
// servers. tests/e2e/https_certificates.sh makes a CA of its own, starts
// nginx with five certificates and runs these tests with
//   TIKORA_TLS_TRUSTED      https://localhost:PORT, a certificate from the CA
//   TIKORA_TLS_SELF_SIGNED  a self-signed certificate for localhost
//   TIKORA_TLS_WRONG_NAME   a certificate from the CA for another name
//   TIKORA_TLS_IP           https://127.0.0.1:PORT, a certificate from the CA
//                           for that IP address (an IP alternative name)
//   TIKORA_TLS_WRONG_IP     https://127.0.0.1:PORT, one for 127.0.0.2
//   TIKORA_TLS_IP_BY_NAME   https://localhost:PORT of the IP server
//   TIKORA_TLS_CA           the CA's PEM file (Windows path)
//   TIKORA_TLS_MD5          the digest of the updater each server announces
// Without them (the ordinary test run) they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/driver/Tools.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/Http.h"

using namespace update_test;

namespace {

constexpr int kCurlOkCode = 0;

struct TlsPeers {
    std::string trusted, selfSigned, wrongName, ca, md5, ip, wrongIp, ipByName;
};

// The same server by its IP address.
std::string ByAddress(const std::string& server) {
    std::string url = server;
    url.replace(url.find("localhost"), 9, "127.0.0.1");
    return url;
}

bool PeersFromEnvironment(TlsPeers& peers) {
    const char* names[] = {"TIKORA_TLS_TRUSTED", "TIKORA_TLS_SELF_SIGNED", "TIKORA_TLS_WRONG_NAME", "TIKORA_TLS_CA",
                           "TIKORA_TLS_MD5",     "TIKORA_TLS_IP",          "TIKORA_TLS_WRONG_IP",   "TIKORA_TLS_IP_BY_NAME"};
    std::string* fields[] = {&peers.trusted, &peers.selfSigned, &peers.wrongName, &peers.ca,
                             &peers.md5,     &peers.ip,         &peers.wrongIp,   &peers.ipByName};
    for (int i = 0; i < 8; ++i) {
        const char* value = std::getenv(names[i]);
        if (value == nullptr) return false;
        *fields[i] = value;
    }
    return true;
}

#define TLS_PEERS(peers)                                                      \
    TlsPeers peers;                                                           \
    if (!PeersFromEnvironment(peers)) GTEST_SKIP() << "run by tests/e2e/https_certificates.sh"

}  // namespace

TEST(TlsPeer, FetchText_AcceptsOnlyAChainToTheTrustedRootsForTheRightName) {
    TLS_PEERS(peers);
    struct Case {
        const char* what;
        std::string server;
        std::string caFile;
        int expect;
    } cases[] = {
        {"trusted server, its CA given", peers.trusted, peers.ca, kCurlOkCode},
        {"self-signed server", peers.selfSigned, peers.ca, kTransferPeerUnverified},
        {"wrong name from the trusted CA", peers.wrongName, peers.ca, kTransferPeerUnverified},
        // The system's root store does not know the test CA: the check is
        // really made against it, not skipped.
        {"trusted server, system roots", peers.trusted, "", kTransferPeerUnverified},
        {"self-signed server, system roots", peers.selfSigned, "", kTransferPeerUnverified},
        {"CA file missing", peers.trusted, peers.ca + ".missing", kTransferNoRoots},
        // A server named by its IP address is accepted, as Windows accepts
        // it, when the certificate names that address; the chain is still
        // checked, and a name is still checked as a name.
        {"server by IP, its address in the certificate", peers.ip, peers.ca, kCurlOkCode},
        {"server by IP, another address in the certificate", peers.wrongIp, peers.ca, kTransferPeerUnverified},
        {"server by IP, a certificate for a name only", ByAddress(peers.trusted), peers.ca, kTransferPeerUnverified},
        {"server by IP, self-signed", ByAddress(peers.selfSigned), peers.ca, kTransferPeerUnverified},
        {"server by IP, system roots", peers.ip, "", kTransferPeerUnverified},
        {"the IP server by name: an address is no name", peers.ipByName, peers.ca, kTransferPeerUnverified},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferState state;
        state.caFile = c.caFile;
        std::string out;
        EXPECT_EQ(FetchText(c.server + "/goto.php?ver=0&action=downupdate", state, out), c.expect);
        if (c.expect == kCurlOkCode) {
            EXPECT_EQ(out, "tls}1}" + c.server + "/OrbUpdate.exe}" + peers.md5);
        } else {
            EXPECT_EQ(out, "") << "nothing of a refused server is kept";
        }
    }
}

TEST(TlsPeer, LengthQueryAndDownload_GoThroughOnlyToTheTrustedServer) {
    TLS_PEERS(peers);
    TransferState state;
    state.caFile = peers.ca;
    const std::int64_t length = QueryContentLength(peers.trusted + "/OrbUpdate.exe", state);
    EXPECT_GT(length, 5000);
    TempDir dir;
    ASSERT_TRUE(DownloadFile(dir.File("good.exe"), peers.trusted + "/OrbUpdate.exe", state));
    EXPECT_EQ(static_cast<std::int64_t>(ReadWhole(dir.File("good.exe")).size()), length);
    EXPECT_EQ(CryptoApiMd5(ReadWhole(dir.File("good.exe"))), peers.md5);

    for (const std::string& refused : {peers.selfSigned, peers.wrongName, peers.wrongIp}) {
        SCOPED_TRACE(refused);
        testing::internal::CaptureStdout();
        EXPECT_EQ(QueryContentLength(refused + "/OrbUpdate.exe", state), -1);
        EXPECT_FALSE(DownloadFile(dir.File("bad.exe"), refused + "/OrbUpdate.exe", state));
        const std::string diagnostics = testing::internal::GetCapturedStdout();
        EXPECT_NE(diagnostics.find("SSL peer certificate or SSH remote key was not OK"), std::string::npos)
            << diagnostics;
        EXPECT_FALSE(Exists(dir.File("bad.exe")));
    }
}

// The whole check, with the updater really started through the shell when
// one is: only the trusted server's updater ever runs.
TEST(TlsPeer, UpdateCheck_StartsTheUpdaterOnlyFromTheTrustedServer) {
    TLS_PEERS(peers);
    struct Case {
        const char* what;
        std::string server;
        bool expectStarted;
    } cases[] = {
        {"trusted", peers.trusted, true},
        {"self-signed", peers.selfSigned, false},
        {"wrong name", peers.wrongName, false},
        {"by IP", peers.ip, true},
        {"wrong IP", peers.wrongIp, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string updater = dir.File("OrbUpdate.exe");
        ShellingSystemCalls system;
        testing::internal::CaptureStdout();
        const int result = CheckThroughService(system, dir.Path(), c.server, peers.ca);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.expectStarted ? 1 : 0);
        EXPECT_EQ(system.Calls("ShellExecute").size(), c.expectStarted ? 1u : 0u);
        if (c.expectStarted) {
            ASSERT_TRUE(WaitForStarts(updater, 1));
            EXPECT_EQ(RecordedStarts(updater)[0].args, std::vector<std::string>{"-s"});
        } else {
            EXPECT_FALSE(Exists(updater));
            EXPECT_FALSE(Exists(updater + ".new.dl"));
        }
    }
}
