#include "ui/kit/Message.h"

#include "core/ProductName.h"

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

HWND ActiveOr(HWND fallback) {
    HWND active = GetActiveWindow();
    return active ? active : fallback;
}

}  // namespace kit
