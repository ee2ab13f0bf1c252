/*
 * Settles the app's language from three sources: languages given as arguments come first, then the
 * stored choice, then the desktop's environment variables. The table tests cover the plain mapping
 * from choice and desktop list to a code, while the fixture tests run `apply` and look at the
 * process-wide result. That state outlives a test, so the fixture resets it before and after each
 * one.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Services/LanguageRules/AppLanguage.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

TEST(AppLanguageTable, RawValuesAndStoredChoices) {
    EXPECT_EQ(AppLanguages::allCases.size(), 3u);
    EXPECT_EQ(AppLanguages::defaultsKey, "app.language");
    // Stored text is matched exactly: an absent, unknown, empty or differently capitalized value
    // counts as automatic.
    struct Case {
        std::optional<std::string> stored;
        AppLanguage expected;
    } cases[] = {
        {std::nullopt, AppLanguage::automatic}, {"automatic", AppLanguage::automatic},
        {"english", AppLanguage::english},      {"spanish", AppLanguage::spanish},
        {"french", AppLanguage::automatic},     {"Spanish", AppLanguage::automatic},
        {"", AppLanguage::automatic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<absent>"));
        EXPECT_EQ(AppLanguages::fromStoredValue(c.stored), c.expected);
    }
    for (auto language : AppLanguages::allCases) EXPECT_EQ(parseAppLanguage(toString(language)), language);
    EXPECT_FALSE(parseAppLanguage("french").has_value());
}

TEST(AppLanguageTable, ResolvedCodes) {
    // An explicit choice ignores the desktop list. For automatic, en-GB ahead of es-ES gives en,
    // so order matters. The language part is compared whole and without regard to case: "ES" and
    // "es_AR" give es, but "est" does not, although it starts with the same letters. An empty list
    // gives en.
    struct Case {
        AppLanguage choice;
        std::vector<std::string> desktop;
        const char* expected;
    } cases[] = {
        {AppLanguage::automatic, {"es-MX", "en-US"}, "es"},
        {AppLanguage::automatic, {"en-GB", "es-ES"}, "en"},
        {AppLanguage::automatic, {"ES"}, "es"},
        {AppLanguage::automatic, {"es_AR"}, "es"},
        {AppLanguage::automatic, {"est"}, "en"},
        {AppLanguage::automatic, {}, "en"},
        {AppLanguage::english, {"es-ES"}, "en"},
        {AppLanguage::spanish, {"en-US"}, "es"},
        {AppLanguage::spanish, {}, "es"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.choice)) + " " + (c.desktop.empty() ? "" : c.desktop.front()));
        EXPECT_EQ(AppLanguages::resolved(c.choice, c.desktop), c.expected);
    }
}

class AppLanguageApply : public corvane::test::IsolatedTest {
protected:
    void SetUp() override {
        AppLanguages::forgetProcessLanguages();
        // A variable left over from the shell that runs the tests would otherwise change the
        // desktop languages.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) home.setEnv(name, std::nullopt);
    }
    void TearDown() override {
        AppLanguages::forgetProcessLanguages();
        l10n::setUp("en");
    }
};

TEST_F(AppLanguageApply, DesktopLanguagesComeFromTheEnvironment) {
    // LANGUAGE holds a list separated by colons, and its order is kept.
    home.setEnv("LANGUAGE", "es_MX:en");
    EXPECT_EQ(AppLanguages::desktopLanguages(), (std::vector<std::string>{"es_MX", "en"}));
    home.setEnv("LANGUAGE", std::nullopt);
    home.setEnv("LANG", "de_DE.UTF-8");
    // The encoding after the dot is dropped.
    EXPECT_EQ(AppLanguages::desktopLanguages(), std::vector<std::string>{"de_DE"});
    // LANG still says de_DE here, but LC_ALL outranks it, and the C locale names no language.
    home.setEnv("LC_ALL", "C");
    EXPECT_TRUE(AppLanguages::desktopLanguages().empty());
}

TEST_F(AppLanguageApply, EnglishChosenOnASpanishDesktopLocalizesInEnglish) {
    home.setEnv("LANGUAGE", "es_ES");
    DefaultsStore store(home.root() / "defaults.json");
    store.set(AppLanguages::defaultsKey, "english");
    EXPECT_EQ(AppLanguages::apply(store), "en");
    EXPECT_EQ(l10n::currentLanguage(), "en");
    EXPECT_EQ(l10n::tr("Keep taking notes"), "Keep taking notes");
    // The desktop's own choice is still known after the process chose English.
    EXPECT_EQ(AppLanguages::desktopLanguages(), std::vector<std::string>{"es_ES"});
}

TEST_F(AppLanguageApply, AutomaticFollowsTheDesktop) {
    home.setEnv("LANG", "es_MX.UTF-8");
    DefaultsStore store(home.root() / "defaults.json");
    EXPECT_EQ(AppLanguages::apply(store), "es");
    EXPECT_EQ(l10n::tr("Keep taking notes"), "Seguir tomando notas");
    // With no argument languages set, `apply` records the language it resolved as the process's
    // own.
    EXPECT_EQ(AppLanguages::argumentLanguages(), std::vector<std::string>{"es"});
}

TEST_F(AppLanguageApply, ArgumentLanguagesWinAndStayAsTheyAre) {
    DefaultsStore store(home.root() / "defaults.json");
    store.set(AppLanguages::defaultsKey, "spanish");
    // Has to come before `apply`. The list then beats the stored Spanish and is left whole, not
    // cut down to the resolved language.
    AppLanguages::setArgumentLanguages({"en", "es"});
    EXPECT_EQ(AppLanguages::apply(store), "en");
    EXPECT_EQ(AppLanguages::argumentLanguages(), (std::vector<std::string>{"en", "es"}));
}
