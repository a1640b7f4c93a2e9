// The update service's check, as the program runs it at start: the settings
// and the updater of one folder, and only a signed updater started.
#include <gtest/gtest.h>

#include <string>

#include "tests/driver/LoopbackServer.h"
#include "tests/driver/Tools.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/UpdateService.h"

using namespace update_test;

TEST(UpdateService, StartsOnlyASignedUpdater_AndAnUnsignedOneWithAMatchingDigestLeavesTheSignedOneInPlace) {
    const std::string installed = ReadWhole(testsupport::ToolPath("fake_updater_signed"));
    ASSERT_FALSE(installed.empty()) << "tools/fake_updater_signed.exe is made by a build with the test key";
    struct Case {
        const char* what;
        std::string offered;
        int expectResult;
        bool expectReplaced;
    } cases[] = {
        {"unsigned, matching digest", ReadWhole(testsupport::ToolPath("fake_updater")) + "a newer build", 0, false},
        {"signed", ReadWhole(testsupport::ToolPath("fake_updater_signed2")), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        AnnounceUpdater(server, Updater(c.offered), CryptoApiMd5(c.offered));
        TempDir dir;
        WriteWhole(dir.File("config.ini"),
                   "[server]\r\nupdate=http://127.0.0.1:" + std::to_string(server.Port()) + "\r\n");
        const std::string updater = dir.File("OrbUpdate.exe");
        WriteWhole(updater, installed);

        ShellingSystemCalls system;
        CUpdateService service(system);
        EXPECT_EQ(service.RunCheck(dir.Path()), c.expectResult);
        service.Stop();

        ASSERT_EQ(server.Requests("GET").size(), 2u) << "the offered file was fetched";
        EXPECT_TRUE(ReadWhole(updater) == (c.expectReplaced ? c.offered : installed));
        EXPECT_FALSE(Exists(updater + ".new"));
        ASSERT_TRUE(WaitForStarts(updater, 1)) << "no updater was started";
        EXPECT_EQ(RecordedStarts(updater).size(), 1u);
        EXPECT_FALSE(Exists(updater + ".new.args.txt")) << "the offered file ran where it was downloaded";
    }
}
