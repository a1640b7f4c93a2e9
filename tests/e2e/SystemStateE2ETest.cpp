// What the system tells the real Orbqikey.exe about the machine and the
// session, as window messages to its main dialog: a session unlock and a
// resume take back hotkeys another program held meanwhile; a suspend and
// the session's end save the scheduler's last examined second.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "storage/ConfigStore.h"
#include "storage/ReminderJournal.h"
#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"

namespace {

using namespace std::chrono;

constexpr int kShortcutList = 1009;
// The bits are 2, 1 and 4, so the value travels as "7" in the stored shortcuts and on the tools'
// command lines.
constexpr unsigned kAll = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
// Before the name of a shortcut whose combination another program holds.
const std::string kHeldMark = "× ";

std::vector<std::string> Lines(const std::string& bytes) { return testsupport::MarkerWords(bytes); }

// Another process that holds a combination until it is told to let go.
class Holder {
public:
    // The process id keeps two test runs apart and the key keeps two holders in one test apart:
    // for 'J', which is 74, the name ends in "_74" and the second event adds ".held".
    Holder(unsigned mod, unsigned key)
        : event_("TikoraHolder" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(key)) {
        // Both events are manual-reset and exist before the process is launched. Once set they
        // stay set, so a signal can't be missed by a late wait, and Holds or LetGo may be called
        // again.
        release_ = CreateEventA(nullptr, TRUE, FALSE, event_.c_str());
        held_ = CreateEventA(nullptr, TRUE, FALSE, (event_ + ".held").c_str());
        process_ = driver::Process::Launch(testsupport::ToolPath("hold_hotkey"),
                                           std::to_string(mod) + " " + std::to_string(key) + " " + event_);
    }
    // Runs after a failed assertion too, so the combination isn't left held for later tests. When
    // the test has already called LetGo, setting the event again changes nothing.
    ~Holder() {
        LetGo();
        CloseHandle(release_);
        CloseHandle(held_);
    }
    bool Holds() const { return process_.ok() && WaitForSingleObject(held_, 10000) == WAIT_OBJECT_0; }
    // True once the process has ended and with it its registration.
    bool LetGo() {
        SetEvent(release_);
        return process_.WaitForExit(10000);
    }

private:
    std::string event_;
    HANDLE release_ = nullptr;
    HANDLE held_ = nullptr;
    driver::Process process_;
};

class SystemStateE2E : public ::testing::Test {
protected:
    ShortcutRecord Marker(const std::string& name, unsigned key, const std::string& word) {
        ShortcutRecord s;
        s.Name = name;
        s.HotKeyName = "Ctrl + Alt + Shift + " + std::string(1, static_cast<char>(key));
        s.Mod = std::to_string(kAll);
        s.VirtKey = std::to_string(key);
        s.Execute = testsupport::ToolPath("append_mark");
        s.Value = "\"" + dir_.File("marks.txt") + "\" " + word;
        s.Type = "自定义";
        return s;
    }
    void Start(const std::vector<ShortcutRecord>& shortcuts) {
        {
            CConfigStore store;
            store.Initialise(dir_.Path());
            for (const ShortcutRecord& s : shortcuts) ASSERT_EQ(store.AddShortcut(s), 1) << s.Name;
        }
        app_ = std::make_unique<driver::Tikora>(dir_, "-s");
        ASSERT_TRUE(app_->ok());
        ASSERT_NE(app_->WaitForMainDialog(), nullptr);
        ASSERT_TRUE(driver::WaitUntil([&] { return (list_ = driver::Item(app_->Page(kShortcutList), kShortcutList)) != nullptr; }));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& row : driver::ListRows(list_, 4)) names.push_back(row[0]);
        return names;
    }
    bool Ran(const std::string& word) const {
        for (const std::string& line : Lines(dir_.Read("marks.txt")))
            if (line == word) return true;
        return false;
    }
    // One press, once the row shows the combination taken back.
    bool PressAndSee(unsigned key, const std::string& word) const {
        if (testsupport::RunTool("send_keys", std::to_string(kAll) + " " + std::to_string(key)) != 0) return false;
        return driver::WaitUntil([&] { return Ran(word); }, 5000);
    }

    // Declared before app_ so that it is destroyed after it: the folder outlives the program
    // object that uses it.
    driver::AppDir dir_;
    std::unique_ptr<driver::Tikora> app_;
    HWND list_ = nullptr;
};

TEST_F(SystemStateE2E, HotkeysAnotherProgramHeldAreTakenBackAtSessionUnlockAndAtResume) {
    ASSERT_TRUE(dir_.ok());
    Holder unlockHolder(kAll, 'J'), resumeHolder(kAll, 'K');
    ASSERT_TRUE(unlockHolder.Holds() && resumeHolder.Holds()) << "Ctrl+Alt+Shift+J or K is taken";
    Start({Marker("Unlocked", 'J', "unlocked"), Marker("Resumed", 'K', "resumed")});
    ASSERT_TRUE(driver::WaitUntil([&] {
        return Names() == std::vector<std::string>{kHeldMark + "Unlocked", kHeldMark + "Resumed"};
    })) << "both rows are marked as held elsewhere";

    // The other program lets go; the session is unlocked.
    ASSERT_TRUE(unlockHolder.LetGo());
    ASSERT_TRUE(driver::Post(app_->MainDialog(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0));
    EXPECT_TRUE(driver::WaitUntil([&] {
        return Names() == std::vector<std::string>{"Unlocked", kHeldMark + "Resumed"};
    })) << "the row turns normal";
    EXPECT_TRUE(PressAndSee('J', "unlocked")) << "and its hotkey works";

    // The machine resumes after the other program let go of the second.
    ASSERT_TRUE(resumeHolder.LetGo());
    ASSERT_TRUE(driver::Post(app_->MainDialog(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0));
    EXPECT_TRUE(driver::WaitUntil([&] { return Names() == std::vector<std::string>{"Unlocked", "Resumed"}; }));
    EXPECT_TRUE(PressAndSee('K', "resumed"));
}

TEST_F(SystemStateE2E, ASuspendAndTheSessionsEndSaveTheLastExaminedSecondAtOnce) {
    ASSERT_TRUE(dir_.ok());
    Start({});
    CReminderJournal journal;
    ASSERT_TRUE(journal.Open(dir_.File("config.db")));
    // An hour is 3600 seconds, far outside the five that savedRecently tolerates.
    const std::int64_t longAgo = (NowSeconds(RealClock()) - hours(1)).time_since_epoch().count();
    // A journal without a saved second counts as not recent. With the clock at 1000, a saved 995
    // passes and 994 doesn't.
    const auto savedRecently = [&] {
        const auto saved = journal.LastExamined();
        return saved && *saved >= NowSeconds(RealClock()).time_since_epoch().count() - 5;
    };
    // TRUE with WM_ENDSESSION means the session really is ending; FALSE would report a cancelled
    // end.
    for (const auto& [message, wParam] : {std::pair<UINT, WPARAM>{WM_POWERBROADCAST, PBT_APMSUSPEND},
                                          std::pair<UINT, WPARAM>{WM_ENDSESSION, TRUE}}) {
        SCOPED_TRACE(message);
        // Put back on each pass, so the save made for the suspend can't satisfy the check for the
        // session's end.
        ASSERT_TRUE(journal.SaveLastExamined(longAgo));
        ASSERT_FALSE(savedRecently());
        driver::Send(app_->MainDialog(), message, wParam, 0);
        EXPECT_TRUE(driver::WaitUntil(savedRecently, 3000)) << "not saved when the message came";
    }
    // After a resume the scheduler goes on firing; the program still runs.
    driver::Send(app_->MainDialog(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    driver::Send(app_->MainDialog(), WM_TIMECHANGE, 0, 0);
    EXPECT_TRUE(app_->process().Running());
    // The session's end was only announced by the test, so the process is still there to be closed
    // in the ordinary way.
    EXPECT_TRUE(app_->Exit());
}

}  // namespace
