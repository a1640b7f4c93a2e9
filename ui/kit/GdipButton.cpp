#include "ui/kit/GdipButton.h"

bool CGdipButton::LoadStdImage(UINT id, const char* type) {
    pending_.reset();
    image_ = kit::LoadPngResource(id, type);
    size_ = image_ ? SIZE{static_cast<LONG>(image_->GetWidth()), static_cast<LONG>(image_->GetHeight())} : SIZE{0, 0};
    Redraw();
    return image_ != nullptr;
}

bool CGdipButton::LoadScaledImage(const kit::ImageSet& set, int dpi, const char* type) {
    image_.reset();
    pending_.reset();
    size_ = kit::ScaledPngSize(set, dpi, type);
    if (size_.cx > 0 && size_.cy > 0) pending_ = Pending{set, dpi, type};
    Redraw();
    return pending_.has_value();
}

const Gdiplus::Bitmap* CGdipButton::image() {
    if (pending_) {
        image_ = kit::LoadScaledPng(pending_->set, pending_->dpi, pending_->type);
        pending_.reset();
    }
    return image_.get();
}

void CGdipButton::SizeToImage() {
    if (size_.cx <= 0 || size_.cy <= 0 || !hwnd()) return;
    SetWindowPos(hwnd(), nullptr, 0, 0, size_.cx, size_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CGdipButton::Paint(HDC dc, const RECT& area, UINT state) {
    if (!image()) return;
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
