// The transfers against a real web server. tests/e2e/update_nginx_peer.sh
// starts nginx on a free loopback port and runs these tests with
//   TIKORA_PEER_URL  the server's address, serving /OrbUpdate.exe and an
//                    update answer at /goto.php
//   TIKORA_PEER_DIR  a folder (Windows path) the script inspects afterwards
// Without them (the ordinary test run) they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/update/UpdateTestSupport.h"
#include "update/Http.h"

using namespace update_test;

namespace {

struct Peer {
    std::string url;
    std::string dir;
};

bool PeerFromEnvironment(Peer& peer) {
    const char* url = std::getenv("TIKORA_PEER_URL");
    const char* dir = std::getenv("TIKORA_PEER_DIR");
    if (url == nullptr || dir == nullptr) return false;
    peer = {url, dir};
    return true;
}

}  // namespace

TEST(NginxPeer, DownloadsAndResumesWithARealServersRanges) {
    Peer peer;
    if (!PeerFromEnvironment(peer)) GTEST_SKIP() << "run by tests/e2e/update_nginx_peer.sh";
    const std::string url = peer.url + "/OrbUpdate.exe";

    const std::int64_t length = QueryContentLength(url);
    ASSERT_GT(length, 4096);

    TransferState state;
    const std::string whole = peer.dir + "\\whole.exe";
    ASSERT_TRUE(DownloadFile(whole, url, state));
    const std::string bytes = ReadWhole(whole);
    ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), length);

    // A download that broke off after 1000 bytes, resumed.
    const std::string resumed = peer.dir + "\\resumed.exe";
    WriteWhole(resumed + ".dl", bytes.substr(0, 1000));
    ASSERT_TRUE(DownloadFile(resumed, url, state));
    EXPECT_TRUE(ReadWhole(resumed) == bytes);
    EXPECT_FALSE(Exists(resumed + ".dl"));
}

TEST(NginxPeer, UpdateCheckResumesAndVerifiesTheAnnouncedUpdater) {
    Peer peer;
    if (!PeerFromEnvironment(peer)) GTEST_SKIP() << "run by tests/e2e/update_nginx_peer.sh";
    const std::string bytes = ReadWhole(peer.dir + "\\whole.exe");
    ASSERT_FALSE(bytes.empty()) << "runs after the download test";

    TempDir dir;
    const std::string updater = dir.File("OrbUpdate.exe");
    WriteWhole(updater + ".new.dl", bytes.substr(0, 2048));
    testsupport::FakeSystemCalls system;
    EXPECT_EQ(CheckThroughService(system, dir.Path(), peer.url), 1);
    EXPECT_TRUE(ReadWhole(updater) == bytes);
    EXPECT_EQ(system.OpenedFiles(), std::vector<std::string>{updater});
}
