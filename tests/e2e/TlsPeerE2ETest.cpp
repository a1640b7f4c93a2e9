// The real Orbqikey.exe against HTTPS update servers (see
// tests/e2e/https_certificates.sh, which starts them and sets the
// TIKORA_TLS_* variables, and tests/update/TlsPeerTest.cpp). Its
// config.ini names the update server and the test's CA file; only the
// server whose certificate chains to that CA for the right name gets its
// updater downloaded and started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/driver/Driver.h"
#include "tests/update/UpdateTestSupport.h"

using namespace update_test;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

struct Peers {
    std::string trusted = Env("TIKORA_TLS_TRUSTED");
    std::string selfSigned = Env("TIKORA_TLS_SELF_SIGNED");
    std::string wrongName = Env("TIKORA_TLS_WRONG_NAME");
    std::string ip = Env("TIKORA_TLS_IP");
    std::string wrongIp = Env("TIKORA_TLS_WRONG_IP");
    std::string ca = Env("TIKORA_TLS_CA");
    std::string errorLog = Env("TIKORA_TLS_ERROR_LOG");
    bool ok() const {
        return !trusted.empty() && !selfSigned.empty() && !wrongName.empty() && !ip.empty() && !wrongIp.empty() &&
               !ca.empty() && !errorLog.empty();
    }
};

bool WriteConfig(const driver::AppDir& dir, const std::string& server, const std::string& ca) {
    return dir.Write("config.ini", "[server]\r\nupdate=" + server + "\r\ncafile=" + ca + "\r\n");
}

// nginx notes, for a connection whose client hung up after the handshake
// without a request, "... while waiting for request, client: ..., server:
// 127.0.0.1:PORT": a client refused the certificate. How many so far.
int RefusalsSeenBy(const Peers& peers, const std::string& server) {
    const std::string port = server.substr(server.rfind(':') + 1);
    const std::string log = ReadWhole(peers.errorLog);
    int count = 0;
    for (std::size_t at = log.find("while waiting for request"); at != std::string::npos;
         at = log.find("while waiting for request", at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        if (line.find("server: 127.0.0.1:" + port) != std::string::npos) ++count;
    }
    return count;
}

}  // namespace

// By name, and by IP address with a certificate for that address.
TEST(TlsPeer, RealProgram_StartsTheUpdaterFromTheServerItsCaFileTrusts) {
    Peers peers;
    if (!peers.ok()) GTEST_SKIP() << "run by tests/e2e/https_certificates.sh";
    for (const std::string& server : {peers.trusted, peers.ip}) {
        SCOPED_TRACE(server);
        driver::AppDir dir;
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(WriteConfig(dir, server, peers.ca));
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        ASSERT_NE(app.WaitForMainDialog(), nullptr);
        const std::string updater = dir.File("OrbUpdate.exe");
        ASSERT_TRUE(WaitForStarts(updater, 1)) << "the trusted server's updater was not started";
        EXPECT_EQ(RecordedStarts(updater)[0].args, std::vector<std::string>{"-s"});
        EXPECT_FALSE(Exists(updater + ".new.dl"));
        EXPECT_TRUE(app.Exit(20000));
    }
}

TEST(TlsPeer, RealProgram_RefusesASelfSignedWrongNameOrWrongAddressServer_AndStartsNothing) {
    Peers peers;
    if (!peers.ok()) GTEST_SKIP() << "run by tests/e2e/https_certificates.sh";
    for (const std::string& server : {peers.selfSigned, peers.wrongName, peers.wrongIp}) {
        SCOPED_TRACE(server);
        driver::AppDir dir;
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(WriteConfig(dir, server, peers.ca));
        const int before = RefusalsSeenBy(peers, server);
        driver::Tikora app(dir);
        ASSERT_TRUE(app.ok());
        ASSERT_NE(app.WaitForMainDialog(), nullptr);
        ASSERT_TRUE(driver::WaitUntil([&] { return RefusalsSeenBy(peers, server) > before; }, 15000))
            << "the program never reached the server";
        // After the refusal the check has nothing left to do; a short grace
        // lets a wrongly started download or updater show itself.
        Sleep(1500);
        const std::string updater = dir.File("OrbUpdate.exe");
        EXPECT_FALSE(Exists(updater));
        EXPECT_FALSE(Exists(updater + ".new.dl"));
        EXPECT_FALSE(Exists(updater + ".args.txt")) << "an updater was started";
        EXPECT_TRUE(app.Exit(20000));
    }
}
