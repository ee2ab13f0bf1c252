#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <set>

#include "Text/Regex.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace {

TEST(TextKitFold, CaseAndAccentsFoldAlikeWhateverTheirEncoding) {
    struct Case {
        std::string a, b;
        bool alike;
    };
    const std::vector<Case> cases = {
        {"Pérez", "perez", true},
        {"PEREZ", "pe\u0301rez", true},    // an accent written as a combining mark
        {"Stra\u00DFe", "STRASSE", true},  // full case folding
        {"Yóu", "you", true},
        {"Ana", "Ann", false},
        {"\u1100\u1161", "\uAC00", true},  // Hangul jamo compose again after the fold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(text::folded(c.a) == text::folded(c.b), c.alike);
    }
    // Folded texts are composed, so a set keeps one entry per folded word.
    const std::set<std::string> keys{text::folded("e\u0301"), text::folded("\u00E9"), text::folded("E")};
    EXPECT_EQ(keys.size(), 1u);
}

TEST(TextKitFold, WordsComeFromTheOneFold) {
    EXPECT_EQ(text::foldedWords("Can't stop Cafe\u0301, Stra\u00DFe!"),
              (std::vector<std::string>{"can", "t", "stop", "cafe", "strasse"}));
}

// Plain ASCII takes a shorter way to its words; a text with one character beyond ASCII takes the
// whole fold. Both give the same words.
TEST(TextKitFold, PlainAsciiGivesTheWordsOfTheWholeFold) {
    const std::vector<std::string> texts = {
        "",
        "   ",
        "Hello",
        "HELLO world",
        "Line 12 of a long call, said by THEM.",
        "a-b_c.d/e\\f",
        "tabs\tand\nbreaks",
        "x1y2 Z3",
        "!!!",
        "~`@#$%^&*()[]{}|;:'\",<>?",
        std::string("nul\0inside", 11),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        // The marker word sends the text through ICU; its own word is dropped again.
        auto whole = text::foldedWords(text + " \u00e9");
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(whole.back(), "e");
        whole.pop_back();
        EXPECT_EQ(text::foldedWords(text), whole);
    }
}

TEST(TextKitCanonical, ComposedAndDecomposedFormsAreEqual) {
    EXPECT_EQ(text::nfc("Jose\u0301"), "Jos\u00E9");
    EXPECT_TRUE(text::canonicallyEqual("Jose\u0301", "Jos\u00E9"));
    EXPECT_FALSE(text::canonicallyEqual("Jose", "Jos\u00E9"));
    EXPECT_EQ(text::nfc("plain"), "plain");
}

TEST(TextKitWords, CountsFollowUnicodeWordSegmentation) {
    struct Case {
        std::string text;
        size_t words;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"  ,.;!  ", 0},
        {"Hello, world!", 2},
        {"It costs 5 euros.", 4},  // a number is a word
        {"don't stop", 2},         // the apostrophe stays inside its word
        {"line one\nline two", 4},
        {"\u6771\u4EAC\u3078\u884C\u304F", 3},  // ideographs and kana are words
        {"\U0001F600 \U0001F44D", 0},           // emoji are not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::wordCount(c.text), c.words);
    }
}

TEST(TextKitCapitals, FirstCharacterTakesTheLocaleCaseRules) {
    struct Case {
        std::string text;
        const char* locale;
        std::string made;
    };
    const std::vector<Case> cases = {
        {"istanbul", "en_US", "Istanbul"},
        {"istanbul", "tr_TR", "\u0130stanbul"},
        {"\u01C6emal", "hr_HR", "\u01C5emal"},  // a digraph takes its title case form
        {"\u00BFqu\u00E9?", "es_ES", "\u00BFqu\u00E9?"},
        {"", "en_US", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " in " + c.locale);
        EXPECT_EQ(text::capitalizedFirst(c.text, icu::Locale(c.locale)), c.made);
    }
    EXPECT_EQ(text::uppercased("i", icu::Locale("tr")), "\u0130");
}

TEST(RegexEscape, EveryCharacterMatchesLiterally) {
    const std::vector<std::string> texts = {"a.b",
                                            "x*y+z?",
                                            "($1)",
                                            "back\\slash",
                                            "ends \\E here",
                                            "\\Q start",
                                            "[set]{2}",
                                            "^caret$",
                                            "a|b",
                                            "line\nbreak",
                                            "Jos\u00E9 \u00BFs\u00ED?",
                                            "'quote' \"double\""};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const auto regex = Regex::make(Regex::escaped(text));
        ASSERT_TRUE(regex);
        const auto match = regex->firstMatch("before " + text + " after");
        ASSERT_TRUE(match.matched());
        EXPECT_EQ(match.groups[0], text);
        // Nothing of the text acts as a pattern: a look-alike does not match.
        EXPECT_FALSE(regex->firstMatch("before after").matched());
    }
}

}  // namespace
}  // namespace corvane
