/*
 * Maps the dictation key to the different forms the program needs: its stored name, its bit in the
 * input flags, its bit in shortcut masks and its label. Two bit layouts are in play and must not
 * be mixed: flag() belongs with live input flags, shortcutModifier() with stored shortcut masks.
 * Only the live side goes through effective(), so "function" acts as Ctrl there but keeps its own
 * name, label and empty shortcut bit.
 */
#include "Dictation/HoldKey.hpp"

#include "Text/Localization.hpp"

namespace corvane {
namespace holdkey {

std::string_view rawValue(HoldKey key) {
    switch (key) {
        case HoldKey::control:
            return "control";
        case HoldKey::option:
            return "option";
        case HoldKey::command:
            return "command";
        case HoldKey::shift:
            return "shift";
        case HoldKey::function:
            return "function";
    }
    return "control";
}

std::optional<HoldKey> fromRawValue(std::string_view raw) {
    for (auto key : allCases)
        if (rawValue(key) == raw) return key;
    return std::nullopt;
}

HoldKey effective(HoldKey key) { return key == HoldKey::function ? HoldKey::control : key; }

uint64_t flag(HoldKey key) {
    switch (effective(key)) {
        case HoldKey::control:
            return modifierflags::control;
        case HoldKey::option:
            return modifierflags::option;
        case HoldKey::command:
            return modifierflags::command;
        case HoldKey::shift:
            return modifierflags::shift;
        // effective() never returns function; the case is there to keep the switch complete.
        case HoldKey::function:
            break;
    }
    return modifierflags::control;
}

uint32_t shortcutModifier(HoldKey key) {
    // The stored shortcut masks: command 0x100, shift 0x200, option 0x800, control 0x1000.
    switch (key) {
        case HoldKey::control:
            return 0x1000;
        case HoldKey::option:
            return 0x800;
        case HoldKey::command:
            return 0x100;
        case HoldKey::shift:
            return 0x200;
        case HoldKey::function:
            return 0;
    }
    return 0;
}

std::string displayName(HoldKey key) {
    switch (key) {
        case HoldKey::control:
            return l10n::tr("Ctrl");
        case HoldKey::option:
            return l10n::tr("Alt");
        case HoldKey::command:
            return l10n::tr("Super");
        case HoldKey::shift:
            return l10n::tr("Shift");
        case HoldKey::function:
            return "fn";
    }
    return "fn";
}

bool isDown(HoldKey key, uint64_t flags) { return (flags & flag(key)) == flag(key); }

// The key's own bit is taken out of the four modifiers first. For control, flags of 0x60000
// (control and shift) leave 0x20000, so the answer is true; 0x50000 (control and Caps Lock) leaves
// 0. For "function" the bit taken out is Ctrl's.
bool hasOtherModifier(HoldKey key, uint64_t flags) {
    const uint64_t others =
        (modifierflags::control | modifierflags::option | modifierflags::command | modifierflags::shift) & ~flag(key);
    return (flags & others) != 0;
}

}  // namespace holdkey

namespace HoldKeyChord {

std::optional<std::string> collision(uint32_t shortcutModifiers, std::string_view shortcutText, HoldKey holdKey) {
    const uint32_t bit = holdkey::shortcutModifier(holdKey);
    // A zero bit means the key has no place in shortcut masks, so "function" never gives a
    // warning. A mask of 0x1200 (control and shift) collides with control but not with option.
    if (bit == 0 || (shortcutModifiers & bit) == 0) return std::nullopt;
    const auto key = holdkey::displayName(holdKey);
    return l10n::tr(
        "%@ holds %@, which is also your dictation key, so pressing it can start dictation too. Pick a "
        "combination without %@ if you would rather it never did.",
        {std::string(shortcutText), key, key});
}

}  // namespace HoldKeyChord
}  // namespace corvane
