// send_keys MOD VK [DELAY_MS [REPEATS]]: presses a key combination from
// another process with SendInput, as a user would, then exits. MOD holds the
// RegisterHotKey flags (Alt 1, Ctrl 2, Shift 4, Win 8); VK is the virtual-key code
// in decimal. Waits DELAY_MS (default 100) first, so the caller's window is
// ready. With REPEATS, the combination is held as a keyboard holds it: the
// key goes down again REPEATS times, the first 500 ms after the press and
// then every 33 ms (the system's default delay and speed), before it is let
// go. Exit code 0 when every event was injected, 1 otherwise, 2 on bad
// arguments.
#include <windows.h>

#include <cstdlib>
#include <vector>

namespace {

bool IsExtended(WORD key) {
    switch (key) {
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_DIVIDE: case VK_NUMLOCK:
    case VK_LWIN: case VK_RWIN:
        return true;
    default:
        return false;
    }
}

INPUT Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtended(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const unsigned mod = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    const WORD key = static_cast<WORD>(std::strtoul(argv[2], nullptr, 10));
    const DWORD delay = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 100;
    const unsigned repeats = argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 0;
    if (key == 0) return 2;
    Sleep(delay);
    // Tests run in parallel and the keyboard state is shared: one injection
    // at a time, so two combinations never interleave. Released at exit.
    HANDLE turn = CreateMutexA(nullptr, FALSE, "TikoraSendKeysTurn");
    if (turn) WaitForSingleObject(turn, 10000);

    std::vector<WORD> modifiers;
    if (mod & MOD_CONTROL) modifiers.push_back(VK_CONTROL);
    if (mod & MOD_SHIFT) modifiers.push_back(VK_SHIFT);
    if (mod & MOD_ALT) modifiers.push_back(VK_MENU);
    if (mod & MOD_WIN) modifiers.push_back(VK_LWIN);

    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers) inputs.push_back(Key(modifier, false));
    inputs.push_back(Key(key, false));
    UINT expected = static_cast<UINT>(inputs.size());
    UINT sent = SendInput(expected, inputs.data(), sizeof(INPUT));
    // Held: each repeat is one more key-down, in time, as the keyboard sends it.
    for (unsigned i = 0; i < repeats; ++i) {
        Sleep(i == 0 ? 500 : 33);
        INPUT again = Key(key, false);
        sent += SendInput(1, &again, sizeof(INPUT));
        ++expected;
    }
    inputs.clear();
    inputs.push_back(Key(key, true));
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) inputs.push_back(Key(*it, true));
    expected += static_cast<UINT>(inputs.size());
    sent += SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // Give the system a moment to deliver before the next injection.
    Sleep(100);
    if (turn) {
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
    return sent == expected ? 0 : 1;
}
