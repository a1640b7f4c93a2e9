// key_witness OUTFILE: a window titled "KeyWitness" that comes to the front
// and appends one line to OUTFILE for every key (other than a modifier)
// pressed into it: its virtual-key code in decimal, then "+ctrl", "+alt",
// "+shift" and "+win" for each modifier down with it. It ends when closed
// (WM_CLOSE), with 0 (1 when its window could not be made, 2 on bad
// arguments).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string g_out;

bool Down(int key) { return GetKeyState(key) < 0; }

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const auto key = static_cast<unsigned>(wParam);
        if (key == VK_CONTROL || key == VK_MENU || key == VK_SHIFT || key == VK_LWIN || key == VK_RWIN) return 0;
        std::string line = std::to_string(key);
        if (Down(VK_CONTROL)) line += "+ctrl";
        if (Down(VK_MENU)) line += "+alt";
        if (Down(VK_SHIFT)) line += "+shift";
        if (Down(VK_LWIN) || Down(VK_RWIN)) line += "+win";
        if (FILE* file = std::fopen(g_out.c_str(), "ab")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    g_out = argv[1];
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TikoraKeyWitness";
    if (!RegisterClassA(&windowClass)) return 1;
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "KeyWitness", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80,
                                  80, 320, 120, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    SetForegroundWindow(window);
    SetFocus(window);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
