#include "ui/kit/GdipButton.h"

bool CGdipButton::LoadStdImage(UINT id, const char* type) {
    image_ = kit::LoadPngResource(id, type);
    Redraw();
    return image_ != nullptr;
}

bool CGdipButton::LoadScaledImage(const kit::ImageSet& set, int dpi, const char* type) {
    image_ = kit::LoadScaledPng(set, dpi, type);
    Redraw();
    return image_ != nullptr;
}

void CGdipButton::SizeToImage() {
    if (!image_ || !hwnd()) return;
    SetWindowPos(hwnd(), nullptr, 0, 0, static_cast<int>(image_->GetWidth()), static_cast<int>(image_->GetHeight()),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CGdipButton::Paint(HDC dc, const RECT& area, UINT state) {
    if (!image_) return;
    Gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);

    const int width = static_cast<int>(image_->GetWidth());
    const int height = static_cast<int>(image_->GetHeight());
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;

    // Rows are R, G, B, A, offset: a colour transform per state.
    float scale = 1.0f, lift = 0.0f, alpha = 1.0f;
    bool grey = false;
    if (state & ODS_DISABLED) {
        grey = true;
        alpha = 0.45f;
    } else if (state & ODS_SELECTED) {
        scale = 0.82f;
        ++x;
        ++y;
    } else if (IsHovering()) {
        lift = 0.10f;
        scale = 1.05f;
    }
    Gdiplus::ColorMatrix matrix{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) matrix.m[i][j] = grey ? (i == 0 ? 0.30f : i == 1 ? 0.59f : 0.11f) : (i == j ? scale : 0.0f);
        matrix.m[4][i] = lift;
    }
    matrix.m[3][3] = alpha;
    matrix.m[4][4] = 1.0f;
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    graphics.DrawImage(image_.get(), Gdiplus::Rect(x, y, width, height), 0, 0, width, height, Gdiplus::UnitPixel,
                       &attributes);
}
