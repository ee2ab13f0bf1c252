// Every text a person reads goes through the Spanish catalogue, so its English msgids and their
// Spanish forms are the whole set of shown words: none of them names a part of another operating
// system or of its computers that this desktop does not have.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct CatalogueText {
    std::string file;
    int line = 0;
    std::string text;
};

// The quoted strings of msgid, msgid_plural and msgstr entries, continuation lines joined.
std::vector<CatalogueText> shownWordsOfCatalogue() {
    std::vector<CatalogueText> texts;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_PO_DIR)) {
        if (entry.path().extension() != ".po") continue;
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        bool open = false;
        while (std::getline(in, line)) {
            ++number;
            const auto quote = line.find('"');
            const bool starts = line.starts_with("msgid") || line.starts_with("msgstr");
            if (starts && quote != std::string::npos) {
                texts.push_back({entry.path().filename().string(), number, {}});
                open = true;
            } else if (!(open && line.starts_with('"'))) {
                open = false;
                continue;
            }
            const auto last = line.rfind('"');
            if (last > quote) texts.back().text += line.substr(quote + 1, last - quote - 1);
        }
    }
    return texts;
}

TEST(ShownWords, NoCatalogueTextNamesAnotherSystemsThings) {
    const auto texts = shownWordsOfCatalogue();
    ASSERT_GT(texts.size(), 1000u) << "the catalogue at " << CORVANE_PO_DIR << " was not read";
    const struct {
        const char* pattern;
        bool anyCase;
        const char* what;
    } words[] = {
        {R"(\bmac(os| ?book)?\b)", true, "the other system and its computers"},
        {R"(\bAirDrop\b)", false, "its sharing service"},
        {R"(\bFinder\b)", false, "its file manager"},
        {R"(\bDock\b)", false, "its dock"},
        {R"(menu bar|barra de men[uú]s)", true, "the menu bar (here the top panel)"},
        {"\u2318|\u2325|\\bcmd\\b|\\bOption\\b", false, "its modifier keys"},
        {R"(system settings|ajustes del sistema|system preferences)", true, "its settings app"},
        {R"(\bnotch\b|\bmuesca\b|camera housing|\blid\b|built-in screen)", true, "its camera housing and lid"},
        {R"(zoom button|keychain|\bapple\b|airpods|\biterm|\bsafari\b|spotlight|icloud|\bsiri\b|trackpad)", true,
         "its buttons, apps and services"},
        {R"(input monitoring|screen & system audio recording)", true, "its permission names"},
    };
    for (const auto& word : words) {
        SCOPED_TRACE(word.what);
        auto flags = std::regex::ECMAScript;
        if (word.anyCase) flags |= std::regex::icase;
        const std::regex pattern(word.pattern, flags);
        for (const auto& text : texts)
            EXPECT_FALSE(std::regex_search(text.text, pattern)) << text.file << ":" << text.line << ": " << text.text;
    }
}

// The table catches what it is meant to: a text of the other system is found, one of this desktop's is not.
TEST(ShownWords, TheTableTellsTheOtherSystemsWordsFromThisDesktops) {
    const std::regex modifiers("\u2318|\u2325|\\bcmd\\b|\\bOption\\b");
    EXPECT_TRUE(std::regex_search(std::string("Press \u2318C"), modifiers));
    EXPECT_TRUE(std::regex_search(std::string("Hold Option"), modifiers));
    EXPECT_FALSE(std::regex_search(std::string("Usage: Corvane [OPTION]\u2026"), modifiers));
    EXPECT_FALSE(std::regex_search(std::string("an unknown option"), modifiers));
    const std::regex machine(R"(\bmac(os| ?book)?\b)", std::regex::ECMAScript | std::regex::icase);
    EXPECT_TRUE(std::regex_search(std::string("your Mac"), machine));
    EXPECT_TRUE(std::regex_search(std::string("MacBook Pro Speakers"), machine));
    EXPECT_FALSE(std::regex_search(std::string("machine"), machine));
}

}  // namespace
}  // namespace corvane
