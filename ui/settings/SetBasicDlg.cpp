#include "ui/settings/SetBasicDlg.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include "controller/SettingsControl.h"
#include "ui/kit/KeyCapture.h"
#include "ui/kit/Message.h"
#include "ui/settings/resource.h"
#include "ui/shortcuts/HotkeyText.h"

namespace {
// The filter of every backup dialog: "备份文件(*.obbak)|*.obbak|".
constexpr char kFilter[] = "备份文件(*.obbak)\0*.obbak\0";

}  // namespace

CSetBasicDlg::CSetBasicDlg() : CDialogBase(IDD_SETTINGS_BASIC) {
    // The template names the hotkey box's class.
    RegisterKeyCaptureClass(HotkeyBoxText);
}

BOOL CSetBasicDlg::OnInitDialog() {
    if (HWND box = Item(IDC_LAUNCHER_HOTKEY)) SetWindowSubclass(box, LauncherBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
    ShowLauncherHotkey();
    ShowTextEntry();
    return TRUE;
}

void CSetBasicDlg::ShowTextEntry() {
    if (!control) return;
    CheckRadioButton(hwnd(), IDC_TEXT_BY_PASTE, IDC_TEXT_BY_TYPING,
                     control->TypesTexts() ? IDC_TEXT_BY_TYPING : IDC_TEXT_BY_PASTE);
}

void CSetBasicDlg::OnTextEntryChosen(bool typed) {
    if (!control) return;
    std::string why;
    if (!control->SetTypesTexts(typed, &why)) kit::Fail(MessageOwner(), "文本快捷键的输入方式未能保存：" + why);
    ShowTextEntry();
}

LRESULT CALLBACK CSetBasicDlg::LauncherBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR data) {
    auto* self = reinterpret_cast<CSetBasicDlg*>(data);
    switch (message) {
    case WM_SETFOCUS: self->RecordLauncherHotkey(true); break;
    case WM_KILLFOCUS: self->RecordLauncherHotkey(false); break;
    case WM_NCDESTROY:
        self->RecordLauncherHotkey(false);
        RemoveWindowSubclass(box, LauncherBoxProc, 1);
        break;
    default: break;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

void CSetBasicDlg::RecordLauncherHotkey(bool on) {
    // While the box records, the program's hotkeys (the box's own too) let
    // the keys through to it.
    if (on == recording_ || !control) return;
    recording_ = on;
    if (on)
        control->SuspendHotkeys();
    else
        control->ResumeHotkeys();
}

void CSetBasicDlg::ShowLauncherHotkey() {
    if (!IsWindowCreated() || !control) return;
    const unsigned mod = control->LauncherHotkeyMod(), key = control->LauncherHotkeyKey();
    const unsigned flags = key ? ModToControlFlags(mod, key) : 0;
    SendDlgItemMessageA(hwnd(), IDC_LAUNCHER_HOTKEY, HKM_SETHOTKEY, MAKEWORD(key, flags), 0);
    const std::string hint =
        key ? std::string()
            : "建议：" + HotkeyText(SettingsControl::kSuggestedLauncherKey,
                                    ModToControlFlags(SettingsControl::kSuggestedLauncherMod,
                                                      SettingsControl::kSuggestedLauncherKey));
    SetDlgItemTextA(hwnd(), IDC_LAUNCHER_HINT, hint.c_str());
}

void CSetBasicDlg::OnLauncherHotkeyChanged() {
    if (!control) return;
    const LRESULT hotkey = SendDlgItemMessageA(hwnd(), IDC_LAUNCHER_HOTKEY, HKM_GETHOTKEY, 0, 0);
    const unsigned key = LOBYTE(LOWORD(hotkey));
    const unsigned flags = HIBYTE(LOWORD(hotkey));
    // Modifiers alone are a combination still being pressed.
    if (key == 0 && flags != 0) return;
    const unsigned mod = ControlFlagsToMod(flags);
    std::string said;
    if (key != 0 && TakesKeysFromTyping(mod, key)) {
        said = kTypingKeyRefusedText;
    } else {
        std::string detail;
        switch (control->SetLauncherHotkey(mod, key, &detail)) {
        case SettingsControl::LauncherKeyOutcome::Set:
        case SettingsControl::LauncherKeyOutcome::Cleared: break;
        case SettingsControl::LauncherKeyOutcome::WindowMenu:
            said = "Alt + Space 用于打开窗口的系统菜单，不能作为启动框的热键，请换一个。";
            break;
        case SettingsControl::LauncherKeyOutcome::UsedByShortcut:
            said = "这个组合键已是快捷键“" + detail + "”的热键，请换一个。";
            break;
        case SettingsControl::LauncherKeyOutcome::HeldElsewhere:
            said = "这个组合键已被其他程序占用，请换一个。";
            break;
        case SettingsControl::LauncherKeyOutcome::NotSaved: said = "启动框的热键未能保存：" + detail; break;
        }
    }
    ShowLauncherHotkey();
    if (!said.empty()) kit::Warn(MessageOwner(), said);
}

void CSetBasicDlg::SetCheck(int id, int state) {
    if (!IsWindowCreated()) return;
    SendDlgItemMessageA(hwnd(), id, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

int CSetBasicDlg::GetCheck(int id) {
    if (!IsWindowCreated()) return 0;
    return static_cast<int>(SendDlgItemMessageA(hwnd(), id, BM_GETCHECK, 0, 0));
}

void CSetBasicDlg::SetAutorunCheck(int state) { SetCheck(IDC_AUTORUN_CHECK, state); }
void CSetBasicDlg::SetAutoBackupCheck(int state) { SetCheck(IDC_AUTOBACKUP_CHECK, state); }
void CSetBasicDlg::SetHotkeysCheck(int state) { SetCheck(IDC_HOTKEYS_CHECK, state); }
void CSetBasicDlg::SetTimedTasksCheck(int state) { SetCheck(IDC_TIMEDTASKS_CHECK, state); }
int CSetBasicDlg::GetAutorunCheck() { return GetCheck(IDC_AUTORUN_CHECK); }
int CSetBasicDlg::GetAutoBackupCheck() { return GetCheck(IDC_AUTOBACKUP_CHECK); }
int CSetBasicDlg::GetHotkeysCheck() { return GetCheck(IDC_HOTKEYS_CHECK); }
int CSetBasicDlg::GetTimedTasksCheck() { return GetCheck(IDC_TIMEDTASKS_CHECK); }
void CSetBasicDlg::SetOpenReportCheck(int state) { SetCheck(IDC_OPENREPORT_CHECK, state); }
int CSetBasicDlg::GetOpenReportCheck() { return IsWindowCreated() ? GetCheck(IDC_OPENREPORT_CHECK) : -1; }

BOOL CSetBasicDlg::OnCommand(WORD id, WORD code, HWND) {
    if (id == IDC_LAUNCHER_HOTKEY) {
        if (code == EN_CHANGE) OnLauncherHotkeyChanged();
        if (code == kKeyCaptureRefused) kit::Warn(MessageOwner(), kWindowsOwnComboText);
        return TRUE;
    }
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
    case IDC_BACKUP_BUTTON: OnBackup(); return TRUE;
    case IDC_EXPORT_BUTTON: OnExport(); return TRUE;
    case IDC_RESTORE_BUTTON:
    case IDC_IMPORT_BUTTON: OnRestore(); return TRUE;
    case IDC_HOLIDAY_IMPORT_BUTTON: OnImportHolidays(); return TRUE;
    case IDC_TEXT_BY_PASTE:
    case IDC_TEXT_BY_TYPING: OnTextEntryChosen(id == IDC_TEXT_BY_TYPING); return TRUE;
    default: return FALSE;
    }
}

HWND CSetBasicDlg::MessageOwner() const { return GetAncestor(hwnd(), GA_ROOT); }

std::string CSetBasicDlg::AskSavePath(const std::string& folder) {
    char file[MAX_PATH] = {};
    lstrcpynA(file, SettingsControl::TodayBackupName().c_str(), MAX_PATH);
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = GetAncestor(hwnd(), GA_ROOT);
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrDefExt = "obbak";
    // No overwrite prompt: a day's backup is replaced as the user expects.
    dialog.Flags = OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameA(&dialog)) return {};
    return file;
}

void CSetBasicDlg::SaveCopy(const std::string& folder) {
    const std::string path = AskSavePath(folder);
    if (path.empty() || !control) return;
    std::string why;
    if (!control->BackupToFile(path, &why)) kit::Fail(MessageOwner(), "备份失败：" + why);
}

void CSetBasicDlg::OnBackup() {
    if (control) SaveCopy(control->BackupFolder());
}

void CSetBasicDlg::OnExport() {
    char desktop[MAX_PATH] = {};
    // Without a desktop folder the dialog opens in its own default place.
    SHGetSpecialFolderPathA(hwnd(), desktop, CSIDL_DESKTOP, FALSE);
    SaveCopy(desktop);
}

void CSetBasicDlg::OnRestore() {
    if (!control) return;
    const std::string folder = control->BackupFolder();
    char file[MAX_PATH] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = hwnd();
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrDefExt = "*";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&dialog)) return;

    std::string why;
    // A staged restore ends the program, which then starts again.
    if (control->RestoreFromFile(file, &why) == SettingsControl::RestoreRefused) kit::Warn(MessageOwner(), why);
}

void CSetBasicDlg::OnImportHolidays() {
    if (!control) return;
    char file[MAX_PATH] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = MessageOwner();
    dialog.lpstrFilter = "节假日日历(*.ics)\0*.ics\0所有文件(*.*)\0*.*\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&dialog)) return;
    const TimedTaskControl::HolidayImport result = control->ImportHolidayCalendar(file);
    const std::string text = HolidayImportText(result);
    if (result.status == HolidayCalendarStatus::Ok)
        kit::Inform(MessageOwner(), text);
    else
        kit::Warn(MessageOwner(), text);
}

std::string CSetBasicDlg::HolidayImportText(const TimedTaskControl::HolidayImport& result) {
    switch (result.status) {
    case HolidayCalendarStatus::Ok: {
        std::string years;
        for (int year : result.years) years += (years.empty() ? "" : "、") + std::to_string(year);
        return "已导入节假日日历，含 " + years + " 年的节假日与调休。工作日任务从现在起按它执行。";
    }
    case HolidayCalendarStatus::Unreadable:
        return "无法读取这个文件，节假日日历保持原样。";
    case HolidayCalendarStatus::NoYears:
        return "这个文件中没有节假日或调休安排，不是节假日日历。节假日日历保持原样。";
    case HolidayCalendarStatus::NotSaved:
        return "节假日日历未能保存到程序的文件夹，保持原样。";
    }
    return {};
}

void CSetBasicDlg::ReportSettingFailure(const std::string& why) { kit::Warn(MessageOwner(), why); }

bool CSetBasicDlg::ConfirmRestore(const std::string& question) {
    return kit::Ask(MessageOwner(), question);
}
