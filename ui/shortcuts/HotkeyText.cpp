#include "ui/shortcuts/HotkeyText.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "core/Records.h"
#include "ui/kit/KeyCapture.h"

unsigned ControlFlagsToMod(unsigned controlFlags) {
    unsigned mod = 0;
    if (controlFlags & HOTKEYF_SHIFT) mod |= MOD_SHIFT;
    if (controlFlags & HOTKEYF_CONTROL) mod |= MOD_CONTROL;
    if (controlFlags & HOTKEYF_ALT) mod |= MOD_ALT;
    if (controlFlags & kHotkeyFlagWin) mod |= HotkeyCombination::kStoredWin;
    return mod;
}

unsigned ModToControlFlags(unsigned mod, unsigned key) {
    unsigned flags = 0;
    if (mod & MOD_SHIFT) flags |= HOTKEYF_SHIFT;
    if (mod & MOD_CONTROL) flags |= HOTKEYF_CONTROL;
    if (mod & MOD_ALT) flags |= HOTKEYF_ALT;
    if (mod & HotkeyCombination::kStoredWin) flags |= kHotkeyFlagWin;
    if (IsExtendedKey(key)) flags |= HOTKEYF_EXT;
    return flags;
}

bool IsExtendedKey(unsigned key) {
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_SNAPSHOT:
    case VK_CANCEL:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_RCONTROL:
    case VK_RMENU:
        return true;
    default:
        return false;
    }
}

namespace {
std::string KeyName(unsigned key, bool extended) {
    const UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    LONG lParam = static_cast<LONG>(scan << 16);
    if (extended) lParam |= 1L << 24;
    char name[64] = {};
    if (GetKeyNameTextA(lParam, name, sizeof name) > 0) return name;
    // A key the layout cannot name (no scan code) still needs a text the
    // user can tell apart in the list.
    char number[16];
    wsprintfA(number, "#%u", key);
    return number;
}
}  // namespace

std::string HotkeyText(unsigned key, unsigned controlFlags) {
    if (key == 0) return {};
    static constexpr const char* kPlus = " + ";
    std::string text;
    // The layout names the key "Left Windows" or the like; the shell's own
    // texts call it Win.
    if (controlFlags & kHotkeyFlagWin) text += std::string("Win") + kPlus;
    if (controlFlags & HOTKEYF_CONTROL) text += KeyName(VK_CONTROL, false) + kPlus;
    if (controlFlags & HOTKEYF_SHIFT) text += KeyName(VK_SHIFT, false) + kPlus;
    if (controlFlags & HOTKEYF_ALT) text += KeyName(VK_MENU, false) + kPlus;
    return text + KeyName(key, IsExtendedKey(key));
}

bool TakesKeysFromTyping(unsigned mod, unsigned key) {
    if (mod & (MOD_CONTROL | MOD_ALT | HotkeyCombination::kStoredWin)) return false;
    // Alone or with Shift: only keys that no typing produces.
    const bool functionKey = key >= VK_F1 && key <= VK_F24;
    return !(functionKey || key == VK_PAUSE || key == VK_SCROLL);
}

unsigned DecimalOrZero(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    return (end && *end == '\0') ? static_cast<unsigned>(value) : 0;
}

std::string HotkeyBoxText(BYTE flags, BYTE key) {
    if (key != 0) return HotkeyText(key, flags);
    if (flags == 0) return "无";
    // Modifiers held, the key still to come.
    std::string text = HotkeyText(VK_F1, flags);
    return text.substr(0, text.rfind(" + ") + 3);
}
