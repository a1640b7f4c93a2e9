#pragma once
// What the add and the edit dialog of a shortcut share: the seven texts of
// the shortcut, the hotkey control, the five target buttons and the checks
// at confirmation. Each dialog names its own control ids.
#include <string>

#include "core/Records.h"
#include "ui/kit/DialogBase.h"

class ShortcutControl;

class CShortcutDialog : public CDialogBase {
public:
    // The shortcut's seven texts, named after the record's fields.
    std::string Name;
    std::string Mod;
    std::string VirtKey;
    std::string HotKeyName;
    std::string Execute;
    std::string Value;
    std::string Type;
    // The one program the hotkey acts in, by its executable name; empty
    // for everywhere.
    std::string Program;

    // Copies the texts and the program into a fresh record (identifier 0)
    // and back.
    ShortcutRecord ToRecord() const;
    void FromRecord(const ShortcutRecord& record);
    void ClearTexts();

    // What confirming says when another program holds the combination.
    // The shortcut is saved all the same.
    static constexpr const char* kHeldElsewhereText =
        "热键已被其他程序占用：快捷键照常保存，但在该程序释放这个热键之前，按下它不会运行。";
    // What confirming says when the launcher box has the combination.
    static constexpr const char* kLauncherHasItText = "这个组合键已是启动框的热键，请换一个。";

protected:
    struct ControlIds {
        int name;
        int link;
        int parameters;
        int fileButton;
        int folderButton;
        int webButton;
        int systemButton;
        int customButton;
        int confirm;
    };
    CShortcutDialog(UINT templateId, const ControlIds& ids);

    BOOL OnCommand(WORD id, WORD code, HWND control) override;
    void OnDestroy() override;
    // Enter confirms through the same checks as the confirm button.
    void OnOK() override { Confirm(); }

    // Reads the hotkey control into Mod, VirtKey and HotKeyName, then Name
    // from the name box and Program from its box; false after showing
    // "请填写完整信息！" when any of the seven texts is empty, or after saying
    // why when the combination would take keys away from typing
    // (TakesKeysFromTyping) or is the launcher box's.
    bool ReadAndCheck();
    // The dialog's own checks and closing, run by the confirm button.
    virtual void Confirm() = 0;
    // The controller set through the dialog's contract (null: none).
    virtual ShortcutControl* Controller() const = 0;

    // Every initialisation calls this before it sets the focus: while the
    // hotkey box has the focus, the program's own hotkeys are let go
    // (through the controller), so a combination that a shortcut holds is
    // recorded by the box instead of running that shortcut. They are taken
    // again when the box loses the focus and, whichever way the dialog
    // closes, when it goes.
    void WatchHotkeyBox();
    bool Recording() const { return recording_; }

    // Shows `text` in a message box owned by the dialog, with an OK button.
    void Say(const char* text) const;
    // Warns when another program holds the combination about to be saved.
    // A combination one of our own shortcuts holds is no conflict.
    void WarnIfHeldElsewhere(const ShortcutControl* control) const;
    // Puts the hotkey control to the stored Mod and VirtKey.
    void ShowHotkey();
    // Shows Execute and Value in the link and parameters boxes.
    void ShowTarget();
    // Shows Program in its box, which takes no more than the store keeps.
    void ShowProgram();

    const ControlIds ids_;

private:
    static LRESULT CALLBACK HotkeyBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR data);
    void Record(bool on);

    bool recording_ = false;

    void ChooseFile();
    void ChooseFolder();
    void ChooseWeb();
    void ChooseCustom();
    void ChooseSystem();

    // The "文本" type (IDC_SHORTCUT_TEXT_BUTTON in both dialogs): its text
    // typed in a dialog of its own, shown in the link box on one line.
    void ChooseText();
    void ChooseProgram();
};
