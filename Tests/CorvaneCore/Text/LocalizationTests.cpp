#include "Text/Localization.hpp"
#include "Support/TestEnvironment.hpp"

#include <gtest/gtest.h>

using namespace corvane;

class LocalizationTest : public corvane::test::IsolatedTest {
protected:
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(LocalizationTest, SpanishFromLanguageEvenWithoutAGeneratedLocale) {
    home.setEnv("LC_ALL", std::nullopt);
    home.setEnv("LC_MESSAGES", std::nullopt);
    home.setEnv("LANG", "xx_YY.UTF-8");  // a locale that is not generated: setlocale gives C
    home.setEnv("LANGUAGE", "es");
    l10n::setUp();
    EXPECT_EQ(l10n::tr("Quit"), "Salir");
    EXPECT_EQ(l10n::currentLanguage(), "es");
}

TEST_F(LocalizationTest, ChosenLanguageWinsAndUnknownKeysStayEnglish) {
    l10n::setUp("es");
    EXPECT_EQ(l10n::tr("Settings…"), "Ajustes…");
    EXPECT_EQ(l10n::tr("A text nobody translated"), "A text nobody translated");
    l10n::setUp("en");
    EXPECT_EQ(l10n::tr("Quit"), "Quit");
    EXPECT_EQ(l10n::currentLanguage(), "en");
}

TEST(LocalizationFormat, FillsPlaceholdersInOrderAndByPosition) {
    struct Case {
        const char* pattern;
        std::vector<l10n::Arg> args;
        const char* expected;
    } cases[] = {
        {"%@ asks to run %@", {std::string("Claude"), std::string("ls")}, "Claude asks to run ls"},
        {"%lld more after this", {3LL}, "3 more after this"},
        {"%2$@ then %1$@", {std::string("a"), std::string("b")}, "b then a"},
        {"%2$lld of %1$lld", {10LL, 2LL}, "2 of 10"},
        {"100%% sure", {}, "100% sure"},
        {"missing %@", {}, "missing "},
        {"%x stays", {}, "%x stays"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(l10n::format(c.pattern, c.args), c.expected);
    }
}
