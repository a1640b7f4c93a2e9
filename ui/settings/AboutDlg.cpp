#include "ui/settings/AboutDlg.h"

#include "controller/VokimoControl.h"
#include "core/ProductName.h"
#include "ui/kit/Message.h"
#include "ui/settings/resource.h"

namespace {
// The program's icon resource; the main window group owns its number.
constexpr int kProgramIcon = 128;
}  // namespace

CAboutDlg::CAboutDlg() : CDialogBase(IDD_ABOUT) {}

void OpenUserGuide(HWND owner, VokimoControl* control) {
    if (!control) return;
    switch (control->OpenUserGuide()) {
    case VokimoControl::GuideOutcome::Opened: return;
    case VokimoControl::GuideOutcome::Missing:
        kit::Warn(owner, "找不到使用说明：" + control->UserGuidePath() + "\n请重新安装 " + kProductName + " 后再试。");
        return;
    case VokimoControl::GuideOutcome::NotOpened:
        kit::Warn(owner, "无法打开使用说明：" + control->UserGuidePath());
        return;
    }
}

INT_PTR CAboutDlg::Run(HWND owner, VokimoControl* control) {
    CAboutDlg about;
    if (control) {
        about.version = control->ProgramVersion();
        about.check = [control](std::function<void(const std::string&)> done) {
            return control->CheckForUpdatesByHand(std::move(done));
        };
        about.openGuide = [control](HWND box) { OpenUserGuide(box, control); };
    }
    return about.DoModal(owner);
}

BOOL CAboutDlg::OnInitDialog() {
    // Shared icons from LoadIconA need no release.
    HICON icon = LoadIconA(ResourceInstance(), MAKEINTRESOURCEA(kProgramIcon));
    if (!icon) icon = LoadIconA(nullptr, IDI_APPLICATION);
    SendDlgItemMessageA(hwnd(), IDC_ABOUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetDlgItemTextA(hwnd(), IDC_ABOUT_VERSION, ("版本 " + version).c_str());
    EnableWindow(Item(IDC_ABOUT_CHECK), check ? TRUE : FALSE);
    EnableWindow(Item(IDC_ABOUT_GUIDE), openGuide ? TRUE : FALSE);
    return TRUE;
}

BOOL CAboutDlg::OnCommand(WORD id, WORD code, HWND sender) {
    if (id == IDC_ABOUT_CHECK && code == BN_CLICKED) {
        Check();
        return TRUE;
    }
    if (id == IDC_ABOUT_GUIDE && code == BN_CLICKED) {
        if (openGuide) openGuide(hwnd());
        return TRUE;
    }
    return CDialogBase::OnCommand(id, code, sender);
}

void CAboutDlg::Check() {
    if (!check) return;
    EnableWindow(Item(IDC_ABOUT_CHECK), FALSE);
    SetDlgItemTextA(hwnd(), IDC_ABOUT_STATUS, "正在检查更新…");
    // The check waits on the update thread for the updater, which may ask
    // about a new release meanwhile; the box goes on painting. A box closed
    // by then never gets the message, and its answer goes with the thread.
    HWND self = hwnd();
    std::shared_ptr<Answer> answer = answer_;
    const bool started = check([self, answer](const std::string& said) {
        {
            const std::lock_guard<std::mutex> lock(answer->mutex);
            answer->said = said;
        }
        PostMessageA(self, kCheckedMessage, 0, 0);
    });
    if (started) return;
    SetDlgItemTextA(hwnd(), IDC_ABOUT_STATUS, "检查更新正在进行，请稍后再试。");
    EnableWindow(Item(IDC_ABOUT_CHECK), TRUE);
}

bool CAboutDlg::OnMessage(UINT message, WPARAM, LPARAM, INT_PTR& result) {
    if (message != kCheckedMessage) return false;
    result = 0;
    std::string said;
    {
        const std::lock_guard<std::mutex> lock(answer_->mutex);
        said = answer_->said;
    }
    SetDlgItemTextA(hwnd(), IDC_ABOUT_STATUS, said.c_str());
    EnableWindow(Item(IDC_ABOUT_CHECK), TRUE);
    return true;
}
