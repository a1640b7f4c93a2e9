#include "ui/kit/Message.h"

#include <algorithm>

#include "core/ProductName.h"
#include "core/UniqueOwner.h"

namespace kit {
namespace {
int Show(HWND owner, const std::string& text, UINT style, Front front) {
    if (front == Front::Foreground) style |= MB_SETFOREGROUND;
    return MessageBoxA(owner, text.c_str(), kProductName, style);
}
}  // namespace

void Inform(HWND owner, const std::string& text, Front front) { Show(owner, text, MB_OK, front); }
void Warn(HWND owner, const std::string& text, Front front) { Show(owner, text, MB_OK | MB_ICONWARNING, front); }
void Fail(HWND owner, const std::string& text, Front front) { Show(owner, text, MB_OK | MB_ICONERROR, front); }

bool Ask(HWND owner, const std::string& question, const Question& how) {
    const bool yesNo = how.buttons == Question::Buttons::YesNo;
    UINT style = yesNo ? MB_YESNO : MB_OKCANCEL;
    style |= how.warning ? MB_ICONWARNING : MB_ICONQUESTION;
    if (!how.firstIsDefault) style |= MB_DEFBUTTON2;
    return Show(owner, question, style, how.front) == (yesNo ? IDYES : IDOK);
}

namespace {
// The answers of the box this thread is about to show, until it shows.
thread_local const std::string (*t_answers)[3] = nullptr;
thread_local HHOOK t_hook = nullptr;

struct HookTraits {
    using Handle = HHOOK;
    static HHOOK none() { return nullptr; }
    static void free(HHOOK hook) { UnhookWindowsHookEx(hook); }
};

constexpr int kChoiceIds[3] = {IDYES, IDNO, IDCANCEL};

RECT ClientRectIn(HWND parent, HWND child) {
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// The box sized its buttons for the system's short words: they grow to the
// widest answer, side by side in the middle as before, and the box with
// them where they would not fit.
void FitButtons(HWND box) {
    HWND buttons[3];
    for (int i = 0; i < 3; ++i) buttons[i] = GetDlgItem(box, kChoiceIds[i]);
    if (!buttons[0] || !buttons[1] || !buttons[2]) return;
    const RECT first = ClientRectIn(box, buttons[0]);
    const RECT second = ClientRectIn(box, buttons[1]);
    const int gap = second.left - first.right;
    int width = first.right - first.left;
    if (HDC dc = GetDC(buttons[0])) {
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(buttons[0], WM_GETFONT, 0, 0)));
        SIZE margin{};
        GetTextExtentPoint32A(dc, "MM", 2, &margin);
        for (int i = 0; i < 3; ++i) {
            const std::string& text = (*t_answers)[i];
            SIZE extent{};
            if (GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent))
                width = std::max<int>(width, extent.cx + margin.cx);
        }
        SelectObject(dc, old);
        ReleaseDC(buttons[0], dc);
    }
    const int row = 3 * width + 2 * gap;
    RECT client{};
    GetClientRect(box, &client);
    const int needed = row + 2 * std::max<int>(gap, 8) - (client.right - client.left);
    if (needed > 0) {
        RECT frame{};
        GetWindowRect(box, &frame);
        SetWindowPos(box, nullptr, frame.left - needed / 2, frame.top, frame.right - frame.left + needed,
                     frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(box, &client);
    }
    const int left = (client.right - client.left - row) / 2;
    for (int i = 0; i < 3; ++i)
        SetWindowPos(buttons[i], nullptr, left + i * (width + gap), first.top, width, first.bottom - first.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

// The message box has no texts of its own to give; its buttons are named
// once it has laid itself out (its WM_INITDIALOG has returned: Wine lays
// out only after the box is activated), before it is painted.
LRESULT CALLBACK NameButtons(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = t_hook;
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && t_answers && call->message == WM_INITDIALOG) {
        for (int i = 0; i < 3; ++i) SetDlgItemTextA(call->hwnd, kChoiceIds[i], (*t_answers)[i].c_str());
        FitButtons(call->hwnd);
        t_answers = nullptr;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}
}  // namespace

int Choose(HWND owner, const std::string& question, const std::string (&answers)[3], const Question& how) {
    const UINT style = MB_YESNOCANCEL | (how.warning ? MB_ICONWARNING : MB_ICONQUESTION);
    // A hook on this thread alone, held only while the box comes up; one
    // that could not be set leaves the system's words on the buttons.
    t_answers = &answers;
    const UniqueOwner<HookTraits> hook(SetWindowsHookExA(WH_CALLWNDPROCRET, NameButtons, nullptr, GetCurrentThreadId()));
    t_hook = hook.get();
    const int chosen = Show(owner, question, style, how.front);
    t_hook = nullptr;
    t_answers = nullptr;
    return chosen == IDYES ? 0 : chosen == IDNO ? 1 : 2;
}

HWND ActiveOr(HWND fallback) {
    HWND active = GetActiveWindow();
    return active ? active : fallback;
}

}  // namespace kit
