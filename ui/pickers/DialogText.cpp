#include "ui/pickers/DialogText.h"

#include "core/Records.h"
#include "ui/kit/Message.h"

std::string WindowText(HWND window) {
    const int length = window ? GetWindowTextLengthA(window) : 0;
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

void ShowNotice(HWND owner, const char* text) { kit::Inform(owner, text); }

bool AskBeforeDeleting(HWND owner, const char* kind, const std::string& name) {
    const std::string question = std::string("确定要删除") + kind + "“" + name + "”吗？\n删除后无法恢复。";
    return kit::Ask(owner, question);
}

void LimitToStoredLength(HWND dialog, std::initializer_list<int> boxes) {
    for (int id : boxes) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, kStoredTextLength, 0);
}
