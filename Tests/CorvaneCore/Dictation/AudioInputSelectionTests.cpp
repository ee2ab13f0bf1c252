/*
 * Checks how a preferred microphone is matched against the available devices, how a peak becomes a
 * level and a mirrored row of rings, and when a microphone may be stopped. The inputs are plain
 * values, including the times, so no audio device or clock is involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Dictation/AudioInputSelection.hpp"

using namespace corvane;
namespace S = AudioInputSelection;

TEST(AudioInputSelection, Resolve) {
    const AudioInputDevice usb{"usb-mic", "USB Mic", 1};
    // Shares its identifier with usb but differs in name, so the duplicates case shows which of
    // the two was picked.
    const AudioInputDevice usbTwin{"usb-mic", "USB Mic (2)", 2};
    const AudioInputDevice built{"built-in", "Built-in", 2};
    struct Case {
        const char* name;
        std::string preferred;
        std::vector<AudioInputDevice> available;
        S::Resolution expected;
    } cases[] = {
        {"no choice", "", {usb}, {S::SystemDefault{}}},
        {"only spaces and tabs", " \t\u00A0\u2003", {usb}, {S::SystemDefault{}}},
        {"found", "usb-mic", {built, usb}, {S::Device{usb}}},
        {"surrounding spaces", "\t usb-mic\u3000", {usb}, {S::Device{usb}}},
        {"first of duplicates", "usb-mic", {usb, usbTwin}, {S::Device{usb}}},
        {"letter case counts", "USB-MIC", {usb}, {S::Unavailable{"USB-MIC"}}},
        {"trimmed when unavailable", "  gone ", {usb}, {S::Unavailable{"gone"}}},
        {"empty list", "usb-mic", {}, {S::Unavailable{"usb-mic"}}},
        {"line breaks are not trimmed", "\nusb-mic", {usb}, {S::Unavailable{"\nusb-mic"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = S::resolve(c.preferred, c.available);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(r.device().has_value(), std::holds_alternative<S::Device>(c.expected.value));
    }
}

// The expected values fit a decibel scale from -50 to -12. A peak of 0.01 is 20 * log10(0.01) =
// -40 dB, which is 10 of 38 steps up; 0.003 falls just below the range and gives 0, while 0.3 lies
// above it and gives 1. Infinity and NaN give 0, not full scale.
TEST(MicLevel, Scale) {
    struct Case {
        float peak;
        double expected;
    } cases[] = {
        {0, 0},
        {-0.5f, 0},
        {std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1.0f, 1},
        {2.0f, 1},
        {0.01f, 10.0 / 38},
        {0.003f, 0},
        {0.3f, 1},
        {0.1f, 30.0 / 38},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak);
        EXPECT_NEAR(MicLevel::scale(c.peak), c.expected, 1e-6);
    }
}

// The newest level sits in the middle and older ones run outward on both sides, so n rings give 2n
// - 1 values. Missing history counts as 0, and levels too old to fit are dropped.
TEST(MicLevel, Ripple) {
    struct Case {
        std::vector<double> recent;
        int rings;
        std::vector<double> expected;
    } cases[] = {
        {{0.5}, 3, {0, 0, 0.5, 0, 0}},
        {{0.1, 0.2, 0.3}, 3, {0.1, 0.2, 0.3, 0.2, 0.1}},
        {{0.1, 0.2, 0.3, 0.4}, 2, {0.3, 0.4, 0.3}},
        {{0.1, 0.7}, 1, {0.7}},
        {{0.1}, 0, {}},
        {{0.1}, -2, {}},
        {{}, 2, {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(MicLevel::ripple(c.recent, c.rings), c.expected);
}

// Unless the flag is true, one second must pass from the first time: 10.999 is too early, 11 is
// enough. A fourth argument replaces that second, so with 2 even 11.5 is too early.
TEST(MicrophoneSettle, MayStop) {
    EXPECT_TRUE(MicrophoneSettle::mayStop(10, true, 10));
    EXPECT_FALSE(MicrophoneSettle::mayStop(10, false, 10.999));
    EXPECT_TRUE(MicrophoneSettle::mayStop(10, false, 11));
    EXPECT_FALSE(MicrophoneSettle::mayStop(10, false, 11.5, 2));
}
