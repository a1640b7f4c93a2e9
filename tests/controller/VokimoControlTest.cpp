// The controller's list operations against a real store in a temporary
// application directory: order, row numbers, filtering, and what a store
// that refuses a write leaves behind.
#include <gtest/gtest.h>

#include <future>

#include "core/Helpers.h"
#include "tests/driver/ControllerRig.h"
#include "update/ReportAttachment.h"

using namespace testsupport;
using Strings = std::vector<std::string>;

namespace {

// The name is passed as a copy, not moved, because the last argument reads it as well and the
// order in which arguments are evaluated is not fixed. Tests that need several shortcuts give each
// its own key code, so their combinations differ.
ShortcutRecord Shortcut(std::string name, std::string type, std::string key = "65") {
    return MakeShortcut(name, "2", std::move(key), std::move(type), "C:\\" + name);
}

// The time of day is the same for all these tasks, as the list tests tell them apart by name and
// type.
TimedTaskRecord Task(std::string name, const char* timeType) {
    TimedTaskRecord task = MakeTask(std::move(name), "08-30-00");
    task.TimeType = timeType;
    return task;
}

// Reduces a list to its names in list order, so one comparison checks the members, their number
// and their order.
Strings Names(const ShortcutList& list) {
    Strings names;
    for (const ShortcutRecord& s : list) names.push_back(s.Name);
    return names;
}

Strings Names(const TimedTaskList& list) {
    Strings names;
    for (const TimedTaskRecord& t : list) names.push_back(t.Name);
    return names;
}

// Answers 0 throughout and records nothing. The wiring test needs it just for the control pointer
// it inherits, which the controller fills in.
struct MainWnd : IMainWnd {
    int CheckHotkeysItem(int) override { return 0; }
    int CheckTimedTasksItem(int) override { return 0; }
    int CheckAutorunItem(int) override { return 0; }
    unsigned GetHotkeysItemState() override { return 0; }
    unsigned GetTimedTasksItemState() override { return 0; }
    unsigned GetAutorunItemState() override { return 0; }
    int HideMainWindow() override { return 0; }
    int ShowMainWindow() override { return 0; }
    void SetVersionText(const std::string&) override {}
};

// A rig whose store already holds shortcuts and tasks, loaded as the pages
// load them at start.
struct LoadedRig : ControllerRig {
    // Records go into the store first and the controller loads them afterwards, because its lists
    // are copies in memory. No category is listed and no hotkey registered here, so tests that
    // need rows or hotkeys ask for them first.
    LoadedRig() {
        // The file stands between the two web shortcuts, so a listing by type has to skip a record
        // and still keep the order. The tasks below are arranged in the same way.
        for (const ShortcutRecord& s : {Shortcut("web 1", LinkType::Web, "65"), Shortcut("file", LinkType::File, "66"),
                                        Shortcut("web 2", LinkType::Web, "67")})
            EXPECT_EQ(store.AddShortcut(s), 1);
        for (const TimedTaskRecord& t : {Task("weekly 1", TimeType::Weekly), Task("daily", TimeType::Daily),
                                         Task("weekly 2", TimeType::Weekly)})
            EXPECT_EQ(store.AddTimedTask(t), 1);
        control.Shortcuts().LoadShortcutList();
        control.TimedTasks().LoadTimedTaskList();
    }
};

}  // namespace

TEST(ControllerLists, WiresEveryContractAndOpensTheStoreInItsDirectory) {
    TempDir dir("wire");
    CConfigStore store;
    FakeSystemCalls system;
    FakeClock clock;
    MainWnd mainWnd;
    FakeShortcutView shortcutPage;
    ITaskAdd taskAdd;
    ITaskEdit taskEdit;
    FakeTimerView timerPage;
    ITimerAdd timerAdd;
    ITimerEdit timerEdit;
    ISetView setView;
    FakeSetBasic setBasic;
    // The controller is declared last and so destroyed first, while the store, the windows, the
    // clock and the system calls it points to still exist.
    VokimoControl control(&store,
                          {&mainWnd, &shortcutPage, &taskAdd, &taskEdit, &timerPage, &timerAdd, &timerEdit, &setView,
                           &setBasic},
                          {.system = &system, .clock = &clock, .appDirectory = dir.Path()});
    // Each window holds the part it works with.
    EXPECT_EQ(mainWnd.control, &control);
    // Compares addresses, not contents: the page and its two dialogs must share the one part that
    // owns the list, or a change made in a dialog would not reach the page.
    for (ShortcutControl* back : {shortcutPage.control, taskAdd.control, taskEdit.control})
        EXPECT_EQ(back, &control.Shortcuts());
    for (TimedTaskControl* back : {timerPage.control, timerAdd.control, timerEdit.control})
        EXPECT_EQ(back, &control.TimedTasks());
    for (SettingsControl* back : {setView.control, setBasic.control}) EXPECT_EQ(back, &control.Settings());
    EXPECT_EQ(control.Settings().DataDirectory(), dir.Path()) << "the store opened its database in the directory given";
    // The backup folder and the database exist as soon as the controller is built, with no list
    // loaded yet.
    EXPECT_TRUE(PathExists(dir.File("bak")));
    EXPECT_TRUE(PathExists(dir.File("config.db")));
    EXPECT_EQ(store.InitialiseError(), "");
}

TEST(ControllerLists, LoadsBothListsInTheStoresOrder) {
    LoadedRig rig;
    // The store's order is the order in which LoadedRig added the records, not an alphabetical
    // one, which would put "file" first.
    EXPECT_EQ(Names(rig.control.Shortcuts().List()), (Strings{"web 1", "file", "web 2"}));
    EXPECT_EQ(Names(rig.control.TimedTasks().List()), (Strings{"weekly 1", "daily", "weekly 2"}));
}

TEST(ControllerLists, ListsACategoryInListOrder) {
    LoadedRig rig;
    // Each category goes to both pages, so one that belongs to the other page must list nothing.
    // The entry with a trailing space shows that the text is compared exactly, and the empty text
    // shows that it does not mean everything.
    struct Case {
        const char* category;
        Strings shortcuts;
        Strings tasks;
    } cases[] = {
        {"全部", {"web 1", "file", "web 2"}, {"weekly 1", "daily", "weekly 2"}},
        {"网址", {"web 1", "web 2"}, {}},
        {"文件", {"file"}, {}},
        {"每周", {}, {"weekly 1", "weekly 2"}},
        {"每日", {}, {"daily"}},
        {"全部 ", {}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // A row from an earlier listing is planted on both pages, so the cases that match nothing
        // prove that the page is cleared even then.
        rig.shortcutPage.rows = {Shortcut("left over", LinkType::File)};
        rig.timerPage.rows = {Task("left over", TimeType::Daily)};
        rig.control.Shortcuts().ListShortcuts(c.category);
        rig.control.TimedTasks().ListTimedTasks(c.category);
        EXPECT_EQ(rig.shortcutPage.RowNames(), c.shortcuts);
        EXPECT_EQ(rig.timerPage.RowNames(), c.tasks);
    }
    // Every listed row is followed by its hotkey state.
    EXPECT_EQ(rig.shortcutPage.states.size(), 3u);
    // The states are kept by name and add up over all the cases. They read inactive because this
    // test never registers a hotkey.
    EXPECT_EQ(rig.shortcutPage.states.at("file"), HotkeyState::Inactive);
}

TEST(ControllerLists, AddedShortcutIsAppendedWhateverTheCategoryShown) {
    LoadedRig rig;
    // Shows the file category first, so the web shortcut added next does not belong to what is on
    // the page.
    rig.control.Shortcuts().ListShortcuts(LinkType::File);
    ASSERT_EQ(rig.control.Shortcuts().CreateShortcut(Shortcut("web 3", LinkType::Web, "68")), 1);
    // The new row appears at the end in spite of the filter, so the user sees what was just added.
    // Listing the category again below drops it.
    EXPECT_EQ(rig.shortcutPage.RowNames(), (Strings{"file", "web 3"}));
    EXPECT_EQ(Names(rig.control.Shortcuts().List()), (Strings{"web 1", "file", "web 2", "web 3"}));
    rig.control.Shortcuts().ListShortcuts(LinkType::File);
    EXPECT_EQ(rig.shortcutPage.RowNames(), Strings{"file"});

    // Reads the store into a fresh list, which proves that the record was written and not merely
    // added to the controller's list.
    ShortcutList stored;
    rig.store.LoadShortcuts(stored);
    EXPECT_EQ(Names(stored), (Strings{"web 1", "file", "web 2", "web 3"}));
}

TEST(ControllerLists, EditedShortcutKeepsItsRowUntilTheNextListing) {
    LoadedRig rig;
    rig.control.Shortcuts().ListShortcuts(kCategoryAll);
    // Keeps the name, since the edit finds its record by name, and changes the key and the target
    // so that both can be traced to the page and to the store.
    ShortcutRecord edited = Shortcut("web 1", LinkType::Web, "70");
    edited.Execute = "www.example.org";
    // Read before the edit, because the edit moves the record from the front of the list to its
    // end.
    const int id = rig.control.Shortcuts().List().front().id;
    // Row numbers count from 1, while the page's rows below are indexed from 0: row 1 is
    // rows.at(0).
    ASSERT_EQ(rig.control.Shortcuts().EditShortcut(1, edited), 1);
    edited.id = id;  // an edit by name keeps the row it rewrote
    EXPECT_EQ(rig.shortcutPage.rows.at(0), edited);
    EXPECT_EQ(rig.shortcutPage.RowNames(), (Strings{"web 1", "file", "web 2"}));
    // The list in memory already has the edited record last, while the page still shows it first.
    // The two agree again once the page is listed anew.
    EXPECT_EQ(Names(rig.control.Shortcuts().List()), (Strings{"file", "web 2", "web 1"}));
    rig.control.Shortcuts().ListShortcuts(LinkType::Web);
    EXPECT_EQ(rig.shortcutPage.RowNames(), (Strings{"web 2", "web 1"}));

    ShortcutRecord stored;
    rig.store.GetShortcut("web 1", stored);
    EXPECT_EQ(stored.Execute, "www.example.org");
    EXPECT_EQ(stored.VirtKey, "70");
}

TEST(ControllerLists, EditedTaskKeepsItsRowAndMovesToTheEndOfTheList) {
    LoadedRig rig;
    rig.control.TimedTasks().ListTimedTasks(TimeType::Weekly);
    TimedTaskRecord edited = Task("weekly 1", TimeType::Weekly);
    // The text with its backquote has to come back from the store unchanged.
    edited.Week = "1`5";
    // The record comes first and the row second, the reverse of EditShortcut. The row counts
    // within the category shown, again from 1.
    ASSERT_EQ(rig.control.TimedTasks().EditTimedTask(edited, 1), 1);
    // The page's row is replaced in place with the whole edited record, although the list below
    // has moved it to the end.
    EXPECT_EQ(rig.timerPage.rows.at(0), edited);
    EXPECT_EQ(Names(rig.control.TimedTasks().List()), (Strings{"daily", "weekly 2", "weekly 1"}));
    rig.control.TimedTasks().ListTimedTasks(TimeType::Weekly);
    EXPECT_EQ(rig.timerPage.RowNames(), (Strings{"weekly 2", "weekly 1"}));

    TimedTaskRecord stored;
    rig.store.GetTimedTask("weekly 1", stored);
    EXPECT_EQ(stored.Week, "1`5");
}

TEST(ControllerLists, RemovingLeavesTheStoreToThePage) {
    LoadedRig rig;
    rig.control.Shortcuts().RemoveShortcuts("file");
    rig.control.TimedTasks().RemoveTimedTasks("daily");
    // A name that is not in the list changes nothing and needs no check beforehand.
    rig.control.TimedTasks().RemoveTimedTasks("nobody");
    EXPECT_EQ(Names(rig.control.Shortcuts().List()), (Strings{"web 1", "web 2"}));
    EXPECT_EQ(Names(rig.control.TimedTasks().List()), (Strings{"weekly 1", "weekly 2"}));
    // Both records are still stored. These calls change the lists in memory, unlike DeleteShortcut
    // and DeleteTimedTask, which remove the stored record as well.
    EXPECT_EQ(rig.store.ShortcutExists("file"), 1);
    EXPECT_EQ(rig.store.TimedTaskExists("daily"), 1);
}

TEST(ControllerLists, RefusedStoreWriteChangesNothingAndIsReported) {
    LoadedRig rig;
    rig.control.Shortcuts().ListShortcuts(kCategoryAll);
    rig.control.TimedTasks().ListTimedTasks(kCategoryAll);
    rig.control.Shortcuts().RegisterAllHotkeys();
    // Suspending gives up the combination while the shortcut is edited, so the refused edit below
    // has a hotkey to put back.
    rig.control.Shortcuts().SuspendHotkey("file");  // the edit dialog is open
    const ShortcutList shortcutsBefore = rig.control.Shortcuts().List();
    const TimedTaskList tasksBefore = rig.control.TimedTasks().List();
    const auto shortcutRowsBefore = rig.shortcutPage.rows;
    const auto taskRowsBefore = rig.timerPage.rows;
    // Counted while "file" is suspended. The check at the end expects exactly one more, the hotkey
    // given back after the refused edit; a hotkey for "new" would make it two.
    const auto registeredBefore = rig.shortcutPage.registered.size();
    rig.store.db.Close();  // every write fails from here on

    EXPECT_EQ(rig.control.Shortcuts().CreateShortcut(Shortcut("new", LinkType::File, "90")), 0);
    // Asks for another key, 91 instead of 66, so that a list or page changed before the store had
    // agreed would differ from the copies taken above.
    EXPECT_EQ(rig.control.Shortcuts().EditShortcut(2, Shortcut("file", LinkType::File, "91")), 0);
    EXPECT_EQ(rig.control.TimedTasks().CreateTimedTask(Task("new", TimeType::Daily)), 0);
    EXPECT_EQ(rig.control.TimedTasks().EditTimedTask(Task("daily", TimeType::Yearly), 2), 0);

    EXPECT_EQ(rig.control.Shortcuts().List(), shortcutsBefore);
    EXPECT_EQ(rig.control.TimedTasks().List(), tasksBefore);
    EXPECT_EQ(rig.shortcutPage.rows, shortcutRowsBefore);
    EXPECT_EQ(rig.timerPage.rows, taskRowsBefore);
    // One failure for the refused creation and one for the refused edit, in that order: index 0
    // speaks of the new record, index 1 of the edited one.
    ASSERT_EQ(rig.shortcutPage.failures.size(), 2u);
    ASSERT_EQ(rig.timerPage.failures.size(), 2u);
    EXPECT_NE(rig.shortcutPage.failures[0].find("new"), std::string::npos) << rig.shortcutPage.failures[0];
    EXPECT_NE(rig.timerPage.failures[1].find("daily"), std::string::npos) << rig.timerPage.failures[1];
    // No hotkey for the refused shortcut, and the edited one works as before.
    EXPECT_EQ(rig.shortcutPage.registered.size(), registeredBefore + 1);
    // The refusal must end the suspension, or the user would be left with a shortcut that is
    // listed but does not work.
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("file"), HotkeyState::Registered);
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("new"), HotkeyState::Inactive);
}

TEST(ControllerLists, BothPagesDeleteByOneRule_StoreFirst_AndARefusalKeepsEverything) {
    {
        // This rig lives in a block of its own, so the second half starts with a new store and
        // full lists.
        LoadedRig rig;
        rig.control.Shortcuts().RegisterAllHotkeys();
        // One call covers the stored record, the list in memory and the hotkey, as the checks
        // below show.
        EXPECT_EQ(rig.control.Shortcuts().DeleteShortcut("file"), 1);
        EXPECT_EQ(rig.control.TimedTasks().DeleteTimedTask("daily"), 1);
        EXPECT_EQ(Names(rig.control.Shortcuts().List()), (Strings{"web 1", "web 2"}));
        EXPECT_EQ(Names(rig.control.TimedTasks().List()), (Strings{"weekly 1", "weekly 2"}));
        EXPECT_FALSE(rig.control.Shortcuts().ShortcutExists("file"));
        EXPECT_FALSE(rig.control.TimedTasks().TimedTaskExists("daily"));
        EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("file"), HotkeyState::Inactive) << "its combination was let go";
        EXPECT_TRUE(rig.shortcutPage.failures.empty());
        EXPECT_TRUE(rig.timerPage.failures.empty());
    }
    LoadedRig rig;
    rig.control.Shortcuts().RegisterAllHotkeys();
    rig.store.db.Close();  // the store refuses from here on
    // The store is asked first. When it refuses, the record stays in the list and its combination
    // stays registered, so nothing has to be undone.
    EXPECT_EQ(rig.control.Shortcuts().DeleteShortcut("file"), 0);
    EXPECT_EQ(rig.control.TimedTasks().DeleteTimedTask("daily"), 0);
    EXPECT_EQ(Names(rig.control.Shortcuts().List()), (Strings{"web 1", "file", "web 2"}));
    EXPECT_EQ(Names(rig.control.TimedTasks().List()), (Strings{"weekly 1", "daily", "weekly 2"}));
    EXPECT_EQ(rig.control.Shortcuts().HotkeyStateOf("file"), HotkeyState::Registered) << "it still works";
    // Each refused deletion is reported once, on its own page, with the name of the record.
    ASSERT_EQ(rig.shortcutPage.failures.size(), 1u);
    ASSERT_EQ(rig.timerPage.failures.size(), 1u);
    EXPECT_NE(rig.shortcutPage.failures[0].find("file"), std::string::npos);
    EXPECT_NE(rig.timerPage.failures[0].find("daily"), std::string::npos);
}

TEST(ControllerLists, WindowsReadStoredRecordsThroughTheController) {
    LoadedRig rig;
    EXPECT_EQ(rig.control.Shortcuts().GetShortcut("web 2").VirtKey, "67");
    EXPECT_EQ(rig.control.TimedTasks().GetTimedTask("weekly 2").TimeType, TimeType::Weekly);
    // An unknown or empty name gives a record with an empty name instead of an error, so a window
    // can tell by Name whether it got one.
    EXPECT_TRUE(rig.control.Shortcuts().GetShortcut("nobody").Name.empty());
    EXPECT_TRUE(rig.control.TimedTasks().GetTimedTask("").Name.empty());
    EXPECT_TRUE(rig.control.Shortcuts().ShortcutExists("web 1"));
    EXPECT_FALSE(rig.control.Shortcuts().ShortcutExists("WEB 1")) << "names compare exactly";
}

// The user's guide opens from the program's folder in the default browser;
// where the packages did not put one there, nothing is started and the
// window is told so.
TEST(UserGuide, OpensTheGuideBesideTheProgram_OrSaysItIsMissing) {
    ControllerRig rig;
    EXPECT_EQ(rig.control.OpenUserGuide(), VokimoControl::GuideOutcome::Missing);
    EXPECT_TRUE(rig.system.OpenedFiles().empty());
    // The path is given even while the guide is missing, so a caller can name the place where it
    // was looked for.
    EXPECT_EQ(rig.control.UserGuidePath(), rig.dir.File("使用说明.html"));

    ASSERT_TRUE(WriteFileBytes(rig.dir.File("使用说明.html"), "<!DOCTYPE html>"));
    EXPECT_EQ(rig.control.OpenUserGuide(), VokimoControl::GuideOutcome::Opened);
    // A single entry in the record of opened files, so the first attempt, which found no guide,
    // has added nothing.
    EXPECT_EQ(rig.system.OpenedFiles(), std::vector<std::string>{rig.dir.File("使用说明.html")});
}

// The about box says what the updater's check ended with, read from the
// last outcome line of its log.
TEST(UpdateCheckByHand, SaysUpToDateANewVersionOrWhyNot) {
    // The tag in brackets chooses the wording. Putting off, skipping and starting to install all
    // mean that a version was found, and its number is taken out of the line. The tag "skipped"
    // differs from "skip" and keeps the line's own message, a failure such as "fetch" puts a
    // prefix before its message, and an empty line means that no outcome was written.
    const struct {
        const char* outcome;
        const char* said;
    } cases[] = {
        {"[not-newer] 最新的版本是 1.0.0.1，已安装 1.0.0.1，无需更新", "已是最新版本"},
        {"[later] 用户选择稍后更新到 1.2.0.0", "发现新版本 1.2.0.0"},
        {"[skip] 用户跳过了版本 1.2.0.0", "发现新版本 1.2.0.0"},
        {"[install-started] 开始安装版本 1.2.0.0", "发现新版本 1.2.0.0"},
        {"[skipped] 版本 1.2.0.0 已被跳过", "发现新版本，但已选择跳过：版本 1.2.0.0 已被跳过"},
        {"[fetch] 更新服务器没有回答（传输错误 7）", "检查更新失败：更新服务器没有回答（传输错误 7）"},
        {"", "未能检查更新：更新程序 OrbUpdate.exe 不存在、未通过校验，或另一个检查正在进行。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        EXPECT_EQ(VokimoControl::ByHandCheckText(c.outcome), c.said);
    }
}

namespace {
// Sends a feedback through the controller and waits for its outcome.
FeedbackOutcome SendAndWait(ControllerRig& rig, const std::string& text, const FeedbackAttachments& attachments) {
    // The callback refers to this local promise, so the function must not return before the
    // callback has run once SendFeedback has accepted the job.
    std::promise<FeedbackOutcome> told;
    // A refused start returns at once, since waiting for a callback that is not coming would block
    // for good.
    if (!rig.control.SendFeedback(text, attachments, [&](FeedbackOutcome outcome) { told.set_value(outcome); }))
        return FeedbackOutcome::NotStarted;
    // Blocks without a time limit until the outcome has been set.
    return told.get_future().get();
}
}  // namespace

// What the feedback dialog attaches reaches the statistics program through
// the hand-over beside it, written for that text alone, and never outlives
// a run that did not start.
TEST(FeedbackAttachments, AreMeasured_AndHandedOverForTheirText_OnlyWhileARunTakesThem) {
    ControllerRig rig;
    // The report's name without an extension. The text and the dump share it, and the controller's
    // calls take it in this form.
    const std::string crash = "Tikora-20270103-101500-042-777";
    EXPECT_EQ(rig.control.NewestCrashReport(), "");
    EXPECT_EQ(rig.control.ProgramLogSize().status, FeedbackAttachmentSize::Status::Missing);
    // The program log is measured as two files together: 1000 and 24 bytes give the 1024 checked
    // below.
    ASSERT_TRUE(WriteFileBytes(rig.dir.File("Tikora.log"), std::string(1000, 'l')));
    ASSERT_TRUE(WriteFileBytes(rig.dir.File("Tikora.1.log"), std::string(24, 'l')));
    ASSERT_TRUE(CreateDirectoryA(rig.dir.File("crash").c_str(), nullptr));
    // The report's size is the sum of its two files: 4 bytes of text and 96 of dump give 100.
    ASSERT_TRUE(WriteFileBytes(rig.dir.File("crash\\" + crash + ".txt"), "line"));
    ASSERT_TRUE(WriteFileBytes(rig.dir.File("crash\\" + crash + ".dmp"), std::string(96, 'd')));
    const FeedbackAttachmentSize log = rig.control.ProgramLogSize();
    EXPECT_EQ(log.status, FeedbackAttachmentSize::Status::Ready);
    EXPECT_EQ(log.bytes, 1024u);
    // The limit comes to 786432 bytes, far above the 1024 in use, so the log counts as ready.
    EXPECT_EQ(log.limit, 3u * 256 * 1024);
    EXPECT_EQ(rig.control.NewestCrashReport(), crash);
    EXPECT_EQ(rig.control.CrashReportSize(crash).bytes, 100u);
    EXPECT_EQ(rig.control.CrashReportSize("gone").status, FeedbackAttachmentSize::Status::Missing);

    // No statistics program: nothing ran, so nothing is left handed over.
    EXPECT_EQ(SendAndWait(rig, "希望增加皮肤+qq 1", {true, crash}), FeedbackOutcome::NoProgram);
    // A hand-over left lying here could be picked up by a later run that was never meant to carry
    // it.
    EXPECT_FALSE(PathExists(AttachmentHandOverIn(rig.dir.Path())));

    // The file only has to exist, as the rig's fake system calls take the place of a real run.
    ASSERT_TRUE(WriteFileBytes(rig.dir.File("Orbstatistics.exe"), "MZ"));
    EXPECT_EQ(SendAndWait(rig, "希望增加皮肤+qq 1", {true, crash}), FeedbackOutcome::Sent);
    // The test plays the receiving program's part and takes the hand-over itself. It is looked up
    // by the feedback text in UTF-8, so the text has to be converted the way the sender converts
    // it.
    const ReportAttachments handed = TakeAttachmentHandOver(rig.dir.Path(), AnsiToUtf8("希望增加皮肤+qq 1"));
    EXPECT_TRUE(handed.log);
    EXPECT_EQ(handed.crashReport, crash);

    // The next "提交" without attachments takes away what an earlier one left.
    ASSERT_TRUE(HandOverAttachments(rig.dir.Path(), AnsiToUtf8("again+"), {true, ""}));
    // The planted hand-over carries the very same text, so a mismatch cannot be what sets it
    // aside: the send without attachments has to remove it.
    EXPECT_EQ(SendAndWait(rig, "again+", {}), FeedbackOutcome::Sent);
    EXPECT_FALSE(PathExists(AttachmentHandOverIn(rig.dir.Path())));

    // From here the fake reports that the program could not be started, although its file is
    // there. The attachments asked for must then not stay behind either.
    rig.system.runExitCode = ISystemCalls::kRunNotStarted;
    EXPECT_EQ(SendAndWait(rig, "again+", {true, ""}), FeedbackOutcome::NotStarted);
    EXPECT_FALSE(PathExists(AttachmentHandOverIn(rig.dir.Path())));
}
