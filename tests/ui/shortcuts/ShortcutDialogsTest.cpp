// The shortcut page's edit dialog on its real template, wired to the real
// page, controller and store (system calls recorded, not made), with the
// page's hotkeys registered for real: the hotkey box records a combination
// a shortcut holds, and a shortcut can be renamed.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controller/VokimoControl.h"
#include "core/Helpers.h"
#include "core/SnippetText.h"
#include "storage/ConfigStore.h"
#include "tests/driver/ControllerRig.h"
#include "tests/driver/FakeClock.h"
#include "tests/driver/FakeKeyHook.h"
#include "tests/driver/FakeKeyboard.h"
#include "tests/driver/FakeSystemCalls.h"
#include "tests/driver/Driver.h"
#include "tests/driver/TempDir.h"
#include "tests/driver/Tools.h"
#include "tests/ui/ModalScript.h"
#include "tests/ui/ProgramResources.h"
#include "ui/kit/KeyCapture.h"
#include "ui/shortcuts/HotkeyText.h"
#include "ui/shortcuts/TaskAddDlg.h"
#include "ui/shortcuts/TaskEditDlg.h"
#include "ui/shortcuts/TextSnippetDlg.h"
#include "ui/shortcuts/VokimoDlg.h"
#include "ui/shortcuts/resource.h"

namespace {

using testsupport::MakeShortcut;

// Combinations no other test uses: Ctrl+Shift+F11 and Ctrl+Shift+F12.
constexpr unsigned kMod = MOD_CONTROL | MOD_SHIFT;
constexpr unsigned kEditedKey = VK_F11;
constexpr unsigned kOtherKey = VK_F12;

// Whether another window (this test's) could take the combination now.
bool Free(unsigned mod, unsigned key) {
    HWND probe = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const bool free = probe && RegisterHotKey(probe, 1, mod, key);
    if (free) UnregisterHotKey(probe, 1);
    if (probe) DestroyWindow(probe);
    return free;
}

class ShortcutDialogs : public uitest::ProgramResources {
protected:
    void SetUp() override {
        uitest::ProgramResources::SetUp();
        host_ = CreateHostWindow();
        ASSERT_NE(host_, nullptr);
        for (const ShortcutRecord& record :
             {MakeShortcut("记事本", std::to_string(kMod), std::to_string(kEditedKey), LinkType::File, "C:\\edited.txt"),
              MakeShortcut("计算器", std::to_string(kMod), std::to_string(kOtherKey), LinkType::File, "C:\\other.txt")})
            ASSERT_EQ(store.AddShortcut(record), 1);
        control.Shortcuts().LoadShortcutList();
        ASSERT_TRUE(page.Create(host_));
        control.Shortcuts().RegisterAllHotkeys();
        Pump();
        list_ = page.Item(IDC_SHORTCUT_LIST);
        edited_ = control.Shortcuts().List()[0].id;
        other_ = control.Shortcuts().List()[1].id;
        ASSERT_EQ(control.Shortcuts().HotkeyStateOf(other_), HotkeyState::Registered) << "Ctrl+Shift+F12 is taken";
    }
    void TearDown() override {
        page.Destroy();
        if (host_) DestroyWindow(host_);
        uitest::ProgramResources::TearDown();
    }
    void SelectRow(int row) {
        LVITEMA state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    }
    // Opens the edit dialog of row 0 and runs `steps` in it; the last is
    // left over when `lastEndsALeftOpenDialog` (it ends one left open).
    void EditFirstRow(std::deque<std::function<void()>> steps, bool lastEndsALeftOpenDialog = false) {
        SelectRow(0);
        uitest::ModalScript script(std::move(steps));
        page.EditSelectedShortcut();
        if (!lastEndsALeftOpenDialog) {
            EXPECT_TRUE(script.Done()) << "the dialog closed before every step ran";
        }
    }
    // The edit dialog: owned by the page's top-level window. The modal loop
    // may run a step before it has shown the dialog, so visibility is not asked.
    HWND EditDialog() const { return uitest::OwnedDialog(host_, true); }

    testsupport::TempDir dir{"shortcutdialogs"};
    CConfigStore store;
    testsupport::FakeSystemCalls system;
    testsupport::FakeClock clock;
    testsupport::FakeKeyboard keyboard;
    CTaskAddDlg add;
    CTaskEditDlg edit;
    CVokimoDlg page{&add, &edit};
    VokimoControl control{&store,
                          {.shortcutPage = &page, .taskAdd = &add, .taskEdit = &edit},
                          {.system = &system, .clock = &clock, .keyboard = &keyboard, .appDirectory = dir.Path()}};
    HWND list_ = nullptr;
    int edited_ = 0;
    int other_ = 0;

private:
    HWND host_ = nullptr;
};

TEST_F(ShortcutDialogs, TheHotkeyBoxLetsEveryHotkeyGoWhileFocused_AndEachWayOfClosingTakesThemBack) {
    struct Way {
        const char* what;
        std::function<void(HWND dialog)> close;
    } ways[] = {
        {"确定", [](HWND d) { SendMessageA(GetDlgItem(d, IDC_EDIT_SHORTCUT_CONFIRM), BM_CLICK, 0, 0); }},
        {"取消", [](HWND d) { SendMessageA(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); }},
        {"Escape", [](HWND d) { PostMessageA(GetDlgItem(d, IDC_SHORTCUT_HOTKEY), WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"the close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        bool atFocus = false, elsewhere = true, again = false, freeWhileRecording = false, takenMeanwhile = true;
        EditFirstRow({[&] {
                          HWND d = EditDialog();
                          ASSERT_TRUE(d);
                          // The focus as the box meets it, sent: the real one
                          // is shared with every test on the display.
                          HWND box = GetDlgItem(d, IDC_SHORTCUT_HOTKEY);
                          HWND name = GetDlgItem(d, IDC_EDIT_SHORTCUT_NAME);
                          SendMessageA(box, WM_SETFOCUS, 0, 0);
                          atFocus = control.Shortcuts().HotkeysSuspended();
                          freeWhileRecording = Free(kMod, kOtherKey);
                          SendMessageA(box, WM_KILLFOCUS, reinterpret_cast<WPARAM>(name), 0);
                          elsewhere = control.Shortcuts().HotkeysSuspended();
                          takenMeanwhile = !Free(kMod, kOtherKey);
                          SendMessageA(box, WM_SETFOCUS, reinterpret_cast<WPARAM>(name), 0);
                          again = control.Shortcuts().HotkeysSuspended();
                          way.close(d);
                      },
                      [&] {
                          // Not closed that way: the test goes on rather than hang.
                          if (HWND d = EditDialog()) {
                              ADD_FAILURE() << "still open";
                              EndDialog(d, IDCANCEL);
                          }
                      }},
                     true);
        Pump();
        EXPECT_TRUE(atFocus);
        EXPECT_TRUE(freeWhileRecording) << "another shortcut's combination is the box's to record";
        EXPECT_FALSE(elsewhere) << "the name box does not record";
        EXPECT_TRUE(takenMeanwhile) << "taken again while the name box has the focus";
        EXPECT_TRUE(again);
        EXPECT_FALSE(control.Shortcuts().HotkeysSuspended()) << "after the dialog closed";
        EXPECT_EQ(control.Shortcuts().HotkeyStateOf(other_), HotkeyState::Registered);
        EXPECT_EQ(control.Shortcuts().HotkeyStateOf(edited_), HotkeyState::Registered);
        EXPECT_FALSE(Free(kMod, kOtherKey));
        EXPECT_FALSE(Free(kMod, kEditedKey));
    }
}

TEST_F(ShortcutDialogs, WhileRecordingAPressedHotkeyRunsNothing) {
    control.Shortcuts().SuspendAllHotkeys();
    control.Shortcuts().RunShortcutHotkey(kMod, kOtherKey);
    EXPECT_TRUE(system.OpenedFiles().empty());
    control.Shortcuts().ResumeAllHotkeys();
    control.Shortcuts().ResumeAllHotkeys();  // one Resume too many changes nothing
    control.Shortcuts().RunShortcutHotkey(kMod, kOtherKey);
    EXPECT_EQ(system.OpenedFiles(), std::vector<std::string>{"C:\\other.txt"});
}

TEST_F(ShortcutDialogs, ARenameIsStoredAndKeepsTheHotkey_ANameAnotherRowHasIsRefused) {
    std::string refusal;
    EditFirstRow({[&] {
                      HWND d = EditDialog();
                      ASSERT_TRUE(d);
                      EXPECT_FALSE(GetWindowLongA(GetDlgItem(d, IDC_EDIT_SHORTCUT_NAME), GWL_STYLE) & ES_READONLY);
                      SetDlgItemTextA(d, IDC_EDIT_SHORTCUT_NAME, "计算器");
                      SendMessageA(GetDlgItem(d, IDC_EDIT_SHORTCUT_CONFIRM), BM_CLICK, 0, 0);
                  },
                  [&] { EXPECT_TRUE(uitest::CloseMessageBox(EditDialog(), refusal)); },
                  [&] {
                      HWND d = EditDialog();
                      ASSERT_TRUE(d) << "the dialog stays open after the refusal";
                      SetDlgItemTextA(d, IDC_EDIT_SHORTCUT_NAME, "笔记");
                      SendMessageA(GetDlgItem(d, IDC_EDIT_SHORTCUT_CONFIRM), BM_CLICK, 0, 0);
                  }});
    Pump();
    EXPECT_EQ(refusal, "名字不能重复");
    EXPECT_EQ(page.CellText(0, CVokimoDlg::kNameColumn), "笔记") << "the row keeps its place";
    EXPECT_EQ(page.CellText(1, CVokimoDlg::kNameColumn), "计算器");
    ShortcutRecord stored;
    store.GetShortcut("笔记", stored);
    EXPECT_EQ(stored.id, edited_) << "the same row, renamed";
    EXPECT_FALSE(store.ShortcutExists("记事本"));
    EXPECT_EQ(control.Shortcuts().HotkeyStateOf(edited_), HotkeyState::Registered);
    EXPECT_EQ(control.Shortcuts().HotkeyStateOf("笔记"), HotkeyState::Registered) << "the hotkey follows the rename";
    control.Shortcuts().RunShortcutHotkey(kMod, kEditedKey);
    EXPECT_EQ(system.OpenedFiles(), std::vector<std::string>{"C:\\edited.txt"});

    // The unchanged name of the row itself is no other row's.
    EditFirstRow({[&] { SendMessageA(GetDlgItem(EditDialog(), IDC_EDIT_SHORTCUT_CONFIRM), BM_CLICK, 0, 0); }});
    Pump();
    EXPECT_EQ(page.CellText(0, CVokimoDlg::kNameColumn), "笔记");
}

// Win+Alt+K pressed on the keyboard into the box: recorded with the Windows
// key's own bit, registered with MOD_WIN, and a press of it runs the
// shortcut. A combination Windows keeps for itself is refused with a word.
TEST_F(ShortcutDialogs, ACombinationWithTheWindowsKey_IsRecordedStoredRegisteredAndRuns) {
    constexpr unsigned kWinAlt = MOD_WIN | MOD_ALT;
    ASSERT_TRUE(Free(kWinAlt, 'K')) << "Win+Alt+K is taken on this desktop";
    int injected = -1;
    EditFirstRow({[&] {
        HWND d = EditDialog();
        ASSERT_TRUE(d);
        SetFocus(GetDlgItem(d, IDC_SHORTCUT_HOTKEY));
        // Pressed as a user presses it; the box reads it in its keyboard
        // hook, which runs as this thread dispatches its messages.
        injected = testsupport::RunToolPumping("send_keys", std::to_string(kWinAlt) + " " + std::to_string('K') + " 50");
        Pump();
        SendMessageA(GetDlgItem(d, IDC_EDIT_SHORTCUT_CONFIRM), BM_CLICK, 0, 0);
    }});
    Pump();
    ASSERT_EQ(injected, 0);
    ShortcutRecord stored;
    store.GetShortcut("记事本", stored);
    EXPECT_EQ(stored.Mod, std::to_string(HotkeyCombination::kStoredWin | MOD_ALT));
    EXPECT_EQ(stored.VirtKey, std::to_string('K'));
    EXPECT_EQ(stored.HotKeyName, "Win + Alt + K");
    EXPECT_EQ(control.Shortcuts().HotkeyStateOf(edited_), HotkeyState::Registered);
    EXPECT_FALSE(Free(kWinAlt, 'K')) << "registered with MOD_WIN";

    ASSERT_EQ(testsupport::RunToolPumping("send_keys", std::to_string(kWinAlt) + " " + std::to_string('K') + " 50"), 0);
    EXPECT_TRUE(driver::WaitUntil([&] {
        Pump();
        return !system.OpenedFiles().empty();
    }));
    EXPECT_EQ(system.OpenedFiles(), std::vector<std::string>{"C:\\edited.txt"});

    std::string refusal;
    EditFirstRow({[&] {
                      PostMessageA(EditDialog(), WM_COMMAND, MAKEWPARAM(IDC_SHORTCUT_HOTKEY, kKeyCaptureRefused),
                                   reinterpret_cast<LPARAM>(GetDlgItem(EditDialog(), IDC_SHORTCUT_HOTKEY)));
                  },
                  [&] { EXPECT_TRUE(uitest::CloseMessageBox(EditDialog(), refusal)); },
                  [&] { SendMessageA(GetDlgItem(EditDialog(), IDCANCEL), BM_CLICK, 0, 0); }});
    Pump();
    EXPECT_EQ(refusal, kWindowsOwnComboText);
}

// The "文本" type: its button opens a box of several lines, a Unicode
// window, whose text (emoji, rare characters, line breaks) is stored in its
// ANSI form and shown again exactly at the next edit; a text too long for
// the store is refused there.
TEST_F(ShortcutDialogs, TheTextTypeTakesATextOfSeveralLinesExactly_AndRefusesOneTooLongToStore) {
    const std::wstring text = L"此致\r\n敬礼 \U0001F600 \U00020000";
    const auto textDialog = [&] { return uitest::OwnedDialog(EditDialog(), true); };
    const auto boxText = [](HWND box) {
        std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
        typed.resize(static_cast<std::size_t>(GetWindowTextW(box, typed.data(), static_cast<int>(typed.size()))));
        return typed;
    };
    std::string link;
    EditFirstRow({[&] { SendMessageA(GetDlgItem(EditDialog(), IDC_SHORTCUT_TEXT_BUTTON), BM_CLICK, 0, 0); },
                  [&] {
                      HWND box = GetDlgItem(textDialog(), IDC_SHORTCUT_TEXT_BOX);
                      ASSERT_TRUE(box);
                      EXPECT_TRUE(IsWindowUnicode(box));
                      EXPECT_EQ(boxText(box), L"") << "a file shortcut has no text yet";
                      SetWindowTextW(box, text.c_str());
                      Pump();
                      driver::SaveScreenshot(driver::ScreenshotPath("text-snippet-dialog"));
                      SendMessageA(GetDlgItem(textDialog(), IDOK), BM_CLICK, 0, 0);
                  },
                  [&] {
                      link = driver::Text(GetDlgItem(EditDialog(), IDC_EDIT_SHORTCUT_LINK));
                      driver::SaveScreenshot(driver::ScreenshotPath("text-snippet-edit-dialog"));
                      SendMessageA(GetDlgItem(EditDialog(), IDC_EDIT_SHORTCUT_CONFIRM), BM_CLICK, 0, 0);
                  }});
    Pump();
    ShortcutRecord stored;
    store.GetShortcut("记事本", stored);
    EXPECT_EQ(stored.Type, LinkType::Text);
    EXPECT_EQ(stored.Execute, SnippetStoredForm(Utf16ToUtf8(text)));
    EXPECT_EQ(stored.Value, kNoParameters);
    EXPECT_EQ(link, "此致  敬礼 \\u{1F600} \\u{20000}") << "one line in the link box";

    std::string refusal;
    std::wstring shownAgain;
    EditFirstRow({[&] { SendMessageA(GetDlgItem(EditDialog(), IDC_SHORTCUT_TEXT_BUTTON), BM_CLICK, 0, 0); },
                  [&] {
                      HWND box = GetDlgItem(textDialog(), IDC_SHORTCUT_TEXT_BOX);
                      shownAgain = boxText(box);
                      // Fits the box's characters, not the store: each emoji takes nine there.
                      std::wstring tooLong;
                      for (int i = 0; i < 30; ++i) tooLong += L"\U0001F600";
                      SetWindowTextW(box, tooLong.c_str());
                      SendMessageA(GetDlgItem(textDialog(), IDOK), BM_CLICK, 0, 0);
                  },
                  [&] { EXPECT_TRUE(uitest::CloseMessageBox(textDialog(), refusal)); },
                  [&] {
                      ASSERT_TRUE(textDialog()) << "the text dialog stays open after the refusal";
                      SendMessageA(GetDlgItem(textDialog(), IDCANCEL), BM_CLICK, 0, 0);
                  },
                  [&] { SendMessageA(GetDlgItem(EditDialog(), IDCANCEL), BM_CLICK, 0, 0); }});
    Pump();
    EXPECT_EQ(shownAgain, text);
    EXPECT_EQ(refusal, CTextSnippetDlg::TooLongText());
    store.GetShortcut("记事本", stored);
    EXPECT_EQ(stored.Execute, SnippetStoredForm(Utf16ToUtf8(text))) << "a cancelled edit keeps the text";
}

// The program box: a program limit typed or browsed (a path keeps only its
// file name) is stored with the row, and the shortcut leaves RegisterHotKey
// for the keyboard hook; emptied, it is registered again. A combination the
// launcher box has is refused, naming the box.
TEST_F(ShortcutDialogs, AProgramLimitIsStoredAndTakesTheShortcutOffRegisterHotKey_TheLaunchersCombinationIsRefused) {
    testsupport::FakeKeyHook hook;  // the session's keyboard is never hooked
    EditFirstRow({[&] {
        HWND d = EditDialog();
        ASSERT_TRUE(d);
        EXPECT_EQ(driver::Text(GetDlgItem(d, IDC_SHORTCUT_PROGRAM)), "");
        SetDlgItemTextA(d, IDC_SHORTCUT_PROGRAM, " C:\\Windows\\Notepad.exe ");
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        driver::SaveScreenshot(driver::ScreenshotPath("shortcut-edit-program"));
        SendMessageA(GetDlgItem(d, IDC_EDIT_SHORTCUT_CONFIRM), BM_CLICK, 0, 0);
    }});
    Pump();
    ShortcutRecord stored;
    store.GetShortcut("记事本", stored);
    EXPECT_EQ(stored.program, "Notepad.exe");
    EXPECT_TRUE(hook.Installed());
    EXPECT_TRUE(Free(kMod, kEditedKey)) << "no longer registered";
    EXPECT_EQ(control.Shortcuts().HotkeyStateOf(edited_), HotkeyState::Registered);

    // The edit dialog shows it; emptied, the shortcut acts everywhere again.
    EditFirstRow({[&] {
        HWND d = EditDialog();
        EXPECT_EQ(driver::Text(GetDlgItem(d, IDC_SHORTCUT_PROGRAM)), "Notepad.exe");
        SetDlgItemTextA(d, IDC_SHORTCUT_PROGRAM, "");
        SendMessageA(GetDlgItem(d, IDC_EDIT_SHORTCUT_CONFIRM), BM_CLICK, 0, 0);
    }});
    Pump();
    store.GetShortcut("记事本", stored);
    EXPECT_EQ(stored.program, "");
    EXPECT_FALSE(hook.Installed());
    EXPECT_FALSE(Free(kMod, kEditedKey)) << "registered again";

    ASSERT_TRUE(control.Shortcuts().SetLauncherHotkey(HotkeyCombination{kMod, VK_F10}));
    std::string refusal;
    EditFirstRow({[&] {
                      SendDlgItemMessageA(EditDialog(), IDC_SHORTCUT_HOTKEY, HKM_SETHOTKEY,
                                          MAKEWORD(VK_F10, HOTKEYF_CONTROL | HOTKEYF_SHIFT), 0);
                      SendMessageA(GetDlgItem(EditDialog(), IDC_EDIT_SHORTCUT_CONFIRM), BM_CLICK, 0, 0);
                  },
                  [&] { EXPECT_TRUE(uitest::CloseMessageBox(EditDialog(), refusal)); },
                  [&] { SendMessageA(GetDlgItem(EditDialog(), IDCANCEL), BM_CLICK, 0, 0); }});
    Pump();
    control.Shortcuts().SetLauncherHotkey(HotkeyCombination{});
    EXPECT_EQ(refusal, CShortcutDialog::kLauncherHasItText);
    store.GetShortcut("记事本", stored);
    EXPECT_EQ(stored.VirtKey, std::to_string(kEditedKey));
}

}  // namespace
