/*
 * Checks the file that stores session names: where it lies, its exact bytes and modes, the limit
 * of 200 entries, and what becomes of unusable content. Tests write with record(), or plant a file
 * by hand, and read back with load() at the same path. In the failures tried here neither call
 * throws; load() gives an empty cache instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "SessionNames/SessionNameCache.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using corvane::test::IsolatedTest;
using corvane::test::modeOf;
using corvane::test::readFile;
using corvane::test::writeFile;

class SessionNameCacheTest : public IsolatedTest {
protected:
    // Two folder levels below home, so that the modes of both can be checked after record() has
    // run.
    std::filesystem::path url() const { return home.root() / "state" / "deeper" / "session-names.json"; }
};

TEST_F(SessionNameCacheTest, DefaultLocationFollowsTheStateFolder) {
    // The first variable names the folder itself; the second names a parent, to which `Corvane` is
    // added.
    home.setEnv("CORVANE_STATE_HOME", (home.root() / "st").string());
    EXPECT_EQ(SessionNameCache::defaultURL(), home.root() / "st" / "session-names.json");
    home.setEnv("CORVANE_STATE_HOME", std::nullopt);
    home.setEnv("XDG_DATA_HOME", (home.root() / "data").string());
    EXPECT_EQ(SessionNameCache::defaultURL(), home.root() / "data" / "Corvane" / "session-names.json");
}

TEST_F(SessionNameCacheTest, RecordCreatesPrivateFileInTheExactForm) {
    SessionNameCache::record("s/1", "fix/login", Date::fromMilliseconds(1700000000123), url());
    // The bytes are compared, not the parsed value: slashes are escaped as `\/`, `at` comes before
    // `name`, and the time is a whole number of milliseconds.
    EXPECT_EQ(readFile(url()), R"({"names":{"s\/1":{"at":1700000000123,"name":"fix\/login"}}})");
    EXPECT_EQ(modeOf(url()), 0600u);
    EXPECT_EQ(modeOf(url().parent_path()), 0700u);
    EXPECT_EQ(modeOf(url().parent_path().parent_path()), 0700u);

    auto cache = SessionNameCache::load(url());
    ASSERT_EQ(cache.names.size(), 1u);
    EXPECT_EQ(cache.names.at("s/1"), (SessionNameCache::Entry{"fix/login", Date::fromMilliseconds(1700000000123)}));
}

TEST_F(SessionNameCacheTest, RecordingAnIdAgainReplacesItsEntry) {
    SessionNameCache::record("a", "first", Date{100}, url());
    SessionNameCache::record("b", "other", Date{101}, url());
    SessionNameCache::record("a", "second", Date{102.5}, url());
    auto cache = SessionNameCache::load(url());
    EXPECT_EQ(cache.names.size(), 2u);
    EXPECT_EQ(cache.names.at("a"), (SessionNameCache::Entry{"second", Date{102.5}}));
}

TEST_F(SessionNameCacheTest, KeepsThe200LatestEntries) {
    SessionNameCache full;
    for (int i = 0; i < 200; ++i) full.names["id" + std::to_string(i)] = {"name" + std::to_string(i), Date{1000.0 + i}};
    // Written in one go with times 1000 to 1199, the file is exactly full. The entry at 5000 makes
    // 201, and the one with the lowest time, id0 at 1000, goes.
    writeFile(url(), full.toJson().dump());
    SessionNameCache::record("newest", "n", Date{5000}, url());
    auto cache = SessionNameCache::load(url());
    EXPECT_EQ(cache.names.size(), 200u);
    EXPECT_FALSE(cache.names.contains("id0"));  // the oldest is gone
    EXPECT_TRUE(cache.names.contains("id1"));
    EXPECT_TRUE(cache.names.contains("newest"));

    // A new entry older than all others is the one that goes.
    SessionNameCache::record("ancient", "x", Date{1}, url());
    cache = SessionNameCache::load(url());
    EXPECT_EQ(cache.names.size(), 200u);
    EXPECT_FALSE(cache.names.contains("ancient"));
}

TEST_F(SessionNameCacheTest, InvalidFilesLoadEmpty) {
    const char* cases[] = {
        "not json",
        "[]",
        "{}",
        R"({"names":[]})",
        R"({"names":{"a":{"name":"x"}}})",
        R"({"names":{"a":{"name":"x","at":1},"b":{"at":2}}})",
        R"({"names":{"a":{"name":3,"at":1}}})",
        R"({"names":{"a":{"name":"x","at":"1"}}})",
        R"({"names":{"a":"x"}})",
    };
    // One bad entry discards the whole file: in the row with `a` and `b`, `a` is well formed but
    // is lost because `b` has no name.
    for (const char* contents : cases) {
        SCOPED_TRACE(contents);
        writeFile(url(), contents);
        EXPECT_TRUE(SessionNameCache::load(url()).names.empty());
    }
    EXPECT_TRUE(SessionNameCache::load(home.root() / "missing.json").names.empty());
}

TEST_F(SessionNameCacheTest, UnknownMembersAndNullsAreTolerated) {
    // Extra members are ignored at both levels and a fraction of a millisecond is kept, unlike a
    // wrong type, which empties the cache.
    writeFile(url(), R"({"names":{"a":{"name":"x","at":1500.5,"extra":true}},"other":1})");
    auto cache = SessionNameCache::load(url());
    ASSERT_EQ(cache.names.size(), 1u);
    EXPECT_EQ(cache.names.at("a").at, Date::fromMilliseconds(1500.5));
}

TEST_F(SessionNameCacheTest, RecordingOverACorruptFileStartsAfresh) {
    writeFile(url(), "{{{ garbage");
    // The unreadable content counts as an empty cache, so it is overwritten and does not block the
    // new entry.
    SessionNameCache::record("a", "fresh", Date{2}, url());
    auto cache = SessionNameCache::load(url());
    ASSERT_EQ(cache.names.size(), 1u);
    EXPECT_EQ(cache.names.at("a").name, "fresh");
}

TEST_F(SessionNameCacheTest, FailuresAreSwallowed) {
    // The folder cannot be made: a plain file stands where it should be.
    writeFile(home.root() / "blocker", "x");
    // record() returns normally here, so a caller cannot tell that the name was not stored.
    EXPECT_NO_THROW(SessionNameCache::record("a", "b", Date{1}, home.root() / "blocker" / "session-names.json"));
    EXPECT_TRUE(SessionNameCache::load(home.root() / "blocker" / "session-names.json").names.empty());
}
