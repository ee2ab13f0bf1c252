#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The modifier flags the input watch reports, one bit per modifier that is down. Caps Lock has a
// bit of its own and never counts as another modifier; no X event carries fn, so its bit is never
// set here.
namespace modifierflags {
inline constexpr uint64_t capsLock = 0x10000;
inline constexpr uint64_t shift = 0x20000;
inline constexpr uint64_t control = 0x40000;
inline constexpr uint64_t option = 0x80000;
inline constexpr uint64_t command = 0x100000;
inline constexpr uint64_t secondaryFunction = 0x800000;
}  // namespace modifierflags

// The key held down to dictate, stored by its raw value ("control", "option", "command", "shift",
// "function").
enum class HoldKey { control, option, command, shift, function };

namespace holdkey {

inline constexpr std::array allCases{HoldKey::control, HoldKey::option, HoldKey::command, HoldKey::shift,
                                     HoldKey::function};

std::string_view rawValue(HoldKey key);
std::optional<HoldKey> fromRawValue(std::string_view raw);

// What the key is on this desktop: fn never reaches an X client, so "function" holds with Ctrl
// (the stored value stays as it is).
HoldKey effective(HoldKey key);

// The flag that marks the key down.
uint64_t flag(HoldKey key);
// The stored shortcut modifier it shares (a shortcut's "carbonModifiers" bit); 0 for fn.
uint32_t shortcutModifier(HoldKey key);

// "Ctrl", "Alt", "Super", "Shift" in the current language, and "fn", as the shortcuts write them.
std::string displayName(HoldKey key);

// Whether a modifier other than the key itself is down in `flags`; Caps Lock never counts.
bool hasOtherModifier(HoldKey key, uint64_t flags);
bool isDown(HoldKey key, uint64_t flags);

}  // namespace holdkey

namespace HoldKeyChord {

// The warning shown when a system-wide shortcut, of modifier mask `shortcutModifiers` and shown as
// `shortcutText`, holds the dictation key; none when it does not.
std::optional<std::string> collision(uint32_t shortcutModifiers, std::string_view shortcutText, HoldKey holdKey);

}  // namespace HoldKeyChord

}  // namespace corvane
