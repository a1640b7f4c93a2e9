#include "ui/kit/ButtonST.h"

#include <string>
#include <utility>

#include "ui/kit/Images.h"

bool CButtonST::SetBitmaps(UINT checkedId, UINT uncheckedId, COLORREF transparent) {
    return TakeBitmaps(kit::LoadBitmapResource(checkedId), kit::LoadBitmapResource(uncheckedId), transparent);
}

bool CButtonST::SetBitmaps(const kit::ImageSet& checked, const kit::ImageSet& unchecked, COLORREF transparent,
                           int dpi) {
    return TakeBitmaps(kit::LoadScaledBitmap(checked, dpi, kit::Resample::Exact),
                       kit::LoadScaledBitmap(unchecked, dpi, kit::Resample::Exact), transparent);
}

bool CButtonST::TakeBitmaps(kit::GdiObject<HBITMAP> checked, kit::GdiObject<HBITMAP> unchecked,
                            COLORREF transparent) {
    checkedBitmap_ = std::move(checked);
    uncheckedBitmap_ = std::move(unchecked);
    transparent_ = transparent;
    if (!checkedBitmap_ || !uncheckedBitmap_) return false;
    if (hwnd()) {
        const SIZE size = kit::BitmapSize(checkedBitmap_.get());
        SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Redraw();
    }
    return true;
}

void CButtonST::SetCheck(int state) {
    const int checked = state == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
    if (checked == checked_) return;
    checked_ = checked;
    Redraw();
}

void CButtonST::SetTextColors(COLORREF unchecked, COLORREF checked) {
    textUnchecked_ = unchecked;
    textChecked_ = checked;
    Redraw();
}

bool CButtonST::OnButtonMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Owner-drawn buttons keep no check state; ours answers for them.
    if (message == BM_SETCHECK) {
        SetCheck(static_cast<int>(wParam));
        result = 0;
        return true;
    }
    if (message == BM_GETCHECK) {
        result = checked_;
        return true;
    }
    return false;
}

void CButtonST::Paint(HDC dc, const RECT& area, UINT state) {
    HBITMAP bitmap = checked_ == BST_CHECKED ? checkedBitmap_.get() : uncheckedBitmap_.get();
    if (bitmap) {
        const SIZE size = kit::BitmapSize(bitmap);
        kit::UniqueDC source(CreateCompatibleDC(dc));
        if (source) {
            kit::SelectScope keep(source.get(), bitmap);
            TransparentBlt(dc, area.left, area.top, size.cx, size.cy, source.get(), 0, 0, size.cx, size.cy,
                           transparent_);
        }
    }
    char text[128] = {};
    GetWindowTextA(hwnd(), text, sizeof text);
    if (!text[0]) return;
    auto* font = reinterpret_cast<HFONT>(SendMessageA(hwnd(), WM_GETFONT, 0, 0));
    kit::SelectScope keepFont(dc, font);
    SetBkMode(dc, TRANSPARENT);
    COLORREF colour = checked_ == BST_CHECKED ? textChecked_ : textUnchecked_;
    if (checked_ != BST_CHECKED && IsHovering()) colour = textChecked_ == colour ? colour : RGB(255, 240, 190);
    SetTextColor(dc, colour);
    RECT textArea = area;
    if (state & ODS_SELECTED) OffsetRect(&textArea, 1, 1);
    DrawTextA(dc, text, -1, &textArea, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
