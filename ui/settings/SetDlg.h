#pragma once
// The settings window: a tab host with one page, the basic settings page.
// Created once, hidden, with the main window; OK applies the switches and
// hides it, Cancel only hides it.
#include "controller/Contracts.h"
#include "ui/kit/DialogBase.h"

class CSetBasicDlg;

class CSetDlg : public CDialogBase, public ISetView {
public:
    // `page` is the one basic page the application created; it may also be
    // handed in later with SetBasicPage, before the window is created.
    explicit CSetDlg(CSetBasicDlg* page = nullptr);

    void SetBasicPage(CSetBasicDlg* page) { basicPage_ = page; }
    CSetBasicDlg* BasicPage() const { return basicPage_; }

    // Shows the window (creating it first if needed) and brings it forward.
    void ShowSettings(HWND parent);

protected:
    BOOL OnInitDialog() override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    void OnOK() override;
    void OnCancel() override;

private:
    CSetBasicDlg* basicPage_;
};
