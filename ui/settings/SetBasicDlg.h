#pragma once
// The basic settings page: the four switches, the backup, restore,
// import and export buttons, and the launcher box's hotkey (taken as soon
// as it is recorded). A child of the settings window's tab control,
// created once and kept for the life of the program, so the controller can
// set its boxes before the window is ever shown.
#include <string>

#include "controller/Contracts.h"
#include "controller/TimedTaskControl.h"
#include "ui/kit/DialogBase.h"

class CSetBasicDlg : public CDialogBase, public ISetBasic {
public:
    CSetBasicDlg();

    void SetAutorunCheck(int state) override;
    void SetAutoBackupCheck(int state) override;
    void SetHotkeysCheck(int state) override;
    void SetTimedTasksCheck(int state) override;
    int GetAutorunCheck() override;
    int GetAutoBackupCheck() override;
    int GetHotkeysCheck() override;
    int GetTimedTasksCheck() override;
    void SetOpenReportCheck(int state) override;
    int GetOpenReportCheck() override;
    void ReportSettingFailure(const std::string& why) override;
    bool ConfirmRestore(const std::string& question) override;
    // The stored launcher hotkey into its box, and the suggestion beside it.
    void ShowLauncherHotkey() override;

    // The button handlers, public so the settings window and tests can
    // start them like a click does.
    void OnBackup();
    void OnExport();
    void OnRestore();
    // "导入节假日日历": asks for the calendar, imports it and says which
    // years it holds, or why it was not taken.
    void OnImportHolidays();
    // The words for an import's outcome.
    static std::string HolidayImportText(const TimedTaskControl::HolidayImport& result);

    // The launcher hotkey box was given a combination (or emptied): it is
    // taken, or refused with a message and the box shows the one before.
    void OnLauncherHotkeyChanged();
    // "粘贴" or "逐字输入" chosen for the "文本" shortcuts: written at once,
    // or said why not and the choice shown as it is stored.
    void OnTextEntryChosen(bool typed);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WORD id, WORD code, HWND item) override;
    // Enter and Escape on the page belong to the settings window.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void SetCheck(int id, int state);
    int GetCheck(int id);
    // Asks for a file to write a copy to, starting in `folder`; empty when
    // the user cancelled.
    std::string AskSavePath(const std::string& folder);
    void SaveCopy(const std::string& folder);
    // Messages belong to the main window, which holds this page.
    HWND MessageOwner() const;
    void RecordLauncherHotkey(bool on);
    void ShowTextEntry();
    static LRESULT CALLBACK LauncherBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR data);
    bool recording_ = false;
};
