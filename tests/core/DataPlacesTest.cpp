/*
 * Checks where the program keeps its data and which names count as the user's. The list in the
 * code is held against the one in the installer's script, which is read as text from the source
 * tree, so a name added to one side alone fails the build's tests. The paths are then checked as
 * plain strings under a folder that need not exist, and single names are put to the test that
 * tells user data from other files.
 */
#include "core/DataPlaces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// The names the installer's ForEachDataFile runs its action with: what an
// install over a copy, and an uninstall that keeps the data, leave alone.
std::vector<std::string> InstallerDataNames() {
    // Under Wine the source folder is a Unix path; drive Z: is the root.
    std::ifstream script(std::string("Z:") + TIKORA_SOURCE_DIR + "/packaging/Tikora.nsi");
    EXPECT_TRUE(script) << "packaging/Tikora.nsi not found";
    std::vector<std::string> names;
    // Takes only a line that holds the macro call and one quoted name; the name is the first
    // group.
    const std::regex item(R"re(^\s*!insertmacro \$\{action\} "([^"]+)"\s*$)re");
    bool inside = false;
    for (std::string line; std::getline(script, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // `rfind` from position 0 matches only at the start of a line, so an indented mention of
        // the macro does not open it.
        if (line.rfind("!macro ForEachDataFile", 0) == 0) {
            inside = true;
        } else if (inside && line.rfind("!macroend", 0) == 0) {
            // Reading stops at the end of this macro, since later ones may hold lines of the same
            // shape.
            break;
        } else if (std::smatch found; inside && std::regex_match(line, found, item)) {
            names.push_back(found[1]);
        }
    }
    return names;
}

TEST(DataPlaces, TheInstallerKeepsExactlyTheUsersFiles) {
    // Vectors are compared, so the order of the names counts too.
    EXPECT_EQ(InstallerDataNames(), DataPlaces::UserDataNames());
}

TEST(DataPlaces, EveryPlaceIsInTheProgramsFolder) {
    const DataPlaces places{"C:\\Programs\\Tikora"};
    EXPECT_EQ(places.Database(), "C:\\Programs\\Tikora\\config.db");
    EXPECT_EQ(places.Settings(), "C:\\Programs\\Tikora\\config.ini");
    EXPECT_EQ(places.Backups(), "C:\\Programs\\Tikora\\bak");
    EXPECT_EQ(places.PendingRestore(), "C:\\Programs\\Tikora\\config.obbak");
    EXPECT_EQ(places.HolidayCalendar(), "C:\\Programs\\Tikora\\holidays.ics");
    EXPECT_EQ(places.StatisticsQueue(), "C:\\Programs\\Tikora\\Orbstatistics.queue");
}

TEST(DataPlaces, UserDataIsKnownByName_InAnyCase) {
    for (const char* name : {"config.db", "CONFIG.DB-WAL", "Config.ini", "holidays.ics", "Orbstatistics.queue",
                             "Tikora.1.log", "bak", "crash"})
        EXPECT_TRUE(DataPlaces::IsUserData(name)) << name;
    // Near misses: a name without its extension, one with more behind it, a log number past the
    // last kept, and the empty name.
    for (const char* name : {"Orbqikey.exe", "OrbUpdate.exe", "config", "config.db.old", "Tikora.3.log", ""})
        EXPECT_FALSE(DataPlaces::IsUserData(name)) << name;
}

}  // namespace
