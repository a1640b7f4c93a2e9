#pragma once
// The web-address picker (template 136, "添加网址").
//
//   CTypeWebDlg picker;
//   if (picker.DoModal(owner) == IDOK) use(picker.Address);
//
// An address without a scheme is taken with "http://" before it; text that
// cannot be an address is refused with a message, and the picker stays open.
#include <string>

#include "ui/kit/DialogBase.h"

class CTypeWebDlg : public CDialogBase {
public:
    CTypeWebDlg();

    // The result after IDOK; starts empty.
    std::string Address;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
