#include "ui/shortcuts/ShortcutDialog.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <iterator>

#include "controller/ShortcutControl.h"
#include "ui/kit/KeyCapture.h"
#include "ui/shortcuts/HotkeyText.h"
#include "ui/shortcuts/resource.h"
#include "ui/pickers/DialogText.h"
#include "ui/pickers/FileChoosers.h"
#include "ui/pickers/TypeCustomDlg.h"
#include "ui/pickers/TypeSystemDlg.h"
#include "ui/pickers/TypeWebDlg.h"
#include "ui/shortcuts/TextSnippetDlg.h"

namespace {
// What the program box holds, as the hotkey compares it: the file name
// alone (a path typed or chosen loses its folder), without blanks around
// it. Walked by characters, since a double-byte character's second byte
// may be a backslash.
std::string ProgramFileName(const std::string& text) {
    const char* name = text.c_str();
    for (const char* at = text.c_str(); *at; at = CharNextA(at))
        if (*at == '\\' || *at == '/' || *at == ':') name = CharNextA(at);
    std::string file(name);
    const std::size_t first = file.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return file.substr(first, file.find_last_not_of(" \t") - first + 1);
}

// The dialog's seven texts in the order of the record's fields
// (kShortcutFields), each the one of the same name.
constexpr std::string CShortcutDialog::*kTexts[] = {
    &CShortcutDialog::Name,    &CShortcutDialog::HotKeyName, &CShortcutDialog::Mod,  &CShortcutDialog::VirtKey,
    &CShortcutDialog::Execute, &CShortcutDialog::Value,      &CShortcutDialog::Type};
static_assert(std::size(kTexts) == std::size(kShortcutFields));

// A "文本" shortcut's text in the link box, which has one line and ANSI
// characters: its stored form (an emoji as "\u{1F600}", not "?"), its line
// breaks as blanks; a preview, never read back.
std::string TextOnOneLine(const std::string& stored) {
    std::string shown = stored;
    for (char& c : shown)
        if (c == '\r' || c == '\n') c = ' ';
    return shown;
}
}  // namespace

ShortcutRecord CShortcutDialog::ToRecord() const {
    ShortcutRecord record;
    for (std::size_t i = 0; i < std::size(kTexts); ++i) record.*kShortcutFields[i].field = this->*kTexts[i];
    record.program = Program;
    return record;
}

void CShortcutDialog::FromRecord(const ShortcutRecord& record) {
    for (std::size_t i = 0; i < std::size(kTexts); ++i) this->*kTexts[i] = record.*kShortcutFields[i].field;
    Program = record.program;
}

void CShortcutDialog::ClearTexts() { FromRecord(ShortcutRecord{}); }

CShortcutDialog::CShortcutDialog(UINT templateId, const ControlIds& ids) : CDialogBase(templateId), ids_(ids) {
    // The templates name the box's class: it is there before any of them is made.
    RegisterKeyCaptureClass(HotkeyBoxText);
}

BOOL CShortcutDialog::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_SHORTCUT_HOTKEY && code == kKeyCaptureRefused) {
        Say(kWindowsOwnComboText);
        return TRUE;
    }
    if (code != BN_CLICKED) return CDialogBase::OnCommand(id, code, control);
    if (id == ids_.confirm) {
        Confirm();
        return TRUE;
    }
    if (id == ids_.fileButton) {
        ChooseFile();
    } else if (id == ids_.folderButton) {
        ChooseFolder();
    } else if (id == ids_.webButton) {
        ChooseWeb();
    } else if (id == ids_.customButton) {
        ChooseCustom();
    } else if (id == ids_.systemButton) {
        ChooseSystem();
    } else if (id == IDC_SHORTCUT_TEXT_BUTTON) {
        ChooseText();
    } else if (id == IDC_SHORTCUT_PROGRAM_BUTTON) {
        ChooseProgram();
    } else {
        return CDialogBase::OnCommand(id, code, control);
    }
    return TRUE;
}

bool CShortcutDialog::ReadAndCheck() {
    const LRESULT hotkey = SendDlgItemMessageA(hwnd(), IDC_SHORTCUT_HOTKEY, HKM_GETHOTKEY, 0, 0);
    const unsigned key = LOBYTE(LOWORD(hotkey));
    const unsigned flags = HIBYTE(LOWORD(hotkey));
    Mod = std::to_string(ControlFlagsToMod(flags));
    VirtKey = std::to_string(key);
    // A combination of modifiers alone cannot be registered; it counts as
    // no hotkey, so the check below refuses it.
    HotKeyName = HotkeyText(key, flags);

    // Whole: the box takes no more than the store keeps.
    Name = WindowText(Item(ids_.name));
    Program = ProgramFileName(WindowText(Item(IDC_SHORTCUT_PROGRAM)));

    for (const std::string* text : {&Name, &Mod, &VirtKey, &HotKeyName, &Execute, &Value, &Type}) {
        if (text->empty()) {
            Say(kIncompleteText);
            return false;
        }
    }
    if (TakesKeysFromTyping(DecimalOrZero(Mod), key)) {
        Say(kTypingKeyRefusedText);
        SetFocus(Item(IDC_SHORTCUT_HOTKEY));
        return false;
    }
    // The launcher box's registration would keep the combination from the
    // shortcut, and the shortcut's hook from the box in its program.
    if (const ShortcutControl* control = Controller();
        control && control->LauncherHotkey().Id() >= 0 &&
        control->LauncherHotkey() == HotkeyCombination::Stored(DecimalOrZero(Mod), key)) {
        Say(kLauncherHasItText);
        SetFocus(Item(IDC_SHORTCUT_HOTKEY));
        return false;
    }
    return true;
}

void CShortcutDialog::WatchHotkeyBox() {
    // Without the subclass the box records only combinations nobody holds,
    // as before.
    if (HWND box = Item(IDC_SHORTCUT_HOTKEY))
        SetWindowSubclass(box, HotkeyBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK CShortcutDialog::HotkeyBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR data) {
    auto* self = reinterpret_cast<CShortcutDialog*>(data);
    switch (message) {
    case WM_SETFOCUS:
        self->Record(true);
        break;
    case WM_KILLFOCUS:
        self->Record(false);
        break;
    case WM_NCDESTROY:
        self->Record(false);
        RemoveWindowSubclass(box, HotkeyBoxProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

void CShortcutDialog::Record(bool on) {
    // One suspension per dialog, however the focus comes and goes.
    if (on == recording_) return;
    ShortcutControl* control = Controller();
    if (!control) return;
    recording_ = on;
    if (on)
        control->SuspendAllHotkeys();
    else
        control->ResumeAllHotkeys();
}

// Whichever way the dialog ends (its confirm button, "取消", Escape, its
// close box), the hotkeys are the program's again before the caller goes on.
void CShortcutDialog::OnDestroy() { Record(false); }

void CShortcutDialog::Say(const char* text) const { ShowNotice(hwnd(), text); }

void CShortcutDialog::WarnIfHeldElsewhere(const ShortcutControl* control) const {
    const unsigned mod = DecimalOrZero(Mod);
    const unsigned key = DecimalOrZero(VirtKey);
    const int id = ShortcutControl::HotkeyIdOf(mod, key);
    // A shortcut limited to one program registers nothing.
    if (id < 0 || !Program.empty()) return;
    if (control && control->HoldsHotkey(mod, key)) return;  // ours already
    // Nobody of ours holds it: whether anyone else does shows in trying.
    // The probe lives on this dialog's window for an instant and is let go
    // at once, before the controller registers the combination for real.
    if (RegisterHotKey(hwnd(), id, HotkeyCombination::Stored(mod, key).modifiers, key)) {
        UnregisterHotKey(hwnd(), id);
        return;
    }
    Say(kHeldElsewhereText);
}

void CShortcutDialog::ShowHotkey() {
    const unsigned key = DecimalOrZero(VirtKey) & 0xFF;
    const unsigned flags = ModToControlFlags(DecimalOrZero(Mod), key) & 0xFF;
    SendDlgItemMessageA(hwnd(), IDC_SHORTCUT_HOTKEY, HKM_SETHOTKEY, MAKEWORD(key, flags), 0);
}

void CShortcutDialog::ShowTarget() {
    SetDlgItemTextA(hwnd(), ids_.link, (Type == LinkType::Text ? TextOnOneLine(Execute) : Execute).c_str());
    SetDlgItemTextA(hwnd(), ids_.parameters, Value.c_str());
}

void CShortcutDialog::ShowProgram() {
    LimitToStoredLength(hwnd(), {IDC_SHORTCUT_PROGRAM});
    SetDlgItemTextA(hwnd(), IDC_SHORTCUT_PROGRAM, Program.c_str());
}

void CShortcutDialog::ChooseProgram() {
    std::string path;
    if (!ChooseFileFromDesktop(hwnd(), path)) return;
    SetDlgItemTextA(hwnd(), IDC_SHORTCUT_PROGRAM, ProgramFileName(path).c_str());
}

void CShortcutDialog::ChooseFile() {
    std::string path;
    if (!ChooseFileFromDesktop(hwnd(), path)) return;
    Execute = path;
    Value = kNoParameters;
    Type = LinkType::File;
    ShowTarget();
}

void CShortcutDialog::ChooseFolder() {
    std::string path;
    if (!ChooseFolderPath(hwnd(), path)) return;
    Execute = path;
    Value = kNoParameters;
    Type = LinkType::Folder;
    ShowTarget();
}

void CShortcutDialog::ChooseWeb() {
    CTypeWebDlg picker;
    if (picker.DoModal(hwnd()) != IDOK) return;
    Execute = picker.Address;
    Value = kNoParameters;
    Type = LinkType::Web;
    ShowTarget();
}

void CShortcutDialog::ChooseCustom() {
    CTypeCustomDlg picker;
    if (picker.DoModal(hwnd()) != IDOK) return;
    Execute = picker.Program;
    Value = picker.Arguments.empty() ? kNoParameters : picker.Arguments;
    Type = LinkType::Custom;
    ShowTarget();
}

void CShortcutDialog::ChooseText() {
    CTextSnippetDlg picker;
    if (Type == LinkType::Text) picker.Stored = Execute;
    if (picker.DoModal(hwnd()) != IDOK) return;
    Execute = picker.Stored;
    Value = kNoParameters;
    Type = LinkType::Text;
    ShowTarget();
}

void CShortcutDialog::ChooseSystem() {
    CTypeSystemDlg picker;
    if (picker.DoModal(hwnd()) != IDOK) return;
    Execute = picker.Link;
    Value = picker.Parameters;
    Type = LinkType::System;
    ShowTarget();
}
