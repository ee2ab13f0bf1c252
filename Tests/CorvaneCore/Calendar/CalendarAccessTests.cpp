/*
 * Checks how a calendar permission status becomes something to show. A raw number turns into an
 * authorization. The authorizations before and after a request, with the seconds it took, turn
 * into an outcome. The current status and an optional outcome then pick a card or no card, while
 * the outcome and a flag pick a short note. Most checks are table rows with boundary values, so a
 * moved threshold or a changed order of rules fails at a named row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Calendar/CalendarAccess.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using A = CalendarAuthorization;
using O = CalendarAccessOutcome;
using Remedy = CalendarAccessCard::Remedy;

namespace {

class CalendarAccessTest : public ::testing::Test {
protected:
    // Cards, buttons and notes are compared with English text, so the language has to be set
    // before each test body runs.
    void SetUp() override { l10n::setUp("en"); }
};

TEST_F(CalendarAccessTest, RawStatusesConvertCaseByCase) {
    EXPECT_EQ(calendarAuthorization(0), A::notDetermined);
    EXPECT_EQ(calendarAuthorization(1), A::restricted);
    EXPECT_EQ(calendarAuthorization(2), A::denied);
    EXPECT_EQ(calendarAuthorization(3), A::fullAccess);
    EXPECT_EQ(calendarAuthorization(4), A::writeOnly);
    // 5 lies just above the known range and -1 just below it. Both must land on other, not on a
    // neighbouring status.
    EXPECT_EQ(calendarAuthorization(5), A::other);
    EXPECT_EQ(calendarAuthorization(-1), A::other);
}

TEST_F(CalendarAccessTest, DiagnosisFollowsTheFirstMatchingRow) {
    struct Case {
        A before, after;
        double elapsed;
        O expected;
    };
    // Every ordered comparison with NaN is false, so an unusable duration must not count as a
    // quick answer. The row that uses it expects declined, the same as a slow refusal.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Full access afterwards means granted whatever came before. For denied, the status before
    // decides first: only from notDetermined does time matter, with 0.499 s giving
    // promptSuppressed and 0.5 s already declined. From denied or other it is a standing denial,
    // at 0.01 s as at 30 s.
    const Case cases[] = {
        {A::notDetermined, A::denied, 0.499, O::promptSuppressed},
        {A::notDetermined, A::denied, 0.5, O::declined},
        {A::notDetermined, A::denied, nan, O::declined},
        {A::denied, A::denied, 0.01, O::standingDenial},
        {A::denied, A::denied, 30, O::standingDenial},
        {A::other, A::denied, 0.1, O::standingDenial},
        {A::denied, A::fullAccess, 0.1, O::granted},
        {A::notDetermined, A::fullAccess, 1.84, O::granted},
        {A::fullAccess, A::restricted, 1, O::standingDenial},
        {A::notDetermined, A::writeOnly, 1, O::inconclusive},
        {A::notDetermined, A::notDetermined, 1, O::inconclusive},
        {A::notDetermined, A::other, 1, O::inconclusive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.before) << "→" << int(c.after) << " in " << c.elapsed);
        EXPECT_EQ(CalendarAccessDiagnosis::outcome(c.before, c.after, c.elapsed), c.expected);
    }
}

// promptSuppressed is not fixable there, although the diagnosis gives it for a status that ended
// as denied.
TEST_F(CalendarAccessTest, OnlyRefusalsAreFixableInTheSettings) {
    EXPECT_TRUE(isFixableInSystemSettings(O::declined));
    EXPECT_TRUE(isFixableInSystemSettings(O::standingDenial));
    EXPECT_FALSE(isFixableInSystemSettings(O::granted));
    EXPECT_FALSE(isFixableInSystemSettings(O::promptSuppressed));
    EXPECT_FALSE(isFixableInSystemSettings(O::inconclusive));
}

TEST_F(CalendarAccessTest, CardTable) {
    struct Case {
        A status;
        std::optional<O> outcome;
        std::optional<CalendarAccessCard> expected;
    };
    // Each expected card is a sentence, a remedy and a flag. The flag is false for the invitation
    // alone, so equality also catches a card with the right words and the wrong flag.
    const CalendarAccessCard invitation{CalendarAccessCard::invitation(), Remedy::ask, false};
    const CalendarAccessCard refused{CalendarAccessCard::refused(), Remedy::openSystemSettings, true};
    const CalendarAccessCard managed{CalendarAccessCard::managed(), Remedy::nothing, true};
    const CalendarAccessCard addOnly{CalendarAccessCard::addOnly(), Remedy::openSystemSettings, true};
    const CalendarAccessCard suppressed{CalendarAccessCard::suppressed(), Remedy::nothing, true};
    const CalendarAccessCard couldNotAsk{CalendarAccessCard::couldNotAsk(), Remedy::tryAgain, true};
    // Full access gives no card, even after a failed request. Restricted and writeOnly keep their
    // own cards whatever the outcome. For the other statuses promptSuppressed and inconclusive
    // choose the card. Without them denied is refused, while notDetermined and other fall back to
    // the invitation, even after granted or standingDenial.
    const Case cases[] = {
        {A::fullAccess, std::nullopt, std::nullopt},
        {A::fullAccess, O::promptSuppressed, std::nullopt},
        {A::fullAccess, O::inconclusive, std::nullopt},
        {A::restricted, O::inconclusive, managed},
        {A::writeOnly, O::promptSuppressed, addOnly},
        {A::denied, std::nullopt, refused},
        {A::denied, O::declined, refused},
        {A::denied, O::promptSuppressed, suppressed},
        {A::notDetermined, std::nullopt, invitation},
        {A::other, O::granted, invitation},
        {A::notDetermined, O::standingDenial, invitation},
        {A::other, O::promptSuppressed, suppressed},
        {A::notDetermined, O::inconclusive, couldNotAsk},
        {A::denied, O::inconclusive, couldNotAsk},
    };
    for (const auto& c : cases) {
        // In the trace, -1 stands for a row without an outcome.
        SCOPED_TRACE(testing::Message() << int(c.status) << " after " << (c.outcome ? int(*c.outcome) : -1));
        EXPECT_EQ(CalendarAccessCard::card(c.status, c.outcome), c.expected);
    }
    EXPECT_EQ(invitation.sentence, "See your next meetings here, with one-click join for Zoom, Meet and Teams links.");
}

TEST_F(CalendarAccessTest, RemedyButtonsAndNotes) {
    EXPECT_EQ(CalendarAccessCard::button(Remedy::ask), "Grant Calendar Access");
    EXPECT_EQ(CalendarAccessCard::button(Remedy::tryAgain), "Try again");
    EXPECT_EQ(CalendarAccessCard::button(Remedy::openSystemSettings), "Open Settings");
    EXPECT_EQ(CalendarAccessCard::button(Remedy::nothing), std::nullopt);

    // The flag matters for inconclusive: false gives no note, true gives the advice to try again.
    // Refusals are noted even when it is false.
    EXPECT_EQ(calendarAccessNote(O::granted, true), std::nullopt);
    EXPECT_EQ(calendarAccessNote(O::inconclusive, false), std::nullopt);
    EXPECT_EQ(calendarAccessNote(O::inconclusive, true),
              "Calendar access couldn't be asked for. Try again in a moment.");
    EXPECT_EQ(calendarAccessNote(O::standingDenial, false),
              "Calendar access is turned off for Corvane. Turn it on in Settings.");
    EXPECT_EQ(calendarAccessNote(O::declined, false), "Calendar access is turned off. Turn it on in Settings.");
    // The note must be the card's own sentence, so the two texts cannot drift apart.
    EXPECT_EQ(calendarAccessNote(O::promptSuppressed, false), CalendarAccessCard::suppressed());
}

}  // namespace
