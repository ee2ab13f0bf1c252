#include <gtest/gtest.h>

#include "CallNotes/MeetingLedger.hpp"
#include "CorvaneCore/CallNotes/NotesTurns.hpp"

namespace corvane {
namespace ledgerreadtests {

using Item = MeetingNotes::Item;

// The two assignments after the loop overwrite turns 5 and 6, since the vector counts from 0 and
// turns from 1. OnlineWords needs those sentences. A caller that passes its own count must ask for
// at least six turns.
MeetingLedger readLedger(int turns = 20) {
    std::vector<std::string> texts;
    for (int i = 1; i <= turns; ++i) texts.push_back("we talk about the kitchen project part " + std::to_string(i));
    texts[4] = "the price is tres euros per tile, tres mil in total";
    texts[5] = "Zanzibar ships the tiles, zan zibar is cheap";
    return MeetingLedger(NumberedTranscript(test::themSaying(texts)), MeetingPeople({"Luis Pérez"}, 0, false));
}

TEST(MeetingLedgerReadOut, FactListBudgetAndLabels) {
    auto ledger = readLedger();
    // The four groups are decisions, to-dos, questions and topics. The list numbers them straight
    // through in that order, whatever turns they cite: the topic from turn 1 comes out as F4.
    ledger.add(
        {{{"Choose the blue ceramic tiles", {"S3"}, ""}},
         {{"Send the supplier contract", "", {}, "", {"S2"}}},
         {{"Who pays for the delivery trucks?", {"S4"}, ""}},
         {{"Kitchen budget stays under ten thousand", {"S1"}, ""}, {"Delivery dates for the tiles", {"S7"}, ""}}},
        test::turnsFrom(1, 20));
    const auto full = ledger.factList(5000);
    EXPECT_EQ(full.text,
              "F1 [decision] Choose the blue ceramic tiles\n"
              "F2 [to-do] Send the supplier contract\n"
              "F3 [open question] Who pays for the delivery trucks?\n"
              "F4 [topic] Kitchen budget stays under ten thousand\n"
              "F5 [topic] Delivery dates for the tiles");
    // Topic numbers are kept apart because a key point has to cite at least one topic, as the next
    // test shows.
    EXPECT_EQ(full.topics, (std::set<int64_t>{4, 5}));
    // The budget counts each line and its line feed; the first line that passes it ends the list.
    const auto cut = ledger.factList(std::string("F1 [decision] Choose the blue ceramic tiles\n").size() + 20);
    EXPECT_EQ(cut.items.size(), 1u);
    EXPECT_EQ(MeetingLedger(readLedger()).factList(5000), MeetingLedger::FactList{});

    struct Label {
        const char* text;
        std::optional<int64_t> number;
    };
    // Case, blanks, brackets, a closing stop and a missing F are all tolerated. The number must
    // still lie between 1 and the length of the list, so with five facts both F0 and F6 give
    // nothing.
    for (const auto& [text, number] : std::vector<Label>{
             {"F3", 3}, {"f3.", 3}, {"3", 3}, {" [F5] ", 5}, {"F0", {}}, {"F6", {}}, {"Fx", {}}, {"F-1", {}}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(full.number(text), number);
    }
    EXPECT_EQ(full.item("F2")->text, "Send the supplier contract");
}

TEST(MeetingLedgerReadOut, KeyPointsFromTheWrapUp) {
    auto ledger = readLedger();
    ledger.add(
        {{{"Choose the blue ceramic tiles for the kitchen", {"S3"}, ""}},
         {},
         {},
         {{"Kitchen budget stays under ten thousand", {"S1", "S2"}, ""}, {"Delivery dates for the tiles", {"S7"}, ""}}},
        test::turnsFrom(1, 20));
    const auto facts = ledger.factList(5000);
    // F1 is the decision, F2 and F3 are topics. The first point joins the turns of F2 and F1 into
    // 1, 2 and 3 and takes the time of turn 1. The others go: one cites only a decision, two
    // repeat the decision in other words although they cite a topic, one has no text and one cites
    // a fact that is not in the list.
    const auto points = ledger.keyPoints({{"Budget capped at ten thousand.", {"F2", "F1"}, ""},
                                          {"Only decisions here", {"F1"}, ""},
                                          {"Choose blue ceramic tiles, kitchen", {"F2"}, ""},
                                          {"Blue ceramic tiles chosen for the kitchen", {"F3", "F1"}, ""},
                                          {"", {"F2"}, ""},
                                          {"Nothing cited", {"F9"}, ""}},
                                         facts);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].text, "Budget capped at ten thousand");
    EXPECT_EQ(points[0].sources, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(points[0].at, 0.0);
}

TEST(MeetingLedgerReadOut, StandInsInTimeSlices) {
    std::vector<Item> topics;
    const std::vector<std::string> words = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
    // Twelve topics 300 apart, from 0 to 3300. The six words come round twice, so topic i and
    // topic i + 6 have the same text. Every third topic, starting with the second, is given extra
    // words to make it the richer choice near its time.
    for (int i = 0; i < 12; ++i) {
        std::string text = "Topic " + words[static_cast<size_t>(i) % 6] + " planning";
        if (i % 3 == 1) text += " with many extra detailed words";
        topics.push_back({text, std::nullopt, {i + 1}, 300.0 * i});
    }
    const auto picked = MeetingLedger::standIns(topics, {}, 5);
    ASSERT_EQ(picked.size(), 5u);
    // Whatever decides the choice, the result must come back in time order.
    for (size_t i = 1; i < picked.size(); ++i) EXPECT_LT(*picked[i - 1].at, *picked[i].at);
    // The wordier topic at 300 is taken ahead of the plain one at 0.
    EXPECT_EQ(picked[0].text, "Topic bravo planning with many extra detailed words");
    // With fewer topics than asked for, each is returned once and nothing is padded.
    EXPECT_EQ(MeetingLedger::standIns(std::vector<Item>(topics.begin(), topics.begin() + 4), {}, 5).size(), 4u);
    EXPECT_TRUE(MeetingLedger::standIns(topics, {}, 0).empty());
    const std::vector<Item> asked = {{"Who pays?", std::nullopt, {1}, 0.0},
                                     {"Budget review planned", std::nullopt, {2}, 5.0}};
    // Both topics come back when the item passed in repeats the second one, but only one when
    // nothing is passed. A repeat therefore does not simply lower the count.
    EXPECT_EQ(MeetingLedger::standIns(asked, {{"The budget review was planned", std::nullopt, {2}}}, 5).size(), 2u);
    EXPECT_EQ(MeetingLedger::standIns(asked, {}, 5).size(), 1u);
}

TEST(MeetingLedgerReadOut, SentencesAndNotes) {
    // A question mark or exclamation mark ends a sentence as a full stop does. Text without an end
    // mark still counts as a sentence, and a source label left at its end is removed.
    EXPECT_EQ(MeetingLedger::sentences("One. Two is here! Three? Four. Five.", 3), "One. Two is here! Three?");
    EXPECT_EQ(MeetingLedger::sentences("", 3), "");
    EXPECT_EQ(MeetingLedger::sentences("No stop at the end [S3]", 2), "No stop at the end");

    auto ledger = readLedger();
    ledger.add({{{"Send the supplier contract", {"S2"}, ""}, {"Choose the blue tiles", {"S3"}, ""}},
                {},
                {},
                {{"Kitchen budget stays under ten thousand", {"S1"}, ""}}},
               test::turnsFrom(1, 20));
    // A decision repeating a later to-do from the same turn stays a to-do.
    ledger.add({{}, {{"Send the supplier contract soon", "", {}, "", {"S2"}}}, {}, {}}, test::turnsFrom(1, 20));
    const auto notes = ledger.notes(std::nullopt, std::nullopt, {}, {});
    EXPECT_EQ(notes.summary, "");
    EXPECT_EQ(notes.decisions.size(), 1u);
    ASSERT_EQ(notes.keyPoints.size(), 1u);
    EXPECT_EQ(notes.keyPoints[0].text, "Kitchen budget stays under ten thousand");
    const auto given = ledger.notes("A. B. C. D. E.", std::vector<Item>{}, {}, {});
    EXPECT_EQ(given.summary, "A. B. C.");
    EXPECT_TRUE(given.keyPoints.empty());
}

TEST(MeetingLedgerReadOut, OnlineTopics) {
    const auto ledger = readLedger();
    const auto shown = test::turnsFrom(1, 20);
    std::vector<OnlineNotes::Draft::Topic> topics;
    topics.push_back({"Precio y planes.",
                      "Hablaron del precio. Y de planes. Y de mas.",
                      {{"Precio: 40 € al mes", false, {"S9"}},
                       {"precio: 40 € al mes!", true, {"S9"}},
                       {"Plan anual", true, {"S3", "S900"}},
                       {"Unshown", false, {"S400"}}}});
    topics.push_back({"Nada", "Only unshown", {{"Nothing here", false, {"S300"}}}});
    topics.push_back({"", "No title", {{"A point", false, {"S1"}}}});
    for (int i = 0; i < 10; ++i) topics.push_back({"Extra " + std::to_string(i), "", {{"Point", false, {"S2"}}}});
    // The limit of ten topics follows the incoming order, and only then are the kept ones sorted
    // by time. The price topic came first but starts at 20.0, after the extras at 10.0; sorting
    // before the cut would have pushed it out as the eleventh.
    const auto [kept, tally] = ledger.checked(topics, shown, 10, 2);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept[0].title, "Extra 0");
    // Looked up by title because the sort has moved it behind the extras. The title has already
    // lost its full stop.
    const auto precio =
        std::find_if(kept.begin(), kept.end(), [](const auto& t) { return t.title == "Precio y planes"; });
    ASSERT_NE(precio, kept.end());
    EXPECT_EQ(precio->gist, "Hablaron del precio. Y de planes.");
    ASSERT_EQ(precio->points.size(), 2u);
    EXPECT_TRUE(precio->points[1].decided);
    // Of S3 and S900 only the shown turn remains. The topic's time is that of its earliest point,
    // turn 3, although its first point cites turn 9.
    EXPECT_EQ(precio->points[1].sources, (std::vector<int64_t>{3}));
    EXPECT_EQ(precio->at, 20.0);
    // Kept: two points of the first topic and nine extras; the tenth extra, the point of the titleless
    // topic, the unshown ones and the repeated and surplus points are dropped.
    EXPECT_EQ(tally, (MeetingLedger::Tally{11, 5}));
}

TEST(MeetingLedgerReadOut, OnlineWords) {
    const auto ledger = readLedger();
    const auto shown = test::turnsFrom(1, 20);
    // A heard form must occur in the cited turn and differ from the best form by more than case.
    // That leaves "zan zibar" in the first entry and nothing in the second, which goes. "Never
    // heard" is not in turn 5 and S800 was not shown. The last entry repeats a form already used
    // and would also exceed the limit of two.
    const std::vector<OnlineNotes::Draft::Word> words = {
        {{"zan zibar", "ZANZIBAR", "Zanzibar"}, "Zanzibar", {"S6"}},
        {{"zanzibar"}, "zanzibar", {"S6"}},
        {{"tres mil", "tres euros"}, "3.000 €", {"S5"}},
        {{"never heard"}, "Heard", {"S5"}},
        {{"tres mil"}, "3.000 €", {"S800"}},
        {{"zan zibar"}, "Zanzibar Ltd", {"S6"}},
    };
    const auto kept = ledger.checked(words, shown, 2);
    // The order given is kept, unlike with topics: Zanzibar at 50.0 stays ahead of the price from
    // turn 5.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].best, "Zanzibar");
    EXPECT_EQ(kept[0].heard, (std::vector<std::string>{"zan zibar"}));
    EXPECT_EQ(kept[0].at, 50.0);
    EXPECT_EQ(kept[1].best, "3.000 €");
    EXPECT_EQ(kept[1].heard, (std::vector<std::string>{"tres mil", "tres euros"}));
}

}  // namespace ledgerreadtests
}  // namespace corvane
