/*
 * Checks how a ledger picks items to be verified and then applies the answers, and how it decides
 * whether a due or a name was really said. Each check carries the item's index in the ledger, and
 * the settle methods take that index back with an answer. Settling can remove items and so shift
 * later indexes, which means that answers fit only the list they were asked about. What an unclear
 * or missing answer does depends on the kind: an owner is lost, while a to-do, decision or
 * question stays.
 */
#include <gtest/gtest.h>

#include "CallNotes/MeetingLedger.hpp"
#include "CorvaneCore/CallNotes/NotesTurns.hpp"

namespace corvane {
namespace ledgersettletests {

using Answer = CallNotesChecks::Answer;

// Twelve turns; each item of the draft cites the turn named, so its time follows that turn.
MeetingLedger settledLedger(const MeetingDraft& draft) {
    // Every turn names Luis, so an owner "Luis" is heard whichever turn a to-do cites.
    std::vector<std::string> texts;
    for (int i = 1; i <= 12; ++i) texts.push_back("Luis talks about item number " + std::to_string(i));
    // Index 3 is turn 4, which then shows up among the lines of the owner check for turn 5.
    texts[3] = "Luis will do it, I can help";
    MeetingLedger ledger(NumberedTranscript(test::themSaying(texts)), MeetingPeople({"Luis Pérez"}, 0, false));
    ledger.add(draft, test::turnsFrom(1, 12));
    return ledger;
}

// Sets the single owner field and leaves the list of owners and the due empty.
MeetingDraft::Todo ownedTodo(std::string task, std::string source, std::string owner) {
    return {std::move(task), std::move(owner), {}, "", {std::move(source)}};
}

TEST(MeetingLedgerSettle, ChoosesEarliestChecks) {
    auto ledger =
        settledLedger({{{"Ship the blue tiles", {"S9"}, ""}, {"Keep the green walls", {"S2"}, ""}},
                       {ownedTodo("Order the van rental", "S8", "Luis"), ownedTodo("Write the budget draft", "S3", ""),
                        ownedTodo("Phone the supplier office", "S5", "Luis")},
                       {{"Who pays for the delivery trucks?", {"S12"}, ""},
                        {"Which supplier delivers the ceramic tiles?", {"S6", "S4"}, ""}},
                       {}});
    ASSERT_EQ(ledger.todos().size(), 3u);
    // Two to-dos have an owner, at turns 8 and 5. A limit of one takes the earlier, which stands
    // at index 2, and shows its turn with one neighbour on each side: 4, 5 and 6.
    const auto owners = ledger.ownerChecks(1);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0].index, 2);
    EXPECT_EQ(owners[0].owner, "Luis Pérez");
    ASSERT_EQ(owners[0].lines.size(), 3u);
    EXPECT_EQ(owners[0].lines[0].id, 4);
    EXPECT_EQ(owners[0].lines[2].id, 6);

    // Checks run in time order, turns 3, 5 and 8, while each index remains the position in the
    // ledger. The order of the checks is therefore 1, 2, 0.
    const auto todos = ledger.todoChecks(16);
    ASSERT_EQ(todos.size(), 3u);
    EXPECT_EQ(todos[0].index, 1);
    EXPECT_EQ(todos[1].index, 2);
    EXPECT_EQ(todos[2].index, 0);

    const auto decisions = ledger.decisionChecks(12);
    ASSERT_EQ(decisions.size(), 2u);
    EXPECT_EQ(decisions[0].decision, "Keep the green walls");

    // The question asked on the last turn gets no check; the other shows its turns and three after.
    const auto questions = ledger.questionChecks(8);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].index, 1);
    std::vector<int64_t> ids;
    for (const auto& turn : questions[0].lines) ids.push_back(turn.id);
    // Turns 4 and 6 are cited, and 7 to 9 follow the last of them. Turn 5 lies between the cited
    // ones and is not shown.
    EXPECT_EQ(ids, (std::vector<int64_t>{4, 6, 7, 8, 9}));
}

TEST(MeetingLedgerSettle, SettlesByAnswer) {
    const MeetingDraft draft{
        {{"Ship the blue tiles", {"S9"}, ""},
         {"Keep the green walls", {"S2"}, ""},
         {"Paint the ceiling white", {"S10"}, ""}},
        {ownedTodo("Order the van rental", "S8", "Luis"), ownedTodo("Write the budget draft", "S3", "Luis"),
         ownedTodo("Phone the supplier office", "S5", "Luis")},
        {{"Who pays for the delivery trucks?", {"S11"}, ""},
         {"Which supplier delivers the ceramic tiles?", {"S6"}, ""},
         {"When does the painter arrive tomorrow?", {"S7"}, ""}},
        {}};
    {
        auto ledger = settledLedger(draft);
        // Only a yes keeps an owner. The unclear answer and the missing one for the third to-do
        // both clear it, but no to-do is removed. The last number of the result counts items that
        // got no answer.
        EXPECT_EQ(ledger.settleOwners({{0, Answer::yes}, {1, Answer::unclear}}), (MeetingLedger::Settled{1, 1, 1}));
        EXPECT_EQ(ledger.todos()[0].owner, "Luis Pérez");
        EXPECT_FALSE(ledger.todos()[1].owner);
        EXPECT_FALSE(ledger.todos()[2].owner);
        EXPECT_EQ(ledger.todos().size(), 3u);
    }
    {
        auto ledger = settledLedger(draft);
        // Only a no removes a to-do; unclear and unanswered ones stay. The former index 1 becomes
        // index 0, which is why the text is checked there.
        EXPECT_EQ(ledger.settleTodos({{0, Answer::no}, {1, Answer::unclear}}), (MeetingLedger::Settled{1, 1, 1}));
        ASSERT_EQ(ledger.todos().size(), 2u);
        EXPECT_EQ(ledger.todos()[0].text, "Write the budget draft");
        EXPECT_EQ(ledger.settleDecisions({{2, Answer::no}, {0, Answer::yes}}), (MeetingLedger::Settled{1, 1, 1}));
        EXPECT_EQ(ledger.decisions().size(), 2u);
        // Here yes means that the question was answered, so it leaves the open ones, while unclear
        // and no both keep it. One removed, two kept and none unanswered give 1, 2, 0.
        EXPECT_EQ(ledger.settleQuestions({{0, Answer::yes}, {1, Answer::unclear}, {2, Answer::no}}),
                  (MeetingLedger::Settled{1, 2, 0}));
        ASSERT_EQ(ledger.questions().size(), 2u);
        EXPECT_EQ(ledger.questions()[0].text, "Which supplier delivers the ceramic tiles?");
    }
    {
        auto ledger = settledLedger(draft);
        // With no answers at all, the three to-dos, decisions and questions survive and only the
        // owners are lost.
        EXPECT_EQ(ledger.settleOwners({}), (MeetingLedger::Settled{0, 0, 3}));
        EXPECT_EQ(ledger.settleTodos({}), (MeetingLedger::Settled{0, 0, 3}));
        EXPECT_EQ(ledger.settleDecisions({}), (MeetingLedger::Settled{0, 0, 3}));
        EXPECT_EQ(ledger.settleQuestions({}), (MeetingLedger::Settled{0, 0, 3}));
        EXPECT_EQ(ledger.todos().size(), 3u);
        for (const auto& todo : ledger.todos()) EXPECT_FALSE(todo.owner);
    }
}

TEST(MeetingLedgerDues, SaidDues) {
    const auto lines = test::themSaying({"we need it by friday", "the 14th works", "soon, I hope"});
    struct Case {
        const char* due;
        bool said;
    };
    // "next Friday" passes on "friday" alone, so "next" need not be heard. "soon with legal" fails
    // although "soon" was said, because "legal" was not, and "the end" cannot pass on "the". A day
    // in another language is not matched to the English one.
    const std::vector<Case> cases = {
        {"next Friday", true}, {"Friday", true},   {"Monday", false},  {"end of the week, maybe?", false},
        {"not stated", false}, {"", false},        {"the 14th", true}, {"soon with legal", false},
        {"soon", true},        {"the end", false}, {"Viernes", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.due);
        EXPECT_EQ(MeetingLedger::isSaid(c.due, lines), c.said);
    }
    EXPECT_FALSE(MeetingLedger::isSaid("Friday", {}));
    // These sizes pin the word lists, so adding or removing a word means changing the number here
    // too.
    EXPECT_EQ(MeetingLedger::timeWords().size(), 199u);
    EXPECT_EQ(MeetingLedger::tellingWords().size(), 27u);
    EXPECT_EQ(MeetingPeople::everyoneWords().size(), 18u);
}

TEST(MeetingLedgerDues, NamesSaid) {
    // A capital at the start of a sentence proves nothing, so a name counts only inside one. Ana
    // opens a turn, and Luis, Rosa, Sol and Tom follow a full stop, question mark, exclamation
    // mark and ellipsis. Marta, Pedro and Ines come after other words or a comma and do count.
    const auto lines =
        test::themSaying({"Ana opens. Luis: sure", "ask Marta, then Pedro? Rosa! Sol\u2026 Tom", "thanks, Ines."});
    struct Case {
        const char* word;
        bool said;
    };
    // "ines" fails because case must match: the capital is what marks the word as a name.
    const std::vector<Case> cases = {
        {"Ana", false}, {"Luis", false}, {"Marta", true}, {"Pedro", true}, {"Rosa", false},
        {"Sol", false}, {"Tom", false},  {"Ines", true},  {"ines", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(MeetingLedger::isNameSaid(c.word, lines), c.said);
    }
    EXPECT_FALSE(MeetingLedger::isNameSaid("Marta", {}));
}

}  // namespace ledgersettletests
}  // namespace corvane
