#include "ui/settings/FeedBackDlg.h"

#include <vector>

#include "controller/VokimoControl.h"
#include "core/ProductName.h"
#include "core/ProgramFiles.h"
#include "ui/kit/Message.h"
#include "ui/settings/resource.h"

namespace {
// Far more than a suggestion needs, and well inside what the statistics
// program takes.
constexpr int kMaxSuggestionChars = 4000;
constexpr int kMaxContactChars = 200;

std::string ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    const int length = GetWindowTextLengthA(item);
    if (length <= 0) return {};
    std::vector<char> buffer(length + 1);
    const int got = GetWindowTextA(item, buffer.data(), length + 1);
    return std::string(buffer.data(), got > 0 ? got : 0);
}
}  // namespace

CFeedBackDlg::CFeedBackDlg() : CDialogBase(IDD_FEEDBACK) {}

std::string CFeedBackDlg::NotSentText(FeedbackOutcome outcome) {
    switch (outcome) {
    case FeedbackOutcome::Sent:
    case FeedbackOutcome::Queued: return {};
    case FeedbackOutcome::NoProgram:
        return std::string("反馈没有发送：程序文件夹中缺少统计程序 ") + kStatisticsFileName + "。\n请重新安装 " + kProductName + " 后再试。";
    case FeedbackOutcome::NotStarted: return std::string("反馈没有发送：统计程序 ") + kStatisticsFileName + " 无法启动。";
    case FeedbackOutcome::Refused:
        return "反馈没有发送：统计程序不接受这份反馈（config.ini 中的口令与统计程序不符）。";
    case FeedbackOutcome::Stopped:
    case FeedbackOutcome::Lost: break;
    }
    return "反馈没有发送，也没能保存下来（详见程序文件夹中的 Orbstatistics.log）。\n请稍后再试。";
}

std::string CFeedBackDlg::ThanksText(FeedbackOutcome outcome) {
    if (outcome == FeedbackOutcome::Queued)
        return "谢谢您的反馈！\n暂时连不上服务器，反馈已保存，下次启动 " TIKORA_PRODUCT_NAME " 时会自动发送。";
    return "谢谢您的反馈！";
}

BOOL CFeedBackDlg::OnInitDialog() {
    SendDlgItemMessageA(hwnd(), IDC_FEEDBACK_SUGGESTIONS, EM_LIMITTEXT, kMaxSuggestionChars, 0);
    SendDlgItemMessageA(hwnd(), IDC_FEEDBACK_CONTACT, EM_LIMITTEXT, kMaxContactChars, 0);
    // Texts kept from an earlier refused "提交" come back into the boxes.
    SetDlgItemTextA(hwnd(), IDC_FEEDBACK_SUGGESTIONS, suggestions.c_str());
    SetDlgItemTextA(hwnd(), IDC_FEEDBACK_CONTACT, contact.c_str());
    return TRUE;
}

void CFeedBackDlg::ShowSending(bool sending) {
    sending_ = sending;
    EnableWindow(Item(IDC_FEEDBACK_SUGGESTIONS), !sending);
    EnableWindow(Item(IDC_FEEDBACK_CONTACT), !sending);
    EnableWindow(Item(IDOK), !sending);
    SetDlgItemTextA(hwnd(), IDC_FEEDBACK_STATUS, sending ? "正在发送…" : "");
}

void CFeedBackDlg::OnOK() {
    if (sending_) return;
    suggestions = ItemText(hwnd(), IDC_FEEDBACK_SUGGESTIONS);
    contact = ItemText(hwnd(), IDC_FEEDBACK_CONTACT);
    if (suggestions.empty()) {
        kit::Inform(hwnd(), "请填写意见及建议！");
        SetFocus(GetDlgItem(hwnd(), IDC_FEEDBACK_SUGGESTIONS));
        return;
    }
    if (!send) {
        EndDialog(IDOK);
        return;
    }
    ShowSending(true);
    // The answer comes back as a message, so the dialog goes on painting and
    // the main window's hotkeys and reminders go on working meanwhile. A
    // dialog closed by then simply never gets it.
    HWND self = hwnd();
    const bool started = send(ReportText(), [self](FeedbackOutcome result) {
        PostMessageA(self, kSentMessage, static_cast<WPARAM>(result), 0);
    });
    if (!started) PostMessageA(self, kSentMessage, static_cast<WPARAM>(FeedbackOutcome::NotStarted), 0);
}

void CFeedBackDlg::OnCancel() {
    // While the report is on its way the dialog waits for its fate, so the
    // user learns whether it went.
    if (!sending_) EndDialog(IDCANCEL);
}

bool CFeedBackDlg::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
    if (message != kSentMessage || !sending_) return false;
    result = 0;
    ShowSending(false);
    outcome = static_cast<FeedbackOutcome>(wParam);
    const std::string notSent = NotSentText(outcome);
    if (notSent.empty()) {
        EndDialog(IDOK);
        return true;
    }
    // The texts stay, to be sent again or copied.
    kit::Warn(hwnd(), notSent);
    SetFocus(Item(IDOK));
    return true;
}

INT_PTR CFeedBackDlg::Run(HWND owner, VokimoControl* control) {
    CFeedBackDlg dialog;
    if (control) {
        dialog.send = [control](const std::string& text, std::function<void(FeedbackOutcome)> done) {
            return control->SendFeedback(text, std::move(done));
        };
    }
    const INT_PTR result = dialog.DoModal(owner);
    if (result != IDOK) return result;
    kit::Inform(owner, ThanksText(dialog.outcome));
    return result;
}
