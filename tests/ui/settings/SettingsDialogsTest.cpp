// The settings window, its basic page and the feedback dialog as real
// windows in this process, with their templates taken from Orbqikey.exe.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Helpers.h"
#include "core/ProductName.h"
#include "core/SystemCalls.h"
#include "controller/VokimoControl.h"
#include "storage/ConfigStore.h"
#include "storage/Settings.h"
#include "tests/driver/Driver.h"
#include "tests/driver/FakeViews.h"
#include "tests/driver/InjectedFailure.h"
#include "tests/storage/SettingsTestSupport.h"
#include "tests/ui/ProgramResources.h"
#include "ui/settings/FeedBackDlg.h"
#include "ui/settings/SetBasicDlg.h"
#include "ui/settings/SetDlg.h"
#include "ui/settings/resource.h"

namespace {
// The program's resources and the tab control's class, taken by each test
// itself: a test that ran before in the same process may have given the
// resources back.
class WithProgramResources : public uitest::ProgramResources {
protected:
    // The common control classes are registered before the base class prepares the resources, so a
    // template with a tab control finds its class when a test creates it. Registering them again
    // in a later test does no harm.
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        uitest::ProgramResources::SetUp();
    }
};
// Adds nothing of its own; the separate name gives the settings window's tests a suite apart from
// the feedback dialog's.
class SettingsWindow : public WithProgramResources {};
class FeedbackDialog : public WithProgramResources {};

// Gives at most 511 bytes of a window's text, and an empty string for a window without any.
std::string TextOf(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

// Carries the wanted caption into the EnumWindows callback and the match back out, since a
// callback gets a single LPARAM.
struct DialogSearch {
    std::string caption;
    HWND found = nullptr;
};

// Returning FALSE ends the enumeration at the first match; without a match `found` keeps its null.
BOOL CALLBACK MatchOwnDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof(cls));
    // "#32770" is the window class of dialogs and message boxes alike, so one search serves for
    // both and the caption has to tell them apart.
    if (process == GetCurrentProcessId() && lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(window) &&
        TextOf(window) == search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits up to 10 s for a visible top-level dialog of this process (other
// test programs run beside it) with `caption`.
HWND WaitForDialog(const std::string& caption) {
    DialogSearch search{caption};
    // 200 rounds of 50 ms make up the 10 seconds. A null result means nothing appeared, and
    // callers have to test for it.
    for (int i = 0; i < 200 && !search.found; ++i) {
        EnumWindows(MatchOwnDialog, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    return search.found;
}

// Goes through all children and keeps the last static control that has text. A message box's icon
// is a static too, but an empty one, so it is passed over.
BOOL CALLBACK KeepStaticText(HWND child, LPARAM out) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof(cls));
    if (lstrcmpiA(cls, "Static") == 0) {
        const std::string text = TextOf(child);
        if (!text.empty()) *reinterpret_cast<std::string*>(out) = text;
    }
    return TRUE;
}

// The message text of a message box (its static text control).
std::string MessageBoxText(HWND box) {
    std::string text;
    EnumChildWindows(box, KeepStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
}

// The real store, dialogs and controller, wired together with a fake main window and shortcut
// page. A test calls setDlg.Create itself, so it can look at the window before any settings are
// loaded.
struct SettingsRig {
    explicit SettingsRig(const TempDir& dir)
        : control(&store, {.mainWnd = &mainWnd, .shortcutPage = &page, .setView = &setDlg, .setBasic = &basic},
                  {.clock = &clock,
                   .appDirectory = dir.Path(),
                   .autorunValueName = UniqueName("TikoraUi"),
                   .autorunExePath = dir.File("Orbqikey.exe")}) {
        setDlg.SetBasicPage(&basic);
        // One shortcut is stored and loaded, so that there is a registered hotkey for the tests to
        // see kept or released.
        store.AddShortcut(SampleShortcut("记事本"));
        control.Shortcuts().LoadShortcutList();
    }
    // Destroys the window while the page and the controller are still alive.
    ~SettingsRig() { setDlg.Destroy(); }
    CConfigStore store;
    FakeMainWnd mainWnd;
    testsupport::FakeShortcutView page;
    FixedClock clock;
    CSetBasicDlg basic;
    CSetDlg setDlg;
    // Last on purpose: the constructor passes it the addresses of the members above, and it has to
    // be destroyed before them.
    VokimoControl control;
};
}  // namespace

// The page object exists before its window does, so its methods have to cope with missing
// controls: a set value is dropped and not remembered.
TEST(BasicPage, WithoutItsWindow_SettersDoNothing_AndGettersGiveZero) {
    CSetBasicDlg page;
    page.SetAutorunCheck(1);
    page.SetHotkeysCheck(1);
    EXPECT_EQ(page.GetAutorunCheck(), 0);
    EXPECT_EQ(page.GetHotkeysCheck(), 0);
    EXPECT_EQ(page.GetAutoBackupCheck(), 0);
    EXPECT_EQ(page.GetTimedTasksCheck(), 0);
}

TEST_F(SettingsWindow, IsCreatedHidden_WithOneTabAndTheBasicPageInside) {
    TempDir dir("tikora_e_ui");
    SettingsRig rig(dir);
    ASSERT_TRUE(rig.setDlg.Create(nullptr));
    EXPECT_FALSE(IsWindowVisible(rig.setDlg.hwnd())) << "the window waits hidden until asked for";
    EXPECT_EQ(TextOf(rig.setDlg.hwnd()), "设置");

    HWND tab = rig.setDlg.Item(IDC_SETTINGS_TAB);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 1);
    char text[64] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    SendMessageA(tab, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "基本设置");

    ASSERT_TRUE(rig.basic.IsWindowCreated());
    // The page is a child of the tab control, not of the settings window, so GetParent gives the
    // tab.
    EXPECT_EQ(GetParent(rig.basic.hwnd()), tab);
    // Reads the style bit, because IsWindowVisible also looks at the parents and would say no
    // while the settings window is hidden.
    EXPECT_TRUE(GetWindowLongA(rig.basic.hwnd(), GWL_STYLE) & WS_VISIBLE);
    for (int id : {IDC_AUTORUN_CHECK, IDC_AUTOBACKUP_CHECK, IDC_HOTKEYS_CHECK, IDC_TIMEDTASKS_CHECK, IDC_BACKUP_BUTTON,
                   IDC_RESTORE_BUTTON, IDC_IMPORT_BUTTON, IDC_EXPORT_BUTTON})
        EXPECT_NE(rig.basic.Item(id), nullptr) << "control " << id;
    EXPECT_EQ(TextOf(rig.basic.Item(IDC_AUTORUN_CHECK)), "开机启动本程序");

    // Each setter reaches its own box only.
    rig.basic.SetAutoBackupCheck(1);
    // A neighbouring box is read after each setter, so two setters sharing a control id would be
    // noticed.
    EXPECT_EQ(rig.basic.GetAutoBackupCheck(), 1);
    EXPECT_EQ(rig.basic.GetAutorunCheck(), 0);
    rig.basic.SetTimedTasksCheck(1);
    EXPECT_EQ(rig.basic.GetTimedTasksCheck(), 1);
    EXPECT_EQ(rig.basic.GetHotkeysCheck(), 0);
}

// One box is changed, the window cancelled, then opened again and confirmed. The same unsaved
// change is thus first held back and then applied, to the file, the main window and the
// registrations.
TEST_F(SettingsWindow, CancelOnlyHides_KeepingTheBoxes_AndOkAppliesThem) {
    TempDir dir("tikora_e_ui");
    SettingsRig rig(dir);
    ASSERT_TRUE(rig.setDlg.Create(nullptr));
    rig.control.Settings().LoadSettings();
    // config.ini has no entry yet, so this is the default; the click below relies on starting from
    // a ticked box.
    ASSERT_EQ(rig.basic.GetHotkeysCheck(), 1);
    const std::string ini = dir.File("config.ini");

    rig.setDlg.ShowSettings(nullptr);
    EXPECT_TRUE(IsWindowVisible(rig.setDlg.hwnd()));
    SendMessageA(rig.basic.Item(IDC_HOTKEYS_CHECK), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(rig.basic.GetHotkeysCheck(), 0) << "an automatic box follows the click";
    SendMessageA(rig.setDlg.hwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    Pump();
    EXPECT_FALSE(IsWindowVisible(rig.setDlg.hwnd()));
    // The key was not written at all, which reads as an empty string; a written value would be "0"
    // or "1".
    EXPECT_EQ(ReadSetting(ini, kHotkeysKey), "") << "Cancel applies nothing";
    EXPECT_EQ(rig.mainWnd.hotkeys, 1);
    // The sample shortcut's hotkey is still registered after Cancel.
    EXPECT_EQ(rig.page.registered.size(), 1u);

    rig.setDlg.ShowSettings(nullptr);
    EXPECT_EQ(rig.basic.GetHotkeysCheck(), 0) << "the changed box is still shown";
    // No second click on the box: "0" can reach the file only from the change made before Cancel.
    SendMessageA(rig.setDlg.Item(IDOK), BM_CLICK, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindowVisible(rig.setDlg.hwnd()));
    EXPECT_EQ(ReadSetting(ini, kHotkeysKey), "0");
    EXPECT_EQ(rig.mainWnd.hotkeys, 0) << "the menu item follows";
    EXPECT_TRUE(rig.page.registered.empty()) << "the hotkeys are released at once";
}

// How a "文本" shortcut puts its text in: a choice of two, paste by default,
// written to config.ini as it is clicked; one that cannot be written is
// told, and the choice shows what is stored.
TEST_F(SettingsWindow, TheTextEntryChoiceIsWrittenAsItIsClicked_AndOneNotWrittenIsTold) {
    TempDir dir("tikora_e_ui");
    SettingsRig rig(dir);
    ASSERT_TRUE(rig.setDlg.Create(nullptr));
    // Asks the control itself, so it shows what the user sees, whatever the controller holds.
    const auto checked = [&](int id) { return SendMessageA(rig.basic.Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
    EXPECT_TRUE(checked(IDC_TEXT_BY_PASTE));
    EXPECT_FALSE(checked(IDC_TEXT_BY_TYPING));
    EXPECT_EQ(TextOf(rig.basic.Item(IDC_TEXT_BY_TYPING)), "逐字输入");

    rig.setDlg.ShowSettings(nullptr);
    SendMessageA(rig.basic.Item(IDC_TEXT_BY_TYPING), BM_CLICK, 0, 0);
    Pump();
    // Written by the click alone; OK has not been pressed.
    EXPECT_EQ(ReadSetting(dir.File("config.ini"), kTypeTextsKey), "1");
    EXPECT_TRUE(rig.control.Settings().TypesTexts());
    EXPECT_TRUE(checked(IDC_TEXT_BY_TYPING));
    driver::SaveScreenshot(driver::ScreenshotPath("settings_text_entry"));

    std::string told;
    {
        // While this object lives, writing to an ini file fails as if the disk were full. The
        // block limits that to the one click, so the checks after it run with normal writing.
        testsupport::InjectedFailure<&::WritePrivateProfileStringA> full("WritePrivateProfileStringA",
                                                                          ERROR_DISK_FULL);
        // The click below is sent and returns only when the message box it raises is closed, so a
        // second thread has to read and close the box.
        std::thread closer([&] {
            if (HWND box = WaitForDialog(kProductName)) {
                told = MessageBoxText(box);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
        });
        SendMessageA(rig.basic.Item(IDC_TEXT_BY_PASTE), BM_CLICK, 0, 0);
        // Joined inside the block, so `told` is complete and the click's work is over before
        // writing succeeds again.
        closer.join();
    }
    Pump();
    // rfind with position 0 tests for a beginning: the result is 0 only if the message starts so.
    // The reason after the colon is left open.
    EXPECT_EQ(told.rfind("文本快捷键的输入方式未能保存：", 0), 0u) << told;
    EXPECT_TRUE(checked(IDC_TEXT_BY_TYPING)) << "the stored choice is shown";
    EXPECT_EQ(ReadSetting(dir.File("config.ini"), kTypeTextsKey), "1");
}

namespace {
// Runs the feedback dialog modally while `drive` works it from another
// thread; returns the dialog's result.
INT_PTR RunFeedback(CFeedBackDlg& dialog, const std::function<void(HWND)>& drive) {
    // The dialog runs on the calling thread and `drive` on this one, so sent messages are handled
    // by the modal loop while the driver waits for them. The thread must be running before
    // DoModal, which blocks.
    std::thread driver([&] {
        HWND window = WaitForDialog("意见反馈");
        if (window) drive(window);
        // A `drive` that returns with the dialog still open gets it closed here, and DoModal then
        // gives IDCANCEL. After a successful submit the window is gone and nothing is posted.
        if (window && IsWindow(window)) PostMessageA(window, WM_CLOSE, 0, 0);  // never leave it hanging
    });
    const INT_PTR result = dialog.DoModal(nullptr);
    // `drive` writes to its caller's variables, so the thread has to finish before the caller
    // reads them.
    driver.join();
    return result;
}

// Clicks "提交" of `window` and answers the message it gives; returns the
// message's text (empty: none came).
std::string SubmitAndAnswer(HWND window) {
    // Posted, since the answer is a modal message box: a sent click would not return until
    // somebody closed it, and this thread is the one to do so.
    PostMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    HWND box = WaitForDialog("Tikora");
    // No message within 10 seconds, for example because the dialog accepted the text and closed.
    if (!box) return {};
    const std::string message = MessageBoxText(box);
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return message;
}
}  // namespace

// Only the contact is filled in, so the refusal is about the missing suggestion and the contact
// shows whether the texts survive it.
TEST_F(FeedbackDialog, EmptySuggestion_IsRefusedWithAMessage_AndTheTextsStay) {
    CFeedBackDlg dialog;
    std::string message;
    std::string contactAfter;
    bool stillOpen = false;
    const INT_PTR result = RunFeedback(dialog, [&](HWND window) {
        SetDlgItemTextA(window, IDC_FEEDBACK_CONTACT, "qq 12345");
        PostMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
        HWND box = WaitForDialog("Tikora");
        if (!box) return;
        message = MessageBoxText(box);
        SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Leaves the dialog time to close, so that stillOpen would catch one that ended after its
        // message.
        Sleep(200);
        stillOpen = IsWindowVisible(window) != FALSE;
        char text[64] = {};
        GetDlgItemTextA(window, IDC_FEEDBACK_CONTACT, text, sizeof(text));
        contactAfter = text;
    });
    EXPECT_EQ(message, "请填写意见及建议！");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(contactAfter, "qq 12345");
    EXPECT_EQ(result, IDCANCEL) << "closed with the close box: nothing to send";
}

// No sender is set here, so OK ends the dialog directly and the text is read from the dialog
// afterwards.
TEST_F(FeedbackDialog, Submit_GivesSuggestionPlusContact) {
    struct Case {
        const char* suggestion;
        const char* contact;
        // The "+" stands even when the contact is empty, as the second case shows with its bare
        // "+" at the end.
        const char* report;
    } cases[] = {
        {"希望增加皮肤", "qq 12345", "希望增加皮肤+qq 12345"},
        {"多行\r\n意见", "", "多行\r\n意见+"},
    };
    for (const Case& c : cases) {
        CFeedBackDlg dialog;
        const INT_PTR result = RunFeedback(dialog, [&](HWND window) {
            SetDlgItemTextA(window, IDC_FEEDBACK_SUGGESTIONS, c.suggestion);
            SetDlgItemTextA(window, IDC_FEEDBACK_CONTACT, c.contact);
            SendMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(result, IDOK) << c.suggestion;
        EXPECT_EQ(dialog.ReportText(), c.report);
    }
}

// "提交" with a sender ends the dialog only once the report was sent or kept
// for later; otherwise it says why and keeps the texts for another try.
TEST_F(FeedbackDialog, AReportNotHandedOver_IsTold_AndTheDialogStaysWithItsTexts) {
    // `started` is what the sender returns. In the case {Sent, false} it refuses to start and
    // gives no outcome, so the dialog has to tell NotStarted and leave Sent aside.
    const struct {
        FeedbackOutcome outcome;
        bool started;
    } failures[] = {
        {FeedbackOutcome::NoProgram, true}, {FeedbackOutcome::NotStarted, true}, {FeedbackOutcome::Refused, true},
        {FeedbackOutcome::Lost, true},      {FeedbackOutcome::Sent, false},
        {FeedbackOutcome::AttachmentRefused, true},
    };
    for (const auto& failure : failures) {
        CFeedBackDlg dialog;
        // `answer` and `starts` are captured by reference, so the driver can change how the sender
        // behaves between the first try and the second.
        FeedbackOutcome answer = failure.outcome;
        bool starts = failure.started;
        std::vector<std::string> sent;
        dialog.send = [&](const std::string& text, const FeedbackAttachments&, std::function<void(FeedbackOutcome)> done) {
            sent.push_back(text);
            if (!starts) return false;
            // The outcome arrives on a thread of its own and, because of the join, before the
            // sender has returned. The dialog has to cope with both.
            std::thread([done, result = answer] { done(result); }).join();
            return true;
        };
        std::string message;
        std::string suggestionAfter;
        bool stillOpen = false;
        const INT_PTR result = RunFeedback(dialog, [&](HWND window) {
            SetDlgItemTextA(window, IDC_FEEDBACK_SUGGESTIONS, "希望增加皮肤");
            SetDlgItemTextA(window, IDC_FEEDBACK_CONTACT, "qq 1");
            message = SubmitAndAnswer(window);
            if (message.empty()) return;
            stillOpen = IsWindowVisible(window) != FALSE;
            char text[64] = {};
            GetDlgItemTextA(window, IDC_FEEDBACK_SUGGESTIONS, text, sizeof(text));
            suggestionAfter = text;
            // Another try that the statistics program keeps for later.
            answer = FeedbackOutcome::Queued;
            starts = true;
            SendMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
        });
        // The outcome the user should be told: the case's own, or NotStarted when the sender
        // returned false.
        const FeedbackOutcome told = failure.started ? failure.outcome : FeedbackOutcome::NotStarted;
        EXPECT_EQ(message, CFeedBackDlg::NotSentText(told)) << static_cast<int>(told);
        EXPECT_NE(message.find("反馈没有发送"), std::string::npos) << message;
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(suggestionAfter, "希望增加皮肤");
        // Two equal entries: the sender was asked both times, and the second report was built from
        // texts the failure had left unchanged.
        EXPECT_EQ(sent, (std::vector<std::string>{"希望增加皮肤+qq 1", "希望增加皮肤+qq 1"}));
        EXPECT_EQ(result, IDOK) << "the second try was kept for later";
        EXPECT_EQ(dialog.outcome, FeedbackOutcome::Queued);
    }
    EXPECT_EQ(CFeedBackDlg::ThanksText(FeedbackOutcome::Sent), "谢谢您的反馈！");
    EXPECT_EQ(CFeedBackDlg::ThanksText(FeedbackOutcome::Queued).rfind("谢谢您的反馈！\n", 0), 0u);
    // The two outcomes that end the dialog have no failure text.
    EXPECT_EQ(CFeedBackDlg::NotSentText(FeedbackOutcome::Sent), "");
    EXPECT_EQ(CFeedBackDlg::NotSentText(FeedbackOutcome::Queued), "");
}

namespace {
constexpr char kCrashName[] = "Tikora-20270103-101500-042-777";
// A dialog whose sender records what it was handed and sends it.
struct AttachingDialog {
    CFeedBackDlg dialog;
    std::vector<FeedbackAttachments> sent;
    AttachingDialog() {
        dialog.send = [this](const std::string&, const FeedbackAttachments& attachments,
                             std::function<void(FeedbackOutcome)> done) {
            sent.push_back(attachments);
            done(FeedbackOutcome::Sent);
            return true;
        };
    }
};
// An empty suggestion is refused before anything is sent, so tests about attachments need some
// text first.
void Suggest(HWND window) { SetDlgItemTextA(window, IDC_FEEDBACK_SUGGESTIONS, "希望增加皮肤"); }
}  // namespace

// The log goes only when its box is ticked, which it never is at the
// opening; its size stands beside it, and a missing log cannot be ticked.
TEST_F(FeedbackDialog, TheLogBox_IsOffAtTheOpening_ShowsTheLogsSize_AndOnlyTickedSendsTheLog) {
    // The shown size is rounded up: 12345 bytes are a little over 12 KB and read "13 KB". A small
    // log such as 800 bytes is given in bytes.
    const struct {
        FeedbackAttachmentSize log;
        bool tick;
        const char* text;
        bool enabled;
        bool sent;
    } cases[] = {
        {{FeedbackAttachmentSize::Status::Ready, "Tikora.log", 12345, 786432}, false, "附上程序日志（13 KB）", true, false},
        {{FeedbackAttachmentSize::Status::Ready, "Tikora.log", 12345, 786432}, true, "附上程序日志（13 KB）", true, true},
        {{FeedbackAttachmentSize::Status::Ready, "Tikora.log", 800, 786432}, true, "附上程序日志（800 字节）", true, true},
        {{FeedbackAttachmentSize::Status::Missing, "Tikora.log", 0, 786432}, false, "附上程序日志（还没有日志）", false, false},
    };
    for (const auto& c : cases) {
        AttachingDialog run;
        run.dialog.log = c.log;
        std::string text;
        // `checked` and crashShown start as true, the opposite of what is expected, so a driver
        // that did not run cannot pass.
        bool checked = true;
        bool enabled = false;
        bool crashShown = true;
        const INT_PTR result = RunFeedback(run.dialog, [&](HWND window) {
            text = TextOf(GetDlgItem(window, IDC_FEEDBACK_ATTACH_LOG));
            crashShown = IsWindowVisible(GetDlgItem(window, IDC_FEEDBACK_CRASH)) ||
                         IsWindowVisible(GetDlgItem(window, IDC_FEEDBACK_CRASH_REMOVE));
            checked = IsDlgButtonChecked(window, IDC_FEEDBACK_ATTACH_LOG) == BST_CHECKED;
            enabled = IsWindowEnabled(GetDlgItem(window, IDC_FEEDBACK_ATTACH_LOG)) != FALSE;
            // The box is ticked by a click, after its opening state was read above.
            if (c.tick) SendDlgItemMessageA(window, IDC_FEEDBACK_ATTACH_LOG, BM_CLICK, 0, 0);
            Suggest(window);
            // Comparing addresses picks the second case, so a single picture is taken, with the
            // box ticked.
            if (&c == &cases[1]) driver::SaveScreenshot(driver::ScreenshotPath("feedback_log_ticked"));
            SendMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(text, c.text);
        EXPECT_FALSE(checked) << c.text;
        EXPECT_EQ(enabled, c.enabled) << c.text;
        EXPECT_FALSE(crashShown) << "no crash report offered";
        EXPECT_EQ(result, IDOK) << c.text;
        // Asserted before sent[0] is read: without a report that would reach past the end of an
        // empty vector.
        ASSERT_EQ(run.sent.size(), 1u) << c.text;
        EXPECT_EQ(run.sent[0].log, c.sent) << c.text;
        EXPECT_EQ(run.sent[0].crashReport, "");
    }
}

// The crash notice's report is named in the dialog and goes with "提交"
// unless the user removes it first.
TEST_F(FeedbackDialog, TheCrashReportAttached_IsNamed_AndGoesUnlessRemoved) {
    // The same steps run twice and differ only in the click on the remove button.
    for (const bool remove : {false, true}) {
        AttachingDialog run;
        run.dialog.crashReportName = kCrashName;
        // The dialog gets the size under the file's name with ".dmp", while the name it shows and
        // sends is the bare kCrashName.
        run.dialog.crashReport = {FeedbackAttachmentSize::Status::Ready, std::string(kCrashName) + ".dmp", 40000,
                                  1048576};
        std::string line;
        std::string name;
        bool shown = false;
        // Starts as true, so in the removing round it has to be seen turning false.
        bool shownAfter = true;
        RunFeedback(run.dialog, [&](HWND window) {
            line = TextOf(GetDlgItem(window, IDC_FEEDBACK_CRASH));
            name = TextOf(GetDlgItem(window, IDC_FEEDBACK_CRASH_NAME));
            shown = IsWindowVisible(GetDlgItem(window, IDC_FEEDBACK_CRASH)) &&
                    IsWindowVisible(GetDlgItem(window, IDC_FEEDBACK_CRASH_NAME)) &&
                    IsWindowVisible(GetDlgItem(window, IDC_FEEDBACK_CRASH_REMOVE));
            if (remove) SendDlgItemMessageA(window, IDC_FEEDBACK_CRASH_REMOVE, BM_CLICK, 0, 0);
            // Read after the click, which was sent and so has been handled; without a click the
            // line must still be there.
            shownAfter = IsWindowVisible(GetDlgItem(window, IDC_FEEDBACK_CRASH)) != FALSE;
            Suggest(window);
            SendMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(line, "附件：错误报告（40 KB）");
        EXPECT_EQ(name, kCrashName);
        EXPECT_TRUE(shown);
        EXPECT_EQ(shownAfter, !remove);
        ASSERT_EQ(run.sent.size(), 1u);
        // A removed report is handed over as an empty name, the same as when none was offered.
        EXPECT_EQ(run.sent[0].crashReport, remove ? "" : kCrashName);
        EXPECT_FALSE(run.sent[0].log) << "the log box stays off";
    }
}

TEST_F(FeedbackDialog, AnAttachmentBeyondItsBoundOrGone_IsRefusedWithAMessage_AndNothingIsHandedOver) {
    // 900 x 1024 = 921600 bytes against a bound of 768 x 1024 = 786432.
    const FeedbackAttachmentSize tooLarge{FeedbackAttachmentSize::Status::TooLarge, "Tikora.log", 900 * 1024,
                                          768 * 1024};
    const FeedbackAttachmentSize gone{FeedbackAttachmentSize::Status::Missing, std::string(kCrashName) + ".dmp", 0,
                                      1048576};
    // One round has a log that is too large, the other a crash report that is gone, so the message
    // can only be about the one attachment present.
    for (const bool log : {true, false}) {
        AttachingDialog run;
        if (log) {
            run.dialog.log = tooLarge;
        } else {
            run.dialog.crashReportName = kCrashName;
            run.dialog.crashReport = gone;
        }
        std::string message;
        bool stillOpen = false;
        const INT_PTR result = RunFeedback(run.dialog, [&](HWND window) {
            // The log needs its box ticked to take part at all; a crash report goes along unless
            // removed, so it needs no click.
            if (log) SendDlgItemMessageA(window, IDC_FEEDBACK_ATTACH_LOG, BM_CLICK, 0, 0);
            Suggest(window);
            message = SubmitAndAnswer(window);
            stillOpen = IsWindowVisible(window) != FALSE;
        });
        EXPECT_EQ(message, CFeedBackDlg::AttachmentRefusedText(log ? tooLarge : gone));
        // The wording is checked as well, because the line above compares the message with the
        // dialog's own function and would follow any change in it.
        EXPECT_NE(message.find(log ? "超过了可以附上的 768 KB" : "已不存在"), std::string::npos) << message;
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(run.sent.empty()) << "nothing handed over";
        // The refusal leaves the dialog open, and RunFeedback then closes it, which gives
        // IDCANCEL.
        EXPECT_EQ(result, IDCANCEL);
    }
}

// "导入节假日日历" sits with the import and export buttons and says which
// years a calendar brought, or why none was taken.
TEST_F(SettingsWindow, TheHolidayImportButtonIsOnTheBasicPage_AndItsMessagesNameTheYears) {
    TempDir dir("tikora_e_ui");
    SettingsRig rig(dir);
    ASSERT_TRUE(rig.setDlg.Create(nullptr));
    HWND button = rig.basic.Item(IDC_HOLIDAY_IMPORT_BUTTON);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(TextOf(button), "导入节假日日历");
    ShowWindow(rig.setDlg.hwnd(), SW_SHOW);
    UpdateWindow(rig.setDlg.hwnd());
    // Paints the window and its children at once, without waiting for the message loop, so that
    // the picture shows them finished.
    RedrawWindow(rig.setDlg.hwnd(), nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    driver::SaveScreenshot(driver::ScreenshotPath("settings_basic_holiday_import"));

    // The text is made by a static function from a status and a list of years, so no file has to
    // be imported. The years are joined with "、": {2027, 2028} gives "2027、2028 年".
    EXPECT_EQ(CSetBasicDlg::HolidayImportText({HolidayCalendarStatus::Ok, {2027, 2028}}),
              "已导入节假日日历，含 2027、2028 年的节假日与调休。工作日任务从现在起按它执行。");
    // None of these brings any years, and the text for each has to say that the calendar in use
    // stays as it was.
    for (HolidayCalendarStatus refused :
         {HolidayCalendarStatus::Unreadable, HolidayCalendarStatus::NoYears, HolidayCalendarStatus::NotSaved}) {
        const std::string text = CSetBasicDlg::HolidayImportText({refused, {}});
        EXPECT_NE(text.find("保持原样"), std::string::npos) << text;
    }
}
