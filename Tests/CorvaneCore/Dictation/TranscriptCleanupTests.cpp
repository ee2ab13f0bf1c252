/*
 * Checks the steps around a model that tidies dictated text: wrapping the transcript in a prompt,
 * deciding whether it is long enough to send, sizing the reply, and cleaning and judging the
 * answer. An answer is accepted only if it stays close to the raw words, both in vocabulary and in
 * length; otherwise the result is nullopt. Word comparison rests on folding case and accents, so
 * corrected spelling doesn't look like invention.
 */
#include <gtest/gtest.h>

#include "Dictation/TranscriptCleanup.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
namespace TC = TranscriptCleanup;

TEST(TranscriptCleanup, PromptAndDefaults) {
    EXPECT_EQ(TC::prompt("hi there"), "<transcript>\nhi there\n</transcript>");
    const std::string_view d = TC::defaultInstructions();
    EXPECT_TRUE(d.starts_with("You clean up dictated speech."));
    EXPECT_TRUE(d.ends_with("return the transcript unchanged."));
    // Counting starts at one because the search finds the gaps between paragraphs: two gaps make
    // three.
    size_t paragraphs = 1;
    for (size_t at = d.find("\n\n"); at != std::string_view::npos; at = d.find("\n\n", at + 2)) ++paragraphs;
    EXPECT_EQ(paragraphs, 3u);
}

TEST(TranscriptCleanup, WorthCleaningAndBudget) {
    // Five words are the least worth cleaning, and a run of any mixed whitespace separates words
    // only once.
    EXPECT_FALSE(TC::isWorthCleaning("one two three four"));
    EXPECT_TRUE(TC::isWorthCleaning("one\ttwo\nthree  four five"));
    EXPECT_FALSE(TC::isWorthCleaning("  \n "));
    // The budget is half the character count, rounded down, but at least 64: 127 gives 63 and is
    // raised to 64, 240 gives 120, and 301 gives 150.
    EXPECT_EQ(TC::responseBudget(std::string(100, 'a')), 64);
    EXPECT_EQ(TC::responseBudget(std::string(127, 'a')), 64);
    EXPECT_EQ(TC::responseBudget(std::string(128, 'a')), 64);
    EXPECT_EQ(TC::responseBudget(std::string(240, 'a')), 120);
    EXPECT_EQ(TC::responseBudget(std::string(301, 'a')), 150);
    std::string accented;
    for (int i = 0; i < 200; ++i) accented += "\u00E9";  // 400 bytes, 200 characters
    // Counting bytes would give 200 here; the budget counts characters, so accented text gets no
    // larger allowance.
    EXPECT_EQ(TC::responseBudget(accented), 100);
}

TEST(TranscriptCleanup, Sanitized) {
    struct Case {
        const char* answer;
        // True when the raw transcript itself began with a quote, in which case the answer's
        // quotes belong to the text and stay.
        bool rawQuoted;
        const char* expected;
    } cases[] = {
        {"\"Hello there.\"", false, "Hello there."},
        {"\"Hello there.\"", true, "\"Hello there.\""},
        {"\u201C Hello \u201D", false, "Hello"},
        {"\u2018Hi all\u2019", false, "Hi all"},
        {"\u00ABSalut\u00BB", false, "Salut"},
        {"'ok'", false, "ok"},
        {"\"a\"", false, "a"},
        {"\"\"", false, "\"\""},  // not more than 2 characters
        {"\"mismatched'", false, "\"mismatched'"},
        {"<transcript>\nHello there.\n</transcript>", false, "Hello there."},
        {"  many   spaces\n\nand lines ", false, "many spaces and lines"},
        {"<transcript>\"Quoted and tagged\"</transcript>", false, "Quoted and tagged"},
    };
    // Order matters inside the call. Tags must go before quotes, or the quotes in the last row
    // would not yet be outermost, and spaces left inside a removed pair must be trimmed as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(TC::sanitized(c.answer, c.rawQuoted), c.expected);
    }
}

TEST(TranscriptCleanup, BeginsQuoted) {
    // Only the very first character counts, so a leading space or a closing curly quote gives
    // false.
    for (const char* t : {"\"a", "'a", "\u201Ca", "\u2018a", "\u00ABa"}) EXPECT_TRUE(TC::beginsQuoted(t)) << t;
    for (const char* t : {"", "a\"", "\u201Da", " \"a"}) EXPECT_FALSE(TC::beginsQuoted(t)) << t;
}

TEST(TranscriptCleanup, WordsFoldWithoutLocale) {
    EXPECT_EQ(TC::words("Café, CAFÉ's näive-Word 42"),
              (std::vector<std::string>{"cafe", "cafe", "s", "naive", "word", "42"}));
    EXPECT_EQ(TC::words("İstanbul"), TC::words("i\u0307stanbul"));
    EXPECT_TRUE(TC::words("?!, ...").empty());
}

TEST(TranscriptCleanup, Vetted) {
    // This holds fourteen words; adding two makes the answer sixteen words long, which is the
    // total the first row's name counts.
    const std::string sixteen = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
    struct Case {
        const char* name;
        std::string raw;
        std::string answer;
        std::optional<std::string> expected;
    } cases[] = {
        {"2 new of 16 passes", sixteen, sixteen + " alpha beta", sixteen + " alpha beta"},
        {"3 new of 17 fails", sixteen, sixteen + " alpha beta gamma", std::nullopt},
        {"7 words, one new", "one two three four five six seven", "one two three four five six eight", std::nullopt},
        {"7 words, all said", "um one two three four five six seven", "One two three four five six seven.",
         "One two three four five six seven."},
        {"case and accents are not new", "el cafe esta muy rico hoy", "El café está muy rico hoy.",
         "El café está muy rico hoy."},
        {"punctuation only", "one two three four five", "?!", std::nullopt},
        {"empty answer", "one two three four five", "  ", std::nullopt},
        {"quotes dropped when the raw had none", "we went to the shops today", "\"We went to the shops today.\"",
         "We went to the shops today."},
        {"quotes kept when the raw began with one", "\"we went to the shops today", "\"We went to the shops today.\"",
         "\"We went to the shops today.\""},
    };
    // New words are judged as a share of the answer: 2 of 16 (12.5%) passes and 1 of 7 (about
    // 14.3%) doesn't. Leaving out a raw word, such as "um", costs nothing. A passing result is the
    // cleaned answer, not the answer as received.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TC::vetted(c.raw, c.answer), c.expected);
    }
}

TEST(TranscriptCleanup, LengthAllowance) {
    // Words all said, so only the length decides.
    const std::string raw40 = "aa aa aa aa aa aa aa aa aa aa aa aa aa aa";  // 41 characters
    // The bounds of 53 and 54 below hold only for a raw text of exactly this length.
    ASSERT_EQ(raw40.size(), 41u);
    // Adds whole words while they fit, then lengthens the last one to reach the exact size. For 54
    // that gives eighteen words ending in "aaa", and one differing word in eighteen is below the
    // share accepted in the test above.
    auto repeat = [](size_t characters) {
        std::string s = "aa";
        while (s.size() + 3 <= characters) s += " aa";
        while (s.size() < characters) s += "a";
        return s;
    };
    EXPECT_TRUE(TC::vetted(raw40, repeat(53)).has_value());  // 41 + 12
    EXPECT_FALSE(TC::vetted(raw40, repeat(54)).has_value());
    const std::string raw100 = repeat(100);
    EXPECT_TRUE(TC::vetted(raw100, repeat(120)).has_value());  // 100 + 20
    EXPECT_FALSE(TC::vetted(raw100, repeat(121)).has_value());
}

TEST(TranscriptCleanup, NoModelLines) {
    // The expected sentences are English, so the language has to be set before the first line is
    // requested.
    l10n::setUp("en");
    EXPECT_EQ(TC::noModelLine(ModelAvailability::needsOnDeviceModel()),
              "Tidying up needs the local model, a model server on this computer. Set its address below; until "
              "then, dictation types your words as you said them.");
    EXPECT_EQ(TC::noModelLine(ModelAvailability::deviceNotEligible()),
              "Tidying up needs the local model, which this computer can't run. Dictation still types your words as "
              "you said them.");
    EXPECT_EQ(TC::noModelLine(ModelAvailability::ready()), std::nullopt);
    EXPECT_EQ(TC::noModelLine(ModelAvailability::modelNotReady()), std::nullopt);
    EXPECT_EQ(TC::noModelLine(ModelAvailability::unknown("x")), std::nullopt);
}
