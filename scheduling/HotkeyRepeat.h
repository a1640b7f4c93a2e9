#pragma once
// Holding a hotkey's combination makes the keyboard repeat its key, and
// Windows posts WM_HOTKEY for every repeat unless the registration asked for
// MOD_NOREPEAT, which not every system honours. This filter tells those
// repeats from a new press, so a held combination runs its shortcuts once.
// Main thread only, inside the WM_HOTKEY handler (it reads the message's
// time).
//
// A WM_HOTKEY is a repeat when it is for the same combination as the one
// before it, was posted less than the keyboard's repeat interval (plus a
// little slack) after it, and the key was not seen released between the two.
// The key is sampled as each WM_HOTKEY is handled, so repeats that queued up
// while a target was starting still count as repeats after the release. A
// second press of the same combination that comes quicker than the repeat
// interval while the key was never seen up counts as a repeat too: a key
// going down again so soon cannot be told from one that was held.
#include <cstdint>

class IKeyboard;

class CHotkeyRepeatFilter {
public:
    explicit CHotkeyRepeatFilter(IKeyboard& keyboard) : keyboard_(&keyboard) {}
    void UseKeyboard(IKeyboard& keyboard) { keyboard_ = &keyboard; }

    // Slack on the repeat interval: the message queue's own delays.
    static constexpr unsigned kSlackMs = 150;

    // True when this WM_HOTKEY of (modifiers, key) is the keyboard
    // repeating a combination that is still held.
    bool IsRepeat(unsigned modifiers, unsigned key);

private:
    IKeyboard* keyboard_;
    int lastCombination_ = -1;
    std::uint32_t lastPosted_ = 0;
    bool releaseSeen_ = false;
    std::uint32_t releaseSeenAt_ = 0;
};
