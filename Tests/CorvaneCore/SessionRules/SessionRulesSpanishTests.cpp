/*
 * Runs a sample of the card, age, meta and usage texts under Spanish, to show that translation
 * reaches whole sentences, units and plurals.
 */
#include <gtest/gtest.h>

#include "SessionRules/RuleOffer.hpp"
#include "SessionRules/SessionRowRules.hpp"
#include "SessionRules/WaitPace.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

class SessionRulesSpanish : public corvane::test::IsolatedTest {
protected:
    void SetUp() override { l10n::setUp("es"); }
    // The language is set through a free function, not on an object, so it outlives the test;
    // going back to English keeps later tests in the same process from seeing Spanish.
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(SessionRulesSpanish, CardTexts) {
    EXPECT_EQ(WaitPace::still("Añadiendo archivos"), "Todavía añadiendo archivos");
    EXPECT_EQ(WaitWords::standard("x").stuckWords, "Esto está tardando más de lo normal.");
    AgentSession s;
    s.lastActivity = Date{1000};
    s.turns = 2;
    EXPECT_EQ(SessionRowRules::age(s, Date{1000 + 7 * 60}), "hace 7 min");
    // No start time is set, so the span counts from lastActivity: 3660 seconds are 1h1m.
    EXPECT_EQ(SessionRowRules::meta(s, Date{1000 + 3660}), "1h1m \u00B7 2 respuestas");
    PolicySuggestion suggestion;
    suggestion.ruleText = "Bash(ls)";
    suggestion.count = 2;
    EXPECT_EQ(RuleOffer(suggestion).heading(), "Has permitido esto dos veces");
}

TEST_F(SessionRulesSpanish, UsageTileNotes) {
    EXPECT_EQ(SessionRowRules::usageFigure(std::nullopt, Date{1000}).note, "aún sin datos");
    EXPECT_EQ(SessionRowRules::usageFigure(RateLimitWindow{10, Date{900}}, Date{1000}).note,
              "el límite se ha reiniciado");
}
