// The about box's "使用说明" opens the user's guide, from the box as its
// owner, and is off where nothing is given to open it.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/ui/ModalScript.h"
#include "tests/ui/ProgramResources.h"
#include "ui/settings/AboutDlg.h"
#include "ui/settings/resource.h"

namespace {
// Runs the about box twice under one host window: first with an openGuide callback that records
// its owner argument, then without one, when the guide button must be disabled. Scripted steps
// inspect the box and end it, as DoModal blocks until then.
class AboutBox : public uitest::ProgramResources {};
}  // namespace

TEST_F(AboutBox, TheGuideButtonOpensTheGuideOwnedByTheBox_AndIsOffWithoutOne) {
    // The host owns both boxes, and OwnedDialog looks them up by that owner.
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    HWND opener = nullptr, box = nullptr;
    CAboutDlg about;
    about.openGuide = [&](HWND owner) { opener = owner; };
    uitest::ModalScript script({[&] {
                                    box = uitest::OwnedDialog(host, true);
                                    ASSERT_NE(box, nullptr);
                                    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, IDC_ABOUT_GUIDE)));
                                    // Sent and not posted, so the callback has run before the next
                                    // step ends the box.
                                    SendMessageA(GetDlgItem(box, IDC_ABOUT_GUIDE), BM_CLICK, 0, 0);
                                },
                                [&] { about.EndDialog(IDOK); }});
    about.DoModal(host);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(opener, box) << "the guide's message, if any, is owned by the box";

    CAboutDlg without;
    // Starts as true, so a step that stops before reading the button fails the check below.
    bool enabled = true;
    uitest::ModalScript second({[&] {
                                    HWND b = uitest::OwnedDialog(host, true);
                                    ASSERT_NE(b, nullptr);
                                    enabled = IsWindowEnabled(GetDlgItem(b, IDC_ABOUT_GUIDE)) != FALSE;
                                },
                                [&] { without.EndDialog(IDOK); }});
    without.DoModal(host);
    EXPECT_FALSE(enabled);
    DestroyWindow(host);
}
