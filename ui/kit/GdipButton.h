#pragma once
// An image button drawn from a PNG with alpha: the image as it is when idle,
// a little lighter under the mouse, a little darker and one pixel down-right
// while pressed, and grey and faded when disabled. The image is centred; the
// rest shows the parent's background.
//
//   CGdipButton add;
//   add.Attach(hwnd(), IDC_ADD_BUTTON);   // in OnInitDialog
//   add.LoadStdImage(IDB_ADD_PNG);         // PNG resource of type "PNG"
//   add.SetToolTip("添加");                 // optional
//   // in WM_ERASEBKGND, after drawing the page background into a CMemDC:
//   add.SetBackground(mem);
#include <memory>

#include "ui/kit/ImageButton.h"
#include "ui/kit/Images.h"
#include "ui/kit/Scale.h"

class CGdipButton : public kit::CImageButtonBase {
public:
    // Loads the PNG resource `id`; false (and no image) when it is missing.
    bool LoadStdImage(UINT id, const char* type = "PNG");
    // The same with the drawing of `set` for a screen of `dpi` (kit::LoadScaledPng).
    bool LoadScaledImage(const kit::ImageSet& set, int dpi, const char* type = "PNG");
    // Makes the button exactly as large as its image, keeping its top-left corner.
    void SizeToImage();
    const Gdiplus::Bitmap* image() const { return image_.get(); }

protected:
    void Paint(HDC dc, const RECT& area, UINT state) override;

private:
    std::unique_ptr<Gdiplus::Bitmap> image_;
};
