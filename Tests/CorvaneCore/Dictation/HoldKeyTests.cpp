/*
 * Checks how a hold key maps to its stored text, its display name, its event flag and its shortcut
 * modifier bit, and what follows from those mappings. The event flag decides whether the key is
 * down and whether another modifier is down with it, while the shortcut bit decides whether a key
 * combination clashes with the hold key. The function key borrows the control flag but has no
 * shortcut bit, so the two uses differ for it.
 */
#include <gtest/gtest.h>

#include "Dictation/HoldKey.hpp"

namespace corvane {
namespace {

namespace f = modifierflags;

TEST(HoldKeyTests, RawValuesNamesAndFlags) {
    struct Case {
        HoldKey key;
        const char* raw;
        const char* name;
        uint64_t flag;
        uint32_t shortcutBit;
    };
    for (const auto& c : std::vector<Case>{{HoldKey::control, "control", "Ctrl", f::control, 0x1000},
                                           {HoldKey::option, "option", "Alt", f::option, 0x800},
                                           {HoldKey::command, "command", "Super", f::command, 0x100},
                                           {HoldKey::shift, "shift", "Shift", f::shift, 0x200},
                                           // No X event carries fn: it holds with Ctrl and clashes with nothing.
                                           {HoldKey::function, "function", "fn", f::control, 0}}) {
        EXPECT_EQ(holdkey::rawValue(c.key), c.raw);
        EXPECT_EQ(holdkey::fromRawValue(c.raw), c.key);
        EXPECT_EQ(holdkey::displayName(c.key), c.name);
        EXPECT_EQ(holdkey::flag(c.key), c.flag) << c.raw;
        EXPECT_EQ(holdkey::shortcutModifier(c.key), c.shortcutBit) << c.raw;
    }
    // The stored text and the display name are separate: "fn" is only what is shown, and
    // "function" is what parses.
    EXPECT_EQ(holdkey::fromRawValue("fn"), std::nullopt);
    EXPECT_EQ(holdkey::fromRawValue(""), std::nullopt);
    EXPECT_EQ(holdkey::effective(HoldKey::function), HoldKey::control);
}

TEST(HoldKeyTests, OtherModifiers) {
    struct Case {
        HoldKey key;
        uint64_t flags;
        bool down;
        bool other;
    };
    // The two answers are independent: with option as the hold key and only command down, the key
    // is up yet another modifier is present. Caps lock and the secondary function flag don't count
    // as other modifiers. For the function key, control is its own flag and so isn't another one.
    for (const auto& c : std::vector<Case>{{HoldKey::option, f::option, true, false},
                                           {HoldKey::option, f::option | f::command, true, true},
                                           {HoldKey::option, f::command, false, true},
                                           {HoldKey::shift, f::shift | f::capsLock, true, false},
                                           {HoldKey::control, f::control | f::secondaryFunction, true, false},
                                           {HoldKey::function, f::control, true, false},
                                           {HoldKey::function, f::control | f::shift, true, true},
                                           {HoldKey::command, 0, false, false}}) {
        EXPECT_EQ(holdkey::isDown(c.key, c.flags), c.down) << holdkey::rawValue(c.key) << " " << c.flags;
        EXPECT_EQ(holdkey::hasOtherModifier(c.key, c.flags), c.other) << holdkey::rawValue(c.key) << " " << c.flags;
    }
}

TEST(HoldKeyTests, ShortcutCollision) {
    // The combined value is 0x1800. It contains option's 0x800, which gives the warning, but not
    // command's 0x100, which gives none.
    const uint32_t ctrlAltSpace = 0x1000 | 0x800;
    EXPECT_EQ(HoldKeyChord::collision(ctrlAltSpace, "Ctrl+Alt+Space", HoldKey::option),
              "Ctrl+Alt+Space holds Alt, which is also your dictation key, so pressing it can start dictation too. "
              "Pick a combination without Alt if you would rather it never did.");
    EXPECT_EQ(HoldKeyChord::collision(ctrlAltSpace, "Ctrl+Alt+Space", HoldKey::command), std::nullopt);
    // Every one of the low sixteen bits is set, yet the function key's bit is 0, so there is
    // nothing for the combination to share with it.
    EXPECT_EQ(HoldKeyChord::collision(0xffff, "Ctrl+Alt+Shift+Super+A", HoldKey::function), std::nullopt);
    EXPECT_TRUE(HoldKeyChord::collision(0x1000, "Ctrl+A", HoldKey::control).has_value());
}

}  // namespace
}  // namespace corvane
