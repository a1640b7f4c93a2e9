#pragma once
// Every message box of the program's windows: titled with the product's
// name, its icon and buttons chosen here by what the message is. The caller
// chooses the owner (the window the user is in, or none) and the words.
#include <windows.h>

#include <string>

namespace kit {

// Whether the box takes the foreground itself: for a message that comes
// without the user acting in one of our windows (a hotkey, the start).
enum class Front { WithOwner, Foreground };

// A notice with "确定" alone and no icon.
void Inform(HWND owner, const std::string& text, Front front = Front::WithOwner);
// Something did not happen as asked, with a warning icon.
void Warn(HWND owner, const std::string& text, Front front = Front::WithOwner);
// Something failed, with an error icon.
void Fail(HWND owner, const std::string& text, Front front = Front::WithOwner);

// The buttons of a question, and which one Enter chooses.
struct Question {
    enum class Buttons { OkCancel, YesNo } buttons = Buttons::OkCancel;
    // The question mark, or a warning icon where the answer may change data.
    bool warning = false;
    // "取消" or "否" is the default unless the first button is asked for:
    // a stray Enter then changes nothing.
    bool firstIsDefault = false;
    Front front = Front::WithOwner;
};
// True when the user chose "确定" or "是".
bool Ask(HWND owner, const std::string& question, const Question& how = {});

// A question with three answers, whose buttons (those of "是", "否" and
// "取消", in that order) say what each does. Returns the index of the one
// chosen; closing the box chooses the last. The first is the default;
// `how` gives the icon and the foreground.
int Choose(HWND owner, const std::string& question, const std::string (&answers)[3], const Question& how = {});

// The window a message of this program's should belong to: the active one
// of ours when there is one (a dialog may be up), else `fallback`.
HWND ActiveOr(HWND fallback);

}  // namespace kit
