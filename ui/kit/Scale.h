#pragma once
// The screen's scale, and images that follow it. Every image of the skin is
// drawn three times, at 1x, 1.5x and 2x (the scales screens are usually set
// to); a window takes the set nearest the screen's dpi and, on a screen in
// between, scales that set to the exact size, so a window at any scale holds
// what it holds at 100 %.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "ui/kit/Gdi.h"

namespace kit {

// The dpi of a screen at 100 %.
constexpr int kBaseDpi = 96;

// The screen's dpi, as the system gives it to this program (96 when it says
// nothing).
int ScreenDpi();

// `pixels` at 96 dpi, at `dpi`.
inline int Scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, kBaseDpi); }

// One image drawn at the three scales: resource ids of the 1x, 1.5x and 2x
// drawings.
struct ImageSet {
    UINT at100, at150, at200;
};
// The set of image `id`, whose drawings at 1.5x and 2x are named `id`_150
// and `id`_200 in its group's ids header.
#define KIT_IMAGE_SET(id) (::kit::ImageSet{id, id##_150, id##_200})

// Which drawing a screen of `dpi` takes: 0 for 1x, 1 for 1.5x, 2 for 2x. The
// nearest; between two, the larger, since shrinking blurs less than growing.
int NearestDrawing(int dpi);
// The dpi the drawing `index` was made for.
int DrawingDpi(int index);

// The PNG of `set` nearest `dpi`, scaled to its 1x size at `dpi` when the
// drawing is not that size; null when it is missing.
std::unique_ptr<Gdiplus::Bitmap> LoadScaledPng(const ImageSet& set, int dpi, const char* type = "PNG");
// The size LoadScaledPng gives, from the drawing's header alone; 0, 0 when
// the drawing is missing.
SIZE ScaledPngSize(const ImageSet& set, int dpi, const char* type = "PNG");

// How a bitmap is scaled when no drawing has the exact size: smoothly, or
// pixel for pixel (for bitmaps with a transparent colour, which must stay
// exact).
enum class Resample { Smooth, Exact };
// The bitmap of `set` nearest `dpi`, scaled likewise.
GdiObject<HBITMAP> LoadScaledBitmap(const ImageSet& set, int dpi, Resample resample = Resample::Smooth);
// The size LoadScaledBitmap gives, from the drawing's header alone; 0, 0
// when the drawing is missing.
SIZE ScaledBitmapSize(const ImageSet& set, int dpi);

}  // namespace kit
