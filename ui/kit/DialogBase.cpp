#include "ui/kit/DialogBase.h"

HINSTANCE CDialogBase::resources_ = nullptr;

namespace {
// The object pointer lives in the window's user data; a property marks the
// window as one of ours, since DWLP_USER of other dialogs may hold anything.
constexpr const char* kOwnerProperty = "kit.CDialogBase";

CDialogBase* FromWindow(HWND hwnd) {
    return reinterpret_cast<CDialogBase*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}
}  // namespace

CDialogBase* CDialogBase::FromHandle(HWND hwnd) {
    if (!hwnd || !GetPropA(hwnd, kOwnerProperty)) return nullptr;
    return FromWindow(hwnd);
}

bool CDialogBase::PreTranslateChain(MSG& msg) {
    // Parents of child windows, then owners of pop-ups (GetParent gives both).
    for (HWND at = msg.hwnd; at; at = GetParent(at)) {
        if (CDialogBase* dialog = FromHandle(at)) {
            if (dialog->PreTranslateMessage(msg)) return true;
        }
    }
    return false;
}

INT_PTR CDialogBase::RunModalLoop() {
    if (!IsWindowCreated()) return -1;
    loopRunning_ = true;
    loopEnded_ = false;
    MSG msg{};
    while (!loopEnded_) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            // Someone asked the thread to quit: leave, and let the outer
            // loop (if any) see the request too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            loopResult_ = static_cast<INT_PTR>(msg.wParam);
            break;
        }
        if (PreTranslateChain(msg)) continue;
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && FromHandle(root) && IsDialogMessageA(root, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    loopRunning_ = false;
    return loopResult_;
}

HINSTANCE CDialogBase::ResourceInstance() {
    return resources_ ? resources_ : GetModuleHandleA(nullptr);
}

CDialogBase::~CDialogBase() {
    // A modeless window must not outlive its object.
    if (hwnd_ && !modal_ && IsWindow(hwnd_)) Destroy();
}

INT_PTR CDialogBase::DoModal(HWND parent) {
    // One copy of each dialog: asked again while it is open (from a nested
    // loop), it only comes to the front, and the second caller is told no.
    if (modal_ && IsWindowCreated()) {
        SetForegroundWindow(hwnd_);
        return IDCANCEL;
    }
    modal_ = true;
    const INT_PTR result = DialogBoxParamA(ResourceInstance(), MAKEINTRESOURCEA(templateId_), parent,
                                           DialogProc, reinterpret_cast<LPARAM>(this));
    modal_ = false;
    return result;
}

bool CDialogBase::Create(HWND parent) {
    if (IsWindowCreated()) return true;
    modal_ = false;
    return CreateDialogParamA(ResourceInstance(), MAKEINTRESOURCEA(templateId_), parent, DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CDialogBase::Destroy() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

void CDialogBase::EndDialog(INT_PTR result) {
    if (loopRunning_) {
        loopResult_ = result;
        loopEnded_ = true;
        // Wake the loop in case nothing else is queued.
        PostMessageA(hwnd_, WM_NULL, 0, 0);
        return;
    }
    if (!hwnd_) return;
    if (modal_) {
        ::EndDialog(hwnd_, result);
    } else {
        ShowWindow(hwnd_, SW_HIDE);
    }
}

BOOL CDialogBase::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDOK && code == BN_CLICKED) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialogBase* self = FromWindow(hwnd);
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialogBase*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        SetPropA(hwnd, kOwnerProperty, reinterpret_cast<HANDLE>(self));
        self->hwnd_ = hwnd;
    }
    if (!self) return FALSE;
    const INT_PTR result = self->Dispatch(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Unbind before the window goes, so late messages find no object.
        SetWindowLongPtrA(hwnd, DWLP_USER, 0);
        RemovePropA(hwnd, kOwnerProperty);
        self->hwnd_ = nullptr;
        // A loop on a window that is gone has nothing left to wait for.
        if (self->loopRunning_) self->loopEnded_ = true;
    }
    return result;
}

INT_PTR CDialogBase::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR handled = 0;
    if (OnMessage(message, wParam, lParam, handled)) {
        // Dialog procedures return results of some messages through DWLP_MSGRESULT.
        if (message != WM_INITDIALOG && message != WM_CTLCOLORDLG && message != WM_CTLCOLORSTATIC &&
            message != WM_CTLCOLORBTN && message != WM_CTLCOLOREDIT && message != WM_CTLCOLORLISTBOX) {
            SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, handled);
            return TRUE;
        }
        return handled;
    }
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (OnNotify(reinterpret_cast<NMHDR*>(lParam), result)) {
            SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, result);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    default:
        return FALSE;
    }
}
