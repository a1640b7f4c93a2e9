#include "ui/kit/Images.h"

#include <cstring>

#include "ui/kit/DialogBase.h"

namespace kit {

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, background thread on
    ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
}

GdiplusSession::~GdiplusSession() {
    if (ok_) Gdiplus::GdiplusShutdown(token_);
}

namespace {
HINSTANCE OrDefault(HINSTANCE instance) { return instance ? instance : CDialogBase::ResourceInstance(); }

// Releases a COM stream on scope exit.
struct StreamRelease {
    IStream* stream = nullptr;
    ~StreamRelease() {
        if (stream) stream->Release();
    }
};
}  // namespace

SIZE PngResourceSize(UINT id, const char* type, HINSTANCE instance) {
    instance = OrDefault(instance);
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), type);
    if (!found) return SIZE{0, 0};
    const DWORD size = SizeofResource(instance, found);
    HGLOBAL loaded = LoadResource(instance, found);  // resource memory: never freed
    const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    // The signature, then the header chunk first of all: length, "IHDR",
    // width and height as big-endian 32-bit numbers.
    static constexpr unsigned char kStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!bytes || size < sizeof kStart + 8 || std::memcmp(bytes, kStart, sizeof kStart) != 0) return SIZE{0, 0};
    const auto number = [](const unsigned char* at) {
        return static_cast<LONG>((static_cast<DWORD>(at[0]) << 24) | (at[1] << 16) | (at[2] << 8) | at[3]);
    };
    return SIZE{number(bytes + 16), number(bytes + 20)};
}

std::unique_ptr<Gdiplus::Bitmap> LoadPngResource(UINT id, const char* type, HINSTANCE instance) {
    instance = OrDefault(instance);
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), type);
    if (!found) return nullptr;
    const DWORD size = SizeofResource(instance, found);
    HGLOBAL loaded = LoadResource(instance, found);  // resource memory: never freed
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return nullptr;

    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return nullptr;
    void* target = GlobalLock(block.get());
    if (!target) return nullptr;
    std::memcpy(target, bytes, size);
    GlobalUnlock(block.get());

    StreamRelease stream;
    // The stream does not own the block: it stays ours and is freed on return.
    if (FAILED(CreateStreamOnHGlobal(block.get(), FALSE, &stream.stream))) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream.stream));
    if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok) return nullptr;

    // GDI+ may decode lazily from the stream; copy the pixels into a bitmap of
    // our own so the image does not depend on the stream or its block.
    const UINT width = decoded->GetWidth();
    const UINT height = decoded->GetHeight();
    auto own = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(width), static_cast<INT>(height),
                                                 PixelFormat32bppARGB);
    if (own->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Rect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData into{};
    if (own->LockBits(&rect, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &into) != Gdiplus::Ok) {
        return nullptr;
    }
    // Decode straight into the new bitmap's pixel memory.
    Gdiplus::BitmapData from = into;
    const Gdiplus::Status read =
        decoded->LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                          PixelFormat32bppARGB, &from);
    if (read == Gdiplus::Ok) decoded->UnlockBits(&from);
    own->UnlockBits(&into);
    if (read != Gdiplus::Ok) return nullptr;
    return own;
}

SIZE BitmapResourceSize(UINT id, HINSTANCE instance) {
    instance = OrDefault(instance);
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
    if (!found) return SIZE{0, 0};
    const DWORD size = SizeofResource(instance, found);
    HGLOBAL loaded = LoadResource(instance, found);  // resource memory: never freed
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    // A bitmap resource is the file without its file header: an info header
    // (its height negative for a top-down one), or an OS/2 core header.
    DWORD headerSize = 0;
    if (!bytes || size < sizeof headerSize) return SIZE{0, 0};
    std::memcpy(&headerSize, bytes, sizeof headerSize);
    if (headerSize == sizeof(BITMAPCOREHEADER) && size >= headerSize) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, bytes, sizeof core);
        return SIZE{core.bcWidth, core.bcHeight};
    }
    if (headerSize < sizeof(BITMAPINFOHEADER) || size < sizeof(BITMAPINFOHEADER)) return SIZE{0, 0};
    BITMAPINFOHEADER info;
    std::memcpy(&info, bytes, sizeof info);
    return SIZE{info.biWidth, info.biHeight < 0 ? -info.biHeight : info.biHeight};
}

GdiObject<HBITMAP> LoadBitmapResource(UINT id, HINSTANCE instance) {
    return GdiObject<HBITMAP>(static_cast<HBITMAP>(
        LoadImageA(OrDefault(instance), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

void LazyBitmap::SetSource(Make make) {
    make_ = std::move(make);
    bitmap_.reset();
}

HBITMAP LazyBitmap::get() {
    if (!bitmap_ && make_) bitmap_ = make_();
    return bitmap_.get();
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    if (!bitmap) return;
    const SIZE size = BitmapSize(bitmap);
    UniqueDC source(CreateCompatibleDC(dc));
    if (!source) return;
    SelectScope keep(source.get(), bitmap);
    BitBlt(dc, x, y, size.cx, size.cy, source.get(), 0, 0, SRCCOPY);
}

void DrawBackground(HDC dc, HBITMAP bitmap, const RECT& area, COLORREF fill) {
    const SIZE size = BitmapSize(bitmap);
    GdiObject<HBRUSH> brush(CreateSolidBrush(fill));
    // Only the parts the image leaves open are filled, so nothing flickers.
    RECT right{area.left + size.cx, area.top, area.right, area.bottom};
    RECT below{area.left, area.top + size.cy, area.left + size.cx, area.bottom};
    if (right.left < right.right) FillRect(dc, &right, brush.get());
    if (below.top < below.bottom) FillRect(dc, &below, brush.get());
    DrawBitmap(dc, bitmap, area.left, area.top);
}

}  // namespace kit
