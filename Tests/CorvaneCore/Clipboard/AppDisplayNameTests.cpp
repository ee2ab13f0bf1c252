/*
 * Checks a fixed table of application ids and the fallback that turns an id into a readable name.
 * The table is matched letter for letter, while the fallback still makes Bitwarden out of
 * com.bitwarden.Desktop, an id the table does not hold.
 */
#include <gtest/gtest.h>

#include <string>

#include "Clipboard/AppDisplayName.hpp"

using namespace corvane;

namespace {

TEST(AppDisplayName, KnownIdsAreExact) {
    EXPECT_EQ(AppDisplayName::known().at("com.bitwarden.desktop"), "Bitwarden");
    EXPECT_EQ(AppDisplayName::known().at("org.keepassxc.KeePassXC"), "KeePassXC");
    EXPECT_EQ(AppDisplayName::known().at("seahorse"), "Passwords and Keys");
    EXPECT_EQ(AppDisplayName::known().at("1password"), "1Password");
    EXPECT_EQ(AppDisplayName::known().count("com.bitwarden.Desktop"), 0u);
    EXPECT_EQ(AppDisplayName::known().at("kwalletmanager5"), "KWalletManager");
    EXPECT_EQ(AppDisplayName::known().count("com.apple.keychainaccess"), 0u);
    EXPECT_EQ(AppDisplayName::known().size(), 9u);
}

TEST(AppDisplayName, ReadableNamesFromIds) {
    struct Row {
        std::string id;
        std::string name;
    };
    // com.example.notes-desktop loses its ending and gives Notes, but com.example.desktop would be
    // left with nothing, so the part before it is used. An id with no readable part, such as three
    // dots, comes back unchanged.
    const Row rows[] = {
        {"org.example.notebook", "Notebook"},
        {"com.example.TextPad", "TextPad"},
        {"com.example.notes-desktop", "Notes"},
        {"com.example.desktop", "Example"},
        {"org.example.foo_bar", "Foo Bar"},
        {"desktop", "Desktop"},
        {"com", "Com"},
        {"", ""},
        {"...", "..."},
        {"com.example.app-mac", "App"},
        {"com.bitwarden.Desktop", "Bitwarden"},
        {"org.gnome.Calculator", "Calculator"},
        {"firefox-esr", "Firefox Esr"},
        {"com.example.--", "com.example.--"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(AppDisplayName::readable(row.id), row.name);
    }
}

}  // namespace
