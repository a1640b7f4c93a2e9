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
#include <optional>

#include "ui/kit/ImageButton.h"
#include "ui/kit/Images.h"
#include "ui/kit/Scale.h"

class CGdipButton : public kit::CImageButtonBase {
public:
    // Loads the PNG resource `id`; false (and no image) when it is missing.
    bool LoadStdImage(UINT id, const char* type = "PNG");
    // The same with the drawing of `set` for a screen of `dpi` (kit::LoadScaledPng);
    // false when it is missing. Only its size is read now: the pixels are
    // decoded when the button is first drawn, so a button of a window that
    // is never shown costs no decoding.
    bool LoadScaledImage(const kit::ImageSet& set, int dpi, const char* type = "PNG");
    // Makes the button exactly as large as its image, keeping its top-left corner.
    void SizeToImage();
    // The image, decoded now if it was not yet; null for none.
    const Gdiplus::Bitmap* image();
    bool decoded() const { return image_ != nullptr; }

protected:
    void Paint(HDC dc, const RECT& area, UINT state) override;

private:
    std::unique_ptr<Gdiplus::Bitmap> image_;
    // The drawing still to decode, and its size; none after LoadStdImage.
    struct Pending {
        kit::ImageSet set;
        int dpi;
        const char* type;
    };
    std::optional<Pending> pending_;
    SIZE size_{0, 0};
};
