/*
 * Checks how a waiting time becomes a stage, when the next redraw is due and which sentence is
 * shown. WaitPace holds three thresholds and turns elapsed time into a stage. WaitClockRule gives
 * the delay until the next change, or holds a frozen stage, and WaitWords picks the sentence for a
 * stage. Shifting a threshold of the usual pace therefore affects both the stage and the clock
 * tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SessionRules/WaitPace.hpp"

using namespace corvane;
using Stage = WaitPace::Stage;

namespace {

TEST(WaitPaceTest, StagesOfTheStandardPaceAreInclusiveAtEachThreshold) {
    // A threshold belongs to the stage it opens: 4.999 is still alive, 5 is explained. Comparisons
    // with NaN are false, so it ends up quiet, like a negative time.
    const struct {
        double elapsed;
        Stage stage;
    } cases[] = {
        {-3, Stage::quiet},        {0, Stage::quiet},
        {0.999, Stage::quiet},     {1, Stage::alive},
        {4.999, Stage::alive},     {5, Stage::explained},
        {19.99, Stage::explained}, {20, Stage::stuck},
        {3600, Stage::stuck},      {std::numeric_limits<double>::quiet_NaN(), Stage::quiet},
    };
    for (const auto& c : cases) EXPECT_EQ(WaitPace::usual().stage(c.elapsed), c.stage) << c.elapsed;
    EXPECT_EQ(WaitPace::usual(), (WaitPace{1, 5, 20}));
    EXPECT_NE(WaitPace::usual(), (WaitPace{1, 5, 30}));
    EXPECT_EQ(WaitPace::usual().boundaries(), (std::array<double, 3>{1, 5, 20}));
    // The largest threshold is tested first, so a pace out of order still answers.
    EXPECT_EQ((WaitPace{10, 5, 2}).stage(3), Stage::stuck);
}

TEST(WaitPaceTest, RawValuesBuildStagesInOrder) {
    for (int raw = 0; raw < 4; ++raw) EXPECT_EQ(WaitPace::stageFromRaw(raw), WaitPace::allStages[raw]);
    EXPECT_EQ(WaitPace::stageFromRaw(4), std::nullopt);
    EXPECT_EQ(WaitPace::stageFromRaw(-1), std::nullopt);
    EXPECT_LT(Stage::alive, Stage::stuck);
}

// A digit, sign or symbol in front stays put and ends the search for a letter, as -Retry shows,
// while an accented capital is lowered too. Empty words stay empty, without a lone prefix.
TEST(WaitPaceTest, StillLowersOnlyTheFirstCapital) {
    const struct {
        const char* words;
        const char* still;
    } cases[] = {
        {"", ""},
        {"Adding Files…", "Still adding Files…"},
        {"adding", "Still adding"},
        {"3 files left", "Still 3 files left"},
        {"-Retry", "Still -Retry"},
        {"Ávila", "Still ávila"},
        {"×2", "Still ×2"},
    };
    for (const auto& c : cases) EXPECT_EQ(WaitPace::still(c.words), c.still) << c.words;
}

TEST(WaitClockTest, FiresOnlyAtBoundariesAndNeverWhenFrozen) {
    const WaitClockRule clock;
    // The result is a delay, not a moment: at 7 the next boundary is 20, so 13 remains. From the
    // last boundary on there is nothing left to wait for.
    const struct {
        double elapsed;
        std::optional<double> next;
        Stage stage;
    } cases[] = {
        {0, 1.0, Stage::quiet},      {0.5, 0.5, Stage::quiet},         {1, 4.0, Stage::alive},
        {7, 13.0, Stage::explained}, {20, std::nullopt, Stage::stuck}, {90, std::nullopt, Stage::stuck},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clock.nextRedraw(c.elapsed), c.next) << c.elapsed;
        EXPECT_EQ(clock.stage(c.elapsed), c.stage) << c.elapsed;
    }
    // Frozen: the override's stage at every moment, and no redraw at all.
    for (const auto& [frozen, stage] : {std::pair{2.0, Stage::alive}, std::pair{30.0, Stage::stuck}}) {
        // 2 lies between 1 and 5 and freezes at alive; 30 is beyond 20 and freezes at stuck.
        const WaitClockRule gallery{WaitPace::usual(), frozen};
        for (const double elapsed : {0.0, 6.0, 100.0}) {
            EXPECT_EQ(gallery.stage(elapsed), stage);
            EXPECT_EQ(gallery.nextRedraw(elapsed), std::nullopt);
        }
    }
}

}  // namespace

namespace {

TEST(WaitWordsTest, SentenceOfEachStage) {
    const WaitWords later = WaitWords::standard("Adding files…");
    const WaitWords early = WaitWords::standard("Adding files…", true);
    const WaitWords named = WaitWords::standard("Adding files…", true, std::string("Nearly there"));
    using O = std::optional<std::string>;
    // Starting early uses up the plain words at quiet and alive, so explained needs new ones: the
    // still form, or the given sentence when there is one.
    const struct {
        const WaitWords* words;
        Stage stage;
        O sentence;
    } cases[] = {
        {&later, Stage::quiet, std::nullopt},
        {&later, Stage::alive, std::nullopt},
        {&later, Stage::explained, O("Adding files…")},
        {&later, Stage::stuck, O("This is taking longer than usual.")},
        {&early, Stage::quiet, O("Adding files…")},
        {&early, Stage::alive, O("Adding files…")},
        {&early, Stage::explained, O("Still adding files…")},
        {&early, Stage::stuck, O("This is taking longer than usual.")},
        {&named, Stage::explained, O("Nearly there")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.words->sentence(c.stage), c.sentence) << static_cast<int>(c.stage) << c.words->wordsFromStart;
    // Ellipses are cut from both ends, however many there are, and kept in the middle.
    EXPECT_EQ(WaitWords::spoken("…Adding files……"), "Adding files");
    EXPECT_EQ(WaitWords::spoken("……"), "");
    EXPECT_EQ(WaitWords::spoken("a…b"), "a…b");
}

}  // namespace
