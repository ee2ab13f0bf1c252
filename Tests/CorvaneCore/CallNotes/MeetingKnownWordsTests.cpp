/*
 * Checks the table of known words that corrects the spelling of transcribed speech. Typed words
 * and people's names are stored under a key without case, accents or separators. respelled
 * compares the keys of heard words, alone or joined with their neighbours, with that table;
 * respell does so for a whole record, and forMeeting gathers the words for one meeting.
 */
#include <gtest/gtest.h>

#include "CallNotes/MeetingKnownWords.hpp"

namespace corvane {
namespace knownwordstests {

using Words = std::vector<std::string>;

TEST(MeetingKnownWords, KeysAndPieces) {
    EXPECT_EQ(MeetingKnownWords::key("Café-Bar"), "cafebar");
    EXPECT_EQ(MeetingKnownWords::key("cafe bar"), "cafebar");
    EXPECT_EQ(MeetingKnownWords::key("!!"), "");
    EXPECT_EQ(MeetingKnownWords::pieces("Mary-Jane"), 2);
    EXPECT_EQ(MeetingKnownWords::pieces("Zanzibar"), 1);
    EXPECT_EQ(MeetingKnownWords::pieces("rock'n'roll"), 3);
    // Entries with the same key are one word and the first spelling stays. "!!" has an empty key
    // and is dropped.
    EXPECT_EQ(MeetingKnownWords::tidied({"  New   York ", "new york", "!!", "Tea"}), (Words{"New York", "Tea"}));
}

TEST(MeetingKnownWords, AddingAndRemoving) {
    EXPECT_EQ(MeetingKnownWords::adding("A, b;c\nd", {}), (Words{"A", "b", "c", "d"}));
    Words full;
    for (int i = 0; i < 200; ++i) full.push_back("word" + std::to_string(i));
    // A list that already holds 200 words is returned unchanged.
    EXPECT_EQ(MeetingKnownWords::adding("new", full), full);
    EXPECT_EQ(MeetingKnownWords::adding("Tea", {"tea"}), (Words{"tea"}));
    // Removal goes by key, so every spelling of the word leaves at once.
    EXPECT_EQ(MeetingKnownWords::removing("cafe", {"Café", "Tea", "CAFE"}), (Words{"Tea"}));
}

TEST(MeetingKnownWords, TablesFromTypedWordsAndNames) {
    const MeetingKnownWords table({"Müller"}, {"Sarah Li", "Anna", "bob@example.com", "Muller"});
    // The typed Müller wins over the name Muller, which has the same key. A full name also adds
    // its longer parts: Sarah with five letters, but not Li. Anna and the mail address add
    // nothing.
    EXPECT_EQ(table.spellings, (Words{"Müller", "Sarah Li", "Sarah"}));
    EXPECT_TRUE(table.entries.at("muller").typed);
    EXPECT_FALSE(table.entries.at("sarah").typed);
    EXPECT_EQ(table.respelled("muller said so"), "Müller said so");
    // A word that comes only from a name does not change a single heard word, which may be right
    // as it is. It is used when pieces join into it, as with "sa rah".
    EXPECT_EQ(table.respelled("sarah came"), "sarah came");
    EXPECT_EQ(table.respelled("sa rah came"), "Sarah came");

    Words names;
    for (int i = 0; i < 151; ++i) names.push_back("Longname" + std::to_string(i));
    names.insert(names.begin(), "skip@me.com");
    const MeetingKnownWords many({}, names);
    EXPECT_EQ(many.spellings.size(), 150u);
    EXPECT_TRUE(MeetingKnownWords().isEmpty());
}

TEST(MeetingKnownWords, WindowsAndCapitals) {
    struct Case {
        const char* typed;
        const char* heard;
        const char* respelled;
    };
    // Punctuation around a match is kept, but between the pieces it stops the join. White space is
    // evened out only when something was respelled. Four letters suffice for a whole word, as with
    // ABCD, but not for joining "ab cd". A word typed in lower case keeps a heard capital at its
    // start.
    const std::vector<Case> cases = {
        {"Zanzibar", "we use zan zibar, daily", "we use Zanzibar, daily"},
        {"Zanzibar", "we use zan, zibar daily", "we use zan, zibar daily"},
        {"Zanzibar", "(zanzibar)", "(Zanzibar)"},
        {"Zanzibar", "Zanzibar", "Zanzibar"},
        {"Zanzibar", "we  use\nzan zi bar", "we use Zanzibar"},
        {"Zanzibar", "we  use\nzanzi", "we  use\nzanzi"},
        {"macos", "macos runs", "macos runs"},
        {"macos", "MACOS runs", "Macos runs"},
        {"macos", "Macos runs", "Macos runs"},
        {"ABCD", "abcd", "ABCD"},
        {"ABC", "abc", "abc"},
        {"abcd", "ab cd", "ab cd"},
        {"Zanzibar", "zan (zibar", "zan (zibar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        EXPECT_EQ(MeetingKnownWords({c.typed}, {}).respelled(c.heard), c.respelled);
    }
}

TEST(MeetingKnownWords, RespellsARecord) {
    MeetingRecord record;
    record.segments.emplace_back(MeetingSpeaker::them, 0, 2, "we use zan zibar");
    record.segments.emplace_back(MeetingSpeaker::me, 3, 4, "Zanzibar is fine");
    record.segments.emplace_back(MeetingSpeaker::me, 5, 6, "nothing  here");
    record.shadow.push_back({MeetingSegment(MeetingSpeaker::them, 1, 2, "usamos zan zibar"), "es-ES"});
    const auto untouched = record;
    EXPECT_EQ(MeetingKnownWords().respell(record), 0);
    EXPECT_EQ(record, untouched);
    // The shadow line is respelled as well but is not counted: the result 1 stands for the first
    // segment alone.
    EXPECT_EQ(MeetingKnownWords({"Zanzibar"}, {}).respell(record), 1);
    EXPECT_EQ(record.segments[0].text, "we use Zanzibar");
    EXPECT_EQ(record.segments[2].text, "nothing  here");
    EXPECT_EQ(record.shadow[0].segment.text, "usamos Zanzibar");
}

TEST(MeetingKnownWords, ForAMeeting) {
    MeetingRecord record;
    record.names.push_back({1, "Rosalind Franklin", false});
    record.names.push_back({2, "", true});
    record.event = MeetingEvent{"Sync", Date(), {"Gregor Mendel"}};
    MeetingRecord earlier;
    earlier.names.push_back({1, "Barbara", false});
    const auto table = MeetingKnownWords::forMeeting(record, {"Corvane"}, {earlier});
    // The order is typed words, this meeting's names, names from earlier meetings, then the
    // event's invited people. The empty name adds nothing.
    EXPECT_EQ(table.spellings, (Words{"Corvane", "Rosalind Franklin", "Rosalind", "Franklin", "Barbara",
                                      "Gregor Mendel", "Gregor", "Mendel"}));
}

}  // namespace knownwordstests
}  // namespace corvane
