/*
 * Checks how the install prefix is worked out from an executable's path, and how single texts are
 * read from the information file below that prefix. Both tests write small files under the
 * fixture's home folder and ask again after each change.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/ShellRules/AppBundle.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::IsolatedTest;
using test::writeFile;
using AppBundleTest = IsolatedTest;

TEST_F(AppBundleTest, InstalledMeansTheExecutableRunsFromAPrefixWithTheDesktopEntry) {
    auto prefix = home.root() / ".local";
    writeFile(prefix / "bin/Corvane", "x");
    EXPECT_EQ(AppBundle::installPrefix(prefix / "bin/Corvane"), std::nullopt);  // no entry yet
    writeFile(prefix / "share/applications/corvane.desktop", "[Desktop Entry]\n");
    EXPECT_EQ(AppBundle::installPrefix(prefix / "bin/Corvane"), prefix);
    // A build folder is no prefix.
    writeFile(home.root() / "build/bin/Corvane", "x");
    EXPECT_EQ(AppBundle::installPrefix(home.root() / "build/Sources/Corvane"), std::nullopt);
    // The test binary itself does not run installed.
    EXPECT_FALSE(AppBundle::isInstalled());
}

// A missing file, an empty text, a number, an unknown key and broken JSON all give nullopt, so a
// value that is present is a non-empty text.
TEST_F(AppBundleTest, InformationValuesAreTheNonEmptyTextsOfTheInstalledFile) {
    auto prefix = home.root() / "usr";
    EXPECT_EQ(AppBundle::infoValue(prefix, "SUFeedURL"), std::nullopt);
    writeFile(prefix / "share/corvane/info.json",
              "{\"SUFeedURL\": \"https://example.com/feed.xml\", \"SUPublicEDKey\": \"\", \"CVServiceAddress\": 3}");
    EXPECT_EQ(AppBundle::infoValue(prefix, "SUFeedURL"), "https://example.com/feed.xml");
    EXPECT_EQ(AppBundle::infoValue(prefix, "SUPublicEDKey"), std::nullopt);
    EXPECT_EQ(AppBundle::infoValue(prefix, "CVServiceAddress"), std::nullopt);
    EXPECT_EQ(AppBundle::infoValue(prefix, "Missing"), std::nullopt);
    writeFile(prefix / "share/corvane/info.json", "not json");
    EXPECT_EQ(AppBundle::infoValue(prefix, "SUFeedURL"), std::nullopt);
}

}  // namespace
}  // namespace corvane
