#include "ui/main/QuickTimerDlg.h"

#include <commctrl.h>

#include <string>

#include "controller/TimedTaskControl.h"
#include "ui/kit/Message.h"
#include "ui/main/resource.h"

namespace {
// What the box holds when it opens: the most asked-for choice.
constexpr int kFirstMinutes = 25;
}  // namespace

CQuickTimerDlg::CQuickTimerDlg() : CDialogBase(IDD_QUICK_TIMER) {}

BOOL CQuickTimerDlg::OnInitDialog() {
    SendDlgItemMessageA(hwnd(), IDC_QUICK_TIMER_SPIN, UDM_SETRANGE32, 1, TimedTaskControl::kLongestQuickTimer);
    SetDlgItemInt(hwnd(), IDC_QUICK_TIMER_MINUTES, kFirstMinutes, FALSE);
    SendDlgItemMessageA(hwnd(), IDC_QUICK_TIMER_MINUTES, EM_SETSEL, 0, -1);
    SetFocus(Item(IDC_QUICK_TIMER_MINUTES));
    return FALSE;  // the focus is set
}

void CQuickTimerDlg::OnOK() {
    BOOL read = FALSE;
    const UINT minutes = GetDlgItemInt(hwnd(), IDC_QUICK_TIMER_MINUTES, &read, FALSE);
    if (!read || minutes < 1 || minutes > static_cast<UINT>(TimedTaskControl::kLongestQuickTimer)) {
        kit::Warn(hwnd(), "请输入 1 到 " + std::to_string(TimedTaskControl::kLongestQuickTimer) + " 之间的分钟数。");
        SetFocus(Item(IDC_QUICK_TIMER_MINUTES));
        return;
    }
    minutes_ = static_cast<int>(minutes);
    EndDialog(IDOK);
}
