/*
 * Checks how the folder paths follow from the environment, and how a folder is written short
 * inside a message. A test starts from an isolated home, changes a variable through home.setEnv
 * and asks again, so the paths have to be worked out per call and not remembered from the first
 * one. The path checks compare names alone and need no folder on disk.
 */
#include <gtest/gtest.h>

#include "Foundation/Locations.hpp"
#include "Foundation/UsageSnapshotLocation.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

class LocationsTest : public corvane::test::IsolatedTest {};

TEST_F(LocationsTest, ApplicationSupportFollowsXdgDataHome) {
    EXPECT_EQ(locations::applicationSupport(), home.root() / ".local/share/Corvane");
    home.setEnv("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(locations::applicationSupport(), std::filesystem::path("/srv/data/Corvane"));
    home.setEnv("XDG_DATA_HOME", "relative/data");  // relative values are ignored
    EXPECT_EQ(locations::applicationSupport(), home.root() / ".local/share/Corvane");
    home.setEnv("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(locations::applicationSupport(), home.root() / ".local/share/Corvane");
}

TEST_F(LocationsTest, StateHomeCountsWheneverPresent) {
    EXPECT_EQ(usageSnapshotDefaultCacheURL(), home.root() / ".local/share/Corvane/usage.json");
    home.setEnv("CORVANE_STATE_HOME", "/tmp/state");
    EXPECT_EQ(usageSnapshotDefaultCacheURL(), std::filesystem::path("/tmp/state/usage.json"));
    // Empty still counts as set here: the folder part is empty, so what remains is the bare
    // relative name usage.json.
    home.setEnv("CORVANE_STATE_HOME", "");
    EXPECT_EQ(usageSnapshotDefaultCacheURL(), std::filesystem::path("usage.json"));
    EXPECT_FALSE(std::filesystem::exists(home.root() / ".local"));  // touches no file
}

TEST_F(LocationsTest, ConfigCacheWorkspaceAndPolicyHome) {
    EXPECT_EQ(locations::configFolder(), home.root() / ".config/Corvane");
    EXPECT_EQ(locations::cacheFolder(), home.root() / ".cache/Corvane");
    EXPECT_EQ(locations::workspace(), home.root() / "Corvane");
    home.setEnv("CORVANE_WORKSPACE", "/w");
    EXPECT_EQ(locations::workspace(), std::filesystem::path("/w"));
    // For this variable empty means unset, unlike CORVANE_STATE_HOME, and the default under the
    // home comes back.
    home.setEnv("CORVANE_WORKSPACE", "");
    EXPECT_EQ(locations::workspace(), home.root() / "Corvane");
    home.setEnv("CORVANE_WORKSPACE", "/w");
    // The workspace is set at this point, so the policy home is shown not to follow it.
    EXPECT_FALSE(locations::policyHomeOverride().has_value());
    home.setEnv("CORVANE_POLICY_HOME", "/p");
    EXPECT_EQ(locations::policyHomeOverride(), std::filesystem::path("/p"));
}

// A folder is written short only where its whole name stands: at the end, before a "/", a blank
// or a sentence's punctuation.
TEST_F(LocationsTest, AFolderIsWrittenShortWhereItsWholeNameStands) {
    // In "/h/ab/c" the folder "/h/a" is followed by "b", so the text stays as it is. A slash at
    // the end of the folder makes no difference: "/h/a/" still turns "/h/a/b" into "~/b". The
    // folder "/" is not shortened at all, since every absolute path begins with it.
    struct Case {
        std::string text, folder, shownAs, shown;
    } cases[] = {
        {"cannot write /h/a/Meetings/x/.m.tmp: full", "/h/a/Meetings", "Meetings",
         "cannot write Meetings/x/.m.tmp: full"},
        {"in /h/a and /h/a/b", "/h/a", "~", "in ~ and ~/b"},
        {"in /h/ab/c", "/h/a", "~", "in /h/ab/c"},
        {"no model in /h/a: (/h/a)", "/h/a", "~", "no model in ~: (~)"},
        {"in /h/a/b", "/h/a/", "~", "in ~/b"},
        {"in /h/a/b", "/", "~", "in /h/a/b"},
        {"no folder here", "/h/a", "~", "no folder here"},
    };
    for (const auto& c : cases) EXPECT_EQ(locations::shownFolder(c.text, c.folder, c.shownAs), c.shown) << c.text;
    EXPECT_EQ(locations::homeAsTilde("no model in " + home.root().string() + "/.local/share"),
              "no model in ~/.local/share");
}
