#include "ui/settings/FeedBackDlg.h"

#include <cstdio>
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
    case FeedbackOutcome::AttachmentRefused:
        return "反馈没有发送：附件在发送时已不存在或超过了大小上限（详见程序文件夹中的 Orbstatistics.log）。\n"
               "请取消附件后再试。";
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

std::string CFeedBackDlg::SizeText(std::uint64_t bytes) {
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%u 字节", static_cast<unsigned>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%u KB", static_cast<unsigned>((bytes + 1023) / 1024));
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string CFeedBackDlg::LogCheckText(const FeedbackAttachmentSize& size) {
    if (size.status == FeedbackAttachmentSize::Status::Missing) return "附上程序日志（还没有日志）";
    return "附上程序日志（" + SizeText(size.bytes) + "）";
}

std::string CFeedBackDlg::CrashReportText(const FeedbackAttachmentSize& size) {
    if (size.status == FeedbackAttachmentSize::Status::Missing) return "附件：错误报告（已不存在）";
    return "附件：错误报告（" + SizeText(size.bytes) + "）";
}

std::string CFeedBackDlg::AttachmentRefusedText(const FeedbackAttachmentSize& size) {
    switch (size.status) {
    case FeedbackAttachmentSize::Status::Ready: return {};
    case FeedbackAttachmentSize::Status::Missing: return "附件 " + size.name + " 已不存在，请取消这个附件后再提交。";
    case FeedbackAttachmentSize::Status::TooLarge:
        return "附件 " + size.name + " 有 " + SizeText(size.bytes) + "，超过了可以附上的 " + SizeText(size.limit) +
               "。\n请取消这个附件后再提交。";
    case FeedbackAttachmentSize::Status::Unreadable: break;
    }
    return "附件 " + size.name + " 无法读取，请取消这个附件后再提交。";
}

void CFeedBackDlg::ShowCrashReport() {
    const bool shown = !crashReportName.empty();
    if (shown) {
        SetDlgItemTextA(hwnd(), IDC_FEEDBACK_CRASH, CrashReportText(crashReport).c_str());
        SetDlgItemTextA(hwnd(), IDC_FEEDBACK_CRASH_NAME, crashReportName.c_str());
    }
    for (int id : {IDC_FEEDBACK_CRASH, IDC_FEEDBACK_CRASH_REMOVE, IDC_FEEDBACK_CRASH_NAME})
        ShowWindow(Item(id), shown ? SW_SHOW : SW_HIDE);
}

void CFeedBackDlg::CloseUpOverCrashReport() {
    // "提交" and the status move up to where the report's lines begin, and
    // the dialog loses what they took.
    RECT top{};
    RECT button{};
    GetWindowRect(Item(IDC_FEEDBACK_CRASH_REMOVE), &top);
    GetWindowRect(Item(IDOK), &button);
    const int lift = button.top - top.top;
    for (int id : {IDOK, IDC_FEEDBACK_STATUS}) {
        RECT place{};
        GetWindowRect(Item(id), &place);
        MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&place), 2);
        SetWindowPos(Item(id), nullptr, place.left, place.top - lift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    RECT frame{};
    GetWindowRect(hwnd(), &frame);
    SetWindowPos(hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - lift,
                 SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CFeedBackDlg::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_FEEDBACK_CRASH_REMOVE && code == BN_CLICKED) {
        if (sending_) return TRUE;
        // The focus was on the button that goes.
        SetFocus(Item(IDC_FEEDBACK_SUGGESTIONS));
        crashReportName.clear();
        ShowCrashReport();
        return TRUE;
    }
    return CDialogBase::OnCommand(id, code, control);
}

BOOL CFeedBackDlg::OnInitDialog() {
    SendDlgItemMessageA(hwnd(), IDC_FEEDBACK_SUGGESTIONS, EM_LIMITTEXT, kMaxSuggestionChars, 0);
    SendDlgItemMessageA(hwnd(), IDC_FEEDBACK_CONTACT, EM_LIMITTEXT, kMaxContactChars, 0);
    // Texts kept from an earlier refused "提交" come back into the boxes.
    SetDlgItemTextA(hwnd(), IDC_FEEDBACK_SUGGESTIONS, suggestions.c_str());
    SetDlgItemTextA(hwnd(), IDC_FEEDBACK_CONTACT, contact.c_str());
    SetDlgItemTextA(hwnd(), IDC_FEEDBACK_ATTACH_LOG, LogCheckText(log).c_str());
    CheckDlgButton(hwnd(), IDC_FEEDBACK_ATTACH_LOG, BST_UNCHECKED);
    EnableWindow(Item(IDC_FEEDBACK_ATTACH_LOG), log.status != FeedbackAttachmentSize::Status::Missing);
    ShowCrashReport();
    if (crashReportName.empty()) CloseUpOverCrashReport();
    return TRUE;
}

void CFeedBackDlg::ShowSending(bool sending) {
    sending_ = sending;
    EnableWindow(Item(IDC_FEEDBACK_SUGGESTIONS), !sending);
    EnableWindow(Item(IDC_FEEDBACK_CONTACT), !sending);
    EnableWindow(Item(IDOK), !sending);
    EnableWindow(Item(IDC_FEEDBACK_ATTACH_LOG), !sending && log.status != FeedbackAttachmentSize::Status::Missing);
    EnableWindow(Item(IDC_FEEDBACK_CRASH_REMOVE), !sending);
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
    attachments.log = IsDlgButtonChecked(hwnd(), IDC_FEEDBACK_ATTACH_LOG) == BST_CHECKED;
    attachments.crashReport = crashReportName;
    // Refused here with the words, before anything is handed over; the
    // statistics program checks the bounds again when it reads the files.
    for (const FeedbackAttachmentSize* size : {attachments.log ? &log : nullptr,
                                               attachments.crashReport.empty() ? nullptr : &crashReport}) {
        const std::string refused = size ? AttachmentRefusedText(*size) : std::string();
        if (!refused.empty()) {
            kit::Warn(hwnd(), refused);
            return;
        }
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
    const bool started = send(ReportText(), attachments, [self](FeedbackOutcome result) {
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

INT_PTR CFeedBackDlg::Run(HWND owner, VokimoControl* control, const std::string& crashReport) {
    CFeedBackDlg dialog;
    if (control) {
        dialog.send = [control](const std::string& text, const FeedbackAttachments& attachments,
                                std::function<void(FeedbackOutcome)> done) {
            return control->SendFeedback(text, attachments, std::move(done));
        };
        dialog.log = control->ProgramLogSize();
        if (!crashReport.empty()) {
            dialog.crashReportName = crashReport;
            dialog.crashReport = control->CrashReportSize(crashReport);
        }
    }
    const INT_PTR result = dialog.DoModal(owner);
    if (result != IDOK) return result;
    kit::Inform(owner, ThanksText(dialog.outcome));
    return result;
}
