#pragma once
// A scripted keyboard for the hotkey repeat filter. Left alone, every
// WM_HOTKEY reads as posted ten seconds after the one before, with every key
// up: each is a press of its own. A test that is about repeats sets, before
// each WM_HOTKEY, when it was posted, when it is handled and which keys are
// down at that moment (Next).
#include <cstdint>
#include <set>

#include "core/Keyboard.h"

namespace testsupport {

class FakeKeyboard : public IKeyboard {
public:
    std::set<unsigned> down;
    unsigned intervalMs = 500;

    // The next WM_HOTKEY: posted at `posted`, handled at `handled`, with
    // `key` down then or not.
    void Next(std::uint32_t posted, std::uint32_t handled, unsigned key, bool keyDown) {
        scripted_ = true;
        posted_ = posted;
        handled_ = handled;
        if (keyDown) {
            down.insert(key);
        } else {
            down.erase(key);
        }
    }

    bool IsKeyDown(unsigned virtualKey) override { return down.count(virtualKey) > 0; }
    std::uint32_t MessageTime() override {
        if (!scripted_) {
            posted_ += 10000;
            handled_ = posted_ + 1;
        }
        scripted_ = false;
        return posted_;
    }
    std::uint32_t Now() override { return handled_; }
    unsigned RepeatIntervalMs() override { return intervalMs; }

private:
    bool scripted_ = false;
    std::uint32_t posted_ = 0;
    std::uint32_t handled_ = 0;
};

}  // namespace testsupport
