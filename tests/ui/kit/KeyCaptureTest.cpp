// The capture box records a combination pressed on the keyboard, the
// Windows key among its modifiers, refuses what Windows keeps for itself,
// and reads no key once it has lost the focus.
#include "ui/kit/KeyCapture.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/driver/Driver.h"
#include "tests/driver/Tools.h"

namespace {

constexpr int kBoxId = 101, kEditId = 102;

std::string Named(BYTE flags, BYTE key) {
    std::string text;
    if (flags & kHotkeyFlagWin) text += "Win+";
    if (flags & HOTKEYF_CONTROL) text += "Ctrl+";
    if (flags & HOTKEYF_ALT) text += "Alt+";
    if (flags & HOTKEYF_SHIFT) text += "Shift+";
    if (key) text += static_cast<char>(key);
    return text;
}

// A top-level window holding the box and an edit box after it, that keeps
// the notifications the box sends it.
struct Host {
    std::vector<WORD> notices;
    HWND window = nullptr, box = nullptr, edit = nullptr;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_COMMAND && LOWORD(wParam) == kBoxId) {
            auto* host = reinterpret_cast<Host*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
            if (host) host->notices.push_back(HIWORD(wParam));
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    Host() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KeyCaptureTestHost";
        RegisterClassA(&wc);
        EXPECT_TRUE(RegisterKeyCaptureClass(Named));
        window = CreateWindowExA(0, "KeyCaptureTestHost", "key capture", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 120,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        box = CreateWindowExA(0, kKeyCaptureClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 10, 200, 24,
                              window, reinterpret_cast<HMENU>(kBoxId), wc.hInstance, nullptr);
        edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 44, 200, 24, window,
                               reinterpret_cast<HMENU>(kEditId), wc.hInstance, nullptr);
        SetForegroundWindow(window);
        SetFocus(box);
    }
    ~Host() { DestroyWindow(window); }

    WORD Value() const { return static_cast<WORD>(SendMessageA(box, HKM_GETHOTKEY, 0, 0)); }

    // Presses MOD (Alt 1, Ctrl 2, Shift 4, Win 8) with KEY from another
    // process, as a user would, while this thread pumps its messages (the
    // hook runs on it).
    void Press(unsigned mod, BYTE key) {
        EXPECT_EQ(testsupport::RunToolPumping("send_keys", std::to_string(mod) + " " + std::to_string(key) + " 50"), 0)
            << "the keys were not injected";
        // What the box posted itself on the way.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
};

}  // namespace

TEST(KeyCapture, RecordsTheWindowsKeyWithTheOthers_AndTellsItsParent) {
    Host host;
    host.Press(MOD_WIN | MOD_ALT, 'K');
    EXPECT_EQ(host.Value(), MAKEWORD('K', kHotkeyFlagWin | HOTKEYF_ALT));
    ASSERT_FALSE(host.notices.empty());
    EXPECT_EQ(host.notices.back(), EN_CHANGE);

    host.Press(MOD_CONTROL | MOD_SHIFT, 'J');
    EXPECT_EQ(host.Value(), MAKEWORD('J', HOTKEYF_CONTROL | HOTKEYF_SHIFT)) << "without the Windows key too";
}

TEST(KeyCapture, ACombinationOfWindowsItself_IsRefusedAndNotRecorded) {
    Host host;
    SendMessageA(host.box, HKM_SETHOTKEY, MAKEWORD('N', HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
    host.Press(MOD_WIN, 'L');
    EXPECT_EQ(host.Value(), MAKEWORD('N', HOTKEYF_CONTROL | HOTKEYF_ALT)) << "Win+L is the lock screen's";
    ASSERT_FALSE(host.notices.empty());
    EXPECT_EQ(host.notices.back(), kKeyCaptureRefused);
}

TEST(KeyCapture, OnceTheFocusIsElsewhere_NoKeyIsRead) {
    Host host;
    SetFocus(host.edit);
    host.Press(MOD_WIN | MOD_ALT, 'K');
    EXPECT_EQ(host.Value(), 0) << "the box reads keys only while it has the focus";
    EXPECT_TRUE(host.notices.empty());
}

TEST(KeyCapture, WhichCombinationsWindowsKeepsForItself) {
    const struct {
        BYTE flags, key;
        bool reserved;
    } cases[] = {
        {kHotkeyFlagWin, 'L', true},
        {kHotkeyFlagWin, 'D', true},
        {kHotkeyFlagWin, 'R', true},
        {kHotkeyFlagWin, 'E', true},
        {kHotkeyFlagWin, VK_TAB, true},
        {kHotkeyFlagWin | HOTKEYF_SHIFT, 'S', true},
        {kHotkeyFlagWin | HOTKEYF_CONTROL, 'D', true},
        {kHotkeyFlagWin | HOTKEYF_CONTROL, VK_LEFT, true},
        {kHotkeyFlagWin, '1', true},
        {kHotkeyFlagWin | HOTKEYF_ALT, 'K', false},
        {kHotkeyFlagWin | HOTKEYF_ALT, 'N', false},
        {kHotkeyFlagWin, 'J', false},
        {kHotkeyFlagWin, VK_F5, false},
        {kHotkeyFlagWin | HOTKEYF_CONTROL | HOTKEYF_ALT, 'L', false},
        {HOTKEYF_CONTROL, 'L', false},
        {HOTKEYF_ALT, VK_TAB, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReservedByWindows(c.flags, c.key), c.reserved) << Named(c.flags, c.key);
}
