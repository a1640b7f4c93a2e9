#pragma once
// Resources of OrbUpdate.exe.
#define IDD_UPDATE_OFFER 100
#define IDI_UPDATER 101
#define IDD_INSTALL_PROGRESS 102
#define IDC_OFFER_HEADLINE 1001
#define IDC_OFFER_NOTES 1002
#define IDC_OFFER_SKIP 1003
// "立即更新" and "稍后" are the dialog's OK and Cancel: Enter and Esc.
#define IDC_OFFER_UPDATE_NOW IDOK
#define IDC_OFFER_LATER IDCANCEL
#define IDC_PROGRESS_HEADLINE 1101
#define IDC_PROGRESS_DETAIL 1102
// "取消" of the notice is its Cancel: Esc.
#define IDC_PROGRESS_CANCEL IDCANCEL
