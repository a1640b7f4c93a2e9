#include "core/OsCalls.h"

#include <cstring>
#include <iterator>

namespace os {
namespace {

// wintrust.dll from the system folder, never one beside the program; loaded
// once and kept for the process's life.
LONG WINAPI LoadedWinVerifyTrust(HWND window, GUID* action, LPVOID data) {
    using Function = decltype(&::WinVerifyTrust);
    static const Function function = [] {
        char path[MAX_PATH];
        const UINT length = GetSystemDirectoryA(path, MAX_PATH);
        if (length == 0 || length + sizeof "\\wintrust.dll" > MAX_PATH) return Function{};
        lstrcatA(path, "\\wintrust.dll");
        const HMODULE module = LoadLibraryA(path);
        return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, "WinVerifyTrust")))
                      : Function{};
    }();
    // Without the library nothing can be trusted.
    return function ? function(window, action, data) : static_cast<LONG>(TRUST_E_PROVIDER_UNKNOWN);
}

struct Entry {
    const char* name;
    SystemCallPointer standard;
};

// The system's own functions, in the table's order.
const Entry kEntries[] = {
#define TIKORA_OS_CALL_STANDARD(name) {#name, reinterpret_cast<SystemCallPointer>(&::name)},
    TIKORA_OS_IMPORTED_CALLS(TIKORA_OS_CALL_STANDARD)
#undef TIKORA_OS_CALL_STANDARD
#define TIKORA_OS_CALL_LOADED(name) {#name, reinterpret_cast<SystemCallPointer>(&Loaded##name)},
    TIKORA_OS_LOADED_CALLS(TIKORA_OS_CALL_LOADED)
#undef TIKORA_OS_CALL_LOADED
};
constexpr std::size_t kCount = std::size(kEntries);

struct Table {
    SystemCallPointer current[kCount];
    Table() { Reset(); }
    void Reset() {
        for (std::size_t i = 0; i < kCount; ++i) current[i] = kEntries[i].standard;
    }
};

Table& TheTable() {
    static Table table;
    return table;
}

int IndexOf(const char* name) {
    for (std::size_t i = 0; i < kCount; ++i)
        if (std::strcmp(kEntries[i].name, name) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace

SystemCallPointer Current(Call call) { return TheTable().current[static_cast<std::size_t>(call)]; }

bool SetSystemCall(const char* name, SystemCallPointer call) {
    if (!name) {
        TheTable().Reset();
        return true;
    }
    const int index = IndexOf(name);
    if (index < 0) return false;
    TheTable().current[index] = call ? call : kEntries[index].standard;
    return true;
}

SystemCallPointer GetSystemCall(const char* name) {
    const int index = name ? IndexOf(name) : -1;
    return index < 0 ? nullptr : TheTable().current[index];
}

const char* NextSystemCall(const char* name) {
    if (!name) return kEntries[0].name;
    const int index = IndexOf(name);
    if (index < 0 || index + 1 >= static_cast<int>(kCount)) return nullptr;
    return kEntries[index + 1].name;
}

}  // namespace os
