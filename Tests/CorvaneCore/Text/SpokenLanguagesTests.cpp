/*
 * Checks the handling of language identifiers: reducing them to plain parts, naming them in a
 * display language, and choosing a second language to suggest from the preferred and available
 * ones.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Text/SpokenLanguages.hpp"

using namespace corvane;

TEST(SpokenLanguages, PlainDropsExtensionsAndKeepsParts) {
    struct Case {
        const char* identifier;
        const char* expected;
    } cases[] = {
        {"en-US", "en_US"},
        {"en_US@calendar=gregorian", "en_US"},
        {"en-US-u-ca-gregory", "en_US"},
        {"zh-Hans-CN", "zh_Hans_CN"},
        {"ca_ES_VALENCIA", "ca_ES_VALENCIA"},
        {"es", "es"},
        {"123", "123"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Hyphens become underscores, and everything from an @ keyword or a -u- extension on is
        // dropped, while script and variant parts stay.
        EXPECT_EQ(SpokenLanguages::plain(c.identifier), c.expected);
    }
}

TEST(SpokenLanguages, NamesInTheDisplayLocale) {
    EXPECT_EQ(SpokenLanguages::name("en_US", "en"), "English (United States)");
    EXPECT_EQ(SpokenLanguages::name("es-ES", "es"), "español (España)");
    EXPECT_EQ(SpokenLanguages::name("en_US@calendar=gregorian", "en"), SpokenLanguages::name("en_US", "en"));
    EXPECT_FALSE(SpokenLanguages::name("", "en").has_value());
    // A code with no known name gives nothing, not the code itself.
    EXPECT_FALSE(SpokenLanguages::name("xx", "en").has_value());
}

TEST(SpokenLanguages, SuggestedSecondLanguage) {
    struct Case {
        const char* name;
        std::vector<std::string> preferred;
        std::string primary;
        std::vector<std::string> available;
        std::optional<std::string> expected;
    } cases[] = {
        {"same region wins", {"en-US", "es-ES"}, "en_US", {"es_MX", "es_ES", "fr_FR"}, "es_ES"},
        {"no region: first in text order", {"en-US", "es"}, "en_US", {"es_MX", "es_ES"}, "es_ES"},
        {"other region: first in text order", {"en-US", "es-AR"}, "en_US", {"es_US", "es_MX"}, "es_MX"},
        {"empty primary: first preferred is primary", {"es-ES", "en-GB"}, "", {"es_ES", "en_GB", "en_US"}, "en_GB"},
        {"missing language passed over", {"en-US", "ja-JP", "de-DE"}, "en_US", {"de_DE", "fr_FR"}, "de_DE"},
        {"nothing to offer", {"en-US", "ja-JP"}, "en_US", {"en_GB", "fr_FR"}, std::nullopt},
        {"primary never suggested", {"en-GB"}, "en_US", {"en_GB"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The primary rules out its whole language, not just its region: with en_US as primary,
        // en_GB is not offered. Preferred languages are then tried in order. For es-AR with es_US
        // and es_MX available no region matches, so the first in text order, es_MX, wins although
        // it is listed second.
        EXPECT_EQ(SpokenLanguages::suggestedSecond(c.preferred, c.primary, c.available), c.expected);
    }
}
