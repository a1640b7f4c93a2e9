// The launcher box through the controller: its hotkey (from config.ini,
// set and refused on the settings page), what it finds, the most used
// first, and the starts it counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/VokimoControl.h"
#include "storage/ConfigStore.h"
#include "storage/Settings.h"
#include "tests/driver/ControllerRig.h"
#include "tests/storage/SettingsTestSupport.h"

using testsupport::ControllerRig;
using testsupport::MakeShortcut;
using Outcome = SettingsControl::LauncherKeyOutcome;

namespace {
// Runs the launcher box's hotkey, search and start counts through the controller, with fakes for
// the box, the page and the system. The rig seeds three shortcuts on modifiers 3 with keys 74 to
// 76 and registers them, so the tests can clash with them or press them. The hotkey passes from
// config.ini or the settings call to the page's registrations, and a press comes back through
// RunShortcutHotkey. Searches need BeginLauncherSearch first, and their order follows the counts
// kept in the store.
constexpr int kBoxId = ShortcutControl::kLauncherHotkeyId;

// Stands in for the box window and counts how often it was asked to open.
struct FakeBox : ILauncherBox {
    int opened = 0;
    void OpenLauncher() override { ++opened; }
};

// A rig whose settings never meet the program's own autorun value.
struct LauncherRig : ControllerRig {
    // The seams are filled in a callback handed to the base, because the controller is built
    // there, before this constructor's body runs. The unique value name keeps runs apart from each
    // other.
    LauncherRig()
        : ControllerRig([](ControlSeams& seams) {
              seams.autorunValueName = UniqueName("TikoraLauncher");
              seams.autorunExePath = "C:\\nowhere\\Orbqikey.exe";
          }) {
        control.Shortcuts().UseLauncherBox(&box);
        SeedShortcuts({MakeShortcut("计算器", "3", "74", LinkType::File, "C:\\calc.txt"),
                       MakeShortcut("记事本", "3", "75", LinkType::File, "C:\\notepad.txt"),
                       MakeShortcut("画图", "3", "76", LinkType::File, "C:\\paint.txt")});
        control.Shortcuts().RegisterAllHotkeys();
    }
    std::string ini() const { return dir.File("config.ini"); }
    // Gives the id of the first shortcut with this name, or 0 if there is none, so it must be
    // asked before a delete.
    int IdOf(const std::string& name) const {
        for (const ShortcutRecord& s : control.Shortcuts().List())
            if (s.Name == name) return s.id;
        return 0;
    }
    // Turns the places that the search gives into names, keeping their order, since the order is
    // what the tests compare.
    std::vector<std::string> Found(const std::string& query) {
        std::vector<std::string> names;
        for (const std::size_t at : control.Shortcuts().FindForLauncher(query))
            names.push_back(control.Shortcuts().LauncherRow(at)->Name);
        return names;
    }
    FakeBox box;
};
}  // namespace

TEST(LauncherControl, TheStoredHotkeyIsRegisteredUnderItsOwnId_AndOpensTheBoxInsteadOfRunningAShortcut) {
    LauncherRig rig;
    // The setting has to be in the file before LoadSettings, which is the step that registers the
    // box's hotkey.
    ASSERT_TRUE(WriteSetting(rig.ini(), kLauncherHotkeyKey, "3,32"));
    rig.control.Settings().LoadSettings();
    ASSERT_TRUE(rig.shortcutPage.registered.count(kBoxId));
    EXPECT_EQ(rig.shortcutPage.registered[kBoxId], (std::pair<unsigned, unsigned>{3, 32}));
    // Takes all four modifiers with key 254, the top of the virtual-key range, and expects even
    // that id to lie below the box's.
    EXPECT_GT(kBoxId, ShortcutControl::HotkeyIdOf(1 | 2 | 4 | 16, 254)) << "a combination could have the box's id";
    EXPECT_EQ(rig.control.Settings().LauncherHotkeyMod(), 3u);
    EXPECT_EQ(rig.control.Settings().LauncherHotkeyKey(), 32u);

    rig.system.Clear();
    // The box's combination arrives by the same call as a shortcut's, so the control must tell
    // them apart before it looks for a shortcut to run.
    rig.control.Shortcuts().RunShortcutHotkey(3, 32);
    EXPECT_EQ(rig.box.opened, 1);
    EXPECT_TRUE(rig.system.OpenedFiles().empty());

    // Recording a hotkey lets the box's go too, and the resume takes it again.
    rig.control.Shortcuts().SuspendAllHotkeys();
    EXPECT_FALSE(rig.shortcutPage.registered.count(kBoxId));
    rig.control.Shortcuts().ResumeAllHotkeys();
    EXPECT_TRUE(rig.shortcutPage.registered.count(kBoxId));
}

TEST(LauncherControl, WithoutAStoredHotkey_TheBoxHasNone) {
    LauncherRig rig;
    rig.control.Settings().LoadSettings();
    EXPECT_FALSE(rig.shortcutPage.registered.count(kBoxId));
    // Key 0 stands for no hotkey, and loading writes no default into config.ini.
    EXPECT_EQ(rig.control.Settings().LauncherHotkeyKey(), 0u);
    EXPECT_EQ(ReadSetting(rig.ini(), kLauncherHotkeyKey), "");
}

TEST(LauncherControl, SettingTheHotkey_StoresAndTakesIt_AndEachRefusalChangesNothing) {
    LauncherRig rig;
    rig.control.Settings().LoadSettings();
    SettingsControl& settings = rig.control.Settings();
    std::string detail;
    ASSERT_EQ(settings.SetLauncherHotkey(3, 32, &detail), Outcome::Set);
    EXPECT_EQ(ReadSetting(rig.ini(), kLauncherHotkeyKey), "3,32");
    EXPECT_EQ(rig.shortcutPage.registered[kBoxId], (std::pair<unsigned, unsigned>{3, 32}));

    struct Refusal {
        unsigned mod, key;
        Outcome outcome;
        std::string detail;
    };
    // Makes the fake page refuse Ctrl+Shift+Space, as if another program had registered it.
    rig.shortcutPage.heldElsewhere.insert({2 | 4, 32});
    for (const Refusal& refusal : {Refusal{1, 32, Outcome::WindowMenu, ""},               // Alt+Space
                                   Refusal{3, 75, Outcome::UsedByShortcut, "记事本"},    // a shortcut's
                                   Refusal{2 | 4, 32, Outcome::HeldElsewhere, ""}}) {    // another program's
        SCOPED_TRACE(std::to_string(refusal.mod) + "," + std::to_string(refusal.key));
        // Emptied each time, or the name left by the shortcut clash would still be there when the
        // next case expects no detail.
        detail.clear();
        EXPECT_EQ(settings.SetLauncherHotkey(refusal.mod, refusal.key, &detail), refusal.outcome);
        EXPECT_EQ(detail, refusal.detail);
        EXPECT_EQ(ReadSetting(rig.ini(), kLauncherHotkeyKey), "3,32");
        // The old hotkey must still be held after a refusal, also when the new one was turned down
        // only at registration.
        EXPECT_EQ(rig.shortcutPage.registered[kBoxId], (std::pair<unsigned, unsigned>{3, 32}));
        EXPECT_EQ(settings.LauncherHotkeyKey(), 32u);
    }
    // Win is stored as 16 and registered as MOD_WIN.
    ASSERT_EQ(settings.SetLauncherHotkey(16 | 1, 'K'), Outcome::Set);
    EXPECT_EQ(ReadSetting(rig.ini(), kLauncherHotkeyKey), "17,75");
    EXPECT_EQ(rig.shortcutPage.registered[kBoxId], (std::pair<unsigned, unsigned>{8 | 1, 'K'}));

    // Modifiers and key both 0 mean clear: the stored value goes and the registration is dropped.
    ASSERT_EQ(settings.SetLauncherHotkey(0, 0), Outcome::Cleared);
    EXPECT_EQ(ReadSetting(rig.ini(), kLauncherHotkeyKey), "");
    EXPECT_FALSE(rig.shortcutPage.registered.count(kBoxId));
}

TEST(LauncherControl, FindsByPinyin_StartsTheChosenOne_AndTheMostStartedComeFirst) {
    LauncherRig rig;
    rig.control.Shortcuts().BeginLauncherSearch();
    // An empty query finds everything, in list order as long as nothing has been started.
    EXPECT_EQ(rig.Found(""), (std::vector<std::string>{"计算器", "记事本", "画图"}));
    // The query is matched against pinyin initials: jsb is ji shi ben, while 计算器 begins with js
    // too but goes on with q.
    EXPECT_EQ(rig.Found("jsb"), (std::vector<std::string>{"记事本"}));
    EXPECT_EQ(rig.Found("j"), (std::vector<std::string>{"计算器", "记事本"}));

    rig.system.Clear();
    EXPECT_EQ(rig.control.Shortcuts().StartShortcut(rig.IdOf("记事本")), 1);
    EXPECT_EQ(rig.system.OpenedFiles(), (std::vector<std::string>{"C:\\notepad.txt"}));
    // An id that no shortcut has gives 0, and the stored counts below show that it leaves no
    // entry.
    EXPECT_EQ(rig.control.Shortcuts().StartShortcut(987654), 0);
    // A start by hotkey counts as one from the box.
    rig.control.Shortcuts().RunShortcutHotkey(3, 76);
    rig.control.Shortcuts().RunShortcutHotkey(3, 76);
    // 记事本 has one start and 计算器 none, so they change places within the same search. With the two
    // presses of key 76, 画图 leads the full list below.
    EXPECT_EQ(rig.Found("j"), (std::vector<std::string>{"记事本", "计算器"}));
    EXPECT_EQ(rig.Found(""), (std::vector<std::string>{"画图", "记事本", "计算器"}));
    rig.control.Shortcuts().EndLauncherSearch();
    // After the end of a search even the empty query finds nothing.
    EXPECT_TRUE(rig.control.Shortcuts().FindForLauncher("").empty());

    // The counts are the store's: a new start reads them again, and a
    // deleted shortcut's count goes with it.
    std::unordered_map<int, unsigned> stored;
    ASSERT_EQ(rig.store.LoadShortcutUses(stored), 1);
    // Only shortcuts that were started have an entry; 计算器 is absent and not stored as 0.
    EXPECT_EQ(stored, (std::unordered_map<int, unsigned>{{rig.IdOf("记事本"), 1}, {rig.IdOf("画图"), 2}}));
    const int paint = rig.IdOf("画图");
    ASSERT_EQ(rig.control.Shortcuts().DeleteShortcut(paint), 1);
    EXPECT_FALSE(rig.control.Shortcuts().Uses().count(paint));
    // The reload shows that the deleted count is gone from the store, not just from memory.
    rig.control.Shortcuts().LoadShortcutList();
    EXPECT_EQ(rig.control.Shortcuts().Uses(), (std::unordered_map<int, unsigned>{{rig.IdOf("记事本"), 1}}));
}
