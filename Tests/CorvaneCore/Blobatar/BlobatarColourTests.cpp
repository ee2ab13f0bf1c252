/*
 * Checks the colour arithmetic behind generated avatars: conversion between hex values and Oklch,
 * mapping colours that a screen can't show back into range, contrast between two colours, and the
 * palettes built from these steps. A palette comes from a name or from a hue and tone, and holds a
 * head colour and an eye colour as hex text. Exact comparisons are used where the result must be
 * reproducible, and tolerances where only rounding is at stake.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Blobatar/Blobatar.hpp"

namespace corvane {
namespace {

using namespace Blobatar;

// Accepts a hash and six lower-case hex digits. The casts are needed because the cctype functions
// are undefined for negative char values.
bool wellFormed(const std::string& hex) {
    if (hex.size() != 7 || hex[0] != '#') return false;
    for (size_t i = 1; i < hex.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || std::isupper(static_cast<unsigned char>(hex[i])))
            return false;
    return true;
}

// Formats the value without going through Oklch, which gives the round trip something independent
// to be compared with. The mask keeps the text to six digits, so it fits the eight bytes with the
// hash and the terminator.
std::string hexOf(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", value & 0xFFFFFFu);
    return text;
}

TEST(BlobatarColours, EyeColourOfWorkedHeads) {
    // The eye contrasts with the head: dark on this light blue, nearly white on black.
    EXPECT_EQ(eyeColour(0x4A9BFF), "#091018");
    EXPECT_EQ(eyeColour(0x000000), "#fdf2f5");
    // The top byte is ignored.
    EXPECT_EQ(eyeColour(0xFF4A9BFF), "#091018");
}

TEST(BlobatarColours, HexRoundTripsForEveryStepOfEachChannel) {
    // Every value of each channel against a spread of the other two, and a sweep of mixed values.
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t other : {0u, 0x37u, 0x80u, 0xC9u, 0xFFu}) {
            // Puts v into red, green and blue in turn.
            for (uint32_t value : {(v << 16) | (other << 8) | other, (other << 16) | (v << 8) | other,
                                   (other << 16) | (other << 8) | v}) {
                ASSERT_EQ(toHex(fromHex(value)), hexOf(value));
            }
        }
    // The step 4099 is 0x1003, so the low byte moves by 3 and the middle one by 0x10 each time,
    // which mixes the channels without trying all 16 million values.
    for (uint32_t value = 0; value < 0x1000000u; value += 4099) ASSERT_EQ(toHex(fromHex(value)), hexOf(value));
}

TEST(BlobatarColours, GreysHaveNoChromaAndBlackHasHueZero) {
    const Oklch black = fromHex(0);
    EXPECT_EQ(black.l, 0);
    EXPECT_EQ(black.c, 0);
    // Black has no direction in the colour plane, so its hue is fixed at 0 instead of being left
    // to rounding.
    EXPECT_EQ(black.h, 0);
    const Oklch grey = fromHex(0x808080);
    EXPECT_LT(grey.c, 1e-6);
    const Oklch white = fromHex(0xFFFFFF);
    EXPECT_NEAR(white.l, 1.0, 1e-6);
}

TEST(BlobatarColours, OutOfGamutKeepsLightnessAndHue) {
    const Oklch vivid{0.7, 0.4, 140};
    const Linear raw = toLinear(vivid);
    // Makes sure the sample really lies outside the range; otherwise the rest would pass without
    // any mapping.
    EXPECT_TRUE(raw.r < -0.0001 || raw.g > 1.0001 || raw.b < -0.0001);
    const Linear mapped = resolve(vivid);
    for (double v : {mapped.r, mapped.g, mapped.b}) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1);
    }
    // Twelve halvings of the chroma leave the colour within 0.4 / 4096 of the gamut's edge.
    double lo = 0, hi = vivid.c;
    for (int i = 0; i < 12; ++i) {
        const double mid = (lo + hi) * 0.5;
        const Linear c = toLinear({vivid.l, mid, vivid.h});
        const bool inside =
            c.r >= -0.0001 && c.r <= 1.0001 && c.g >= -0.0001 && c.g <= 1.0001 && c.b >= -0.0001 && c.b <= 1.0001;
        (inside ? lo : hi) = mid;
    }
    const Linear expected = toLinear({vivid.l, lo, vivid.h});
    EXPECT_EQ(mapped.r, std::clamp(expected.r, 0.0, 1.0));
    EXPECT_EQ(mapped.g, std::clamp(expected.g, 0.0, 1.0));
    EXPECT_EQ(mapped.b, std::clamp(expected.b, 0.0, 1.0));
}

TEST(BlobatarColours, ContrastIsSymmetricAndBounded) {
    const Oklch black{0, 0, 0}, white{1, 0, 0};
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21, the highest ratio there is.
    EXPECT_NEAR(contrast(black, white), 21.0, 1e-3);
    EXPECT_EQ(contrast(black, white), contrast(white, black));
    EXPECT_EQ(contrast(white, white), 1.0);
}

TEST(BlobatarColours, EnsureContrastWalks) {
    const Oklch head = fromHex(0x4A9BFF);
    // Already enough: unchanged.
    const Oklch dark{0.17, 0.02, head.h};
    EXPECT_EQ(ensureContrast(dark, head, 4.5), dark);
    // Unreachable ratios give white or black with the colour's hue.
    const Oklch mid{0.5, 0.1, 33};
    // A ratio of 25 lies above that maximum of 21, so no lightness can reach it.
    const Oklch far = ensureContrast(mid, {0.5, 0, 0}, 25);
    EXPECT_EQ(far.c, 0);
    EXPECT_EQ(far.h, 33);
    EXPECT_TRUE(far.l == 0 || far.l == 1);
    // A reachable ratio is met, by lightness alone.
    const Oklch walked = ensureContrast({0.6, 0.05, 200}, {0.62, 0.05, 200}, 3);
    EXPECT_GE(contrast(walked, {0.62, 0.05, 200}), 3);
    EXPECT_EQ(walked.c, 0.05);
    EXPECT_EQ(walked.h, 200);
}

TEST(BlobatarColours, PalettesAreWellFormedAndLegible) {
    for (const char* name : {"Ana", "Bo Lind", "", "Person 3", "Zoë"}) {
        SCOPED_TRACE(name);
        const Palette p = palette(name);
        EXPECT_TRUE(wellFormed(p.head)) << p.head;
        EXPECT_TRUE(wellFormed(p.eye)) << p.eye;
        // The same name must give the same palette each time, or an avatar would change between
        // drawings.
        EXPECT_EQ(palette(name), p);
    }
    for (double tone : {0.0, 0.1, 0.3, 0.5, 0.7, 0.9, 0.95, 0.9999, std::numeric_limits<double>::quiet_NaN()})
        for (double hue : {0.0, 90.0, 200.0, 359.0}) {
            const Palette p = palette(hue, tone);
            EXPECT_TRUE(wellFormed(p.head));
            EXPECT_TRUE(wellFormed(p.eye));
        }
    // NaN fails every ordered comparison, so a tone picked by ranges needs a defined result for
    // it: the same palette as tone 0.1.
    EXPECT_EQ(palette(10, std::numeric_limits<double>::quiet_NaN()), palette(10, 0.1));
    for (uint32_t head : {0x4A9BFFu, 0xF5A55Au, 0x3ECF8Eu, 0xF472B6u, 0xA78BFAu, 0x4FC3D9u, 0xF3D9A8u, 0x919CADu})
        EXPECT_TRUE(wellFormed(eyeColour(head)));
}

}  // namespace
}  // namespace corvane
