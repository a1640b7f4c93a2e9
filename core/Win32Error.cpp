#include "core/Win32Error.h"

#include <windows.h>

#include "core/UniqueOwner.h"

std::string WindowsErrorText(unsigned long code) {
    char* text = nullptr;
    const DWORD got = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    const UniqueLocal owned(text);
    std::string result = got && text ? std::string(text) : "错误 " + std::to_string(code);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    return result;
}

std::string LastErrorText() { return WindowsErrorText(GetLastError()); }
