/*
 * Checks how pieces of recognised speech grow into one text, and how transcripts of several
 * locales compete. A transcript keeps finalized text and a volatile tail, and a spacing rule joins
 * the two. The race functions compare candidates made of a locale, a text and a confidence, with
 * separate rules for the winner, for a clear lead and for the one being shown.
 */
#include <gtest/gtest.h>

#include "Dictation/DictationTranscript.hpp"

using namespace corvane;
using C = TranscriptRace::Candidate;

// A space goes between the parts unless one is empty or the second starts with punctuation or a
// symbol. That covers = and + as well as the comma, and the opening ¿ also attaches to the word
// before it.
TEST(DictationTranscript, Joined) {
    struct Case {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"hello", "world", "hello world"},
        {"hello", "42", "hello 42"},
        {"hello", ", there", "hello, there"},
        {"hello", ".", "hello."},
        {"why", "?", "why?"},
        {"(a", ")", "(a)"},
        {"x", "= y", "x= y"},
        {"x", "+ y", "x+ y"},
        {"don", "'t", "don't"},
        {"don", "\u2019t", "don\u2019t"},
        {"a", "\u00BFqu\u00E9?", "a\u00BFqu\u00E9?"},
        // A full stop with a combining mark is one character of two code points: neither.
        {"a", ".\u0301", "a .\u0301"},
        {"", "world", "world"},
        {"hello", "", "hello"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "|" + c.b);
        EXPECT_EQ(DictationTranscript::joined(c.a, c.b), c.expected);
    }
}

TEST(DictationTranscript, ApplyResults) {
    DictationTranscript t;
    EXPECT_TRUE(t.isEmpty());
    // An interim result is trimmed and replaces the previous one instead of adding to it, so "how"
    // followed by "how are" later shows up once.
    t.apply("  hello ", false);
    EXPECT_EQ(t.volatileText, "hello");
    EXPECT_EQ(t.display(), "hello");
    // A final result goes to the finalized text and empties the tail; if the tail stayed,
    // display() would show "hello" twice.
    t.apply("hello there\n", true);
    EXPECT_EQ(t.finalized, "hello there");
    EXPECT_EQ(t.volatileText, "");
    t.apply("how", false);
    t.apply("how are", false);
    EXPECT_EQ(t.display(), "hello there how are");
    // A blank final result still clears the tail, so "how are" disappears, and the finalized text
    // gains no trailing space.
    t.apply(" \t ", true);
    EXPECT_EQ(t.finalized, "hello there");
    EXPECT_EQ(t.volatileText, "");
    t.apply(", friend", true);
    EXPECT_EQ(t.deliverable(), "hello there, friend");
    t.reset();
    EXPECT_TRUE(t.isEmpty());
}

// Blank texts drop out first, whatever their confidence. A rival then replaces the primary only if
// it leads by more than 0.1: 0.85 against 0.75 keeps en_US, 0.85 against 0.70 moves to de_DE. If
// the primary has dropped out or isn't listed, the highest confidence wins, and a tie goes to the
// earliest.
TEST(TranscriptRace, Winner) {
    struct Case {
        const char* name;
        std::vector<C> among;
        const char* primary;
        std::optional<std::string> expected;
    } cases[] = {
        {"margin not strictly less", {{"en_US", "hi", 0.80}, {"de_DE", "hallo", 0.88}}, "en_US", "en_US"},
        {"exactly the margin keeps the primary", {{"en_US", "hi", 0.75}, {"de_DE", "hallo", 0.85}}, "en_US", "en_US"},
        {"takeover", {{"en_US", "hi", 0.70}, {"de_DE", "hallo", 0.85}}, "en_US", "de_DE"},
        {"blank primary dropped", {{"en_US", "  \n", 0.99}, {"de_DE", "hallo", 0.1}}, "en_US", "de_DE"},
        {"equal best, no primary: earliest", {{"fr_FR", "a", 0.5}, {"de_DE", "b", 0.5}}, "en_US", "fr_FR"},
        {"all blank", {{"en_US", "", 0.9}, {"de_DE", " ", 0.9}}, "en_US", std::nullopt},
        {"empty", {}, "en_US", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = TranscriptRace::winner(c.among, c.primary);
        EXPECT_EQ(w ? std::optional<std::string>(w->localeIdentifier) : std::nullopt, c.expected);
    }
}

// Stricter than winner(): there must be a rival, no confidence may be zero, and the leading text
// needs at least 80 characters. The lead must be wider too, since 0.9 against 0.6 is enough but
// 0.9 against 0.7 is not. The order of the list doesn't matter.
TEST(TranscriptRace, ClearWinner) {
    const std::string long80(80, 'a');
    const std::string long79(79, 'a');
    struct Case {
        const char* name;
        std::vector<C> among;
        std::optional<std::string> expected;
    } cases[] = {
        {"one candidate", {{"en_US", long80, 0.9}}, std::nullopt},
        {"a zero confidence", {{"en_US", long80, 0.9}, {"de_DE", "x", 0}}, std::nullopt},
        {"79 characters", {{"en_US", long79, 0.9}, {"de_DE", "x", 0.6}}, std::nullopt},
        {"clear", {{"de_DE", "x", 0.6}, {"en_US", long80, 0.9}}, "en_US"},
        {"not clear", {{"en_US", long80, 0.9}, {"de_DE", "x", 0.7}}, std::nullopt},
        // Counted as characters, not bytes: 40 two-byte letters are 40 characters.
        {"bytes are not characters",
         {{"en_US",
           std::string(40, 'a') +
               [] {
                   std::string s;
                   for (int i = 0; i < 40; ++i) s += "\u00E9";
                   return s;
               }(),
           0.9},
          {"de_DE", "x", 0.6}},
         "en_US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = TranscriptRace::clearWinner(c.among);
        EXPECT_EQ(w ? std::optional<std::string>(w->localeIdentifier) : std::nullopt, c.expected);
    }
    // 79 of these letters take 158 bytes, so a byte count would pass the limit of 80 and name a
    // winner, while the character count must not.
    std::string short79;
    for (int i = 0; i < 79; ++i) short79 += "\u00E9";
    EXPECT_FALSE(TranscriptRace::clearWinner({{"en_US", short79, 0.9}, {"de_DE", "x", 0.5}}).has_value());
}

// The result is a plain locale, never empty. The shown one stays while it is missing from the list
// or still at zero confidence, even against 0.99. After that a rival needs a lead of more than
// 0.1, so 0.7 against 0.5 takes over and 0.6 doesn't, which keeps the display from flipping
// between close candidates.
TEST(TranscriptRace, LiveChoice) {
    struct Case {
        const char* name;
        std::vector<C> among;
        const char* showing;
        const char* expected;
    } cases[] = {
        {"shown still at zero", {{"en_US", "a", 0}, {"de_DE", "b", 0.99}}, "en_US", "en_US"},
        {"shown missing", {{"de_DE", "b", 0.99}}, "en_US", "en_US"},
        {"takeover", {{"en_US", "a", 0.5}, {"de_DE", "b", 0.7}}, "en_US", "de_DE"},
        {"lead of exactly the margin", {{"en_US", "a", 0.5}, {"de_DE", "b", 0.6}}, "en_US", "en_US"},
        {"shown is best", {{"en_US", "a", 0.9}, {"de_DE", "b", 0.2}}, "en_US", "en_US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TranscriptRace::liveChoice(c.among, c.showing), c.expected);
    }
}
