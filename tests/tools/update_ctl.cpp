// update_ctl: what the updater's end-to-end script needs from inside Wine.
//
//   update_ctl answer TITLE ID TIMEOUT_MS
//       waits for a visible dialog titled TITLE (any process), prints the
//       texts of its controls (UTF-8, one a line), and clicks control ID
//   update_ctl version EXE
//       prints EXE's product version from its fixed version block (1.0.0.2)
//   update_ctl running
//       prints "shown", "hidden" or "none" for the session's Tikora
//
// Exit code 0 on success, 1 when the dialog did not come or the file has no
// version, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(length - 1));
    return out;
}

struct Search {
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK Match(HWND hwnd, LPARAM data) {
    auto* s = reinterpret_cast<Search*>(data);
    wchar_t cls[64] = {}, text[256] = {};
    GetClassNameW(hwnd, cls, 64);
    GetWindowTextW(hwnd, text, 256);
    if (!IsWindowVisible(hwnd) || std::wcscmp(cls, L"#32770") != 0 || s->title != text) return TRUE;
    s->found = hwnd;
    return FALSE;
}

BOOL CALLBACK PrintChild(HWND hwnd, LPARAM) {
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, 1024);
    std::printf("%d: %s\n", GetDlgCtrlID(hwnd), Utf8(text).c_str());
    return TRUE;
}

std::wstring Wide(const char* text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), length);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

int Answer(const char* title, int id, DWORD timeout) {
    Search search{Wide(title)};
    const ULONGLONG start = GetTickCount64();
    while (!search.found) {
        EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
        if (search.found) break;
        if (GetTickCount64() - start > timeout) {
            std::printf("no dialog \"%s\" within %lu ms\n", title, timeout);
            return 1;
        }
        Sleep(50);
    }
    std::printf("title: %s\n", Utf8(search.title.c_str()).c_str());
    EnumChildWindows(search.found, PrintChild, 0);
    std::fflush(stdout);
    HWND button = GetDlgItem(search.found, id);
    if (!button) {
        std::printf("no control %d\n", id);
        return 1;
    }
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
}

int Version(const char* exe) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(exe, &ignored);
    std::vector<unsigned char> data(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoA(exe, 0, size, data.data()) ||
        !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) {
        std::printf("none\n");
        return 1;
    }
    std::printf("%u.%u.%u.%u\n", HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
    return 0;
}

int Running() {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Vokimo_mutex");
    if (!mutex) {
        std::printf("none\n");
        return 0;
    }
    CloseHandle(mutex);
    bool shown = false;
    if (HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "Vokimo_Info")) {
        if (void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
            DWORD handle = 0;
            std::memcpy(&handle, view, sizeof handle);
            shown = IsWindowVisible(reinterpret_cast<HWND>(static_cast<UINT_PTR>(handle))) != FALSE;
            UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
    }
    std::printf(shown ? "shown\n" : "hidden\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string verb = argv[1];
    if (verb == "answer" && argc == 5)
        return Answer(argv[2], std::atoi(argv[3]), static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10)));
    if (verb == "version" && argc == 3) return Version(argv[2]);
    if (verb == "running") return Running();
    return 2;
}
