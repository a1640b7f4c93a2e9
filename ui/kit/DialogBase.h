#pragma once
// Our own small dialog layer: a non-copyable base for modal and modeless
// dialogs made from numbered templates, with message dispatch to virtual
// hooks. The object is bound to its window at WM_INITDIALOG and unbound
// before the window is gone, so no message ever reaches a dead object.
#include <windows.h>

class CDialogBase {
public:
    explicit CDialogBase(UINT templateId) : templateId_(templateId) {}
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // Runs the dialog modally; returns the code given to EndDialog, or -1
    // when the template could not be loaded. While it is open, a second
    // DoModal only brings it to the front and returns IDCANCEL.
    INT_PTR DoModal(HWND parent);
    // Creates the dialog modelessly; false when creation failed.
    bool Create(HWND parent);
    // Destroys a modeless dialog's window (safe to call when there is none).
    void Destroy();
    // Ends a modal dialog with `result`: the DoModal call or the
    // RunModalLoop call returns it. A modeless dialog outside a loop is hidden.
    void EndDialog(INT_PTR result);

    // Runs a modal message loop for a dialog made with Create, until
    // EndDialog; returns its result (or the WM_QUIT code when the thread is
    // told to quit). Keyboard messages pass PreTranslateMessage of every
    // dialog from the target window up through its parents and owners, then
    // the dialog manager of the target's top-level dialog.
    INT_PTR RunModalLoop();
    bool IsInModalLoop() const { return loopRunning_; }

    // The dialog object bound to `hwnd`, or null for windows not made by us.
    static CDialogBase* FromHandle(HWND hwnd);
    // Offers `msg` to the PreTranslateMessage of every dialog of ours from
    // its target window upwards; true when one of them took it.
    static bool PreTranslateChain(MSG& msg);

    HWND hwnd() const { return hwnd_; }
    UINT templateId() const { return templateId_; }
    bool IsModal() const { return modal_; }
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
    bool IsWindowCreated() const { return hwnd_ != nullptr && IsWindow(hwnd_); }

    // The instance whose resources the templates come from.
    static void SetResourceInstance(HINSTANCE instance) { resources_ = instance; }
    static HINSTANCE ResourceInstance();

protected:
    // Hooks; return TRUE when the message was handled.
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual BOOL OnCommand(WORD id, WORD code, HWND control);
    virtual BOOL OnNotify(NMHDR* header, LRESULT& result) { return FALSE; }
    // Every message passes here first; return true with `result` set to
    // stop default processing.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) { return false; }
    // IDOK and IDCANCEL end a modal dialog by default.
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // The window is about to go away; the object stays.
    virtual void OnDestroy() {}
    // A queued message for this dialog or a window inside it, before any
    // dialog processing; return true to drop it (see RunModalLoop).
    virtual bool PreTranslateMessage(MSG& msg) { return false; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    UINT templateId_;
    HWND hwnd_ = nullptr;
    bool modal_ = false;
    bool loopRunning_ = false;
    bool loopEnded_ = false;
    INT_PTR loopResult_ = 0;
    static HINSTANCE resources_;
};
