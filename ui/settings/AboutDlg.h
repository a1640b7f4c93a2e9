#pragma once
// The about box: the program's icon, its name, one line about it, its
// version, and "检查更新", which runs the update check now and says in the
// box what it found.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ui/kit/DialogBase.h"

class VokimoControl;

// Opens the user's guide beside the program, or says in a message owned by
// `owner` why it cannot: F1 in the main window and the about box.
void OpenUserGuide(HWND owner, VokimoControl* control);

class CAboutDlg : public CDialogBase {
public:
    // Starts a check; `done` gets the words for its outcome on any thread.
    // False when no check could start.
    using Checker = std::function<bool(std::function<void(const std::string& said)> done)>;

    CAboutDlg();
    // The version shown, and the check "检查更新" runs (none: the button is
    // off).
    std::string version;
    Checker check;
    // What "使用说明" does (none: the button is off).
    std::function<void(HWND owner)> openGuide;

    // The box as the main window opens it, checking through the controller.
    static INT_PTR Run(HWND owner, VokimoControl* control);

    // Posted by the checker's thread once the words wait in the box's answer.
    static constexpr UINT kCheckedMessage = WM_APP + 1;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WORD id, WORD code, HWND sender) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void Check();
    // Shared with the checker's thread, which may outlive the box.
    struct Answer {
        std::mutex mutex;
        std::string said;
    };
    std::shared_ptr<Answer> answer_ = std::make_shared<Answer>();
};
