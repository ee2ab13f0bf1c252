/*
 * Checks the rules that choose a copy's container, GIF frame times, picture size and encoding
 * presets, using plain values and no media files. Three tests walk tables of inputs and expected
 * results, with SCOPED_TRACE naming the row that failed; the last compares presets and boxes
 * directly. The rows sit on the edges where a rule changes its answer, so a changed limit should
 * show up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorvaneApp/DropWork/Media/MediaCopyRules.hpp"

using namespace corvane;
using namespace corvane::MediaCopyRules;

// Only the last extension counts, so clip.mov.avi is MPEG-4, as is a path with an unknown
// extension or none.
TEST(MediaCopyRulesTest, ContainerFollowsTheExtensionInLowerCase) {
    const struct {
        const char* path;
        Container container;
        const char* muxer;
    } rows[] = {
        {"/t/clip.mov", Container::quickTime, "mov"}, {"/t/clip.MOV", Container::quickTime, "mov"},
        {"/t/clip.m4v", Container::m4v, "ipod"},      {"/t/clip.M4v", Container::m4v, "ipod"},
        {"/t/clip.mp4", Container::mpeg4, "mp4"},     {"/t/clip", Container::mpeg4, "mp4"},
        {"/t/clip.mkv", Container::mpeg4, "mp4"},     {"/t/clip.mov.avi", Container::mpeg4, "mp4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(container(row.path), row.container);
        EXPECT_STREQ(muxer(container(row.path)), row.muxer);
    }
}

TEST(MediaCopyRulesTest, GifFramesAreTenthsOfASecondOverTheFirstTenSeconds) {
    // A tenth that has begun gets its frame: 0.11 seconds give two, at 0 and 0.1, while exactly
    // 0.1 gives one. Rounding noise must not turn 4.2 into 43 frames.
    const struct {
        double seconds;
        size_t frames;
        double last;
    } rows[] = {
        {4.2, 42, 4.1},   {3.0, 30, 2.9}, {12.0, 100, 9.9}, {25.0, 100, 9.9},
        {10.0, 100, 9.9}, {0.05, 1, 0.0}, {0.1, 1, 0.0},    {0.11, 2, 0.1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        const std::vector<double> times = gifFrameTimes(row.seconds);
        // Must stop the test on a mismatch, since front() and back() on an empty vector are
        // undefined.
        ASSERT_EQ(times.size(), row.frames);
        EXPECT_EQ(times.front(), 0.0);
        EXPECT_NEAR(times.back(), row.last, 1e-9);
        // Every time is k × 0.1 exactly, never a running sum.
        for (size_t k = 0; k < times.size(); ++k) EXPECT_EQ(times[k], double(k) * 0.1);
    }
    // NaN compares false with everything, so a bare test for seconds <= 0 would let it through.
    for (const double none : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_TRUE(gifFrameTimes(none).empty()) << none;
}

TEST(MediaCopyRulesTest, PicturesFitInsideTheirBoxWithoutGrowing) {
    // With even set, sides go down to an even number: 1921x1081 scales to about 1279.5x720 and
    // becomes 1278x720. This holds without scaling too, as 641x361 shows. No side falls below 1:
    // 4000x1 scales to a height of 0.12.
    const struct {
        Size size;
        Size box;
        bool even;
        Size fitted;
    } rows[] = {
        {{1280, 720}, {480, 480}, false, {480, 270}},   {{3000, 1500}, {480, 480}, false, {480, 240}},
        {{720, 1280}, {480, 480}, false, {270, 480}},   {{320, 240}, {480, 480}, false, {320, 240}},
        {{1920, 1080}, {1280, 720}, true, {1280, 720}}, {{1921, 1081}, {1280, 720}, true, {1278, 720}},
        {{2000, 999}, {1280, 720}, true, {1280, 638}},  {{641, 361}, {1 << 16, 1 << 16}, true, {640, 360}},
        {{4000, 1}, {480, 480}, false, {480, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.size.width) + "x" + std::to_string(row.size.height));
        EXPECT_EQ(fitInside(row.size, row.box, row.even), row.fitted);
    }
}

TEST(MediaCopyRulesTest, PresetsAndTheSmallerLadder) {
    EXPECT_EQ(highest(), (Preset{18, 192000, {}}));
    EXPECT_EQ(hd720(), (Preset{23, 128000, {1280, 720}}));
    EXPECT_EQ(medium(), (Preset{28, 96000, {}}));
    EXPECT_EQ(smallerLadder(1920), (std::vector<Preset>{hd720(), medium()}));
    // The 720p step is offered only above a width of 1280, so 1281 has it and 1280 does not.
    EXPECT_EQ(smallerLadder(1281), (std::vector<Preset>{hd720(), medium()}));
    EXPECT_EQ(smallerLadder(1280), (std::vector<Preset>{medium()}));
    EXPECT_EQ(smallerLadder(640), (std::vector<Preset>{medium()}));
    // The box turns with the picture. Unturned, it would shrink 1080x1920 to a width of about 405
    // instead of 720.
    EXPECT_EQ(orientedBox({1280, 720}, {1080, 1920}), (Size{720, 1280}));
    EXPECT_EQ(orientedBox({1280, 720}, {1920, 1080}), (Size{1280, 720}));
}
