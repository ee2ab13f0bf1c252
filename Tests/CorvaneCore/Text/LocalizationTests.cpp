/*
 * Checks the translation lookups against the real Spanish catalogue: plain texts, texts with a
 * context, counted texts, and the filling of placeholders. l10n::setUp selects the language for
 * the whole process, so each lookup answers for the latest call, and the fixture returns to
 * English after each test. The tests of format need no language and do without the fixture.
 */
#include <gtest/gtest.h>
#include <libintl.h>

#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

class LocalizationTest : public corvane::test::IsolatedTest {
protected:
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(LocalizationTest, SpanishFromLanguageEvenWithoutAGeneratedLocale) {
    // LC_ALL and LC_MESSAGES outrank LANG, so both must be unset for the locale below to be the
    // one tried.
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

TEST_F(LocalizationTest, OneEnglishWordTakesTheMeaningOfItsPlace) {
    l10n::setUp("es");
    // The shelf's action and the island's state are both "Open" in English.
    EXPECT_EQ(l10n::tr("Open"), "Abrir");
    EXPECT_EQ(l10n::trIn("island state", "Open"), "Abierta");
    EXPECT_EQ(l10n::trIn("island state", "Closed"), "Cerrada");
    // An unknown context falls back to the English text, not to the translation without context,
    // which would be Abrir.
    EXPECT_EQ(l10n::trIn("a place with no texts", "Open"), "Open");
    EXPECT_EQ(l10n::trIn("island state", ""), "");
    l10n::setUp("en");
    EXPECT_EQ(l10n::trIn("island state", "Open"), "Open");
}

TEST_F(LocalizationTest, CountedTextsTakeTheFormOfTheirCount) {
    struct Case {
        const char* language;
        long long count;
        const char* days;
        const char* tasks;
    } cases[] = {
        {"en", 0, "0 days ago", "Waiting 0 background tasks"},
        {"en", 1, "1 day ago", "Waiting on a background task"},
        {"en", 2, "2 days ago", "Waiting 2 background tasks"},
        {"es", 0, "hace 0 días", "Esperando 0 tareas en segundo plano"},
        {"es", 1, "hace 1 día", "Esperando una tarea en segundo plano"},
        {"es", 2, "hace 2 días", "Esperando 2 tareas en segundo plano"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
        l10n::setUp(c.language);
        // The count picks the form and also fills %lld. Zero takes the plural in both languages.
        EXPECT_EQ(l10n::trPlural("%lld day ago", "%lld days ago", c.count), c.days);
        // The singular here has no placeholder, so the count 1 selects it without appearing in the
        // text.
        EXPECT_EQ(l10n::trPlural("Waiting on a background task", "Waiting %lld background tasks", c.count), c.tasks);
    }
}

TEST_F(LocalizationTest, CountedTextsWithOtherArgumentsAndWithoutATranslation) {
    l10n::setUp("es");
    // The arguments are the name, the number and the first question. The singular form names
    // positions 1 and 3 and so skips the number; the plural takes all three in order.
    const std::vector<l10n::Arg> args{std::string("Codex"), 3LL, std::string("A?")};
    EXPECT_EQ(l10n::trPlural("%1$@ asks: %3$@", "%@ asks %lld questions, starting with: %@", 1, args),
              "Codex pregunta: A?");
    EXPECT_EQ(l10n::trPlural("%1$@ asks: %3$@", "%@ asks %lld questions, starting with: %@", 3, args),
              "Codex hace 3 preguntas, empezando por: A?");
    // A counted text nobody translated keeps the English form for its count.
    EXPECT_EQ(l10n::trPlural("%lld untranslated thing", "%lld untranslated things", 1), "1 untranslated thing");
    EXPECT_EQ(l10n::trPlural("%lld untranslated thing", "%lld untranslated things", 0), "0 untranslated things");
    // Only 1 is singular in English, so -1 takes the plural.
    EXPECT_EQ(l10n::trPlural("%lld untranslated thing", "%lld untranslated things", -1), "-1 untranslated things");
}

TEST_F(LocalizationTest, SpanishCatalogueDeclaresItsPluralForms) {
    l10n::setUp("es");
    // The fragments are merged under one header; it must be the one that states the plural rule,
    // not another fragment's bare one.
    const char* merged = ::dgettext("corvane", "");
    // gettext keeps a catalogue's header under the empty msgid. With no catalogue loaded it hands
    // back the empty msgid itself, which is not null, so it is the search below that notices.
    ASSERT_NE(merged, nullptr);
    EXPECT_NE(std::string(merged).find("Plural-Forms: nplurals=2; plural=(n != 1);"), std::string::npos) << merged;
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
        // A placeholder without an argument becomes empty, %% becomes a single percent sign, and
        // an unknown one such as %x is left as written.
        EXPECT_EQ(l10n::format(c.pattern, c.args), c.expected);
    }
}
