#pragma once
// The two ways of writing a hotkey's modifiers, and the names the hotkey
// control shows for a combination.
//
// The hotkey box reports Shift as 1, Ctrl as 2, Alt as 4, an extended key
// (arrows, Insert, Delete, Home, End, Page Up/Down, ...) as 8 and the
// Windows key as kHotkeyFlagWin, as the standard hotkey control does (which
// knows no Windows key). A stored shortcut's Mod holds the RegisterHotKey
// flags instead: Alt 1, Ctrl 2, Shift 4, and the Windows key as 16
// (HotkeyCombination::kStoredWin). The extended flag is not stored, because
// older versions stored it as 8, which RegisterHotKey reads as the Windows
// key; it is derived from the key again whenever the box is filled.
#include <windows.h>

#include <string>

// Control flags to the stored Mod: Shift and Alt change places, Ctrl stays,
// the extended flag and anything else is dropped.
unsigned ControlFlagsToMod(unsigned controlFlags);

// A stored Mod and key back to control flags. A Mod of an older version
// may carry 8 (the extended flag); it is ignored and re-derived from `key`.
unsigned ModToControlFlags(unsigned mod, unsigned key);

// True for the keys the keyboard sends with the extended prefix, which the
// hotkey control names differently (Insert rather than Num 0, ...).
bool IsExtendedKey(unsigned key);

// The text the list shows for `key` with `controlFlags`: modifiers in the
// order Win, Ctrl, Shift, Alt, then the key, joined by " + ", each named by the
// keyboard layout. Empty for no key. The key is named by one rule whichever
// way the combination came in: an extended key (IsExtendedKey) always under
// its own name, never its keypad twin's, because the hotkey control reports
// the extended flag for a key pressed but not for one it was given, and the
// registration cannot tell the two apart anyway.
std::string HotkeyText(unsigned key, unsigned controlFlags);

// Whether a new shortcut may take this combination (`mod` in the stored
// RegisterHotKey flags). A global hotkey takes its keys away from every
// program, so a combination without Ctrl, Alt or Win is refused, unless its key
// is one that typing never produces: F1 to F24, Pause or Scroll Lock, alone
// or with Shift. Shift with a letter, a digit, an arrow or an editing key is
// refused like the key alone. Only the dialogs ask; a stored shortcut that
// breaks the rule still registers and runs.
bool TakesKeysFromTyping(unsigned mod, unsigned key);

// What the hotkey box shows: the combination, the modifiers held so far
// ("Ctrl + Alt + ") while its key is still to come, or "无".
std::string HotkeyBoxText(BYTE flags, BYTE key);

// What a dialog says when it refuses such a combination.
inline constexpr const char* kTypingKeyRefusedText =
    "热键需包含 Ctrl、Alt 或 Win，否则在任何程序里打字都会触发它。\n"
    "F1-F24、Pause、Scroll Lock 可单独使用或与 Shift 组合。";

// A decimal text as a number; 0 for text that is not a number.
unsigned DecimalOrZero(const std::string& text);

// What a dialog says when the box was pressed a combination that Windows
// keeps for itself (IsReservedByWindows).
inline constexpr const char* kWindowsOwnComboText =
    "这个组合键由 Windows 自己使用（如 Win + L 锁定、Win + D 显示桌面），不能作为热键，请换一个。";
