// An image button's tooltip window is made when the mouse first comes onto
// the button, with the text it was given.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/kit/GdipButton.h"

namespace {

std::string ToolText(HWND tooltip, HWND parent, HWND button) {
    char text[80] = "";
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = text;
    SendMessageA(tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST(ImageButtonTip, TheTooltipIsMadeAtTheFirstMouseMove_WithTheLatestText) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(host, nullptr);
    HWND raw = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 40, 30, host, nullptr,
                               nullptr, nullptr);
    CGdipButton button;
    ASSERT_TRUE(button.Attach(raw));
    button.SetToolTip("\xCC\xED\xBC\xD3");  // "添加"
    button.SetToolTip("\xD0\xDE\xB8\xC4");  // "修改"
    EXPECT_EQ(button.tooltip(), nullptr) << "no tooltip window before the mouse comes";
    SendMessageA(raw, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_NE(button.tooltip(), nullptr);
    EXPECT_EQ(ToolText(button.tooltip(), host, raw), "\xD0\xDE\xB8\xC4");
    const HWND made = button.tooltip();
    SendMessageA(raw, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(button.tooltip(), made) << "one window for the button";
    button.SetToolTip("\xC9\xBE\xB3\xFD");  // "删除"
    EXPECT_EQ(ToolText(button.tooltip(), host, raw), "\xC9\xBE\xB3\xFD");
    button.Detach();
    EXPECT_FALSE(IsWindow(made)) << "goes with the button";
    DestroyWindow(host);
}

}  // namespace
