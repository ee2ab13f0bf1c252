/*
 * Checks how the last track of a stopped player is written to JSON, read back and judged too old
 * to show. Reading returns an empty optional for input it cannot use, so callers must test the
 * result.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Media/DormantTrack.hpp"

namespace corvane {
namespace {

TEST(DormantTrackTest, StoredFormRoundTrips) {
    const DormantTrack full{MediaPlayerKind::otherPlayer,
                            "Tone",
                            "Generator",
                            "file:///tmp/cover.png",
                            Date{kSecondsFrom1970To2001 + 800000000.25},
                            "mpv"};
    // The raw object is checked beside the round trip, because a renamed key would still
    // round-trip while no longer reading stored data. The other player is stored as appleMusic,
    // and the time counts seconds from 2001, not from 1970 as Date does.
    const auto object = nlohmann::json::parse(full.toJson());
    EXPECT_EQ(object.at("player"), "appleMusic");
    EXPECT_EQ(object.at("title"), "Tone");
    EXPECT_EQ(object.at("artist"), "Generator");
    EXPECT_EQ(object.at("artworkURL"), "file:///tmp/cover.png");
    EXPECT_DOUBLE_EQ(object.at("since").get<double>(), 800000000.25);
    EXPECT_EQ(object.at("desktopEntry"), "mpv");
    EXPECT_EQ(DormantTrack::fromJson(full.toJson()), full);

    // Without artwork or desktop entry the keys are left out and read back as absent.
    const DormantTrack bare{MediaPlayerKind::spotify, "Song", "Band", std::nullopt, Date{1700000000}, std::nullopt};
    const auto bareObject = nlohmann::json::parse(bare.toJson());
    EXPECT_FALSE(bareObject.contains("artworkURL"));
    EXPECT_FALSE(bareObject.contains("desktopEntry"));
    EXPECT_EQ(DormantTrack::fromJson(bare.toJson()), bare);
}

TEST(DormantTrackTest, ReadingRejectsBrokenValuesAndIgnoresUnknownKeys) {
    // An unknown key is skipped, and a null artwork address reads like a missing one.
    const auto read = DormantTrack::fromJson(
        R"({"player":"spotify","title":"A","artist":"B","since":10.5,"volume":3,"artworkURL":null})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->since, Date{kSecondsFrom1970To2001 + 10.5});
    EXPECT_FALSE(read->artworkURL);
    // A missing required key, a wrong value type, an unknown player or a top level that is not an
    // object rejects the whole track; no partly filled one comes back.
    const char* broken[] = {
        "",
        "[]",
        R"({"player":"vlc","title":"A","artist":"B","since":1})",
        R"({"player":"spotify","artist":"B","since":1})",
        R"({"player":"spotify","title":"A","artist":"B","since":"yesterday"})",
        R"({"player":"spotify","title":7,"artist":"B","since":1})",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DormantTrack::fromJson(text));
    }
}

// The day is a strict limit: at exactly 86400 s the track is no longer fresh. A negative age still
// counts as fresh.
TEST(DormantTrackTest, OnlyATrackYoungerThanADayIsFresh) {
    const Date stopped{1700000000};
    const DormantTrack track{MediaPlayerKind::spotify, "A", "B", std::nullopt, stopped, std::nullopt};
    EXPECT_TRUE(track.isFreshAt(stopped.addingSeconds(23 * 3600)));
    EXPECT_FALSE(track.isFreshAt(stopped.addingSeconds(25 * 3600)));
    EXPECT_FALSE(track.isFreshAt(stopped.addingSeconds(86400)));
    EXPECT_TRUE(track.isFreshAt(stopped.addingSeconds(-3600)));  // a clock set back
}

}  // namespace
}  // namespace corvane
