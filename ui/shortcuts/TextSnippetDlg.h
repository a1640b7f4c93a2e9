#pragma once
// The text of a "文本" shortcut (template IDD_SHORTCUT_TEXT, "文本"), typed
// in a box of several lines.
//
//   CTextSnippetDlg picker;
//   picker.Stored = current;  // a "文本" shortcut's Execute, or empty
//   if (picker.DoModal(owner) == IDOK) use(picker.Stored);
//
// The dialogs are ANSI windows, whose edit boxes would turn an emoji into
// "?": the box is a Unicode window made in the template's place, and its
// text is kept in its stored form (core/SnippetText.h). An empty text, or
// one whose stored form does not fit the store, is refused with a message
// and the dialog stays open.
#include <string>

#include "ui/kit/DialogBase.h"

class CTextSnippetDlg : public CDialogBase {
public:
    CTextSnippetDlg();

    // The text in its stored form: the one shown at opening, the result
    // after IDOK.
    std::string Stored;

    static constexpr const char* kEmptyText = "请填写要输入的文本。";
    // Said with the store's width.
    static std::string TooLongText();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    HWND box_ = nullptr;
};
