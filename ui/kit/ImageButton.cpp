#include "ui/kit/ImageButton.h"

#include <commctrl.h>

#include "ui/kit/MemDC.h"

namespace kit {

namespace {
// One subclass id for the button side; the parent side uses the object's
// address, so several buttons can sit on one parent.
constexpr UINT_PTR kButtonSubclass = 0x54494B42;  // "TIKB"
}  // namespace

CImageButtonBase::~CImageButtonBase() { Detach(); }

bool CImageButtonBase::Attach(HWND dialog, int id) { return Attach(GetDlgItem(dialog, id)); }

bool CImageButtonBase::Attach(HWND button) {
    if (!button || !IsWindow(button)) return false;
    Detach();
    button_ = button;
    parent_ = GetParent(button);
    originalStyle_ = GetWindowLongPtrA(button, GWL_STYLE);
    // Owner drawing keeps the button's own painting out of the way; clicks,
    // focus and BN_CLICKED stay the control's.
    SetWindowLongPtrA(button, GWL_STYLE, (originalStyle_ & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
    if (!SetWindowSubclass(button, ButtonProc, kButtonSubclass, reinterpret_cast<DWORD_PTR>(this)) ||
        !SetWindowSubclass(parent_, ParentProc, reinterpret_cast<UINT_PTR>(this),
                           reinterpret_cast<DWORD_PTR>(this))) {
        Detach();
        return false;
    }
    Redraw();
    return true;
}

void CImageButtonBase::Detach() {
    if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
    tooltip_ = nullptr;
    if (button_ && IsWindow(button_)) {
        RemoveWindowSubclass(button_, ButtonProc, kButtonSubclass);
        SetWindowLongPtrA(button_, GWL_STYLE, originalStyle_);
    }
    if (parent_ && IsWindow(parent_)) RemoveWindowSubclass(parent_, ParentProc, reinterpret_cast<UINT_PTR>(this));
    button_ = nullptr;
    parent_ = nullptr;
    hover_ = false;
}

void CImageButtonBase::SetBackground(HDC parentDc) {
    if (!button_ || !parentDc) return;
    RECT rect{};
    GetWindowRect(button_, &rect);
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&rect), 2);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return;
    if (!background_ || backgroundSize_.cx != width || backgroundSize_.cy != height) {
        background_.reset(CreateCompatibleBitmap(parentDc, width, height));
        backgroundSize_ = SIZE{width, height};
    }
    UniqueDC copy(CreateCompatibleDC(parentDc));
    if (!copy || !background_) return;
    SelectScope keep(copy.get(), background_.get());
    BitBlt(copy.get(), 0, 0, width, height, parentDc, rect.left, rect.top, SRCCOPY);
}

void CImageButtonBase::SetToolTip(const char* text) {
    if (!button_) return;
    tip_ = text ? text : "";
    if (tooltip_) AddTool();  // else made at the first mouse move over the button
}

void CImageButtonBase::AddTool() {
    TTTOOLINFOA tool{};
    // The older structure size works with every common-controls version.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent_;
    tool.uId = reinterpret_cast<UINT_PTR>(button_);
    tool.lpszText = tip_.data();
    SendMessageA(tooltip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CImageButtonBase::ShowTipFrom(const MSG& mouse) {
    if (tooltip_ || tip_.empty() || !button_) return;
    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent_, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    if (!tooltip_) return;
    AddTool();
    // The tooltip follows the mouse from the next move on; this one, which
    // brought the mouse onto the button, starts its wait.
    SendMessageA(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&mouse));
}

void CImageButtonBase::PaintBackground(HDC dc, const RECT& area) {
    if (background_) {
        UniqueDC copy(CreateCompatibleDC(dc));
        if (copy) {
            SelectScope keep(copy.get(), background_.get());
            BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, copy.get(), 0, 0,
                   SRCCOPY);
            return;
        }
    }
    // No background handed in yet: let the parent erase into our DC, shifted
    // so that its client coordinates land where the button lies.
    RECT rect{};
    GetWindowRect(button_, &rect);
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&rect), 2);
    POINT old{};
    SetViewportOrgEx(dc, area.left - rect.left, area.top - rect.top, &old);
    const LRESULT erased = SendMessageA(parent_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
    if (!erased) FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
}

void CImageButtonBase::Redraw() const {
    if (button_) InvalidateRect(button_, nullptr, FALSE);
}

void CImageButtonBase::Draw(const DRAWITEMSTRUCT& item) {
    RECT area = item.rcItem;
    CMemDC mem(item.hDC, area);
    if (!mem.ok()) return;
    PaintBackground(mem, area);
    Paint(mem, area, item.itemState);
    // The keyboard's place: the usual dotted mark, unless the system hides
    // focus cues until the keyboard is used.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT mark = area;
        InflateRect(&mark, -1, -1);
        DrawFocusRect(mem, &mark);
    }
}

LRESULT CALLBACK CImageButtonBase::ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR data) {
    auto* self = reinterpret_cast<CImageButtonBase*>(data);
    LRESULT result = 0;
    if (self->OnButtonMessage(message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_MOUSEMOVE:
        if (!self->tooltip_) {
            MSG mouse{hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
            GetCursorPos(&mouse.pt);
            self->ShowTipFrom(mouse);
        }
        if (!self->hover_) {
            self->hover_ = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
            self->Redraw();
        }
        break;
    case WM_MOUSELEAVE:
        self->hover_ = false;
        self->Redraw();
        break;
    case WM_LBUTTONDBLCLK:
        // An owner-drawn button turns a quick second click into
        // BN_DOUBLECLICKED; users mean two clicks.
        return DefSubclassProc(hwnd, WM_LBUTTONDOWN, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;  // the owner draw covers every pixel
    case WM_NCDESTROY: {
        // The control goes before the object: forget it, so the destructor
        // leaves the dead window alone.
        HWND parent = self->parent_;
        RemoveWindowSubclass(hwnd, ButtonProc, kButtonSubclass);
        if (parent && IsWindow(parent)) RemoveWindowSubclass(parent, ParentProc, reinterpret_cast<UINT_PTR>(self));
        self->button_ = nullptr;
        self->parent_ = nullptr;
        self->tooltip_ = nullptr;  // owned by the parent, which is going too
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CImageButtonBase::ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR data) {
    auto* self = reinterpret_cast<CImageButtonBase*>(data);
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlType == ODT_BUTTON && item->hwndItem == self->button_) {
            self->Draw(*item);
            // Dialog procedures report handled messages as TRUE.
            return TRUE;
        }
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace kit
