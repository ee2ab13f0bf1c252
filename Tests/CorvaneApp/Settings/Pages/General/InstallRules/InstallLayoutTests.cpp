/*
 * Checks how InstallLayout tells an installed program from one in a build folder, and how it reads
 * texts from the installed information file. Each test lays out its own small prefix below the
 * temporary home.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Settings/Pages/General/InstallRules/InstallLayout.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::IsolatedTest;
using test::writeFile;
using InstallLayoutTest = IsolatedTest;

// The prefix is the folder above bin, so .local/bin/Corvane gives .local, but only once
// share/applications/corvane.desktop exists beside it.
TEST_F(InstallLayoutTest, InstalledMeansTheExecutableRunsFromAPrefixWithTheDesktopEntry) {
    auto prefix = home.root() / ".local";
    writeFile(prefix / "bin/Corvane", "x");
    EXPECT_EQ(InstallLayout::installPrefix(prefix / "bin/Corvane"), std::nullopt);  // no entry yet
    writeFile(prefix / "share/applications/corvane.desktop", "[Desktop Entry]\n");
    EXPECT_EQ(InstallLayout::installPrefix(prefix / "bin/Corvane"), prefix);
    // A build folder is no prefix.
    writeFile(home.root() / "build/bin/Corvane", "x");
    EXPECT_EQ(InstallLayout::installPrefix(home.root() / "build/Sources/Corvane"), std::nullopt);
    // The test binary itself does not run installed.
    EXPECT_FALSE(InstallLayout::isInstalled());
}

TEST_F(InstallLayoutTest, InformationValuesAreTheNonEmptyTextsOfTheInstalledFile) {
    auto prefix = home.root() / "usr";
    EXPECT_EQ(InstallLayout::infoValue(prefix, "SUFeedURL"), std::nullopt);
    writeFile(prefix / "share/corvane/info.json",
              "{\"SUFeedURL\": \"https://example.com/feed.xml\", \"SUPublicEDKey\": \"\", \"CVServiceAddress\": 3}");
    EXPECT_EQ(InstallLayout::infoValue(prefix, "SUFeedURL"), "https://example.com/feed.xml");
    // An empty text counts as absent, and so does a value that is not a text, like the 3 below.
    EXPECT_EQ(InstallLayout::infoValue(prefix, "SUPublicEDKey"), std::nullopt);
    EXPECT_EQ(InstallLayout::infoValue(prefix, "CVServiceAddress"), std::nullopt);
    EXPECT_EQ(InstallLayout::infoValue(prefix, "Missing"), std::nullopt);
    // Overwriting the file that just gave an answer shows that it is read at each call and that
    // unreadable JSON yields no value instead of an exception.
    writeFile(prefix / "share/corvane/info.json", "not json");
    EXPECT_EQ(InstallLayout::infoValue(prefix, "SUFeedURL"), std::nullopt);
}

}  // namespace
}  // namespace corvane
