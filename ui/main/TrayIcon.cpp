#include "ui/main/TrayIcon.h"

#include "core/ProductName.h"

// The size the tray data must have: the ANSI structure with every field of
// its current version, as the shell expects from this program.
static_assert(sizeof(NOTIFYICONDATAA) == 508, "NOTIFYICONDATAA must be the 508-byte structure");

CTrayIcon::CTrayIcon(HWND owner, UINT id, UINT callbackMessage, HICON icon, const std::string& tip) {
    data_.cbSize = sizeof(NOTIFYICONDATAA);
    data_.hWnd = owner;
    data_.uID = id;
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data_.uCallbackMessage = callbackMessage;
    data_.hIcon = icon;
    lstrcpynA(data_.szTip, tip.c_str(), sizeof data_.szTip);
    added_ = Shell_NotifyIconA(NIM_ADD, &data_) != FALSE;
}

CTrayIcon::~CTrayIcon() { Shell_NotifyIconA(NIM_DELETE, &data_); }

UINT CTrayIcon::TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

void CTrayIcon::AddAgain() {
    // An icon that is still there refuses a second NIM_ADD; it stays added.
    added_ = Shell_NotifyIconA(NIM_ADD, &data_) != FALSE || added_;
}

void CTrayIcon::ShowBalloon(const std::string& text, DWORD icon) {
    NOTIFYICONDATAA notice = data_;
    notice.uFlags = NIF_INFO;
    lstrcpynA(notice.szInfo, text.c_str(), sizeof notice.szInfo);
    lstrcpynA(notice.szInfoTitle, kProductName, sizeof notice.szInfoTitle);
    notice.dwInfoFlags = icon;
    Shell_NotifyIconA(NIM_MODIFY, &notice);
}
