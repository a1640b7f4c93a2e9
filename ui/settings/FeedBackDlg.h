#pragma once
// The feedback dialog: a suggestion text (required), contact details
// (optional) and what goes with them: the program's log when "附上程序日志"
// is ticked (off at every opening), and the crash report the crash notice
// attached, which the user may remove. Built on the stack and run modally
// each time; nothing is sent before "提交".
#include <cstdint>
#include <functional>
#include <string>

#include "ui/kit/DialogBase.h"
#include "controller/Contracts.h"

class VokimoControl;

class CFeedBackDlg : public CDialogBase {
public:
    // Hands the report text and what goes with it over; `done` gets the
    // outcome on any thread. False when it could not even start.
    using Sender = std::function<bool(const std::string& text, const FeedbackAttachments& attachments,
                                      std::function<void(FeedbackOutcome)> done)>;

    CFeedBackDlg();

    // The texts read when "提交" was accepted.
    std::string suggestions;
    std::string contact;
    // With a sender, "提交" waits for it and ends the dialog only when the
    // report was sent or kept for later; without one it ends at once.
    Sender send;
    // What became of the report, once the dialog ended with OK.
    FeedbackOutcome outcome = FeedbackOutcome::Sent;

    // Set before the dialog runs: the log as it is now (its size shows
    // beside the check box; a missing one cannot be ticked), and the crash
    // report offered with the report (no name: none).
    FeedbackAttachmentSize log;
    FeedbackAttachmentSize crashReport;
    std::string crashReportName;
    // What went with the report when "提交" was accepted.
    FeedbackAttachments attachments;

    // "附上程序日志（12 KB）"; "附件：错误报告（40 KB）" above the report's name.
    static std::string LogCheckText(const FeedbackAttachmentSize& size);
    static std::string CrashReportText(const FeedbackAttachmentSize& size);
    // Why an attachment cannot go (empty when it can).
    static std::string AttachmentRefusedText(const FeedbackAttachmentSize& size);
    // A size as the dialog writes it: "850 字节", "12 KB", "1.2 MB".
    static std::string SizeText(std::uint64_t bytes);

    // What the usage report carries: suggestions + "+" + contact.
    std::string ReportText() const { return suggestions + "+" + contact; }

    // The words for a report that was not handed over; empty for one that
    // was.
    static std::string NotSentText(FeedbackOutcome outcome);
    // The thanks for one that was.
    static std::string ThanksText(FeedbackOutcome outcome);

    // The whole feedback round as the main window runs it: the dialog, which
    // sends through the controller, then the thanks. Returns the dialog's
    // result.
    // With `crashReport`, that report (a name in crash\) is attached.
    static INT_PTR Run(HWND owner, VokimoControl* control, const std::string& crashReport = {});

    // Posted to the dialog by the sender's thread with the outcome in wParam.
    static constexpr UINT kSentMessage = WM_APP + 1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    BOOL OnCommand(WORD id, WORD code, HWND control) override;

private:
    void ShowSending(bool sending);
    void ShowCrashReport();
    void CloseUpOverCrashReport();
    bool sending_ = false;
};
