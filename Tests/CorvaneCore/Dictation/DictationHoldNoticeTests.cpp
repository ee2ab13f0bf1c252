/*
 * Pins the notices shown around hold-to-talk dictation: their wording, icon, tone, fix and closing
 * time, and the rules that pick one from a readiness blocker or from the outcome of a delivery.
 * The expected texts are mostly English, so the fixture chooses the language before each of its
 * tests. The last test stands apart and covers how a nearly silent capture is classified.
 */
#include <gtest/gtest.h>

#include "Dictation/DictationHoldNotice.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using N = DictationHoldNotice;
using P = N::Plain;
using T = N::Tone;
using F = N::Fix;

namespace {

class DictationHoldNoticeTest : public ::testing::Test {
protected:
    // sentence() takes no language argument and follows whatever was set up last, so each test
    // chooses English again instead of relying on the one before it.
    void SetUp() override { l10n::setUp("en"); }
};

}  // namespace

TEST_F(DictationHoldNoticeTest, EveryNotice) {
    struct Case {
        N notice;
        const char* sentence;
        const char* icon;
        T tone;
        std::optional<F> fix;
        // Empty means the notice has no closing time of its own. In this table each notice with a
        // fix has 10, and those without one have 4, except the two SecureInput rows, which have
        // none.
        std::optional<double> closesAfter;
    } cases[] = {
        {{N::NoSpeechModel{"fr_FR"}},
         "Dictation isn't available in French (France) on this computer yet. Choose another language to dictate in.",
         "globe",
         T::problem,
         F::chooseLanguage,
         10},
        {{N::MicrophoneAllowed{"Right Ctrl"}},
         "Microphone allowed. Hold Right Ctrl again to dictate.",
         "mic",
         T::note,
         std::nullopt,
         4},
        {{N::NothingCaught{"Fn"}}, "Didn't catch anything. Hold Fn and try again.", "ear", T::note, std::nullopt, 4},
        {{N::SecureInput{"Terminal"}},
         "Terminal is keeping your typing private, so the island waits a second before it opens.",
         "lock",
         T::note,
         std::nullopt,
         std::nullopt},
        {{N::SecureInput{std::nullopt}},
         "Another app is keeping your typing private, so the island waits a second before it opens.",
         "lock",
         T::note,
         std::nullopt,
         std::nullopt},
        {{P::microphoneDenied},
         "Corvane can't use the microphone.",
         "mic.slash",
         T::problem,
         F::openMicrophoneSettings,
         10},
        {{P::notBundled},
         "Dictation only works in the installed Corvane app.",
         "shippingbox",
         T::problem,
         std::nullopt,
         4},
        {{P::microphoneFailedToStart},
         "The microphone couldn't start. Try again in a moment.",
         "mic.badge.xmark",
         T::problem,
         F::chooseInput,
         10},
        {{P::noMicrophone},
         "No microphone is connected. Connect one or choose another input.",
         "mic.slash",
         T::problem,
         F::chooseInput,
         10},
        {{P::copiedNowhereToType},
         "There was nowhere to type, so your words are on the clipboard.",
         "doc.on.clipboard",
         T::note,
         std::nullopt,
         4},
        {{P::copiedCantTypeYet},
         "Corvane isn't allowed to type yet, so your words are on the clipboard.",
         "keyboard",
         T::problem,
         F::letCorvaneType,
         10},
        {{P::copiedAfterKeyOrClick},
         "You pressed a key or clicked while talking, so your words are on the clipboard.",
         "doc.on.clipboard",
         T::note,
         std::nullopt,
         4},
        {{P::reachedLimit},
         "Dictation stops at two minutes. Everything before that was typed.",
         "timer",
         T::note,
         std::nullopt,
         4},
        {{P::tidyingFailed},
         "Tidying up didn't work, so your words were typed as you said them.",
         "wand.and.stars",
         T::note,
         std::nullopt,
         4},
    };
    // Nine plain notices plus five rows with a payload, SecureInput appearing both with and
    // without an app name. The number catches a row that gets lost, but a new notice doesn't trip
    // it: add its row and raise the count together.
    EXPECT_EQ(std::size(cases), 14u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(c.notice.sentence(), c.sentence);
        EXPECT_EQ(c.notice.icon(), c.icon);
        EXPECT_EQ(c.notice.tone(), c.tone);
        EXPECT_EQ(c.notice.fix(), c.fix);
        EXPECT_EQ(c.notice.closesAfter(), c.closesAfter);
    }
}

TEST_F(DictationHoldNoticeTest, FixButtons) {
    // This fix has no button text although the microphoneDenied notice names it, so a caller must
    // handle a fix without a button.
    EXPECT_EQ(N::button(F::openMicrophoneSettings), std::nullopt);
    EXPECT_EQ(N::button(F::chooseInput), "Choose input…");
    EXPECT_EQ(N::button(F::chooseLanguage), "Choose language…");
    EXPECT_EQ(N::button(F::letCorvaneType), "Let Corvane type");
}

// An empty or unknown identifier falls back to a phrase that still fits into a sentence. Hyphen
// and underscore are both accepted, and the part after @ leaves no trace in the name. The second
// argument picks the language of the name, so de_DE is German in one row and alemán in another.
TEST_F(DictationHoldNoticeTest, LanguageNames) {
    struct Case {
        const char* identifier;
        const char* display;
        const char* expected;
    } cases[] = {
        {"", "en", "your language"},          {"xx", "en", "your language"},
        {"de_DE", "en", "German (Germany)"},  {"en-US@calendar=gregorian", "en", "English (United States)"},
        {"de_DE", "es", "alemán (Alemania)"}, {"en_US", "es", "inglés (Estados Unidos)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(N::languageName(c.identifier, c.display), c.expected);
    }
}

TEST_F(DictationHoldNoticeTest, SpanishSentences) {
    l10n::setUp("es");
    EXPECT_EQ(N::languageName("", "es"), "tu idioma");
    // Compares with the English text instead of a Spanish one, so it shows that the sentence
    // follows the language without tying the test to a translation.
    EXPECT_NE(N{P::reachedLimit}.sentence(), "Dictation stops at two minutes. Everything before that was typed.");
    // Puts English back for tests that don't use this fixture. The EXPECT macros above don't leave
    // the function when they fail, so this line is still reached.
    l10n::setUp("en");
}

// Two blockers give no notice at all: dictation that is switched off and a microphone question
// that is still open. For a missing speech model, the locale is carried over into the notice.
TEST_F(DictationHoldNoticeTest, FromBlocker) {
    using R = DictationReadiness;
    EXPECT_EQ(N::from({R::Disabled{}}), std::nullopt);
    EXPECT_EQ(N::from({R::MicrophoneUndetermined{}}), std::nullopt);
    EXPECT_EQ(N::from({R::MicrophoneDenied{}}), N{P::microphoneDenied});
    EXPECT_EQ(N::from({R::NotBundled{}}), N{P::notBundled});
    EXPECT_EQ(N::from({R::NoSpeechModel{"ja_JP"}}), N{N::NoSpeechModel{"ja_JP"}});
}

// Only one notice can be shown, so the flags have an order: copied comes first, then limit, then
// tidying. keyOrClick only chooses the wording of a copy; with nothing copied it changes nothing,
// as the third and fifth rows show.
TEST_F(DictationHoldNoticeTest, AfterDelivery) {
    struct Case {
        bool copied, keyOrClick, limit, tidying;
        std::optional<N> expected;
    } cases[] = {
        {true, true, true, true, N{P::copiedAfterKeyOrClick}},
        {true, false, true, true, N{P::copiedNowhereToType}},
        {false, true, true, true, N{P::reachedLimit}},
        {false, false, false, true, N{P::tidyingFailed}},
        {false, true, false, false, std::nullopt},
        {false, false, false, false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(N::afterDelivery(c.copied, c.keyOrClick, c.limit, c.tidying), c.expected);
}

// Two notices of the same kind with different payloads must differ. Without that, the FromBlocker
// test couldn't notice a wrong locale.
TEST_F(DictationHoldNoticeTest, NoticesCompareTheirPayloads) {
    EXPECT_NE((N{N::NothingCaught{"Fn"}}), (N{N::NothingCaught{"Right Ctrl"}}));
    EXPECT_EQ((N{N::NothingCaught{"Fn"}}), (N{N::NothingCaught{"Fn"}}));
}

TEST(SilentCapture, Diagnose) {
    struct Case {
        float peak;
        double listened;
        std::optional<SilentCapture> expected;
    } cases[] = {
        {0.0009f, 0.99, SilentCapture::tooShort},
        {0.0009f, 1.0, SilentCapture::inputProducedNothing},
        {0.001f, 5, std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), 5, std::nullopt},
        {0, 0, SilentCapture::tooShort},
    };
    for (const auto& c : cases) EXPECT_EQ(silentCapture::diagnose(c.peak, c.listened), c.expected);
}
