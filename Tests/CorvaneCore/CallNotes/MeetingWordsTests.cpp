/*
 * Checks the gate that heard lines pass before they are kept. A line is either dropped, shown by
 * an empty optional, or returned tidied, with repeats cut down and sentence starts capitalised for
 * the given locale. The other tests take the capitals, word splitting, sentence splitting and
 * closing marks one by one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallNotes/MeetingWords.hpp"

namespace corvane {
namespace {

TEST(MeetingWordsGate, KeptLines) {
    const icu::Locale english("en_US");
    // Stock phrases drop a line only when they fill it: "Thanks for watching" goes, but stays once
    // "See you tomorrow" follows. Three repeats in a row shrink to the last copy with its
    // punctuation, so "no, no, no." ends as "No."; two repeats stay, and so do repeated numbers.
    // The full stop in "5.", "etc." or "p.m." does not start a new sentence, and "iPhone" keeps
    // its small first letter.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"  thank you for watching!  ", std::nullopt},
        {"Thanks for watching! Please subscribe.", std::nullopt},
        {"Thanks for watching. See you tomorrow.", "Thanks for watching. See you tomorrow."},
        {"subtitles made with amara org", std::nullopt},
        {"Captions by one two three four five six seven eight nine",
         "Captions by one two three four five six seven eight nine"},
        {"Sous-titres r\u00e9alis\u00e9s par la communaut\u00e9", std::nullopt},
        {"Gracias por ver el V\u00cdDEO!", std::nullopt},
        {"?! \U0001F600", std::nullopt},
        {"", std::nullopt},
        {"ha ha ha ha", "Ha"},
        {"so so so   good", "So good"},
        {"hello   world", "Hello   world"},
        {"I I I think so", "I think so"},
        {"no, no, no.", "No."},
        {"the the thing", "The the thing"},
        // The run ends on a bare "to", so the kept copy ends bare too.
        {"we need to, we need to, we need to fix it.", "We need to fix it."},
        {"so, so, so, good", "So, good"},
        {"5 5 5 apples", "5 5 5 apples"},
        {"ok. fine", "Ok. Fine"},
        {"it costs 5. then", "It costs 5. then"},
        {"\u00bfqu\u00e9 pasa?", "\u00bfQu\u00e9 pasa?"},
        {"iPhone ready", "iPhone ready"},
        {"see the list etc. and more", "See the list etc. and more"},
        {"we met at 5 p.m. then left", "We met at 5 p.m. then left"},
        {"hello there. how are you?", "Hello there. How are you?"},
    };
    for (const auto& [heard, expected] : cases) {
        SCOPED_TRACE(heard);
        EXPECT_EQ(MeetingWords::kept(heard, english), expected);
    }
}

TEST(MeetingWordsGate, CapitalsFollowTheLocale) {
    // Turkish has a dotted capital I, so the same word gets a different first letter there.
    EXPECT_EQ(MeetingWords::capitalised("istanbul", icu::Locale("tr_TR")), "\u0130stanbul");
    EXPECT_EQ(MeetingWords::capitalised("istanbul", icu::Locale("en_US")), "Istanbul");
    // These languages have no capitals of their own, so even Latin text is left as heard.
    for (const char* uncased : {"ko_KR", "yue", "ja_JP", "zh_CN"})
        EXPECT_EQ(MeetingWords::capitalised("hello there", icu::Locale(uncased)), "hello there") << uncased;
}

TEST(MeetingWordsGate, WordsSentencesAndTrail) {
    // An apostrophe splits a word here, unlike in MeetingPeople::words, which keeps "it's" whole.
    EXPECT_EQ(MeetingWords::words("Don't forget to subscribe"),
              (std::vector<std::string>{"don", "t", "forget", "to", "subscribe"}));
    EXPECT_EQ(MeetingWords::words("V\u00eddeo"), (std::vector<std::string>{"video"}));
    // The space stays at the front of the next sentence, so the parts joined together give back
    // the input. The point in 5.5 ends nothing.
    EXPECT_EQ(MeetingWords::sentences("Hi. There 5.5 ok! no"),
              (std::vector<std::string>{"Hi.", " There 5.5 ok!", " no"}));
    EXPECT_EQ(MeetingWords::trail("really?!"), "?!");
    EXPECT_EQ(MeetingWords::trail("no"), "");
    EXPECT_EQ(MeetingWords::stockPhrases().size(), 40u);
}

}  // namespace
}  // namespace corvane
