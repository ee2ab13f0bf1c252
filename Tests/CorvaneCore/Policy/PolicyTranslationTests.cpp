#include <gtest/gtest.h>

#include "Policy/PolicyParser.hpp"
#include "Policy/PolicyScope.hpp"
#include "Policy/RiskAssessor.hpp"
#include "Policy/RuleGeneralizer.hpp"
#include "PolicyTestSupport.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// The texts this area builds are in the Spanish catalogue, placeholders kept. (The risk floor's
// reasons are looked up once, when its table is built, so they are not switched here.)
class PolicyTranslationTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("es"); }
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(PolicyTranslationTest, SpanishTexts) {
    ASSERT_EQ(l10n::currentLanguage(), "es");
    try {
        PolicyParser::parse("allow:\n  - Bash(");
        ADD_FAILURE() << "parsed";
    } catch (const PolicyParser::ParseError& error) {
        EXPECT_EQ(error.description(), "línea 2: a “Bash(” le falta un paréntesis de cierre.");
    }
    EXPECT_EQ(PolicyScope::everywhere().label(), "En todas partes");
    EXPECT_EQ(RiskAssessor::Risk{"x"}.cardLine(), "Arriesgado: x. Corvane pregunta por esto cada vez.");
    auto candidates = RuleGeneralizer::candidates(test::shellRequest("git commit -m x"));
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].summary, "Solo este comando exacto");
    EXPECT_EQ(candidates[1].summary, "Cualquier comando `git commit`");
    auto paths = RuleGeneralizer::candidates(test::toolRequest("Edit", "/a/src/main.js"));
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].summary, "Solo este archivo");
    EXPECT_EQ(paths[1].summary, "Cualquier archivo en src/");
    EXPECT_EQ(paths[2].summary, "Cualquier archivo .js, en cualquier lugar");
    EXPECT_EQ(RuleGeneralizer::candidates(test::toolRequest("Read")).front().summary, "Cualquier uso de Read");
}

}  // namespace
}  // namespace corvane
