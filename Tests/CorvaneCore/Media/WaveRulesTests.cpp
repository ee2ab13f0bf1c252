/*
 * Checks two rules fed with band levels: an envelope that turns them into bar heights, and a
 * tracker that says since when there has been silence. The envelope keeps state between calls,
 * scaling each band by its own decaying peak and smoothing the result, so the tests replay long
 * runs of input. The tracker is driven by explicit times, and its silence only shows after four
 * seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Media/MediaQuiet.hpp"
#include "Media/WaveEnvelope.hpp"

namespace corvane {
namespace {

TEST(WaveEnvelope, FirstLoudBandRisesByTheAttackWeight) {
    WaveEnvelope envelope;
    const auto levels = envelope.ingest({1, 0, 0, 0, 0});
    ASSERT_EQ(levels.size(), 5U);
    // A bar starts at the floor 0.12 and moves 65 % of the way to its target of 1: 0.042 + 0.65 =
    // 0.692.
    EXPECT_NEAR(levels[0], 0.12 * 0.35 + 0.65, 1e-12);
    EXPECT_NEAR(levels[0], 0.692, 1e-12);
    for (int i = 1; i < 5; ++i) EXPECT_DOUBLE_EQ(levels[std::size_t(i)], 0.12);
    EXPECT_DOUBLE_EQ(envelope.peaks[0], 1);
    for (int i = 1; i < 5; ++i) EXPECT_DOUBLE_EQ(envelope.peaks[std::size_t(i)], 0.005);
}

TEST(WaveEnvelope, BadAndMissingValuesCountAsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    WaveEnvelope bad;
    WaveEnvelope zero;
    bad.ingest({-1, inf, nan});
    zero.ingest({0, 0, 0, 0, 0});
    // Whole envelopes are compared, so a NaN kept in any level or peak would fail here, since NaN
    // never equals itself. The two bands left out count as zero too, and a sixth value is ignored.
    EXPECT_EQ(bad, zero);
    WaveEnvelope extra;
    extra.ingest({0, 0, 0, 0, 0, 7});
    EXPECT_EQ(extra, zero);
}

TEST(WaveEnvelope, SilenceFallsByTheReleaseWeightAndNeverBelowTheFloor) {
    WaveEnvelope envelope;
    envelope.ingest({1, 1, 1, 1, 1});
    double expected = envelope.levels[0];
    for (int call = 0; call < 200; ++call) {
        const auto levels = envelope.ingest({0, 0, 0, 0, 0});
        // Falling is slower than rising: 18 % of the gap to the floor a call, so 0.692 becomes
        // 0.589 and then nears 0.12 without crossing it.
        expected = std::max(0.12, expected * 0.82 + 0.12 * 0.18);
        EXPECT_NEAR(levels[0], expected, 1e-12);
        EXPECT_GE(levels[0], 0.12);
    }
    EXPECT_NEAR(envelope.levels[0], 0.12, 1e-9);
    // The peak fell back to its floor.
    EXPECT_DOUBLE_EQ(envelope.peaks[0], 0.005);
}

TEST(WaveEnvelope, SteadyBandClimbsToFullAndQuietMusicFillsTheBarsAgain) {
    WaveEnvelope envelope;
    for (int call = 0; call < 60; ++call) envelope.ingest({5, 5, 5, 5, 5});
    EXPECT_NEAR(envelope.levels[2], 1, 1e-6);
    // A quieter passage is measured against a peak that falls by 3 % a call.
    for (int call = 0; call < 200; ++call) envelope.ingest({0.5, 0.5, 0.5, 0.5, 0.5});
    EXPECT_DOUBLE_EQ(envelope.peaks[2], 0.5);
    EXPECT_NEAR(envelope.levels[2], 1, 1e-6);
}

const Date kNoon{1'800'000'000};

TEST(MediaQuiet, NewRecordIsSilentFromItsOpening) {
    MediaQuiet quiet(kNoon, std::nullopt);
    EXPECT_EQ(quiet.since, kNoon);
    EXPECT_FALSE(quiet.silentSince(kNoon.addingSeconds(3.9)));
    // The answer is the start of the silence, not the moment it became long enough.
    EXPECT_EQ(quiet.silentSince(kNoon.addingSeconds(4)), kNoon);
    EXPECT_DOUBLE_EQ(*quiet.quietFor(kNoon.addingSeconds(10)), 10);
}

TEST(MediaQuiet, SoundClearsAndSilenceStartsAgain) {
    MediaQuiet quiet(kNoon, std::nullopt);
    quiet.hear({0, 0.2, 0, 0, 0}, kNoon.addingSeconds(1));
    EXPECT_FALSE(quiet.since);
    EXPECT_FALSE(quiet.quietFor(kNoon.addingSeconds(2)));
    EXPECT_FALSE(quiet.silentSince(kNoon.addingSeconds(60)));
    for (const std::vector<double>& silence :
         {std::vector<double>{}, std::vector<double>{0, 0, 0, 0, 0}, std::vector<double>{-1, 0, 0, 0, 0}}) {
        // Each form of silence (no bands, zeros, a negative band) starts from the same state, in
        // which sound was the last thing heard.
        MediaQuiet again = quiet;
        again.hear(silence, kNoon.addingSeconds(5));
        // A second silent report must not restart the count: silence still dates from second 5 and
        // shows at second 9.
        again.hear(silence, kNoon.addingSeconds(6));
        EXPECT_EQ(again.since, kNoon.addingSeconds(5));
        EXPECT_FALSE(again.silentSince(kNoon.addingSeconds(8.9)));
        EXPECT_EQ(again.silentSince(kNoon.addingSeconds(9)), kNoon.addingSeconds(5));
    }
}

TEST(MediaQuiet, HandedOverSilenceShowsAtOnceButCountsFromTheOpening) {
    const Date earlier = kNoon.addingSeconds(-120);
    MediaQuiet quiet(kNoon, earlier);
    EXPECT_EQ(quiet.since, earlier);
    EXPECT_EQ(quiet.silentSince(kNoon), earlier);
    // The two measures differ on purpose: since goes back 120 s before the opening, yet quietFor
    // gives 30, not 150.
    EXPECT_DOUBLE_EQ(*quiet.quietFor(kNoon.addingSeconds(30)), 30);
    // A silence handed over from after the opening is not taken.
    MediaQuiet later(kNoon, kNoon.addingSeconds(5));
    EXPECT_EQ(later.since, kNoon);
}

}  // namespace
}  // namespace corvane
