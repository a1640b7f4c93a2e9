#pragma once
// Owners for GDI objects and kernel/user handles, so that every handle the
// windows take is given back exactly once, on every path.
//
//   GdiObject<HBITMAP> bmp(CreateCompatibleBitmap(...));   // DeleteObject
//   SelectScope keep(dc, bmp.get());                       // restores the old object
//   WindowDC dc(hwnd);                                     // GetDC / ReleaseDC
//   PaintDC paint(hwnd);                                   // BeginPaint / EndPaint
//   UniqueHandle mutex(CreateMutexA(...));                 // CloseHandle
//   UniqueMenu, UniqueIcon, UniqueModule, MappedView       // DestroyMenu, DestroyIcon, FreeLibrary, UnmapViewOfFile
#include <windows.h>

#include <utility>

#include "core/UniqueOwner.h"

namespace kit {

// The owner template and the kernel owners live in core/; the window layer
// names them here beside its own.
using ::UniqueOwner;
using ::UniqueHandle;
using ::UniqueFile;
using ::UniqueModule;
using ::MappedView;
using ::UniqueGlobal;

template <typename T>
struct GdiObjectTraits {
    using Handle = T;
    static T none() { return nullptr; }
    static void free(T h) { DeleteObject(h); }
};
// HBITMAP, HBRUSH, HFONT, HPEN, HRGN.
template <typename T>
using GdiObject = UniqueOwner<GdiObjectTraits<T>>;

struct MenuTraits {
    using Handle = HMENU;
    static HMENU none() { return nullptr; }
    static void free(HMENU h) { DestroyMenu(h); }
};
using UniqueMenu = UniqueOwner<MenuTraits>;

struct IconTraits {
    using Handle = HICON;
    static HICON none() { return nullptr; }
    static void free(HICON h) { DestroyIcon(h); }
};
// For icons that were created or extracted; icons from LoadIcon are shared
// and must not be owned.
using UniqueIcon = UniqueOwner<IconTraits>;

struct DcTraits {
    using Handle = HDC;
    static HDC none() { return nullptr; }
    static void free(HDC h) { DeleteDC(h); }
};
// A DC made by CreateCompatibleDC / CreateDC.
using UniqueDC = UniqueOwner<DcTraits>;

// GetDC / ReleaseDC of one window (nullptr: the screen).
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }
    operator HDC() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// BeginPaint / EndPaint for a WM_PAINT handler.
class PaintDC {
public:
    explicit PaintDC(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &ps_); }
    ~PaintDC() { EndPaint(hwnd_, &ps_); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    HDC get() const { return dc_; }
    operator HDC() const { return dc_; }
    const PAINTSTRUCT& paint() const { return ps_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_ = nullptr;
};

// Selects an object into a DC and puts the previous one back on scope exit.
class SelectScope {
public:
    SelectScope(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~SelectScope() {
        if (old_) SelectObject(dc_, old_);
    }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace kit
