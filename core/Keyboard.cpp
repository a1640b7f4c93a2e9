// The real keyboard of the repeat filter: exactly these Win32 calls.
#include <windows.h>

#include <algorithm>

#include "core/Keyboard.h"

namespace {

class CRealKeyboard : public IKeyboard {
public:
    bool IsKeyDown(unsigned virtualKey) override {
        return (GetAsyncKeyState(static_cast<int>(virtualKey)) & 0x8000) != 0;
    }
    std::uint32_t MessageTime() override { return static_cast<std::uint32_t>(GetMessageTime()); }
    std::uint32_t Now() override { return GetTickCount(); }
    unsigned RepeatIntervalMs() override {
        // Windows' own defaults (delay 1, speed 31) when a setting cannot be
        // read: 500 ms before the first repeat, about 33 ms after it.
        int delay = 1;
        DWORD speed = 31;
        SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
        SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
        const unsigned firstMs = static_cast<unsigned>(std::clamp(delay, 0, 3) + 1) * 250;
        // Speed 0 is about 2.5 repeats a second, 31 about 30.
        const unsigned periodMs = 1000 * 31 / (31 * 5 / 2 + std::min<DWORD>(speed, 31) * 55 / 2);
        return std::max(firstMs, periodMs);
    }
};

}  // namespace

IKeyboard& RealKeyboard() {
    static CRealKeyboard keyboard;
    return keyboard;
}
