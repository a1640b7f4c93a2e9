#include "ui/kit/Scale.h"

#include <cstdlib>

#include "ui/kit/Images.h"

namespace kit {

namespace {
constexpr int kDrawingDpis[] = {96, 144, 192};

UINT IdOf(const ImageSet& set, int index) { return index == 0 ? set.at100 : index == 1 ? set.at150 : set.at200; }

// The 1x size of a drawing made for `drawingDpi`, at `dpi`. The drawings
// round their 1x size up from a half, as MulDiv does, so the way back is exact.
SIZE TargetSize(SIZE drawn, int drawingDpi, int dpi) {
    return SIZE{Scaled(MulDiv(drawn.cx, kBaseDpi, drawingDpi), dpi), Scaled(MulDiv(drawn.cy, kBaseDpi, drawingDpi), dpi)};
}

// The target size of the drawing `index` whose header says `drawn`.
SIZE TargetSizeOf(SIZE drawn, int index, int dpi) {
    if (drawn.cx <= 0 || drawn.cy <= 0) return SIZE{0, 0};
    return TargetSize(drawn, DrawingDpi(index), dpi);
}
}  // namespace

int ScreenDpi() {
    WindowDC screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : kBaseDpi;
}

int NearestDrawing(int dpi) {
    int best = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::abs(kDrawingDpis[i] - dpi) <= std::abs(kDrawingDpis[best] - dpi)) best = i;
    }
    return best;
}

int DrawingDpi(int index) { return kDrawingDpis[index < 0 ? 0 : index > 2 ? 2 : index]; }

std::unique_ptr<Gdiplus::Bitmap> LoadScaledPng(const ImageSet& set, int dpi, const char* type) {
    const int index = NearestDrawing(dpi);
    auto image = LoadPngResource(IdOf(set, index), type);
    if (!image) return nullptr;
    const SIZE drawn{static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
    const SIZE target = TargetSize(drawn, DrawingDpi(index), dpi);
    if (target.cx == drawn.cx && target.cy == drawn.cy) return image;
    auto scaled = std::make_unique<Gdiplus::Bitmap>(target.cx, target.cy, PixelFormat32bppARGB);
    if (scaled->GetLastStatus() != Gdiplus::Ok) return nullptr;
    {
        Gdiplus::Graphics graphics(scaled.get());
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        // Edge pixels are repeated rather than faded into nothing.
        Gdiplus::ImageAttributes attributes;
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        graphics.DrawImage(image.get(), Gdiplus::Rect(0, 0, target.cx, target.cy), 0, 0, drawn.cx, drawn.cy,
                           Gdiplus::UnitPixel, &attributes);
    }
    return scaled;
}

SIZE ScaledPngSize(const ImageSet& set, int dpi, const char* type) {
    const int index = NearestDrawing(dpi);
    return TargetSizeOf(PngResourceSize(IdOf(set, index), type), index, dpi);
}

SIZE ScaledBitmapSize(const ImageSet& set, int dpi) {
    const int index = NearestDrawing(dpi);
    return TargetSizeOf(BitmapResourceSize(IdOf(set, index)), index, dpi);
}

GdiObject<HBITMAP> LoadScaledBitmap(const ImageSet& set, int dpi, Resample resample) {
    const int index = NearestDrawing(dpi);
    GdiObject<HBITMAP> bitmap = LoadBitmapResource(IdOf(set, index));
    if (!bitmap) return bitmap;
    const SIZE drawn = BitmapSize(bitmap.get());
    const SIZE target = TargetSize(drawn, DrawingDpi(index), dpi);
    if (target.cx == drawn.cx && target.cy == drawn.cy) return bitmap;
    WindowDC screen(nullptr);
    UniqueDC from(CreateCompatibleDC(screen));
    UniqueDC to(CreateCompatibleDC(screen));
    GdiObject<HBITMAP> scaled(CreateCompatibleBitmap(screen, target.cx, target.cy));
    if (!from || !to || !scaled) return bitmap;  // the drawing as it is beats none
    SelectScope keepFrom(from.get(), bitmap.get());
    SelectScope keepTo(to.get(), scaled.get());
    SetStretchBltMode(to.get(), resample == Resample::Smooth ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(to.get(), 0, 0, nullptr);
    StretchBlt(to.get(), 0, 0, target.cx, target.cy, from.get(), 0, 0, drawn.cx, drawn.cy, SRCCOPY);
    return scaled;
}

}  // namespace kit
