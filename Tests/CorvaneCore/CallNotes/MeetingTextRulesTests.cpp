/*
 * Pins down the text rules for lines of meeting notes: making a key for comparison, cleaning off
 * markers, picking out the words that carry meaning, and telling questions from statements. The
 * functions are called directly on literals and share no state between tests. Word results are
 * sets, so order and repeats play no part in them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeetingStore/MeetingText.hpp"

namespace corvane {
namespace {

using Strings = std::set<std::string>;

TEST(MeetingTextRules, OneLineKeyAndClean) {
    EXPECT_EQ(MeetingText::oneLine(" a\tb\n\nc  d "), "a b c d");
    EXPECT_EQ(MeetingText::oneLine(" \n "), "");
    EXPECT_EQ(MeetingText::key("Send the deck, by Friday!"), MeetingText::key("send the deck by friday"));
    // A key ignores case and punctuation but keeps accents, unlike meaningfulWords, which turns
    // "Zürich" into "zurich".
    EXPECT_NE(MeetingText::key("R\u00e9sum\u00e9"), MeetingText::key("resume"));
    EXPECT_EQ(MeetingText::key("Ana\u2019s Q3 plan (final)"), "ana s q3 plan final");
    EXPECT_EQ(MeetingText::key("!? +"), "");
    EXPECT_EQ(MeetingText::key("\u0130stanbul"), "i\u0307stanbul");  // full lowercase mapping

    // A bracket goes only when it holds nothing but S-numbers and their separators, so "(see S3)"
    // and "[12]" stay. Marks are stripped from the front in one pass, not until none is left: "[ ]
    // [x]" loses both boxes, but "[x] [ ]" keeps the second.
    const std::vector<std::pair<std::string, std::string>> cleaned = {
        {"Ship [S12] now (S3, S4)", "Ship now"},
        {"Go [s3\u2013S7]", "Go"},
        {"Go ( S3 ; S4 )", "Go"},
        {"Keep [12] (see S3)", "Keep [12] (see S3)"},
        {"- \u2022 Ship it", "Ship it"},
        {"**Bold** and **more**", "Bold** and **more**"},
        {"[x] Book the room", "Book the room"},
        {"[ ] [x] Call Ana", "Call Ana"},
        {"[x] [ ] Call Ana", "[ ] Call Ana"},
    };
    for (const auto& [given, expected] : cleaned) {
        SCOPED_TRACE(given);
        EXPECT_EQ(MeetingText::clean(given), expected);
    }
    // One closing full stop is dropped, while an ellipsis stays whole.
    EXPECT_EQ(MeetingText::line("Budget approved."), "Budget approved");
    EXPECT_EQ(MeetingText::line("We'll see..."), "We'll see...");
}

TEST(MeetingTextRules, WordsStemsAndNames) {
    EXPECT_EQ(MeetingText::meaningfulWords("The Q3 plan for Z\u00fcrich and the API"),
              (Strings{"q3", "plan", "zurich"}));
    EXPECT_EQ(MeetingText::meaningfulWords("Something else"), (Strings{"something", "else"}));
    // Stems are cut to six letters, so "presentation" becomes "presen" and "slides" just fits. The
    // second argument names words to leave out.
    EXPECT_EQ(MeetingText::stems("Presentation slides", {}), (Strings{"presen", "slides"}));
    EXPECT_EQ(MeetingText::stems("Presentation slides", {"slides"}), (Strings{"presen"}));
    EXPECT_EQ(MeetingText::shortNames("Call Ana and Bob about the API"), (Strings{"ana", "bob", "api"}));
    // A capital on the opening word does not make it a name, so "Ana" counts in "Call Ana" but not
    // here.
    EXPECT_TRUE(MeetingText::shortNames("Ana called").empty());
    EXPECT_EQ(MeetingText::vagueWords().size(), 247u);
}

TEST(MeetingTextRules, SameThing) {
    EXPECT_TRUE(MeetingText::sameThing("Send the budget to Ana by Friday", "Ana sends budget Friday"));
    EXPECT_FALSE(MeetingText::sameThing("Send the budget to Ana by Friday", "Ana sends slides Monday"));
    // Identical text is not enough: single letters give nothing to compare.
    EXPECT_FALSE(MeetingText::sameThing("a b c", "a b c"));
}

TEST(MeetingTextRules, Questions) {
    // The opening Spanish mark is enough without a closing one. U+037E is the Greek question mark,
    // which Unicode treats as equivalent to the plain semicolon, and both count here.
    const std::vector<std::pair<std::string, bool>> questions = {
        {"\u00bfQu\u00e9 hacemos", true}, {"We agreed; ship it", true},       {"We agreed.", false},
        {"Really\u037e", true},           {"\u0645\u062a\u0649\u061f", true},
    };
    for (const auto& [text, expected] : questions) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MeetingText::isQuestion(text), expected);
    }
    // The question is cut loose from the sentence after it. "Why?" and "Is it this or that?" give
    // nothing, since neither says what it is about.
    const std::vector<std::pair<std::string, std::optional<std::string>>> open = {
        {"Who owns the launch? Ana will check", "Who owns the launch?"},
        {"Why?", std::nullopt},
        {"Is it this or that?", std::nullopt},
        {"\u00bfQu\u00e9 hacemos con el presupuesto", "\u00bfQu\u00e9 hacemos con el presupuesto"},
        {"No question here.", std::nullopt},
    };
    for (const auto& [text, expected] : open) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MeetingText::openQuestion(text), expected);
    }
    const std::vector<std::pair<std::string, bool>> says = {
        {"what's that", false}, {"Tuesday's review", true}, {"the Q3 one", true},
        {"ask the API", true},  {"is it this", false},      {"", false},
    };
    for (const auto& [text, expected] : says) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MeetingText::saysWhatAbout(text), expected);
    }
}

}  // namespace
}  // namespace corvane
