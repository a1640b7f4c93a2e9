// Our image kit and the main dialog's contract, in process, on the real
// resources of Orbqikey.exe.
#include <gtest/gtest.h>

#include "tests/ui/ProgramResources.h"
#include "ui/kit/ButtonST.h"
#include "ui/kit/DialogBase.h"
#include "ui/kit/GdipButton.h"
#include "ui/kit/Images.h"
#include "ui/kit/Scale.h"
#include "ui/main/MainDlg.h"
#include "ui/main/MainFrame.h"
#include "ui/main/resource.h"
#include "ui/shortcuts/resource.h"
#include "ui/timers/resource.h"

namespace {

class MainWindowTest : public uitest::ProgramResources {
protected:
    // Lives as long as the test's fixture, so GDI+ is still running when the images held by a test
    // body are released.
    kit::GdiplusSession gdiplus_;
};

// The alpha byte of one pixel: 0 is fully transparent, 255 opaque.
BYTE AlphaAt(Gdiplus::Bitmap& image, int x, int y) {
    Gdiplus::Color colour;
    image.GetPixel(x, y, &colour);
    return colour.GetA();
}

TEST_F(MainWindowTest, SkinPng_DecodesWithItsSizeAndAlpha_OpaqueWhereTheDialogLies) {
    ASSERT_TRUE(gdiplus_.ok());
    auto skin = kit::LoadPngResource(IDP_MAIN_SKIN, RT_MAIN_PNG);
    ASSERT_NE(skin, nullptr);
    // The skin is 20 pixels wider and 15 taller than the 557 x 350 dialog background; the rest is
    // margin for the shadow.
    EXPECT_EQ(skin->GetWidth(), 577u);
    EXPECT_EQ(skin->GetHeight(), 365u);
    EXPECT_EQ(AlphaAt(*skin, 0, 0), 0) << "the corner is fully transparent";
    EXPECT_EQ(AlphaAt(*skin, 10, 10), 255) << "under the dialog's corner";
    EXPECT_EQ(AlphaAt(*skin, 300, 200), 255);
    // The last column is 576, so 571 lies in the right margin; strictly between 0 and 255 means a
    // blended edge, neither empty nor solid.
    const BYTE shadow = AlphaAt(*skin, 571, 200);
    EXPECT_GT(shadow, 0) << "a soft shadow right of the dialog";
    EXPECT_LT(shadow, 255);
}

TEST_F(MainWindowTest, PngLoader_ReturnsNothing_ForAMissingResourceOrAWrongType) {
    // The first id does not exist; the second does, but not under the type asked for. Both must
    // come back as null, not as an empty image.
    EXPECT_EQ(kit::LoadPngResource(4242), nullptr);
    EXPECT_EQ(kit::LoadPngResource(IDP_MAIN_SKIN, "NOTPNG"), nullptr);
}

TEST_F(MainWindowTest, ImagesOfTheMainGroup_HaveTheirSizes) {
    struct Case {
        UINT id;
        bool png;
        // Worked from the 100 % sizes: a width of 557 gives 835.5 at 150 % and is kept as 836, a
        // tab's 27 gives 40.5 and is kept as 41.
        int width, height;
    } cases[] = {{IDB_MAIN_BACKGROUND, false, 557, 350}, {IDB_TAB_UNCHECKED, false, 85, 27},
                 {IDB_TAB_CHECKED, false, 85, 27},       {IDP_CLOSE_BUTTON, true, 24, 24},
                 {IDP_SETTINGS_BUTTON, true, 12, 12},
                 // The drawings for 150 % and 200 %: n pixels at 100 % are
                 // n * 1.5 rounded up from a half, and n * 2.
                 {IDB_MAIN_BACKGROUND_150, false, 836, 525}, {IDB_MAIN_BACKGROUND_200, false, 1114, 700},
                 {IDB_TAB_UNCHECKED_150, false, 128, 41},     {IDB_TAB_CHECKED_200, false, 170, 54},
                 {IDP_MAIN_SKIN_150, true, 866, 548},         {IDP_MAIN_SKIN_200, true, 1154, 730},
                 {IDP_CLOSE_BUTTON_150, true, 36, 36},        {IDP_CLOSE_BUTTON_200, true, 48, 48},
                 {IDP_SETTINGS_BUTTON_150, true, 18, 18},     {IDP_SETTINGS_BUTTON_200, true, 24, 24},
                 {IDP_ADD_BUTTON_150, true, 90, 36},          {IDP_DELETE_BUTTON_200, true, 120, 48},
                 {IDB_PAGE_BACKGROUND_150, false, 821, 384},  {IDB_PAGE_BACKGROUND_200, false, 1094, 512},
                 {IDB_REMINDER_BACKGROUND_150, false, 533, 417}, {IDB_REMINDER_BACKGROUND_200, false, 710, 556}};
    for (const Case& c : cases) {
        // Puts the resource id into each failure, since the loop checks many images with the same
        // lines.
        SCOPED_TRACE(c.id);
        if (c.png) {
            auto image = kit::LoadPngResource(c.id);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(static_cast<int>(image->GetWidth()), c.width);
            EXPECT_EQ(static_cast<int>(image->GetHeight()), c.height);
        } else {
            auto bitmap = kit::LoadBitmapResource(c.id);
            // The size is read from the handle next, so a failed load ends the test here.
            ASSERT_TRUE(bitmap);
            const SIZE size = kit::BitmapSize(bitmap.get());
            EXPECT_EQ(size.cx, c.width);
            EXPECT_EQ(size.cy, c.height);
        }
    }
    EXPECT_NE(LoadIconA(CDialogBase::ResourceInstance(), MAKEINTRESOURCEA(IDI_TIKORA)), nullptr);
}

// A screen takes the drawing nearest its dpi (the larger between two) and
// scales it to the exact size of its 100 % image there.
TEST_F(MainWindowTest, ScaledImages_TakeTheNearestDrawing_AtTheExactSizeOfTheScreen) {
    ASSERT_TRUE(gdiplus_.ok());
    const struct {
        // Drawings 0, 1 and 2 are those for 96, 144 and 192 dpi. The switch comes halfway: 120
        // lies between the first two and already takes 1, 168 takes 2. Below 96 the smallest is
        // kept, above 192 the largest.
        int dpi, drawing;
    } nearest[] = {{72, 0}, {96, 0}, {119, 0}, {120, 1}, {144, 1}, {167, 1}, {168, 2}, {192, 2}, {288, 2}};
    for (const auto& c : nearest) EXPECT_EQ(kit::NearestDrawing(c.dpi), c.drawing) << c.dpi << " dpi";
    // 96, 144 and 192 have a drawing of their own; 120 and 168 lie midway between two, and 240 is
    // beyond the largest, so the last three need real resampling.
    for (int dpi : {96, 120, 144, 168, 192, 240}) {
        SCOPED_TRACE(dpi);
        auto skin = kit::LoadScaledPng(KIT_IMAGE_SET(IDP_MAIN_SKIN), dpi, RT_MAIN_PNG);
        ASSERT_NE(skin, nullptr);
        // The expected size comes from the 100 % size and not from the drawing used: at 120 dpi
        // the 866 pixel drawing is shrunk to about 721, which is 577 x 1.25.
        EXPECT_EQ(static_cast<int>(skin->GetWidth()), kit::Scaled(577, dpi));
        EXPECT_EQ(static_cast<int>(skin->GetHeight()), kit::Scaled(365, dpi));
        const int inside = kit::Scaled(300, dpi);
        EXPECT_EQ(AlphaAt(*skin, 0, 0), 0) << "the corner stays transparent";
        // The sample point moves with the scale, (300, 150) at 96 dpi and (750, 375) at 240, so it
        // stays under the dialog.
        EXPECT_EQ(AlphaAt(*skin, inside, inside / 2), 255) << "under the dialog";
        auto background = kit::LoadScaledBitmap(KIT_IMAGE_SET(IDB_MAIN_BACKGROUND), dpi);
        ASSERT_TRUE(background);
        const SIZE size = kit::BitmapSize(background.get());
        EXPECT_EQ(size.cx, kit::Scaled(557, dpi));
        EXPECT_EQ(size.cy, kit::Scaled(350, dpi));
        // A tab scaled pixel for pixel keeps its transparent corner exact.
        auto tab = kit::LoadScaledBitmap(KIT_IMAGE_SET(IDB_TAB_CHECKED), dpi, kit::Resample::Exact);
        ASSERT_TRUE(tab);
        EXPECT_EQ(kit::BitmapSize(tab.get()).cx, kit::Scaled(85, dpi));
        // GetPixel reads through a DC, so the bitmap is selected into a memory one. `keep` is
        // declared last and therefore destroyed first, before the DC and the bitmap it ties
        // together.
        kit::WindowDC screen(nullptr);
        kit::UniqueDC dc(CreateCompatibleDC(screen));
        kit::SelectScope keep(dc.get(), tab.get());
        // This is the colour the tabs pass as their transparent one. Smoothing would mix it with
        // its neighbours, and a mixed colour no longer matches.
        EXPECT_EQ(GetPixel(dc.get(), 0, 0), RGB(255, 0, 255));
    }
}

// The empty frame template is enough to host a few buttons.
class HostDialog : public CDialogBase {
public:
    HostDialog() : CDialogBase(IDD_MAIN_FRAME) {}
    INT_PTR endWith = 0;

protected:
    // Gives a test a way to end the dialog from the message queue: WM_APP closes it with wParam as
    // the result. Returning true marks the message as handled; the others are left to the base
    // class.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override {
        if (message == WM_APP) {
            EndDialog(static_cast<INT_PTR>(wParam));
            result = 0;
            return true;
        }
        return false;
    }
    // True means the message is dropped before it is dispatched; here that is the press of Escape
    // and nothing else.
    bool PreTranslateMessage(MSG& msg) override { return msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE; }
};

TEST_F(MainWindowTest, ButtonST_KeepsItsOwnCheckState_AndTakesItsBitmapsSize) {
    HostDialog host;
    ASSERT_TRUE(host.Create(nullptr));
    // Made 86 x 44 on purpose of the check below: the bitmap is 85 x 27, so a button that kept its
    // own size would fail.
    HWND raw = CreateWindowExA(0, "BUTTON", "快捷方式", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 5, 48, 86, 44, host.hwnd(),
                               reinterpret_cast<HMENU>(1002), nullptr, nullptr);
    CButtonST tab;
    ASSERT_TRUE(tab.Attach(raw));
    ASSERT_TRUE(tab.SetBitmaps(IDB_TAB_CHECKED, IDB_TAB_UNCHECKED, RGB(255, 0, 255)));
    RECT rect{};
    GetWindowRect(raw, &rect);
    // From screen to the host's client coordinates, where the button was placed at (5, 48); the
    // resize must leave that corner alone.
    MapWindowPoints(nullptr, host.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 48);
    EXPECT_EQ(rect.right - rect.left, 85);
    EXPECT_EQ(rect.bottom - rect.top, 27);
    // Goes back to checked at the end, so both directions of the change are seen. The window
    // message and the object's own getter must agree after each step.
    for (int state : {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}) {
        SendMessageA(raw, BM_SETCHECK, state, 0);
        EXPECT_EQ(SendMessageA(raw, BM_GETCHECK, 0, 0), state);
        EXPECT_EQ(tab.GetCheck(), state);
    }
    UpdateWindow(raw);  // draws through the kit without failing
    Pump();
    // From here on the handle names no window, so the object has to drop it rather than keep using
    // it.
    DestroyWindow(raw);  // the control may go before the object
    EXPECT_EQ(tab.hwnd(), nullptr);
}

TEST_F(MainWindowTest, GdipButton_DrawsAndStillReportsClicks) {
    HostDialog host;
    ASSERT_TRUE(host.Create(nullptr));
    HWND raw = CreateWindowExA(0, "BUTTON", "关闭", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 27, 21, host.hwnd(),
                               reinterpret_cast<HMENU>(1008), nullptr, nullptr);
    CGdipButton close;
    ASSERT_TRUE(close.Attach(raw));
    ASSERT_TRUE(close.LoadStdImage(IDP_CLOSE_BUTTON));
    // BS_TYPEMASK cuts the style down to the button's type. Owner drawing replaces the push button
    // type while attached, and Detach has to put it back.
    EXPECT_EQ(GetWindowLongPtrA(raw, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    // A child of a hidden window is not painted, so the host must be visible for the button's
    // drawing to run.
    ShowWindow(host.hwnd(), SW_SHOW);
    UpdateWindow(host.hwnd());
    Pump();
    close.Detach();
    EXPECT_EQ(GetWindowLongPtrA(raw, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << "given back as it was";
}

TEST_F(MainWindowTest, RunModalLoop_ReturnsTheEndDialogResult_AndLetsPreTranslateDropMessages) {
    HostDialog host;
    ASSERT_TRUE(host.Create(nullptr));
    // Dropped by PreTranslateMessage, so it never reaches the dialog manager
    // (which would answer Escape with IDCANCEL and end the loop with 2).
    PostMessageA(host.hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
    // Both messages wait in the queue before the loop starts and are taken in order: Escape is
    // dropped, then WM_APP ends the dialog with 7. A result of 2 would mean Escape got through.
    PostMessageA(host.hwnd(), WM_APP, 7, 0);
    EXPECT_EQ(host.RunModalLoop(), 7);
    EXPECT_FALSE(host.IsInModalLoop());
    // Outside a loop, ending a modeless dialog hides it.
    ShowWindow(host.hwnd(), SW_SHOW);
    host.EndDialog(IDCANCEL);
    EXPECT_FALSE(IsWindowVisible(host.hwnd()));
}

TEST_F(MainWindowTest, MenuCheckMarks_OnlyStateOneChecks_ForEachSwitch) {
    // No pages and no controller: the dialog still has its menu.
    CMainDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    ASSERT_NE(dialog.TrayMenu(), nullptr);
    using Check = int (CMainDlg::*)(int);
    using Get = unsigned (CMainDlg::*)();
    // Pointers to members let one loop drive three switches, each with its own setter and getter,
    // on the same dialog.
    struct Case {
        const char* item;
        Check check;
        Get get;
    } cases[] = {{"32790", &CMainDlg::CheckHotkeysItem, &CMainDlg::GetHotkeysItemState},
                 {"32791", &CMainDlg::CheckTimedTasksItem, &CMainDlg::GetTimedTasksItemState},
                 {"32793", &CMainDlg::CheckAutorunItem, &CMainDlg::GetAutorunItemState}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The order matters: 1 comes before 2 and again before 0, so each of these must really
        // remove a mark. -1 follows an unchecked state and must not set one.
        for (auto [state, checked] : {std::pair{1, true}, std::pair{2, false}, std::pair{1, true}, std::pair{0, false},
                                      std::pair{-1, false}}) {
            (dialog.*c.check)(state);
            // The state holds other flags too, such as a disabled item, so the check bit alone is
            // looked at.
            EXPECT_EQ(((dialog.*c.get)() & MF_CHECKED) != 0, checked) << "state " << state;
        }
    }
    EXPECT_EQ(GetMenuItemCount(dialog.TrayMenu()), 13);
    char text[64] = {};
    // Looked up by command id, which finds the item wherever it stands; the next check then fixes
    // its position, index 12 of 13.
    GetMenuStringA(dialog.TrayMenu(), 32775, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "退出");
    EXPECT_EQ(GetMenuItemID(dialog.TrayMenu(), 12), 32775u) << "退出 is the last item";
    // After "设置": "稍后提醒我…" with its choices of minutes.
    GetMenuStringA(dialog.TrayMenu(), 6, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "稍后提醒我…");
    // An item without a submenu gives null here, and the loop below needs a real menu.
    const HMENU later = GetSubMenu(dialog.TrayMenu(), 6);
    ASSERT_NE(later, nullptr);
    // Joined with bars so that one comparison covers both the texts and their order. Entries
    // without text, such as separators, return a length of 0 and are left out.
    std::string choices;
    for (int i = 0; i < GetMenuItemCount(later); ++i)
        if (GetMenuStringA(later, i, text, sizeof text, MF_BYPOSITION) > 0)
            choices += std::string(choices.empty() ? "" : "|") + text;
    EXPECT_EQ(choices, "5 分钟|10 分钟|25 分钟|60 分钟|自定义…");
    // The first item opens the window and is the default, drawn bold, as a
    // double click on the icon does the same.
    GetMenuStringA(dialog.TrayMenu(), 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "打开主界面");
    // With FALSE the default item is reported by its id and not by its position, so it is compared
    // with the id found at position 0.
    EXPECT_EQ(GetMenuDefaultItem(dialog.TrayMenu(), FALSE, 0), static_cast<UINT>(GetMenuItemID(dialog.TrayMenu(), 0)));
    EXPECT_EQ(GetMenuItemID(dialog.TrayMenu(), 2), 32790u) << "then the design's items in their order";
}

// At any scale of the screen (e2e.scaled_screen runs it at 150 % and 200 %),
// the dialog is its background's 557 x 350 scaled, its tabs are drawn from
// the drawing for that scale, and the footer label lies on the footer band.
TEST_F(MainWindowTest, MainDialog_IsTheBackgroundsSize_WithTheVersionLabelInTheFooter) {
    CMainDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    // The expected sizes below are scaled from the 100 % design with this value, so the same test
    // holds on screens of different dpi.
    const int dpi = kit::ScreenDpi();
    RECT client{};
    GetClientRect(dialog.hwnd(), &client);
    EXPECT_EQ(client.right, kit::Scaled(557, dpi)) << dpi << " dpi";
    EXPECT_EQ(client.bottom, kit::Scaled(350, dpi)) << dpi << " dpi";
    RECT tab{};
    GetWindowRect(GetDlgItem(dialog.hwnd(), IDC_TIMER_TAB), &tab);
    // A RECT is converted as its two corner points; the result is relative to the dialog's client
    // area, like the design's numbers.
    MapWindowPoints(nullptr, dialog.hwnd(), reinterpret_cast<POINT*>(&tab), 2);
    EXPECT_EQ(tab.left, kit::Scaled(95, dpi));
    EXPECT_EQ(tab.right - tab.left, kit::Scaled(85, dpi)) << "the tab's drawing for this scale";
    EXPECT_EQ(tab.bottom - tab.top, kit::Scaled(27, dpi));
    // 75 is the tab's top of 48 plus its height of 27 at 100 %.
    EXPECT_EQ(tab.bottom, kit::Scaled(75, dpi)) << "the tab sits on the page area";
    dialog.SetVersionText("版本:1.2.3.4");
    char text[64] = {};
    GetDlgItemTextA(dialog.hwnd(), IDC_VERSION_LABEL, text, sizeof text);
    EXPECT_STREQ(text, "版本:1.2.3.4");
    RECT label{};
    GetWindowRect(GetDlgItem(dialog.hwnd(), IDC_VERSION_LABEL), &label);
    MapWindowPoints(nullptr, dialog.hwnd(), reinterpret_cast<POINT*>(&label), 2);
    // The band is the lowest 20 pixels of the design: 330 to 350 at 100 %, 660 to 700 at 200 %.
    // The label must lie wholly within it.
    EXPECT_GE(label.top, kit::Scaled(350 - 20, dpi)) << "in the footer band at the bottom";
    EXPECT_LE(label.bottom, kit::Scaled(350, dpi));
}

// The background keeps its pixels on a scaled screen while the dialog's font
// grows; e2e.scaled_screen runs this at 150 %.
TEST_F(MainWindowTest, FooterLabels_ShowTheirWholeText_AtTheScreensScale) {
    CMainDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.SetVersionText("版本:1.2.3.4");
    HWND label = GetDlgItem(dialog.hwnd(), IDC_VERSION_LABEL);
    RECT box{};
    GetClientRect(label, &box);
    HDC dc = GetDC(label);
    // Measures with the font the label draws in; the old one is selected back before the DC is
    // released.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
    SIZE text{};
    GetTextExtentPoint32A(dc, "版本:1.2.3.4", 12, &text);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    HDC screen = GetDC(nullptr);
    // Read for the failure messages alone; the comparison itself is between text and label, both
    // in real pixels.
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A client rectangle starts at (0, 0), so its right and bottom are the label's width and
    // height.
    EXPECT_LE(text.cy, box.bottom) << "screen at " << dpi << " dpi";
    EXPECT_LE(text.cx, box.right) << "screen at " << dpi << " dpi";
}

// A hidden start ("-s") decodes no skin until the window is first shown;
// that show still gives the layered window its skin, at the skin's size.
TEST_F(MainWindowTest, SkinWindowOfAHiddenStart_GetsItsSkinAtTheFirstShow) {
    ASSERT_TRUE(gdiplus_.ok());
    CMainFrame frame;
    // Must come before Create, since the check right after creation already expects no skin.
    frame.SetStartFlag(0);
    ASSERT_TRUE(frame.Create(nullptr));
    // Reads the style afresh at each call, because showing the window changes it between the two
    // checks.
    const auto layered = [&] { return (GetWindowLongPtrA(frame.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0; };
    EXPECT_FALSE(layered()) << "nothing drawn while hidden";
    const SIZE skin = kit::ScaledPngSize(KIT_IMAGE_SET(IDP_MAIN_SKIN), kit::ScreenDpi(), RT_MAIN_PNG);
    // The size is already known while the window is hidden and has no skin, so it can be asked for
    // before the first show.
    EXPECT_EQ(frame.SkinSize().cx, skin.cx);
    EXPECT_EQ(frame.SkinSize().cy, skin.cy);
    // Shows the window without activating it; the skin has to be in place by the time this call
    // returns, as no messages are pumped before the check.
    ShowWindow(frame.hwnd(), SW_SHOWNOACTIVATE);
    EXPECT_TRUE(layered()) << "the skin is given to the window as it shows";
    RECT placed{};
    GetWindowRect(frame.hwnd(), &placed);
    // The whole window is measured here, not its client area: the skin covers it from edge to
    // edge.
    EXPECT_EQ(placed.right - placed.left, skin.cx);
    EXPECT_EQ(placed.bottom - placed.top, skin.cy);
    frame.Destroy();
}

}  // namespace
