#include "ui/kit/KeyCapture.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

namespace {

KeyCaptureNamer g_namer = nullptr;

struct BoxState {
    HWND hwnd = nullptr;
    BYTE flags = 0, key = 0;  // the recorded combination
    BYTE held = 0;            // the modifiers held now, HOTKEYF_* and kHotkeyFlagWin
    HFONT font = nullptr;     // the dialog's, not ours
};

// The box that has the focus, and the hook that reads its keys; one box at
// a time has the focus, so one of each.
BoxState* g_focused = nullptr;
HHOOK g_hook = nullptr;

BYTE ModifierFlag(DWORD vk) {
    switch (vk) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return HOTKEYF_SHIFT;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return HOTKEYF_CONTROL;
    case VK_MENU: case VK_LMENU: case VK_RMENU: return HOTKEYF_ALT;
    case VK_LWIN: case VK_RWIN: return kHotkeyFlagWin;
    default: return 0;
    }
}

// Tells the parent by way of the box's own queue: a key is read inside the
// keyboard hook, which must return at once (the system gives up waiting on
// a slow hook and passes the key on), while the parent may answer with a
// message box.
constexpr UINT kNotifyParent = WM_APP + 0x31;

void Notify(BoxState& box, WORD code) { PostMessageA(box.hwnd, kNotifyParent, code, 0); }

void Set(BoxState& box, BYTE flags, BYTE key, bool notify) {
    box.flags = flags;
    box.key = key;
    InvalidateRect(box.hwnd, nullptr, TRUE);
    if (notify) Notify(box, EN_CHANGE);
}

// One key of the focused box, down or up. True when the key is taken by
// the box and must reach nobody else.
bool OnKey(BoxState& box, DWORD vk, bool down, bool extended) {
    if (const BYTE modifier = ModifierFlag(vk)) {
        box.held = down ? static_cast<BYTE>(box.held | modifier) : static_cast<BYTE>(box.held & ~modifier);
        InvalidateRect(box.hwnd, nullptr, TRUE);
        // The Windows key never reaches the shell while the box has the
        // focus, or its release alone would open the Start menu.
        return modifier == kHotkeyFlagWin;
    }
    const BYTE modifiers = box.held;
    if (modifiers == 0 && (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)) return false;  // the dialog's keys
    if (!down) return modifiers != 0;
    if (modifiers == 0 && (vk == VK_BACK || vk == VK_DELETE)) {
        Set(box, 0, 0, true);
        return true;
    }
    if (vk == 0 || vk > 0xFE) return true;
    const BYTE flags = static_cast<BYTE>(modifiers | (extended ? HOTKEYF_EXT : 0));
    if (IsReservedByWindows(flags, static_cast<BYTE>(vk))) {
        Notify(box, kKeyCaptureRefused);
        return true;
    }
    Set(box, flags, static_cast<BYTE>(vk), true);
    return true;
}

LRESULT CALLBACK LowLevelKeys(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && g_focused != nullptr && GetFocus() == g_focused->hwnd) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
        if (OnKey(*g_focused, key->vkCode, down, (key->flags & LLKHF_EXTENDED) != 0)) return 1;
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

void StartReading(BoxState& box) {
    g_focused = &box;
    box.held = 0;
    if (!g_hook) g_hook = SetWindowsHookExA(WH_KEYBOARD_LL, LowLevelKeys, GetModuleHandleA(nullptr), 0);
}

void StopReading(BoxState& box) {
    if (g_focused != &box) return;
    g_focused = nullptr;
    box.held = 0;
    if (g_hook) UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
}

void Paint(BoxState& box) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(box.hwnd, &paint);
    RECT client;
    GetClientRect(box.hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(IsWindowEnabled(box.hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
    const std::string text = g_namer ? g_namer(box.held ? box.held : box.flags, box.held ? 0 : box.key) : std::string();
    const HGDIOBJ old = SelectObject(dc, box.font ? box.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT inside = client;
    inside.left += 2;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &inside, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    EndPaint(box.hwnd, &paint);
    if (GetFocus() == box.hwnd) SetCaretPos(inside.left + size.cx, (client.bottom - size.cy) / 2);
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<BoxState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        box = new BoxState;
        box->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
        break;
    case WM_NCDESTROY:
        if (box) StopReading(*box);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        delete box;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
        StartReading(*box);
        CreateCaret(hwnd, nullptr, 1, 14);
        ShowCaret(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        StopReading(*box);
        DestroyCaret();
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Where no hook could be set, the box still records what reaches
        // it (everything but the Windows key's combinations).
        if (!g_hook) {
            box->held = static_cast<BYTE>((GetKeyState(VK_SHIFT) < 0 ? HOTKEYF_SHIFT : 0) |
                                          (GetKeyState(VK_CONTROL) < 0 ? HOTKEYF_CONTROL : 0) |
                                          (GetKeyState(VK_MENU) < 0 ? HOTKEYF_ALT : 0));
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            if (OnKey(*box, static_cast<DWORD>(wParam), down, (lParam & (1 << 24)) != 0)) return 0;
        }
        break;
    case WM_GETDLGCODE:
        // Every key but the dialog's own (Tab, Enter, Escape) is the box's.
        if (lParam) {
            const auto* msg = reinterpret_cast<const MSG*>(lParam);
            if (msg->message == WM_KEYDOWN && (msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
                return 0;
        }
        return DLGC_WANTALLKEYS;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case kNotifyParent:
        if (const HWND parent = GetParent(hwnd))
            SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), static_cast<WORD>(wParam)),
                         reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case HKM_SETHOTKEY:
        Set(*box, HIBYTE(LOWORD(wParam)), LOBYTE(LOWORD(wParam)), false);
        return 0;
    case HKM_GETHOTKEY:
        return MAKEWORD(box->key, box->flags);
    case WM_SETFONT:
        box->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(box->font);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(*box);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

bool RegisterKeyCaptureClass(KeyCaptureNamer namer) {
    g_namer = namer;
    WNDCLASSA existing{};
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    if (GetClassInfoA(instance, kKeyCaptureClass, &existing)) return true;
    WNDCLASSA wc{};
    // Global: a dialog made from another module's template (the tests load
    // the program's) looks its controls' classes up under that module.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = BoxProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM));
    wc.lpszClassName = kKeyCaptureClass;
    return RegisterClassA(&wc) != 0;
}

bool IsReservedByWindows(BYTE flags, BYTE key) {
    if (!(flags & kHotkeyFlagWin)) return false;
    const BYTE others = flags & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT);
    // Win with a key, and most of them with Shift too: the shell's own
    // (lock, desktop, run, Explorer, task view, search, settings, the
    // snapping arrows, the taskbar's numbers, ...).
    static const BYTE kWinKeys[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'K', 'L', 'M', 'N', 'O', 'P',
                                    'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Z', '0', '1', '2', '3', '4', '5',
                                    '6', '7', '8', '9', VK_TAB, VK_SPACE, VK_HOME, VK_UP, VK_DOWN, VK_LEFT,
                                    VK_RIGHT, VK_PAUSE, VK_SNAPSHOT, VK_ESCAPE, VK_OEM_PLUS, VK_OEM_MINUS,
                                    VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_1, VK_ADD, VK_SUBTRACT, VK_F1};
    const bool shellKey = std::find(std::begin(kWinKeys), std::end(kWinKeys), key) != std::end(kWinKeys);
    if (others == 0 || others == HOTKEYF_SHIFT) return shellKey;
    // Win+Ctrl: the virtual desktops (D, F4, the arrows), the narrator
    // (Enter) and finding computers (F).
    static const BYTE kWinCtrlKeys[] = {'D', 'F', VK_F4, VK_LEFT, VK_RIGHT, VK_RETURN, VK_SPACE};
    if (others == HOTKEYF_CONTROL || others == (HOTKEYF_CONTROL | HOTKEYF_SHIFT))
        return std::find(std::begin(kWinCtrlKeys), std::end(kWinCtrlKeys), key) != std::end(kWinCtrlKeys);
    return false;
}
