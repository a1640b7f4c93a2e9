#pragma once
// A check-style button drawn from two bitmaps, one for checked and one for
// unchecked, with one colour of the bitmaps treated as transparent so the
// parent's background shows through. Its text is drawn centred over the
// bitmap in the button's font. It keeps its own check state and answers
// BM_SETCHECK / BM_GETCHECK, so it behaves like a check box to its parent.
//
//   CButtonST tab;
//   tab.Attach(dialog, IDC_SHORTCUT_TAB);
//   tab.SetBitmaps(IDB_TAB_CHECKED, IDB_TAB_UNCHECKED, RGB(255, 0, 255));
//   tab.SetCheck(BST_CHECKED);
#include "ui/kit/ImageButton.h"
#include "ui/kit/Scale.h"

class CButtonST : public kit::CImageButtonBase {
public:
    // Loads both bitmaps and sizes the button to the checked one, keeping
    // its top-left corner. False when either bitmap is missing.
    bool SetBitmaps(UINT checkedId, UINT uncheckedId, COLORREF transparent);
    // The same with the drawings of the sets for a screen of `dpi`, scaled
    // pixel for pixel where needed so the transparent colour stays exact.
    bool SetBitmaps(const kit::ImageSet& checked, const kit::ImageSet& unchecked, COLORREF transparent, int dpi);
    void SetCheck(int state);
    int GetCheck() const { return checked_; }
    // Text colours for the unchecked and the checked look.
    void SetTextColors(COLORREF unchecked, COLORREF checked);

protected:
    void Paint(HDC dc, const RECT& area, UINT state) override;
    bool OnButtonMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    bool TakeBitmaps(kit::GdiObject<HBITMAP> checked, kit::GdiObject<HBITMAP> unchecked, COLORREF transparent);

    kit::GdiObject<HBITMAP> checkedBitmap_;
    kit::GdiObject<HBITMAP> uncheckedBitmap_;
    COLORREF transparent_ = RGB(255, 0, 255);
    COLORREF textUnchecked_ = RGB(255, 255, 255);
    COLORREF textChecked_ = RGB(30, 60, 90);
    int checked_ = BST_UNCHECKED;
};
