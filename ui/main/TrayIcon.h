#pragma once
// The program's icon in the notification area, owned like any other handle:
// it is there from construction to destruction, so no path out of the
// program (the menu's "退出", a restore, a failed start, a test) can leave a
// ghost icon behind, and none can forget to take it away.
//
// The shell forgets every icon when it restarts and then broadcasts
// "TaskbarCreated"; the owner's window hands that message to AddAgain.
#include <windows.h>
#include <shellapi.h>

#include <string>

class CTrayIcon {
public:
    // Adds the icon `icon` with the tip `tip` for window `owner`, which gets
    // `callbackMessage` with `id` in wParam and the mouse action in lParam.
    // Not examined beyond Added(): without a tray the program still runs,
    // and a shell that comes later announces itself with "TaskbarCreated".
    CTrayIcon(HWND owner, UINT id, UINT callbackMessage, HICON icon, const std::string& tip);
    // Removes the icon (nothing to do when the shell forgot it already).
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // The shell's "TaskbarCreated", registered once per process.
    static UINT TaskbarCreatedMessage();

    // The shell restarted: the icon is added again from the same data.
    void AddAgain();
    // A balloon over the icon with `text` and the title "Tikora"; `icon` is
    // NIIF_INFO or NIIF_WARNING. Not examined: without a tray there is no
    // one to tell.
    void ShowBalloon(const std::string& text, DWORD icon);

    // Whether the shell took the icon the last time it was added.
    bool Added() const { return added_; }

private:
    NOTIFYICONDATAA data_{};
    bool added_ = false;
};
