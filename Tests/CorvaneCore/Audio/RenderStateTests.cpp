/*
 * Checks the audio callback's state: render scales and clips samples into the output buffers,
 * noteRead measures samples that the server has already scaled, and both update counters that
 * shape prints as one line of text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Audio/AppMix.hpp"

namespace corvane {
namespace {

TEST(RenderState, ScalesClipsAndZeroes) {
    struct Case {
        float multiplier, sample, expected;
    } cases[] = {{0.5f, 1.6f, 0.8f}, {1.0f, 1.3f, 1.0f}, {0.0f, 0.7f, 0.0f}, {1.0f, -1.4f, -1.0f}};
    for (const auto& c : cases) {
        RenderState state(c.multiplier);
        // Buffers are given with sizes in bytes, so 8 is two floats and 16 is four. The outputs
        // start with non-zero values, so samples that render left untouched would be noticed.
        std::vector<float> in{c.sample, c.sample}, out{9, 9, 9, 9};
        std::vector<float> extra{5, 5};
        state.render({{in.data(), 8}}, {{out.data(), 16}, {extra.data(), 8}});
        EXPECT_FLOAT_EQ(out[0], c.expected);
        EXPECT_FLOAT_EQ(out[1], c.expected);
        EXPECT_EQ(out[2], 0.0f) << "the tail past the input is zeroed";
        EXPECT_EQ(out[3], 0.0f);
        EXPECT_EQ(extra[0], 0.0f) << "a buffer beyond the input's count is zeroed";
        EXPECT_EQ(state.callbacks.load(), 1u);
        EXPECT_EQ(state.sourceBuffers.load(), 1u);
        EXPECT_EQ(state.destinationBuffers.load(), 2u);
        EXPECT_EQ(state.sourceBytes.load(), 8u);
        EXPECT_EQ(state.destinationBytes.load(), 16u);
        // The peak is taken after scaling and clipping, without its sign: -1.4 at full volume
        // gives 1.0.
        EXPECT_FLOAT_EQ(state.peak(), std::fabs(c.expected));
    }
}

TEST(RenderState, ReadsOfAHeldStreamAndTheShape) {
    // At half volume the server plays an eighth of the amplitude.
    RenderState state(0.5f);
    // The loudest sample is 0.05 in size. An eighth is 0.5 cubed, so the level before the volume
    // is 0.05 / 0.125 = 0.4, and four floats make the 16 bytes.
    std::vector<float> samples{0.01f, -0.05f, 0.025f, 0.0f};
    state.noteRead(samples.data(), samples.size(), true);
    state.noteRead(samples.data(), samples.size(), true);
    EXPECT_EQ(state.shape(), "in=0.4000 out=0.0500 src=1×16B dst=1×16B calls=2");
    // At volume zero the factor is zero too, so the level can't be found by dividing; it has to
    // read 0.0000 and not NaN. The call count runs on from the earlier reads.
    state.setMultiplier(0.0f);
    std::vector<float> silence(4, 0.0f);
    state.noteRead(silence.data(), silence.size(), false);
    EXPECT_EQ(state.shape(), "in=0.0000 out=0.0000 src=1×16B dst=0×0B calls=3");
}

}  // namespace
}  // namespace corvane
