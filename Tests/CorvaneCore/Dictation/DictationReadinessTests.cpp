/*
 * Covers what keeps dictation from recording and whether the watch on the hold key really gets its
 * events. Readiness turns plain flags into at most one blocker, with typing and key watching
 * reported beside it. The watch check works in two stages: a list of taps is reduced to a health,
 * and that health plus a grant flag names a fault. Blockers and faults end as English sentences,
 * which is why a fixture sets the language.
 */
#include <gtest/gtest.h>

#include "Dictation/DictationReadiness.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using R = DictationReadiness;
using M = MicrophoneAuthorization;
using H = HoldKeyWatchHealth;

namespace {

class DictationReadinessTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
};

}  // namespace

// Each blocked row leaves the later obstacles in place, so the result shows the order of priority:
// disabled, not bundled, microphone, missing model. The first row has all of them against it and
// still reports only Disabled.
TEST_F(DictationReadinessTest, FirstBlockerWins) {
    struct Case {
        const char* name;
        bool enabled, bundled;
        M mic;
        bool model;
        std::optional<R::Blocker> expected;
    } cases[] = {
        {"off and unbundled", false, false, M::denied, false, R::Blocker{R::Disabled{}}},
        {"unbundled", true, false, M::denied, false, R::Blocker{R::NotBundled{}}},
        {"denied before no model", true, true, M::denied, false, R::Blocker{R::MicrophoneDenied{}}},
        {"undetermined", true, true, M::undetermined, false, R::Blocker{R::MicrophoneUndetermined{}}},
        {"no model", true, true, M::granted, false, R::Blocker{R::NoSpeechModel{"de_DE"}}},
        {"ready", true, true, M::granted, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool type : {false, true}) {
            // The last two arguments are opposites in both passes, so mixing them up would fail,
            // and neither may change the blocker or canRecord().
            const auto r = R::evaluate(c.enabled, c.bundled, c.mic, c.model, "de_DE", type, !type);
            EXPECT_EQ(r.blocker, c.expected);
            EXPECT_EQ(r.canRecord(), !c.expected.has_value());
            EXPECT_EQ(r.canType, type);
            EXPECT_EQ(r.canWatchHoldKey, !type);
        }
    }
}

TEST_F(DictationReadinessTest, BlockerMessages) {
    EXPECT_EQ(R::Blocker{R::Disabled{}}.message(), "Dictation is turned off.");
    EXPECT_EQ(R::Blocker{R::MicrophoneUndetermined{}}.message(), "Dictation needs access to your microphone.");
    EXPECT_EQ(R::Blocker{R::MicrophoneDenied{}}.message(),
              "Microphone access was denied — turn it on in Settings › Privacy › Microphone.");
    EXPECT_EQ(R::Blocker{R::NotBundled{}}.message(), "Dictation only works in the installed Corvane app.");
    // An empty locale has no name to show, so the sentence says "your language" instead of leaving
    // a gap.
    EXPECT_EQ(
        R::Blocker{R::NoSpeechModel{""}}.message(),
        "Dictation isn't available in your language on this computer yet. Choose another language to dictate in.");
    EXPECT_EQ(R::Blocker{R::NoSpeechModel{"de_DE"}}.message(),
              "Dictation isn't available in German (Germany) on this computer yet. Choose another language to "
              "dictate in.");
}

// One tap stands for the whole list: enabled beats disabled, then more requested bits win, then
// the earlier tap. Masks are not merged. Of 0b0001, 0b0111 and 0b1011, all enabled, the second
// wins its tie with the third and lacks 0b1000, so the result is Inert even though the taps
// together cover all four bits.
TEST(HoldKeyWatchCheck, Health) {
    // Only these four bits count. An enabled tap with 0b11111 covers them and is Live, while
    // 0b110000 shares none and is treated like having no tap.
    const uint64_t requested = 0b1111;
    struct Case {
        const char* name;
        std::vector<HoldKeyWatchFacts> taps;
        H expected;
    } cases[] = {
        {"no taps", {}, {H::Absent{}}},
        {"mask shares nothing, even enabled", {{true, 0b110000}}, {H::Absent{}}},
        {"enabled, half covered", {{true, 0b0011}}, {H::Inert{true, 0b1100}}},
        {"two disabled, one covering all", {{false, 0b0001}, {false, 0b1111}}, {H::Inert{false, 0}}},
        {"enabled covering all after a disabled one", {{false, 0b1111}, {true, 0b11111}}, {H::Live{}}},
        {"enabled beats disabled with more bits", {{false, 0b1111}, {true, 0b0001}}, {H::Inert{true, 0b1110}}},
        {"more bits among equals", {{true, 0b0001}, {true, 0b0111}, {true, 0b1011}}, {H::Inert{true, 0b1000}}},
        {"disabled covering all", {{false, 0b1111}}, {H::Inert{false, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto h = HoldKeyWatchCheck::health(c.taps, requested);
        EXPECT_EQ(h, c.expected);
        EXPECT_EQ(h.isLive(), std::holds_alternative<H::Live>(c.expected.value));
    }
}

// A live watch has no fault, even with the grant flag false. In the other cases here the flag
// decides: true means the grant exists but doesn't help, false means it is missing.
TEST(HoldKeyWatchCheck, Fault) {
    EXPECT_EQ(HoldKeyWatchCheck::fault({H::Live{}}, false), std::nullopt);
    EXPECT_EQ(HoldKeyWatchCheck::fault({H::Absent{}}, true), HoldKeyFault::grantIsNotWorking);
    EXPECT_EQ(HoldKeyWatchCheck::fault({H::Absent{}}, false), HoldKeyFault::notGranted);
    EXPECT_EQ(HoldKeyWatchCheck::fault({H::Inert{true, 1}}, true), HoldKeyFault::grantIsNotWorking);
}

// The status and the notification body name the user's key, so it is passed in; the title takes
// only the fault and reads the same for any key.
TEST_F(DictationReadinessTest, FaultTexts) {
    EXPECT_EQ(statusMessage(HoldKeyFault::notGranted, "Right Ctrl"),
              "Holding Right Ctrl does nothing — Corvane needs the desktop's keyboard events (XInput 2). Settings › "
              "Permissions has the button.");
    EXPECT_EQ(
        statusMessage(HoldKeyFault::grantIsNotWorking, "Fn"),
        "Holding Fn does nothing, even though the desktop says it is allowed. Settings › Permissions has the fix.");
    EXPECT_EQ(notificationBody(HoldKeyFault::notGranted, "Fn"),
              "Holding Fn won't start dictation until the desktop passes its keyboard events (XInput 2) to Corvane.");
    EXPECT_EQ(notificationTitle(HoldKeyFault::grantIsNotWorking), "Your dictation key isn't reaching Corvane");
}
