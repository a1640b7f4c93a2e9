#include "ui/shortcuts/TextSnippetDlg.h"

#include "core/Records.h"
#include "core/SnippetText.h"
#include "ui/pickers/DialogText.h"
#include "ui/shortcuts/resource.h"

CTextSnippetDlg::CTextSnippetDlg() : CDialogBase(IDD_SHORTCUT_TEXT) {}

std::string CTextSnippetDlg::TooLongText() {
    return "文本太长：保存后超过 " + std::to_string(kStoredTextLength) +
           " 个字符（表情和生僻字各占 8 到 10 个），请删短一些。";
}

BOOL CTextSnippetDlg::OnInitDialog() {
    // The template's placeholder gives the place and the id.
    HWND placeholder = Item(IDC_SHORTCUT_TEXT_BOX);
    RECT place{};
    GetWindowRect(placeholder, &place);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&place), 2);
    DestroyWindow(placeholder);
    box_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN |
                               ES_AUTOVSCROLL,
                           place.left, place.top, place.right - place.left, place.bottom - place.top, hwnd(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SHORTCUT_TEXT_BOX)),
                           GetModuleHandleW(nullptr), nullptr);
    if (!box_) return TRUE;
    SendMessageW(box_, WM_SETFONT, SendMessageW(hwnd(), WM_GETFONT, 0, 0), FALSE);
    // Characters in the box; what the stored form adds is checked at OK.
    SendMessageW(box_, EM_LIMITTEXT, kStoredTextLength, 0);
    SetWindowTextW(box_, Utf8ToUtf16(SnippetText(Stored)).c_str());
    SetFocus(box_);
    return FALSE;  // the focus is set
}

void CTextSnippetDlg::OnOK() {
    if (!box_) return;
    std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(box_)) + 1, L'\0');
    typed.resize(static_cast<std::size_t>(GetWindowTextW(box_, typed.data(), static_cast<int>(typed.size()))));
    const std::string text = Utf16ToUtf8(typed);
    if (text.empty() || !SnippetFitsStore(text)) {
        ShowNotice(hwnd(), text.empty() ? kEmptyText : TooLongText().c_str());
        SetFocus(box_);
        return;
    }
    Stored = SnippetStoredForm(text);
    EndDialog(IDOK);
}
