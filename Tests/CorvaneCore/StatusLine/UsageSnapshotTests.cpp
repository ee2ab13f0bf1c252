/*
 * Checks the two JSON forms a usage snapshot is read from and the way it is stored. Parsing takes
 * status line input, with snake_case keys and times in seconds, and is lenient: a bad window is
 * dropped and the rest kept. Loading takes the cache file, with camelCase keys and times in
 * milliseconds, and is strict: one bad field rejects the file. The remaining tests cover file
 * location, permissions, replacement and when a window counts as expired.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::IsolatedTest;
using test::modeOf;
using test::readFile;
using test::writeFile;

// A quarter of a second is exact in binary, so capturedAt can be compared with plain equality.
constexpr Date kNow{1767225600.25};

TEST(UsageSnapshotParse, FiveHourOnlyWithIntegerPercentage) {
    auto snapshot = UsageSnapshot::parse(
        R"({"session_id":"s","rate_limits":{"five_hour":{"used_percentage":42,"resets_at":1767240000}}})", kNow);
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(snapshot->fiveHour);
    EXPECT_EQ(snapshot->fiveHour->usedPercentage, 42.0);
    EXPECT_EQ(snapshot->fiveHour->resetsAt, Date{1767240000});
    EXPECT_FALSE(snapshot->sevenDay);
    EXPECT_EQ(snapshot->capturedAt, kNow);
}

TEST(UsageSnapshotParse, TableOfWindows) {
    struct Case {
        const char* name;
        const char* json;
        std::optional<RateLimitWindow> fiveHour;
        std::optional<RateLimitWindow> sevenDay;
    };
    // Percentages aren't clamped, so 120 and -3 come through as they are. A percentage of the
    // wrong type costs the whole window, while a reset time of the wrong type costs only the reset
    // time.
    const Case cases[] = {
        {"fraction without reset", R"({"rate_limits":{"seven_day":{"used_percentage":17.5}}})", std::nullopt,
         RateLimitWindow{17.5, std::nullopt}},
        {"over a hundred stays", R"({"rate_limits":{"five_hour":{"used_percentage":120}}})",
         RateLimitWindow{120, std::nullopt}, std::nullopt},
        {"below zero stays", R"({"rate_limits":{"five_hour":{"used_percentage":-3}}})",
         RateLimitWindow{-3, std::nullopt}, std::nullopt},
        {"string percentage makes no window",
         R"({"rate_limits":{"five_hour":{"used_percentage":"50"},"seven_day":{"used_percentage":5}}})", std::nullopt,
         RateLimitWindow{5, std::nullopt}},
        {"null percentage makes no window",
         R"({"rate_limits":{"five_hour":{"used_percentage":null},"seven_day":{"used_percentage":5,"resets_at":10.5}}})",
         std::nullopt, RateLimitWindow{5, Date{10.5}}},
        {"reset time of the wrong type is dropped",
         R"({"rate_limits":{"five_hour":{"used_percentage":1,"resets_at":"soon"}}})", RateLimitWindow{1, std::nullopt},
         std::nullopt},
        {"window that is not an object",
         R"({"rate_limits":{"five_hour":7,"seven_day":{"used_percentage":99.9,"resets_at":2000}}})", std::nullopt,
         RateLimitWindow{99.9, Date{2000}}},
        {"both windows",
         R"({"rate_limits":{"five_hour":{"used_percentage":1},"seven_day":{"used_percentage":2},"other":{}}})",
         RateLimitWindow{1, std::nullopt}, RateLimitWindow{2, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto snapshot = UsageSnapshot::parse(c.json, kNow);
        // Each case leaves at least one usable window, which is what makes parse return a
        // snapshot.
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->fiveHour, c.fiveHour);
        EXPECT_EQ(snapshot->sevenDay, c.sevenDay);
    }
}

TEST(UsageSnapshotParse, InputsThatGiveNothing) {
    // None of these yields a usable five-hour or seven-day window, and then there is no snapshot
    // at all rather than an empty one. An unknown window name doesn't help, and true isn't taken
    // as a number.
    const char* cases[] = {
        "",
        "not json",
        "[1,2]",
        "42",
        R"({"model":"x"})",
        R"({"rate_limits":{}})",
        R"({"rate_limits":{"opus":{"used_percentage":3}}})",
        R"({"rate_limits":[]})",
        R"({"rate_limits":{"five_hour":{"used_percentage":"9"}}})",
        R"({"rate_limits":{"five_hour":{"used_percentage":null},"seven_day":{}}})",
        R"({"rate_limits":{"five_hour":{"used_percentage":true}}})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(UsageSnapshot::parse(json, kNow));
    }
}

// Adds nothing to the isolated home; it gives the tests that touch files a suite of their own,
// while the parse tests run without one.
class UsageSnapshotFile : public IsolatedTest {};

TEST_F(UsageSnapshotFile, SavedFormAndRoundTrip) {
    auto snapshot = UsageSnapshot::parse(
        R"({"rate_limits":{"five_hour":{"used_percentage":42,"resets_at":1767240000}}})", Date{1767225600.5});
    ASSERT_TRUE(snapshot);
    auto path = home.root() / "state" / "usage.json";
    snapshot->save(path);
    auto saved = parseJson(readFile(path));
    ASSERT_TRUE(saved);
    // Seconds become milliseconds: 1767225600.5 is stored as 1767225600500. Comparing parsed
    // values ignores key order, but a sevenDay key with null would fail, since an absent window
    // has to be left out.
    EXPECT_EQ(*saved, nlohmann::json::parse(
                          R"({"capturedAt":1767225600500,"fiveHour":{"usedPercentage":42,"resetsAt":1767240000000}})"));
    // No key or value here contains a space, so finding one would mean the JSON was written with
    // padding.
    EXPECT_EQ(readFile(path).find(' '), std::string::npos);
    // Exact equality holds because both times are whole milliseconds and half a second is exact in
    // binary.
    EXPECT_EQ(UsageSnapshot::load(path), snapshot);
}

TEST_F(UsageSnapshotFile, WindowWithoutResetHasNoResetKey) {
    // 100.0001 s is 100000.1 ms, so this also shows that fractions of a millisecond survive
    // saving. The check below allows 1e-9 for floating-point error in the conversion.
    UsageSnapshot snapshot{std::nullopt, RateLimitWindow{17.5, std::nullopt}, Date{100.0001}};
    auto path = home.root() / "usage.json";
    snapshot.save(path);
    auto saved = parseJson(readFile(path));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->contains("fiveHour"));
    EXPECT_FALSE((*saved)["sevenDay"].contains("resetsAt"));
    auto loaded = UsageSnapshot::load(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->sevenDay, snapshot.sevenDay);
    EXPECT_NEAR(loaded->capturedAt.secondsSince1970, 100.0001, 1e-9);
}

TEST_F(UsageSnapshotFile, LoadTable) {
    struct Case {
        const char* name;
        const char* contents;
        std::optional<UsageSnapshot> expected;
    };
    // A missing or null window is simply absent, and unknown keys are ignored. Everything else
    // must fit: capturedAt is required, a window needs a numeric usedPercentage, and a reset time,
    // if given, must be a number.
    const Case cases[] = {
        {"only capturedAt", R"({"capturedAt":1000})", UsageSnapshot{std::nullopt, std::nullopt, Date{1}}},
        {"extra keys", R"({"capturedAt":2000,"x":[1],"sevenDay":{"usedPercentage":3,"y":true}})",
         UsageSnapshot{std::nullopt, RateLimitWindow{3, std::nullopt}, Date{2}}},
        {"null window", R"({"capturedAt":2000,"fiveHour":null,"sevenDay":{"usedPercentage":3,"resetsAt":5000}})",
         UsageSnapshot{std::nullopt, RateLimitWindow{3, Date{5}}, Date{2}}},
        {"fractional milliseconds", R"({"capturedAt":1500.5})",
         UsageSnapshot{std::nullopt, std::nullopt, Date{1.5005}}},
        {"no capturedAt", R"({"fiveHour":{"usedPercentage":3}})", std::nullopt},
        {"null capturedAt", R"({"capturedAt":null})", std::nullopt},
        {"window without usedPercentage", R"({"capturedAt":1,"fiveHour":{"resetsAt":3}})", std::nullopt},
        {"window of the wrong type", R"({"capturedAt":1,"fiveHour":12})", std::nullopt},
        {"percentage of the wrong type", R"({"capturedAt":1,"sevenDay":{"usedPercentage":"3"}})", std::nullopt},
        {"reset of the wrong type", R"({"capturedAt":1,"sevenDay":{"usedPercentage":3,"resetsAt":"x"}})", std::nullopt},
        {"capturedAt of the wrong type", R"({"capturedAt":"1"})", std::nullopt},
        {"not an object", R"([{"capturedAt":1}])", std::nullopt},
        {"not JSON", "{capturedAt", std::nullopt},
        {"empty file", "", std::nullopt},
    };
    auto path = home.root() / "usage.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.contents);
        auto loaded = UsageSnapshot::load(path);
        // Must stop the test on a mismatch: past this point both are either empty, and skipped, or
        // filled and read through.
        ASSERT_EQ(loaded.has_value(), c.expected.has_value());
        if (!loaded) continue;
        EXPECT_EQ(loaded->fiveHour, c.expected->fiveHour);
        EXPECT_EQ(loaded->sevenDay, c.expected->sevenDay);
        // 1500.5 ms is 1.5005 s, which has no exact binary form, so the times are compared within
        // a tolerance.
        EXPECT_NEAR(loaded->capturedAt.secondsSince1970, c.expected->capturedAt.secondsSince1970, 1e-9);
    }
    EXPECT_FALSE(UsageSnapshot::load(home.root() / "missing.json"));
}

TEST_F(UsageSnapshotFile, DefaultLocationFollowsStateHome) {
    // With the variable unset, the location falls back to a folder under the home directory.
    home.setEnv("CORVANE_STATE_HOME", std::nullopt);
    EXPECT_EQ(UsageSnapshot::defaultCacheURL(), home.root() / ".local/share/Corvane/usage.json");
    auto state = home.root() / "elsewhere" / "state";
    home.setEnv("CORVANE_STATE_HOME", state.string());
    EXPECT_EQ(UsageSnapshot::defaultCacheURL(), state / "usage.json");

    // Neither "elsewhere" nor "state" exists yet, so save creates both levels, and both must be
    // private to the user, not just the innermost.
    UsageSnapshot{RateLimitWindow{1, std::nullopt}, std::nullopt, Date{1}}.save(UsageSnapshot::defaultCacheURL());
    EXPECT_EQ(modeOf(state), 0700u);
    EXPECT_EQ(modeOf(home.root() / "elsewhere"), 0700u);
    EXPECT_EQ(modeOf(state / "usage.json"), 0600u);
}

TEST_F(UsageSnapshotFile, SaveReplacesWholeFileAndReportsFailure) {
    auto path = home.root() / "usage.json";
    UsageSnapshot{RateLimitWindow{1, std::nullopt}, RateLimitWindow{2, std::nullopt}, Date{1}}.save(path);
    // Has no five-hour window on purpose. If save merged into the old file, the earlier value of 1
    // would survive and the comparison would fail.
    UsageSnapshot weeklyOnly{std::nullopt, RateLimitWindow{3, std::nullopt}, Date{2}};
    weeklyOnly.save(path);
    EXPECT_EQ(UsageSnapshot::load(path), weeklyOnly);

    // A plain file where the parent folder should be makes the save fail even for root, whom
    // permission bits would not stop.
    writeFile(home.root() / "blocker", "a file, not a folder");
    EXPECT_THROW(weeklyOnly.save(home.root() / "blocker" / "usage.json"), FileError);
}

TEST(RateLimitWindow, HasRolled) {
    RateLimitWindow window{50, Date{1000}};
    // The reset moment itself already counts as rolled.
    EXPECT_TRUE(window.hasRolled(Date{1000}));
    EXPECT_TRUE(window.hasRolled(Date{1000.5}));
    EXPECT_FALSE(window.hasRolled(Date{999.999}));
    // Without a reset time a window never rolls, however late it is. The inner parentheses are
    // needed because the macro would otherwise split its argument at the comma inside the braces.
    EXPECT_FALSE((RateLimitWindow{50, std::nullopt}.hasRolled(Date{1e12})));
}

}  // namespace
}  // namespace corvane
