#pragma once
// Images from the program's own resources: PNGs decoded by GDI+ (with their
// alpha), bitmaps through GDI, and the GDI+ session that must be running
// while GDI+ is used.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <memory>

#include "ui/kit/Gdi.h"

namespace kit {

// Starts GDI+ (version 1, no debug callback, its own background thread) and
// shuts it down again. The application holds one for the process; tests that
// draw hold their own.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

// Decodes the resource `id` of `type` ("PNG" by default) from `instance`
// (default: the dialogs' resource instance) into a 32-bit ARGB bitmap that
// owns its pixels. Null when the resource is missing or cannot be decoded.
// The bytes go through a global memory block and a stream on it, the way
// GDI+ reads encoded images.
std::unique_ptr<Gdiplus::Bitmap> LoadPngResource(UINT id, const char* type = "PNG",
                                                 HINSTANCE instance = nullptr);

// The width and height the PNG resource `id` declares in its header, read
// without decoding it; 0, 0 when it is missing or no PNG.
SIZE PngResourceSize(UINT id, const char* type = "PNG", HINSTANCE instance = nullptr);

// The width and height the bitmap resource `id` declares in its header,
// read without making the bitmap; 0, 0 when it is missing.
SIZE BitmapResourceSize(UINT id, HINSTANCE instance = nullptr);

// Loads bitmap resource `id` (a device-dependent section, as LoadImage gives).
GdiObject<HBITMAP> LoadBitmapResource(UINT id, HINSTANCE instance = nullptr);

// A window's bitmap made when it is first drawn and given back when the
// window hides: a window that is never shown (a page a hidden start never
// opens) holds no pixels, and a hidden one holds them no longer.
class LazyBitmap {
public:
    using Make = std::function<GdiObject<HBITMAP>()>;

    // What makes the bitmap; one made before goes.
    void SetSource(Make make);
    // The bitmap, made now if it is not there; null when it cannot be.
    HBITMAP get();
    // Lets the pixels go; the next get() makes them again.
    void Release() { bitmap_.reset(); }
    bool made() const { return bitmap_.get() != nullptr; }

private:
    Make make_;
    GdiObject<HBITMAP> bitmap_;
};

// Width and height of a bitmap; 0, 0 for none.
SIZE BitmapSize(HBITMAP bitmap);

// Copies the whole of `bitmap` to `dc` at x, y.
void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y);

// Fills `area` of `dc` by tiling/stretching nothing: the bitmap is drawn at
// the area's top-left corner and whatever it does not cover is filled with
// `fill`. Used by backgrounds whose window may be larger than their image.
void DrawBackground(HDC dc, HBITMAP bitmap, const RECT& area, COLORREF fill);

}  // namespace kit
