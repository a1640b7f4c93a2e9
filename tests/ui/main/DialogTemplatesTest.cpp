// Every dialog template of the program, made at the screen's scale (this
// program runs again at 150 % and 200 % in e2e.scaled_screen): each control
// lies inside its dialog, and each label, button, box and group title shows
// its whole text in the dialog's font. The templates' texts are the
// system's own; a cut one is a template's fault at that scale.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/ProgramResources.h"
#include "ui/kit/KeyCapture.h"
#include "ui/launcher/resource.h"
#include "ui/main/resource.h"
#include "ui/pickers/resource.h"
#include "ui/settings/resource.h"
#include "ui/shortcuts/HotkeyText.h"
#include "ui/shortcuts/resource.h"
#include "ui/timers/resource.h"

namespace {

INT_PTR CALLBACK PlainDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// What `text` takes in `window`'s font: one line, or wrapped at `wrapWidth`.
SIZE TextSize(HWND window, const std::string& text, int wrapWidth = 0) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    RECT box{0, 0, wrapWidth, 0};
    DrawTextA(dc, text.c_str(), -1, &box, DT_CALCRECT | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return SIZE{box.right - box.left, box.bottom - box.top};
}

class DialogTemplates : public uitest::ProgramResources {};

}  // namespace

TEST_F(DialogTemplates, EveryControlIsInsideItsDialog_AndEveryTextShowsWhole_AtTheScreensScale) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                                       ICC_TREEVIEW_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    // Named as the program names it, so the tests after this one meet the
    // box as it is.
    RegisterKeyCaptureClass(HotkeyBoxText);
    HWND host = CreateHostWindow();
    ASSERT_NE(host, nullptr);
    const struct {
        int id;
        const char* name;
    } templates[] = {{IDD_ABOUT, "about"},
                     {IDD_SETTINGS, "settings"},
                     {IDD_SETTINGS_BASIC, "settings page"},
                     {IDD_FEEDBACK, "feedback"},
                     {IDD_QUICK_TIMER, "quick timer"},
                     {IDD_LAUNCHER, "launcher"},
                     {IDD_PICK_WEB, "web picker"},
                     {IDD_PICK_CUSTOM, "custom picker"},
                     {IDD_PICK_SYSTEM, "system picker"},
                     {IDD_SHORTCUT_ADD, "shortcut add"},
                     {IDD_SHORTCUT_EDIT, "shortcut edit"},
                     {IDD_TIMER_ADD, "task add"},
                     {IDD_TIMER_EDIT, "task edit"}};
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    for (const auto& t : templates) {
        SCOPED_TRACE(t.name);
        HWND dialog = CreateDialogParamA(CDialogBase::ResourceInstance(), MAKEINTRESOURCEA(t.id), host, PlainDialog, 0);
        ASSERT_NE(dialog, nullptr);
        RECT client{};
        GetClientRect(dialog, &client);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            const std::string text = TextOf(child), kind = ClassOf(child);
            const std::string what = kind + " " + std::to_string(GetDlgCtrlID(child)) + " \"" + text + "\"";
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                << what << " at (" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ") outside "
                << client.right << " x " << client.bottom;
            if (text.empty()) continue;
            RECT own{};
            GetClientRect(child, &own);
            const LONG style = GetWindowLongA(child, GWL_STYLE);
            if (kind == "Static" && (style & SS_TYPEMASK) <= SS_RIGHT) {
                const SIZE need = TextSize(child, text, own.right);
                EXPECT_LE(need.cy, own.bottom) << what << " needs " << need.cy << " px of height, has " << own.bottom;
            } else if (kind == "Button") {
                const SIZE need = TextSize(child, text);
                const LONG type = style & BS_TYPEMASK;
                const bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                                 type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
                // A box's text starts after the box and a gap; a group's
                // title and a button's text keep a few pixels each side.
                const int room = own.right - (box ? check + check / 3 : type == BS_GROUPBOX ? check : 4);
                EXPECT_LE(need.cx, room) << what << " needs " << need.cx << " px, has " << room;
                if (type != BS_GROUPBOX) {
                    EXPECT_LE(need.cy, own.bottom) << what << " is cut at the bottom";
                }
            }
        }
        DestroyWindow(dialog);
    }
    DestroyWindow(host);
}
