#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

// The desktop's system-wide hot keys: a key combination taken for this program alone, whichever
// window has the keyboard. Combinations are given as stored in settings: the platform-neutral key
// code of the stored shortcuts and their modifier mask (Command 0x100, Shift 0x200, Option 0x800,
// Control 0x1000); the layer translates them. Main thread only.
class HotkeyGrabber {
public:
    // Statuses of grab(): 0 when it is ours; otherwise why not.
    static constexpr int32_t kGrabbed = 0;
    static constexpr int32_t kTaken = 10;         // another program holds the combination
    static constexpr int32_t kUnknownKey = -1;    // a key code that stands for no key here
    static constexpr int32_t kNoDisplay = -2;     // no desktop to grab on
    static constexpr int32_t kNoKeyOnBoard = -3;  // the keyboard has no such key

    virtual ~HotkeyGrabber() = default;

    // Takes the combination for registration `id`.
    virtual int32_t grab(uint32_t id, uint32_t keyCode, uint32_t carbonModifiers) = 0;
    // Gives it back; nothing for an id that holds nothing.
    virtual void release(uint32_t id) = 0;
    // The name of the window manager ("Openbox", "GNOME Shell") when its own configuration binds
    // the combination, so a refused grab can say who holds it; nullopt when that is not known.
    virtual std::optional<std::string> holderOf(uint32_t keyCode, uint32_t carbonModifiers) {
        (void)keyCode;
        (void)carbonModifiers;
        return std::nullopt;
    }

    // Called on the main thread, after the event that carried it was handled, with the id of the
    // combination pressed.
    std::function<void(uint32_t id)> onPress;

    // The X11 grabber on `displayName` (empty: $DISPLAY), on a connection of its own; one that
    // answers kNoDisplay to every grab when there is no display.
    static std::unique_ptr<HotkeyGrabber> forDisplay(const std::string& displayName = {});
};

}  // namespace corvane
