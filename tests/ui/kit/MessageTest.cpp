// Every message box of the windows comes from one helper: its title, icon,
// buttons and default button follow from what the message is.
#include "ui/kit/Message.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/ModalScript.h"

namespace {

struct Shown {
    std::string title, text;
    std::vector<int> buttons;  // of IDOK, IDCANCEL, IDYES, IDNO, in that order
    // Stays 0 when no button carries the default style; the box is then closed with IDOK.
    int byDefault = 0;
    HICON icon = nullptr;
};

// Shows what `show` shows, owned by a window of the test's own, reads the box
// and closes it with its default button. `answer` is what `show` returned.
Shown ShowAndClose(const std::function<bool(HWND)>& show, bool& answer) {
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                nullptr);
    Shown shown;
    // Set up before `show` is called, because a message box holds its caller until it is closed:
    // the step has to read and close the box while `show` is still waiting. It fills `shown` by
    // reference, so `shown` must outlive the script.
    uitest::ModalScript script({[&] {
        HWND box = uitest::OwnedDialog(host);
        ASSERT_NE(box, nullptr);
        char title[64] = {};
        GetWindowTextA(box, title, sizeof title);
        shown.title = title;
        shown.text = uitest::StaticTexts(box);
        // The fixed order of ids makes the collected list comparable with a case's `buttons`; an
        // id the box does not have yields a null handle and is skipped.
        for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
            HWND button = GetDlgItem(box, id);
            if (!button) continue;
            shown.buttons.push_back(id);
            // The low four bits hold the button's type; the rest are flags such as alignment,
            // which would spoil a plain comparison.
            if ((GetWindowLongA(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) shown.byDefault = id;
        }
        // SS_ICON is 3, while push buttons have 0 or 1 in these bits, so the buttons are passed
        // over. A box without an icon leaves the handle null, as the cases with a null icon
        // expect.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                shown.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        // Posted rather than sent, so this step returns before the box handles the press and goes
        // away.
        PostMessageA(box, WM_COMMAND, shown.byDefault ? shown.byDefault : IDOK, 0);
    }});
    answer = show(host);
    EXPECT_TRUE(script.Done());
    DestroyWindow(host);
    return shown;
}

// One row of the table: how to show the message and what the box must then look like. The test
// derives the expected answer from `byDefault`, so a row does not state it.
struct MessageCase {
    const char* what;
    std::function<bool(HWND)> show;
    std::vector<int> buttons;
    int byDefault;
    LPCSTR icon;  // a system icon, or null for none
};

// googletest finds this by argument lookup and prints a failing case by its name instead of its
// bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.what; }

class Messages : public testing::TestWithParam<MessageCase> {};

TEST_P(Messages, ShowTheTextUnderTheProductsName_WithTheirIconButtonsAndDefault) {
    const MessageCase& c = GetParam();
    bool answer = false;
    const Shown shown = ShowAndClose(c.show, answer);
    EXPECT_EQ(shown.title, "Tikora");
    EXPECT_EQ(shown.text, "文字");
    EXPECT_EQ(shown.buttons, c.buttons);
    EXPECT_EQ(shown.byDefault, c.byDefault);
    // System icons are shared, so loading the same one again gives the same handle and comparing
    // handles is enough.
    EXPECT_EQ(shown.icon, c.icon ? LoadIconA(nullptr, c.icon) : nullptr);
    // OK and Yes count as true, Cancel and No as false: "Ask" defaults to IDCANCEL and must return
    // false, "AskYesFirst" defaults to IDYES and must return true.
    EXPECT_EQ(answer, c.byDefault == IDOK || c.byDefault == IDYES) << "the default button's answer";
}

// Inform, Warn and Fail are used for their box alone; their lambdas return true to agree with the
// IDOK default.
const MessageCase kMessageCases[] = {
    {"Inform", [](HWND o) { kit::Inform(o, "文字"); return true; }, {IDOK}, IDOK, nullptr},
    {"Warn", [](HWND o) { kit::Warn(o, "文字"); return true; }, {IDOK}, IDOK, IDI_WARNING},
    {"Fail", [](HWND o) { kit::Fail(o, "文字"); return true; }, {IDOK}, IDOK, IDI_ERROR},
    {"Ask", [](HWND o) { return kit::Ask(o, "文字"); }, {IDOK, IDCANCEL}, IDCANCEL, IDI_QUESTION},
    {"AskYesNoWarning",
     [](HWND o) { return kit::Ask(o, "文字", {.buttons = kit::Question::Buttons::YesNo, .warning = true}); },
     {IDYES, IDNO}, IDNO, IDI_WARNING},
    {"AskYesFirst",
     [](HWND o) {
         // Same box as the row before, but `firstIsDefault` moves the default from IDNO to IDYES.
         return kit::Ask(o, "文字", {.buttons = kit::Question::Buttons::YesNo, .warning = true, .firstIsDefault = true});
     },
     {IDYES, IDNO}, IDYES, IDI_WARNING},
};
// The names become part of the test names, so `what` must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, Messages, testing::ValuesIn(kMessageCases),
                         [](const testing::TestParamInfo<MessageCase>& param) { return std::string(param.param.what); });

// A question of three answers names its buttons by them, wide enough for
// each, side by side within the box, and answers with the one chosen.
TEST(Choose, NamesItsButtonsByTheAnswers_FitsThem_AndGivesTheOneChosen) {
    const std::string answers[3] = {"打开文件夹", "附到意见反馈", "关闭"};
    // The result is the index of the answer, not the button's id: IDYES stands for answers[0],
    // IDNO for answers[1] and IDCANCEL for answers[2].
    for (const auto& [press, chosen] : {std::pair{IDNO, 1}, std::pair{IDYES, 0}, std::pair{IDCANCEL, 2}}) {
        HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                    nullptr, nullptr);
        std::vector<std::string> labels;
        std::vector<RECT> places;
        std::vector<bool> fits;
        RECT client{};
        uitest::ModalScript script({[&] {
            HWND box = uitest::OwnedDialog(host);
            ASSERT_NE(box, nullptr);
            GetClientRect(box, &client);
            // Left to right as the answers are listed; the checks on labels and places below rely
            // on this order.
            for (int id : {IDYES, IDNO, IDCANCEL}) {
                HWND button = GetDlgItem(box, id);
                ASSERT_NE(button, nullptr);
                char text[64] = {};
                GetWindowTextA(button, text, sizeof text);
                labels.push_back(text);
                RECT place{};
                GetWindowRect(button, &place);
                // Takes the rectangle as two points, from screen coordinates to the box's own, so
                // it can be compared with `client`.
                MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
                places.push_back(place);
                HDC dc = GetDC(button);
                // A fresh DC holds the system font; without the button's own font the measured
                // width would not be the one drawn.
                const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)));
                SIZE extent{};
                GetTextExtentPoint32A(dc, text, lstrlenA(text), &extent);
                SelectObject(dc, old);
                ReleaseDC(button, dc);
                fits.push_back(extent.cx < place.right - place.left);
            }
            PostMessageA(box, WM_COMMAND, press, 0);
        }});
        EXPECT_EQ(kit::Choose(host, "文字", answers, {.warning = true}), chosen);
        EXPECT_TRUE(script.Done());
        DestroyWindow(host);
        EXPECT_EQ(labels, (std::vector<std::string>{answers[0], answers[1], answers[2]}));
        EXPECT_EQ(fits, (std::vector<bool>{true, true, true}));
        // A step that stopped at a failed assertion leaves fewer places, and indexing them would
        // run past the end.
        ASSERT_EQ(places.size(), 3u);
        // Neighbours may touch but not overlap.
        EXPECT_LE(places[0].right, places[1].left);
        EXPECT_LE(places[1].right, places[2].left);
        EXPECT_GE(places[0].left, client.left);
        EXPECT_LE(places[2].right, client.right);
    }
}

}  // namespace
