// A dialog object of ours is on the screen at most once.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/ui/ModalScript.h"
#include "tests/ui/ProgramResources.h"
#include "ui/settings/AboutDlg.h"

namespace {

struct Count {
    HWND owner;
    int found;
};

BOOL CALLBACK CountOwnedDialog(HWND window, LPARAM data) {
    auto* count = reinterpret_cast<Count*>(data);
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (std::string(cls) == "#32770" && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == count->owner)
        ++count->found;
    return TRUE;
}

int VisibleDialogsOwnedBy(HWND owner) {
    Count count{owner, 0};
    EnumThreadWindows(GetCurrentThreadId(), CountOwnedDialog, reinterpret_cast<LPARAM>(&count));
    return count.found;
}

class DialogOnce : public uitest::ProgramResources {};

}  // namespace

TEST_F(DialogOnce, ASecondDoModalWhileOpen_OpensNoSecondCopy_AndTheFirstStillCloses) {
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    CAboutDlg about;
    INT_PTR second = 0;
    int copies = 0;
    uitest::ModalScript script({[&] { second = about.DoModal(host); },
                                [&] {
                                    copies = VisibleDialogsOwnedBy(host);
                                    about.EndDialog(IDOK);
                                }});
    EXPECT_EQ(about.DoModal(host), IDOK) << "the first showing no longer closes";
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(second, IDCANCEL);
    EXPECT_EQ(copies, 1);
    DestroyWindow(host);
}
