#include "Driver.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <utility>

namespace driver {

namespace {
// Shared by every test process of the wineserver.
constexpr const char* kProgramLockName = "TikoraTestsRealProgramLock";

std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

struct EnumState {
    const WindowQuery* query;
    std::vector<HWND>* found;
};

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM data) {
    auto* state = reinterpret_cast<EnumState*>(data);
    const WindowQuery& q = *state->query;
    if (q.pid && WindowPid(hwnd) != q.pid) return TRUE;
    if (q.visibleOnly && !IsWindowVisible(hwnd)) return TRUE;
    if (!q.className.empty() && ClassOf(hwnd) != q.className) return TRUE;
    if (!q.title.empty() && Text(hwnd) != q.title) return TRUE;
    state->found->push_back(hwnd);
    return TRUE;
}
}  // namespace

std::string BuildFile(const std::string& name) { return WindowsPath(std::string("Z:") + TIKORA_BUILD_DIR + "/" + name); }

std::string ProgramPath() { return BuildFile("Orbqikey.exe"); }

AppDir::AppDir() : dir_("tikora-app") {
    ok_ = !dir_.Path().empty() && CopyFileA(ProgramPath().c_str(), Exe().c_str(), FALSE);
}

bool AppDir::Exists(const std::string& name) const {
    return GetFileAttributesA(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

ProgramLock::ProgramLock(unsigned timeoutMs) {
    mutex_ = CreateMutexA(nullptr, FALSE, kProgramLockName);
    if (!mutex_) return;
    const DWORD waited = WaitForSingleObject(mutex_, timeoutMs);
    // An abandoned lock means an earlier test died holding it: ours now.
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

ProgramLock::~ProgramLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}

std::unique_ptr<ProgramLock> ProgramLockAtSecond(int first, int last, SYSTEMTIME* at, unsigned timeoutMs) {
    // Tried only at a usable second, and kept only when it still is one
    // (waiting for another test to let go may take a few seconds).
    SYSTEMTIME now{};
    for (const DWORD end = GetTickCount() + timeoutMs; GetTickCount() < end;) {
        GetLocalTime(&now);
        if (now.wSecond < first || now.wSecond > last) {
            Sleep(200);
            continue;
        }
        auto attempt = std::make_unique<ProgramLock>(3000);
        GetLocalTime(&now);
        if (attempt->ok() && now.wSecond >= first && now.wSecond <= last + 3) {
            if (at) *at = now;
            return attempt;
        }
    }
    return nullptr;
}

Process::~Process() { Kill(); }

Process::Process(Process&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), pid_(std::exchange(other.pid_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Kill();
        process_ = std::exchange(other.process_, nullptr);
        pid_ = std::exchange(other.pid_, 0);
    }
    return *this;
}

Process Process::Launch(const std::string& exe, const std::string& arguments, const std::string& directory) {
    Process started;
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    const std::string folder = directory.empty() ? FolderOf(exe) : directory;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        return started;
    }
    CloseHandle(info.hThread);
    started.process_ = info.hProcess;
    started.pid_ = info.dwProcessId;
    return started;
}

bool Process::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool Process::WaitForExit(unsigned timeoutMs, DWORD* exitCode) const {
    if (!process_) return true;
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
    if (exitCode) GetExitCodeProcess(process_, exitCode);
    return true;
}

void Process::Kill() {
    if (!process_) return;
    if (Running()) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 10000);
    }
    CloseHandle(process_);
    process_ = nullptr;
}

std::vector<HWND> FindWindows(const WindowQuery& query) {
    std::vector<HWND> found;
    EnumState state{&query, &found};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&state));
    return found;
}

HWND WaitForWindow(const WindowQuery& query, unsigned timeoutMs) {
    HWND result = nullptr;
    WaitUntil(
        [&] {
            auto found = FindWindows(query);
            if (!found.empty()) result = found.front();
            return result != nullptr;
        },
        timeoutMs);
    return result;
}

bool WaitUntil(const std::function<bool()>& condition, unsigned timeoutMs, unsigned stepMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(stepMs);
    }
}

DWORD WindowPid(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

std::string ClassOf(HWND hwnd) {
    char name[256] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

std::string Text(HWND hwnd) {
    char text[1024] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                             &copied)) {
        return {};
    }
    return std::string(text, static_cast<size_t>(copied) < sizeof text ? static_cast<size_t>(copied) : 0);
}

RECT WindowRectOf(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
}

bool Visible(HWND hwnd) { return hwnd && IsWindowVisible(hwnd); }

HWND Item(HWND dialog, int id) { return dialog ? GetDlgItem(dialog, id) : nullptr; }

HWND Owner(HWND hwnd) { return GetWindow(hwnd, GW_OWNER); }

HWND ChildDialogHolding(HWND parent, int controlId) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == "#32770" && GetDlgItem(child, controlId)) return child;
    }
    return nullptr;
}

std::string ChildTexts(HWND parent) {
    std::string all;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::string text = Text(child);
        if (text.empty()) continue;
        if (!all.empty()) all += "\n";
        all += text;
    }
    return all;
}

std::vector<HWND> MessageBoxes(DWORD pid) {
    std::vector<HWND> boxes;
    // Only a box that says something: one is found as soon as it exists,
    // before its title and text are in (0xFFFF is the message's static).
    constexpr int kMessageText = 0xFFFF;
    for (HWND dialog : FindWindows(WindowQuery{"#32770", "", pid, true})) {
        if (GetDlgItem(dialog, 1023) || !GetDlgItem(dialog, IDOK)) continue;
        HWND message = GetDlgItem(dialog, kMessageText);
        if (GetWindowTextLengthA(dialog) > 0 && message && GetWindowTextLengthA(message) > 0) boxes.push_back(dialog);
    }
    return boxes;
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned timeoutMs) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs, &result)) return 0;
    return static_cast<LRESULT>(result);
}

bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return hwnd && PostMessageA(hwnd, message, wParam, lParam);
}

bool Click(HWND dialog, int id) {
    HWND button = Item(dialog, id);
    return button && PostMessageA(button, BM_CLICK, 0, 0);
}

bool Command(HWND dialog, int id) { return Post(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

int ListCount(HWND list) { return static_cast<int>(Send(list, LVM_GETITEMCOUNT)); }

std::vector<std::vector<std::string>> ListRows(HWND list, int columns) {
    std::vector<std::vector<std::string>> rows;
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, WindowPid(list));
    if (!process) return rows;
    constexpr SIZE_T kTextSize = 1024;
    // One block in the other process: the item description, then its text.
    void* remote = VirtualAllocEx(process, nullptr, sizeof(LVITEMA) + kTextSize, MEM_COMMIT, PAGE_READWRITE);
    if (remote) {
        char* remoteText = static_cast<char*>(remote) + sizeof(LVITEMA);
        const int count = ListCount(list);
        for (int row = 0; row < count; ++row) {
            std::vector<std::string> cells;
            for (int column = 0; column < columns; ++column) {
                LVITEMA item{};
                item.iSubItem = column;
                item.pszText = remoteText;
                item.cchTextMax = static_cast<int>(kTextSize);
                char text[kTextSize] = {};
                SIZE_T moved = 0;
                if (WriteProcessMemory(process, remote, &item, sizeof item, &moved) &&
                    WriteProcessMemory(process, remoteText, text, 1, &moved)) {
                    Send(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
                    ReadProcessMemory(process, remoteText, text, kTextSize - 1, &moved);
                }
                cells.emplace_back(text);
            }
            rows.push_back(std::move(cells));
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return rows;
}

LRESULT SendWithText(HWND window, UINT message, const std::string& text) {
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, WindowPid(window));
    if (!process) return 0;
    void* remote = VirtualAllocEx(process, nullptr, text.size() + 1, MEM_COMMIT, PAGE_READWRITE);
    LRESULT result = 0;
    if (remote && WriteProcessMemory(process, remote, text.c_str(), text.size() + 1, nullptr))
        result = Send(window, message, 0, reinterpret_cast<LPARAM>(remote));
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return result;
}

bool SelectListRow(HWND list, int row) {
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, WindowPid(list));
    if (!process) return false;
    LVITEMA item{};
    item.stateMask = row >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
    item.state = row >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    void* remote = VirtualAllocEx(process, nullptr, sizeof item, MEM_COMMIT, PAGE_READWRITE);
    bool done = false;
    if (remote && WriteProcessMemory(process, remote, &item, sizeof item, nullptr))
        done = Send(list, LVM_SETITEMSTATE, row >= 0 ? row : static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(remote)) != 0;
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return done;
}

int TypeInto(HWND box, const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(box, WM_CHAR, c, 0);
    auto length = [&] {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(box, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        return static_cast<int>(result);
    };
    int last = -1, steady = 0;
    WaitUntil(
        [&] {
            const int now = length();
            steady = now == last ? steady + 1 : 0;
            last = now;
            return steady >= 3;
        },
        10000, 100);
    return last;
}

HWND WaitForPopupMenu(DWORD pid, unsigned timeoutMs) {
    return WaitForWindow(WindowQuery{"#32768", "", pid, true}, timeoutMs);
}

bool TrayIconExists(HWND owner, UINT id) {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = 0;  // change nothing
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

bool SaveScreenshot(const std::string& bmpPath) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (mem && bitmap && bits) {
        HGDIOBJ old = SelectObject(mem, bitmap);
        BitBlt(mem, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        GdiFlush();
        SelectObject(mem, old);
        const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
        const DWORD imageSize = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageSize;
        std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
        bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
        bytes.append(static_cast<const char*>(bits), imageSize);
        saved = testsupport::WriteFileBytes(bmpPath, bytes);
    }
    if (bitmap) DeleteObject(bitmap);
    if (mem) DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return saved;
}

std::string ScreenshotPath(const std::string& name) {
    std::string folder = BuildFile("screenshots");
    CreateDirectoryA(folder.c_str(), nullptr);  // already there is fine
    // The scaled-screen runs take the same shots: each scale keeps its own.
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    if (dpi != 96) {
        folder += "\\at-" + std::to_string(dpi * 100 / 96);
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    return folder + "\\" + name + ".bmp";
}

Tikora::Tikora(const AppDir& dir, const std::string& arguments) {
    if (!lock_.ok()) return;
    process_ = Process::Launch(dir.Exe(), arguments, dir.Path());
}

Tikora::~Tikora() { process_.Kill(); }

HWND Tikora::WaitForMainDialog(unsigned timeoutMs) {
    if (!ok()) return nullptr;
    WaitUntil(
        [&] {
            for (HWND dialog : FindWindows(WindowQuery{"#32770", "Tikora", process_.Pid(), false})) {
                if (GetDlgItem(dialog, 1023)) main_ = dialog;
            }
            return main_ != nullptr;
        },
        timeoutMs);
    return main_;
}

bool Tikora::TrayClick(UINT mouseMessage) {
    if (!main_ && !WaitForMainDialog()) return false;
    return Post(main_, kTrayMessage, kTrayIconId, mouseMessage);
}

bool Tikora::Exit(unsigned timeoutMs, DWORD* exitCode) {
    if (!process_.ok()) return true;
    if (!main_) WaitForMainDialog(5000);
    if (main_) Command(main_, kExitCommand);
    return process_.WaitForExit(timeoutMs, exitCode);
}

ForeignHotkey::ForeignHotkey(unsigned mod, unsigned key) {
    window_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    held_ = window_ && RegisterHotKey(window_, 1, mod, key);
}

ForeignHotkey::~ForeignHotkey() {
    if (held_) UnregisterHotKey(window_, 1);
    if (window_) DestroyWindow(window_);
}

bool CombinationFree(unsigned mod, unsigned key) {
    ForeignHotkey probe(mod, key);
    return probe.held();
}

}  // namespace driver
