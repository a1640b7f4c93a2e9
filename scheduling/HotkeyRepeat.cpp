#include "scheduling/HotkeyRepeat.h"

#include "core/Keyboard.h"
#include "scheduling/HotkeyRegistry.h"

bool CHotkeyRepeatFilter::IsRepeat(unsigned modifiers, unsigned key) {
    IKeyboard& keyboard = *keyboard_;
    const int combination = CHotkeyRegistry::IdOfPressed(modifiers, key);
    const std::uint32_t posted = keyboard.MessageTime();
    // Tick counts wrap: differences are taken in their own unsigned width.
    const std::uint32_t sincePrevious = posted - lastPosted_;
    const bool postedAfterRelease = releaseSeen_ && static_cast<std::int32_t>(posted - releaseSeenAt_) > 0;
    const bool repeat = combination >= 0 && combination == lastCombination_ &&
                        sincePrevious < keyboard.RepeatIntervalMs() + kSlackMs && !postedAfterRelease;
    lastCombination_ = combination;
    lastPosted_ = posted;
    // Seen up now: whatever is posted from here on is a press of its own.
    releaseSeen_ = !keyboard.IsKeyDown(key);
    releaseSeenAt_ = keyboard.Now();
    return repeat;
}
