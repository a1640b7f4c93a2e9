#pragma once
// The box in which a combination is recorded by pressing it: any of Ctrl,
// Alt, Shift and the Windows key with one key. The standard hotkey control
// cannot record the Windows key (the shell acts on it first), so while this
// box has the keyboard focus a low-level keyboard hook reads the keys
// before anyone else does and keeps a recorded combination from the shell;
// the hook is removed as the box loses the focus, so no key of any other
// window ever passes through it.
//
// It answers the hotkey control's messages, HKM_GETHOTKEY and
// HKM_SETHOTKEY (MAKEWORD(key, flags), flags HOTKEYF_*), with one flag more
// for the Windows key, so a template names its class where it named
// "msctls_hotkey32" and the code that reads the box stays as it was. Like
// that control it tells its parent of a change with EN_CHANGE. Tab, Enter
// and Escape without a modifier pass on to the dialog; Backspace and Delete
// without a modifier clear the box.
#include <windows.h>

#include <string>

#include "ui/kit/KeyCaptureClass.h"

inline constexpr char kKeyCaptureClass[] = TIKORA_KEY_CAPTURE_CLASS;
// The Windows key, in the flags byte beside HOTKEYF_SHIFT, _CONTROL, _ALT
// and _EXT.
inline constexpr BYTE kHotkeyFlagWin = 0x10;
// Sent to the parent as WM_COMMAND's notification code when a combination
// that Windows keeps for itself was pressed and not recorded.
inline constexpr WORD kKeyCaptureRefused = 0x0E01;

// The text the box shows for a combination (key 0 while only modifiers
// are held; flags 0 and key 0 for an empty box).
using KeyCaptureNamer = std::string (*)(BYTE flags, BYTE key);

// Registers the box's window class once per process, naming its
// combinations with `namer`. A dialog whose template holds the box must
// be created after this.
bool RegisterKeyCaptureClass(KeyCaptureNamer namer);

// Whether Windows keeps the combination for itself (Win+L, Win+D, Win+R,
// Win+E, Win+Tab and the shell's other documented Windows-key
// combinations), so that a global hotkey of it would never fire.
bool IsReservedByWindows(BYTE flags, BYTE key);
