/*
 * Pins how the list of known words is kept: typed text is split and tidied, and words are compared
 * by a folded key while the list keeps them as written. Adding and removing both go by that key,
 * so two spellings with one key count as the same word.
 */
#include <gtest/gtest.h>

#include "Meetings/MeetingKnownWords.hpp"

namespace corvane {
namespace {

using Words = std::vector<std::string>;

TEST(MeetingKnownWords, KeysFoldCaseAndMarksAndKeepLettersAndDigits) {
    EXPECT_EQ(MeetingKnownWords::key("Café"), "cafe");
    EXPECT_EQ(MeetingKnownWords::key("CAFE!"), "cafe");
    EXPECT_EQ(MeetingKnownWords::key("ca-fe"), "cafe");
    EXPECT_EQ(MeetingKnownWords::key("R2 D2"), "r2d2");
    EXPECT_EQ(MeetingKnownWords::key("---"), "");
}

// The stored form wins over a later spelling, and adding empty text still tidies the stored list.
TEST(MeetingKnownWords, AddingSplitsTidiesAndKeepsTheFirstForm) {
    struct Case {
        std::string name;
        std::string typed;
        Words list;
        Words result;
    };
    const std::vector<Case> cases{
        {"three pieces", "Ada, Grace; Linus", {}, {"Ada", "Grace", "Linus"}},
        {"line breaks split too", "Ada\nGrace\r\nLinus", {}, {"Ada", "Grace", "Linus"}},
        {"white space made single", "  Linus    Torvalds \t", {}, {"Linus Torvalds"}},
        {"a known word by key adds nothing", "Café, CAFE, ca-fe", {"cafe"}, {"cafe"}},
        {"nothing of letters or digits", "---, ;;", {"Ada"}, {"Ada"}},
        {"an untidy stored list comes back tidied",
         "",
         {"Ada  Lovelace", "ada lovelace", "Grace"},
         {"Ada Lovelace", "Grace"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeetingKnownWords::adding(c.typed, c.list), c.result);
    }
}

// The limit of 200 belongs to adding(), not to tidied(): 201 words stay 201 when tidied, but
// adding even nothing cuts them to the first 200.
TEST(MeetingKnownWords, AFullListTakesNoMore) {
    Words full;
    for (int i = 0; i < 200; ++i) full.push_back("word" + std::to_string(i));
    EXPECT_EQ(MeetingKnownWords::adding("another", full), full);
    Words over = full;
    over.push_back("extra");
    EXPECT_EQ(MeetingKnownWords::tidied(over).size(), 201u);
    EXPECT_EQ(MeetingKnownWords::adding("", over), full);
}

// A list may hold several forms of one key, so removal can't stop at the first match.
TEST(MeetingKnownWords, RemovingTakesEveryWordOfTheKey) {
    EXPECT_EQ(MeetingKnownWords::removing("CAFE", {"cafe", "Ada", "Café"}), (Words{"Ada"}));
    EXPECT_EQ(MeetingKnownWords::removing("nobody", {"cafe", "Ada"}), (Words{"cafe", "Ada"}));
}

}  // namespace
}  // namespace corvane
