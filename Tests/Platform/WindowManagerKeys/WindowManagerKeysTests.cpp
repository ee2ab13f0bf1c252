// The window managers' own bindings read from their configuration texts.
#include <gtest/gtest.h>

#include "Platform/WindowManagerKeys/WindowManagerKeys.hpp"

namespace corvane {
namespace {

// The modifier bits the parsers must give, whatever a configuration calls them: Super is W to
// openbox and Meta to KDE.
constexpr uint32_t kSuper = 0x100, kShift = 0x200, kAlt = 0x800, kControl = 0x1000;

TEST(WindowManagerKeys, OpenboxKeybindsOfOneCombination) {
    // Only the first, second and fourth keybinds count. "C-a d" is a chain of two keys, X is no
    // modifier known here, "C-A-" names no key, and chainQuitKey is not a keybind. One attribute
    // stands in single quotes, which must read the same.
    const char* rc = R"(<openbox_config>
  <keyboard>
    <chainQuitKey>C-g</chainQuitKey>
    <keybind key="C-A-Left"><action name="GoToDesktop"><to>left</to></action></keybind>
    <keybind key='S-W-d'><action name="ToggleShowDesktop"/></keybind>
    <keybind key="C-a d"><action name="Execute"/></keybind>
    <keybind key="A-space"/>
    <keybind key="X-Left"/>
    <keybind key="C-A-"/>
  </keyboard>
</openbox_config>)";
    // Key names are stored in lower case and in the order of the file, and the vectors are
    // compared in that order.
    const std::vector<WindowManagerKey> expected{{"left", kControl | kAlt}, {"d", kShift | kSuper}, {"space", kAlt}};
    EXPECT_EQ(wmkeys::fromOpenbox(rc), expected);
    EXPECT_TRUE(wmkeys::fromOpenbox("<keybind key=\"C-A-Left\"").empty()) << "a tag never closed";
}

TEST(WindowManagerKeys, GSettingsListingsOfTheKeybindingSchemas) {
    // One line may list several keys, and each becomes an entry of its own. "@as []" is how an
    // empty list is printed and gives none, <Primary> means Control, and neither the unclosed
    // '<Control' nor the unknown <Hyper> yields a key.
    const char* listing =
        "org.gnome.desktop.wm.keybindings switch-to-workspace-left ['<Super>Page_Up', '<Control><Alt>Left']\n"
        "org.gnome.desktop.wm.keybindings minimize ['<Super>h']\n"
        "org.gnome.desktop.wm.keybindings show-desktop @as []\n"
        "org.gnome.mutter.keybindings toggle-tiled-left ['<Primary><Super>Left']\n"
        "org.gnome.desktop.wm.keybindings broken ['<Control', '<Hyper>x']\n";
    const std::vector<WindowManagerKey> expected{
        {"page_up", kSuper}, {"left", kControl | kAlt}, {"h", kSuper}, {"left", kControl | kSuper}};
    EXPECT_EQ(wmkeys::fromGSettings(listing), expected);
}

TEST(WindowManagerKeys, KdeGlobalShortcutsInUse) {
    // A value holds the keys in use, the default keys and a description, parted by commas, with a
    // tab between alternative keys. Only the first part counts: "Kill Window" is set to none, so
    // its default Meta+Ctrl+Esc must not appear, while Alt+Tab and Meta+Tab both do.
    const char* file =
        "[kwin]\n"
        "Switch One Desktop to the Left=Meta+Ctrl+Left,Meta+Ctrl+Left,Switch One Desktop to the Left\n"
        "Walk Through Windows=Alt+Tab\tMeta+Tab,Alt+Tab,Walk Through Windows\n"
        "Kill Window=none,Meta+Ctrl+Esc,Kill a Window\n"
        "# a comment=Ctrl+X\n";
    const std::vector<WindowManagerKey> expected{{"left", kSuper | kControl}, {"tab", kAlt}, {"tab", kSuper}};
    EXPECT_EQ(wmkeys::fromKGlobalShortcuts(file), expected);
}

TEST(WindowManagerKeys, AStoredKeyIsFoundByItsKeysymName) {
    const auto keys = wmkeys::fromOpenbox(R"(<keybind key="C-A-Left"/><keybind key="W-BackSpace"/>)");
    // The modifiers must match exactly, neither more nor fewer than the stored ones.
    const struct {
        uint32_t keysym, modifiers;
        bool bound;
    } cases[] = {
        {0xff51, kControl | kAlt, true},            // Ctrl+Alt+Left, openbox's own
        {0xff51, kControl | kAlt | kSuper, false},  // with Super as well: free
        {0xff53, kControl | kAlt, false},           // Right is not in this file
        {0xff08, kSuper, true},                     // BackSpace whatever its case
        {0xffbe, kSuper, false},                    // F1 has no stored key: never said to be bound
    };
    for (const auto& c : cases) {
        // A failure prints the keysym in decimal: 0xff51 shows as 65361.
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(wmkeys::binds(keys, {wmkeys::keysymName(c.keysym), c.modifiers}), c.bound);
    }
    // Keysyms of letters and digits equal their character codes, so the character can be passed as
    // it is; the space needs its name.
    EXPECT_EQ(wmkeys::keysymName('q'), "q");
    EXPECT_EQ(wmkeys::keysymName('7'), "7");
    EXPECT_EQ(wmkeys::keysymName(0x20), "space");
}

}  // namespace
}  // namespace corvane
