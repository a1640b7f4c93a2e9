#pragma once
// What the two image buttons share: they take over an existing button
// control of a dialog, make it owner-drawn, paint it themselves over their
// parent's background, and track the mouse for a hover look.
//
// The parent needs to do nothing for the drawing: the button catches its own
// WM_DRAWITEM on the parent's window. For the transparent parts the button
// uses the background its parent hands in with SetBackground (usually from
// the memory DC of the parent's WM_ERASEBKGND); without one, it asks the
// parent to erase into the button's own DC.
#include <windows.h>

#include <string>

#include "ui/kit/Gdi.h"

namespace kit {

class CImageButtonBase {
public:
    CImageButtonBase() = default;
    virtual ~CImageButtonBase();
    CImageButtonBase(const CImageButtonBase&) = delete;
    CImageButtonBase& operator=(const CImageButtonBase&) = delete;

    // Takes over the button `id` of `dialog` (or the button window itself).
    // False when there is no such control.
    bool Attach(HWND dialog, int id);
    bool Attach(HWND button);
    // Gives the control back as it was (also done on destruction and when the
    // control is destroyed).
    void Detach();

    // Copies the part of `parentDc` (in the parent's client coordinates) that
    // lies under the button; the button shows it through its transparent
    // parts until the next call.
    void SetBackground(HDC parentDc);
    // A tooltip shown while the mouse rests on the button. Its window is
    // made when the mouse first comes onto the button: one costs several
    // milliseconds, and most buttons' tips are never seen.
    void SetToolTip(const char* text);
    HWND tooltip() const { return tooltip_; }

    HWND hwnd() const { return button_; }
    bool IsHovering() const { return hover_; }

protected:
    // Paints the whole button into `dc` (a memory DC of the button's size).
    // `state` has the ODS_ flags of the draw request.
    virtual void Paint(HDC dc, const RECT& area, UINT state) = 0;
    // A chance to answer button messages (BM_SETCHECK ...); true when handled.
    virtual bool OnButtonMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        return false;
    }
    void PaintBackground(HDC dc, const RECT& area);
    void Redraw() const;
    HWND parent() const { return parent_; }

private:
    static LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    static LRESULT CALLBACK ParentProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void Draw(const DRAWITEMSTRUCT& item);
    void ShowTipFrom(const MSG& mouse);
    void AddTool();

    HWND button_ = nullptr;
    HWND parent_ = nullptr;
    HWND tooltip_ = nullptr;
    std::string tip_;
    LONG_PTR originalStyle_ = 0;
    bool hover_ = false;
    GdiObject<HBITMAP> background_;
    SIZE backgroundSize_{0, 0};
};

}  // namespace kit
