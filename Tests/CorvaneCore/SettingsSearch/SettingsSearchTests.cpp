#include <gtest/gtest.h>

#include "SettingsSearch/SettingsSearch.hpp"

namespace corvane {
namespace {

using Words = std::vector<std::string>;

TEST(SettingsSearchWords, FoldsCaseAndAccentsAndSplitsAtEverythingElse) {
    struct Case {
        std::string text;
        Words words;
    };
    const std::vector<Case> cases{
        {"Español", {"espanol"}},
        {"INGLÉS", {"ingles"}},
        {"Screen & System Audio Recording", {"screen", "system", "audio", "recording"}},
        {"Corvane's language", {"corvane", "s", "language"}},
        {"Per-app volume", {"per", "app", "volume"}},
        {"  top   bar ", {"top", "bar"}},
        {"who said who", {"who", "said", "who"}},
        {"Keep awake: let the screen turn off", {"keep", "awake", "let", "the", "screen", "turn", "off"}},
        {"tamaño 2x2", {"tamano", "2x2"}},
        {"Straße", {"strasse"}},
        {"…!? — ✓", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SettingsSearch::words(c.text), c.words);
    }
}

TEST(SettingsSearchScore, EachQueryWordTakesTheFirstTierItBegins) {
    const std::vector<std::string> keywords{"sound", "audio", "top bar"};
    struct Case {
        std::string query;
        std::optional<int> score;
    };
    const std::vector<Case> cases{
        {"play", 9},          // the first title word, equal
        {"pla", 8},           // the first title word, begun
        {"sounds", 7},        // a later title word, equal
        {"soun", 6},          // a later title word, begun
        {"aud", 4},           // a keyword, begun
        {"audio", 5},         // a keyword, equal
        {"bar", 5},           // a word of a phrase keyword
        {"gen", 2},           // the page title, begun
        {"general", 3},       // the page title, equal
        {"PLAY Sounds", 16},  // words add up, folded
        {"xyz sounds", std::nullopt},
        {"sounds xyz", std::nullopt},
        {"", std::nullopt},
        {"  ,.; ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(SettingsSearch::score(c.query, "Play sounds", keywords, "General"), c.score);
    }
}

TEST(SettingsSearchScore, TheEqualWordBonusLooksAtTheWholeList) {
    // The first word the query begins ("sounding", "soundscape") is not the equal one; the bonus
    // counts all the same, because some word of that same list equals the query.
    EXPECT_EQ(SettingsSearch::score("sound", "Alert sounding sound", {}, "Page"), 7);
    EXPECT_EQ(SettingsSearch::score("sound", "Alert", {"soundscape", "sound"}, "Page"), 5);
    EXPECT_EQ(SettingsSearch::score("sound", "Alert", {"soundscape"}, "Page sound"), 4);
    EXPECT_EQ(SettingsSearch::score("page", "Alert", {}, "Pages page"), 3);
}

TEST(SettingsSearchScore, TheRowsOwnTextsFindTheSettingLast) {
    const std::vector<std::string> row{"Send crash reports", "Reports leave only after a crash"};
    struct Case {
        std::string query;
        std::optional<int> score;
    };
    const std::vector<Case> cases{
        {"crash", 1},         // only on the row
        {"LEAVE", 1},         // folded, begun or equal alike
        {"aft", 1},           // begun
        {"alert crash", 10},  // the title's tier and the row's add up
        {"page", 3},          // the page title goes before the row
        {"crash xyz", std::nullopt},
        {"rash", std::nullopt},  // a word is matched from its start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(SettingsSearch::score(c.query, "Alert", {}, "Page", row), c.score);
    }
    EXPECT_EQ(SettingsSearch::score("crash", "Alert", {}, "Page"), std::nullopt);
}

TEST(SettingsSearchScore, AccentsInQueryAndKeywordsMeet) {
    EXPECT_EQ(SettingsSearch::score("espanol", "Language", {"español"}, "Voice"), 5);
    EXPECT_EQ(SettingsSearch::score("ESPAÑOL", "Language", {"espanol"}, "Voice"), 5);
    EXPECT_EQ(SettingsSearch::score("quien", "Tell voices apart", {"quien hablo"}, "Voice"), 5);
    EXPECT_EQ(SettingsSearch::score("habl", "Tell voices apart", {"quien hablo"}, "Voice"), 4);
}

}  // namespace
}  // namespace corvane
