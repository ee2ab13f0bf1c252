/*
 * Feeds draft decisions, to-dos, questions and topics into a ledger and checks what it keeps,
 * folds together or drops. The tests that store drafts build a fresh ledger over one ten-turn
 * conversation and pass in a draft with the turns that were shown; the others call the ledger's
 * reading and comparing methods directly. A draft cites turns by labels such as S3, and a citation
 * counts only if the turn is both shown and in the transcript. The returned tally gives items
 * kept, then items dropped, so a merge counts as a drop even when it improves the item already
 * held.
 */
#include <gtest/gtest.h>

#include "CallNotes/MeetingLedger.hpp"
#include "CorvaneCore/CallNotes/NotesTurns.hpp"

namespace corvane {
namespace ledgermergetests {

using test::TurnText;
constexpr auto me = MeetingSpeaker::me;
constexpr auto them = MeetingSpeaker::them;

// Turn numbers start at 1 and follow the order of this list, so S3 is the line about agreeing on
// the tiles. The cases below depend on the wording, the speaker and the neighbours of these lines;
// inserting a turn shifts every citation after it.
MeetingLedger kitchenLedger() {
    auto turns = test::numberedTurns({
        {me, "Let's start with the budget review for the kitchen"},
        {them, "Ana will send the supplier contract by Friday"},
        {them, "We agreed to choose the blue ceramic tiles"},
        {me, "I will call the plumber tomorrow morning"},
        {them, "Who pays for the extra delivery costs? Luis might know"},
        {them, "Nobody knows yet"},
        {them, "Luis explains the rollout plan to everyone"},
        {them, "we will review it tomorrow"},
        {them, "The blue ceramic tiles were chosen, right"},
        {me, "yes"},
    });
    // Full names are given here so that a draft owner heard only as a first name can come back
    // whole, as Ana does in ReadsTodos.
    return MeetingLedger(NumberedTranscript(turns), MeetingPeople({"Ana García", "Luis Pérez"}, 0, false));
}

// The empty third field is the context, which QuestionAskedAgainKeepsTheFirst fills in by hand.
MeetingDraft::Fact fact(std::string text, std::vector<std::string> sources) {
    return {std::move(text), std::move(sources), ""};
}

// The parameters are not in the order of the struct's fields: due comes before owner here so that
// cases can leave the owners out. The return line puts them back in field order, and as both are
// strings, a swap there would still compile.
MeetingDraft::Todo todo(std::string task, std::vector<std::string> sources, std::string due = "",
                        std::string owner = "", std::vector<std::string> owners = {}) {
    return {std::move(task), std::move(owner), std::move(owners), std::move(due), std::move(sources)};
}

TEST(MeetingLedgerMerge, KeepsOnlyShownExistingSources) {
    auto ledger = kitchenLedger();
    // Only turns 1 to 4 are shown. S3, s2 and [S3] are read in spite of case and brackets, and the
    // repeat of 3 collapses. S99 is no turn, S7 was not shown and x is no number, which leaves 2
    // and 3 in ascending order.
    EXPECT_EQ(ledger.sources({"S3", "s2", "[S3]", "S99", "S7", "x"}, test::turnsFrom(1, 4)),
              (std::vector<int64_t>{2, 3}));
    EXPECT_TRUE(ledger.sources({"S3"}, {}).empty());
    // Turn 3 exists but lies outside the shown turns 5 to 10, so the fact has no source left and
    // counts as one drop.
    const auto tally = ledger.add({{fact("Blue tiles chosen", {"S3"})}, {}, {}, {}}, test::turnsFrom(5, 10));
    EXPECT_EQ(tally, (MeetingLedger::Tally{0, 1}));
    EXPECT_TRUE(ledger.decisions().empty());
    // Being listed as shown is not enough: 99 is in the list but not in the transcript, so only 3
    // survives as a source. The closing full stop is cut from the stored text. The time comes from
    // the source: turns are ten apart starting at 0, which puts turn 3 at 20.0.
    ledger.add({{fact("Blue tiles chosen.", {"S3", "S99"})}, {}, {}, {}}, {3, 99});
    ASSERT_EQ(ledger.decisions().size(), 1u);
    EXPECT_EQ(ledger.decisions()[0].sources, (std::vector<int64_t>{3}));
    EXPECT_EQ(ledger.decisions()[0].text, "Blue tiles chosen");
    EXPECT_EQ(ledger.decisions()[0].at, 20.0);
    EXPECT_EQ(ledger.add({}, test::turnsFrom(1, 10)), (MeetingLedger::Tally{0, 0}));
}

TEST(MeetingLedgerMerge, RepeatsAcrossAndWithinParts) {
    auto ledger = kitchenLedger();
    const auto first = fact("Choose the blue ceramic tiles for the kitchen", {"S3"});
    const auto second = fact("The blue ceramic tiles were chosen", {"S9"});
    // Within one part two wordings both enter unless their keys are equal.
    EXPECT_EQ(ledger.add({{first, second, fact("choose the BLUE ceramic tiles, for the kitchen!", {"S3"})}, {}, {}, {}},
                         test::turnsFrom(1, 10)),
              (MeetingLedger::Tally{2, 1}));
    // A new ledger is needed because the first one already holds both wordings and could not show
    // the fold.
    auto other = kitchenLedger();
    other.add({{first}, {}, {}, {}}, test::turnsFrom(1, 4));
    // A later part saying the same in other words folds into it, with no source in common.
    EXPECT_EQ(other.add({{second}, {}, {}, {}}, test::turnsFrom(5, 10)), (MeetingLedger::Tally{0, 1}));
    EXPECT_EQ(other.decisions().size(), 1u);
}

TEST(MeetingLedgerMerge, DecisionRepeatingATodoGoes) {
    auto ledger = kitchenLedger();
    // All three items cite turn 4. The to-do wins over both decisions, the one with equal text and
    // the one in other words, which gives one kept and two dropped.
    const auto tally = ledger.add(
        {{fact("Call the plumber tomorrow morning", {"S4"}), fact("The plumber gets a call tomorrow morning", {"S4"})},
         {todo("Call the plumber tomorrow morning", {"S4"})},
         {},
         {}},
        test::turnsFrom(1, 10));
    EXPECT_EQ(tally, (MeetingLedger::Tally{1, 2}));
    EXPECT_TRUE(ledger.decisions().empty());
}

TEST(MeetingLedgerMerge, NestedTodosMerge) {
    auto ledger = kitchenLedger();
    // Every word of the short to-do is in the long one and both cite turn 3, so they become one
    // item. The longer text replaces the shorter, the sources are joined to 2 and 3, and the time
    // moves to the earliest source, turn 2 at 10.0.
    const auto tally = ledger.add(
        {{}, {todo("Send the contract", {"S3"}), todo("Send the supplier contract to Ana", {"S2", "S3"})}, {}, {}},
        test::turnsFrom(1, 10));
    EXPECT_EQ(tally, (MeetingLedger::Tally{1, 1}));
    ASSERT_EQ(ledger.todos().size(), 1u);
    EXPECT_EQ(ledger.todos()[0].text, "Send the supplier contract to Ana");
    EXPECT_EQ(ledger.todos()[0].sources, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(ledger.todos()[0].at, 10.0);

    // The same pair with the longer to-do first: the text stays as it is, but the source that only
    // the shorter one cites must still be added.
    auto kept = kitchenLedger();
    kept.add({{}, {todo("Send the supplier contract to Ana", {"S3"}), todo("Send the contract", {"S2", "S3"})}, {}, {}},
             test::turnsFrom(1, 10));
    ASSERT_EQ(kept.todos().size(), 1u);
    EXPECT_EQ(kept.todos()[0].text, "Send the supplier contract to Ana");
    EXPECT_EQ(kept.todos()[0].sources, (std::vector<int64_t>{2, 3}));
}

// Questions differ from to-dos here: the first wording stays even when the second says more, so
// both orders are tried. The repeat and the bare "Fine?" make the two drops, and the context of
// the kept question loses its full stop.
TEST(MeetingLedgerMerge, QuestionAskedAgainKeepsTheFirst) {
    const std::vector<std::pair<std::string, std::string>> orders = {
        {"Who pays for the extra delivery costs?", "Who pays for the extra delivery costs of the tiles?"},
        {"Who pays for the extra delivery costs of the tiles?", "Who pays for the extra delivery costs?"},
    };
    for (const auto& [a, b] : orders) {
        SCOPED_TRACE(a);
        auto ledger = kitchenLedger();
        const auto tally =
            ledger.add({{}, {}, {{a, {"S5"}, "It decides the budget."}, fact(b, {"S5"}), fact("Fine?", {"S5"})}, {}},
                       test::turnsFrom(1, 10));
        EXPECT_EQ(tally, (MeetingLedger::Tally{1, 2}));
        ASSERT_EQ(ledger.questions().size(), 1u);
        EXPECT_EQ(ledger.questions()[0].text, a);
        EXPECT_EQ(ledger.questions()[0].context, "It decides the budget");
    }
}

// Reads one to-do at a time on a const ledger, so nothing is stored and no case can merge with
// another.
TEST(MeetingLedgerMerge, ReadsTodos) {
    const auto ledger = kitchenLedger();
    const auto all = test::turnsFrom(1, 10);
    // An empty text means that the to-do must be refused, and its owner is then not compared. An
    // empty owner beside a text means that the to-do is kept without one.
    struct Case {
        const char* name;
        MeetingDraft::Todo todo;
        std::optional<std::string> text;
        std::optional<std::string> owner;
    };
    const std::vector<Case> cases = {
        {"telling the meeting", todo("Luis explains the rollout plan", {"S7"}), std::nullopt, std::nullopt},
        {"telling with a said due", todo("Luis explains the rollout plan", {"S7"}, "tomorrow"),
         "Luis explains the rollout plan tomorrow", std::nullopt},
        {"due inside the text", todo("Send the contract by Friday.", {"S2"}, "Friday", "Ana"),
         "Send the contract by Friday", "Ana García"},
        {"due not said", todo("Book the van", {"S3"}, "Monday"), "Book the van", std::nullopt},
        {"several dues", todo("Review it", {"S7"}, "tomorrow; the rollout"), "Review it tomorrow; the rollout",
         std::nullopt},
        {"owner not heard", todo("Call the plumber", {"S5"}, "", "Ana"), "Call the plumber", std::nullopt},
        // The line it cites says who takes it on.
        {"owner not heard, the voice that takes it on", todo("Call the plumber", {"S4"}, "", "Ana"), "Call the plumber",
         "You"},
        {"everyone", todo("Read the plan", {"S7"}, "", "", {"Luis", "all of us"}), "Read the plan", "Everyone"},
        {"you and a heard name", todo("Ask about costs", {"S4"}, "", "", {"Luis", "you", "nobody"}), "Ask about costs",
         "You, Luis Pérez"},
        {"no shown source", todo("Call the plumber", {"S40"}), std::nullopt, std::nullopt},
        // Whole turns given back as a to-do, as a small model lists the transcript: only one that asks
        // or promises something is a to-do in its own words.
        {"a statement given back", todo("We agreed to choose the blue ceramic tiles.", {"S3"}), std::nullopt,
         std::nullopt},
        {"two turns run together", todo("The blue ceramic tiles were chosen, right yes", {"S9"}), std::nullopt,
         std::nullopt},
        {"a statement given back citing another line", todo("Nobody knows yet", {"S2"}), std::nullopt, std::nullopt},
        {"a promise given back", todo("I will call the plumber tomorrow morning", {"S4"}),
         "I will call the plumber tomorrow morning", "You"},
        {"a piece of a statement", todo("Choose the blue ceramic tiles", {"S3"}), "Choose the blue ceramic tiles",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = ledger.checked(c.todo, all);
        // This assertion ends the whole test on a mismatch, which keeps the reads of the item and
        // the expected text below valid.
        ASSERT_EQ(item.has_value(), c.text.has_value());
        if (!item) continue;
        EXPECT_EQ(item->text, *c.text);
        EXPECT_EQ(item->owner, c.owner);
        // Reading leaves the time empty; the stored items in the tests above have one after add.
        EXPECT_FALSE(item->at);
    }
}

TEST(MeetingLedgerMerge, TellingTheMeeting) {
    const auto ledger = kitchenLedger();
    // The first turn has the name in the middle of a sentence, where its capital marks it as a
    // name.
    const auto turns = test::themSaying({"so then, Marta walks us through it", "Marta said so"});
    // The answer is yes when a known person comes first and a telling verb follows. The capital in
    // "Walks" turns it to no, as does Pedro, who is neither in the turns nor among the people.
    // Opening with "Send" makes the line a task in spite of the person and verb at its end. The
    // ledger's own people count without any turns, and a verb with nobody before it does not.
    EXPECT_TRUE(ledger.tellsTheMeeting("Marta walks the team through the budget", turns));
    EXPECT_FALSE(ledger.tellsTheMeeting("Marta Walks the team", turns));
    EXPECT_FALSE(ledger.tellsTheMeeting("Pedro walks the team through it", turns));
    EXPECT_FALSE(ledger.tellsTheMeeting("Send the plan that Luis Pérez explains", turns));
    EXPECT_TRUE(ledger.tellsTheMeeting("Ana García presents the plan", {}));
    EXPECT_FALSE(ledger.tellsTheMeeting("explains", turns));
}

TEST(MeetingLedgerMerge, SaysMoreAndAsksAgain) {
    // To say more, the first text must hold the words of the second and add to them. Lacking
    // "supplier" is enough to fail, and an empty text never says more than a real one.
    EXPECT_TRUE(MeetingLedger::saysMore("Send the contract to Ana", "Send the contract"));
    EXPECT_FALSE(MeetingLedger::saysMore("Send the contract", "Send the supplier contract"));
    EXPECT_FALSE(MeetingLedger::saysMore("", "Send the contract"));
    // The pairs separate two conditions. a and b share turn 3 and the words of a are all in b, so
    // they match in either order. c differs by "vans", which shows that words are compared whole.
    // d has the wording of b but no turn in common with a.
    const MeetingNotes::Item a{"Who pays the van?", std::nullopt, {3}};
    const MeetingNotes::Item b{"Who pays the van and the tiles?", std::nullopt, {3, 4}};
    const MeetingNotes::Item c{"Who pays the vans?", std::nullopt, {3}};
    const MeetingNotes::Item d{"Who pays the van and the tiles?", std::nullopt, {5}};
    EXPECT_TRUE(MeetingLedger::asksAgain(a, b));
    EXPECT_TRUE(MeetingLedger::asksAgain(b, a));
    EXPECT_FALSE(MeetingLedger::asksAgain(a, c));
    EXPECT_FALSE(MeetingLedger::asksAgain(a, d));
}

}  // namespace ledgermergetests
}  // namespace corvane
