/*
 * Hooks a list view with a window subclass, tallies string-width requests as they pass and lets
 * the control answer them as before; the hook keeps a raw pointer to the object, which is why it
 * cannot be copied.
 */
#pragma once
// Counts the text measurements (LVM_GETSTRINGWIDTH) a list view is asked
// for while the object lives.
#include <windows.h>
#include <commctrl.h>

namespace uitest {

class MeasurementCount {
public:
    explicit MeasurementCount(HWND list) : list_(list) {
        attached_ = SetWindowSubclass(list_, Count, 1, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
    }
    ~MeasurementCount() {
        // A hook that failed to install leaves nothing to take off.
        if (attached_) RemoveWindowSubclass(list_, Count, 1);
    }
    MeasurementCount(const MeasurementCount&) = delete;
    MeasurementCount& operator=(const MeasurementCount&) = delete;

    bool attached() const { return attached_; }
    int count = 0;

private:
    static LRESULT CALLBACK Count(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
        // ANSI and Unicode callers send different messages, so both count.
        if (message == LVM_GETSTRINGWIDTHA || message == LVM_GETSTRINGWIDTHW)
            ++reinterpret_cast<MeasurementCount*>(self)->count;
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND list_;
    bool attached_ = false;
};

}  // namespace uitest
