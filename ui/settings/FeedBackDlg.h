#pragma once
// The feedback dialog: a suggestion text (required) and contact details
// (optional). Built on the stack and run modally each time.
#include <functional>
#include <string>

#include "ui/kit/DialogBase.h"
#include "controller/Contracts.h"

class VokimoControl;

class CFeedBackDlg : public CDialogBase {
public:
    // Hands the report text over; `done` gets the outcome on any thread.
    // False when it could not even start.
    using Sender = std::function<bool(const std::string& text, std::function<void(FeedbackOutcome)> done)>;

    CFeedBackDlg();

    // The texts read when "提交" was accepted.
    std::string suggestions;
    std::string contact;
    // With a sender, "提交" waits for it and ends the dialog only when the
    // report was sent or kept for later; without one it ends at once.
    Sender send;
    // What became of the report, once the dialog ended with OK.
    FeedbackOutcome outcome = FeedbackOutcome::Sent;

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
    static INT_PTR Run(HWND owner, VokimoControl* control);

    // Posted to the dialog by the sender's thread with the outcome in wParam.
    static constexpr UINT kSentMessage = WM_APP + 1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void ShowSending(bool sending);
    bool sending_ = false;
};
