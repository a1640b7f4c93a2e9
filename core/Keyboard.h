#pragma once
// The keyboard as the hotkey repeat filter reads it. The real one asks
// Windows; tests script key states and message times.
#include <cstdint>

class IKeyboard {
public:
    virtual ~IKeyboard() = default;
    // GetAsyncKeyState: whether `virtualKey` is down at this moment.
    virtual bool IsKeyDown(unsigned virtualKey) = 0;
    // GetMessageTime: when the message this thread is handling was posted,
    // in milliseconds of the tick count (it wraps after 49 days).
    virtual std::uint32_t MessageTime() = 0;
    // GetTickCount: now, on the same clock.
    virtual std::uint32_t Now() = 0;
    // The longest gap between two repeats of a held key: the delay before
    // the first repeat (SPI_GETKEYBOARDDELAY, 250 to 1000 ms) or the period
    // of the following ones (SPI_GETKEYBOARDSPEED), whichever is longer.
    virtual unsigned RepeatIntervalMs() = 0;
};

// The process-wide real keyboard.
IKeyboard& RealKeyboard();
