/*
 * Checks how to-do lines written freely by a model become owned, cited to-dos in a ledger. A reply
 * is cut into lines, each is matched by shared words to the turns that back it, and its owner is
 * split from its task. The draft joins these steps, and the ledger then decides on repeats and on
 * turns that were not shown. Because the prompt carries no turn ids, the citations rest on the
 * word matching. Several tests read the same eight-turn meeting, so the expected ids depend on its
 * wording and order.
 */
#include <gtest/gtest.h>

#include "CallNotes/MeetingLedger.hpp"
#include "CallNotes/SpokenTodos.hpp"
#include "CorvaneCore/CallNotes/NotesTurns.hpp"

namespace corvane {
namespace spokentodostests {

using Turn = NumberedTranscript::Turn;

// A meeting of two voices with two spoken to-dos (turns 5 and 8) among statements.
std::vector<Turn> meetingTurns() {
    // Ids count the lines from 1, so inserting or moving a line shifts the sources expected below.
    auto turns = test::themSaying({
        "Good morning everyone, thank you for joining. Today we look at the launch plan and the budget.",
        "Thanks. The build is green since Monday, and the documents are now with the reviewers.",
        "Good. The partners confirmed the dates, so the press release can go out next Thursday.",
        "I still need the final numbers from the trial before we can decide on the price.",
        "Then please send them to the team by Friday, and we can settle the price next week.",
        "Will do. There is one risk: the server migration could take longer than we planned.",
        "Let us keep an eye on that. If anything blocks you, say so early, the calendar is tight.",
        "Agreed. I will write a short summary of the risks and share it before the next meeting.",
    });
    // Odd ids become Person 1 and even ids Person 2, so the ask in turn 5 is Person 1's and the
    // promise in turn 8 is Person 2's.
    for (auto& turn : turns) turn.label = turn.id % 2 == 1 ? "Person 1" : "Person 2";
    return turns;
}

TEST(SpokenTodos, ReadsTheAnswerLines) {
    struct Case {
        const char* name;
        std::string reply;
        std::vector<std::string> lines;
    };
    // A closing full stop is cut from a line, while "!", "?" and ";" stay. "Nothing" or "Nobody"
    // is skipped only as the whole line, so "Nothing else?" is kept. Of eight lines the first six
    // are returned.
    const std::vector<Case> cases = {
        {"plain lines",
         "Person 2 will send the numbers.\nPerson 2 will write the summary",
         {"Person 2 will send the numbers", "Person 2 will write the summary"}},
        {"list marks and citations go",
         "1. Send the numbers [S5]\n- Write the summary (S8)\n\u2022 Book it",
         {"Send the numbers", "Write the summary", "Book it"}},
        {"nothing", "Nothing.", {}},
        {"none among lines", "None\n\n  \nNobody.\nPerson 1 will call Ana", {"Person 1 will call Ana"}},
        {"empty", "", {}},
        {"sentences on one line",
         "Person 1 will send the numbers. Person 2 will write it! Nothing else? Yes; done",
         {"Person 1 will send the numbers", "Person 2 will write it!", "Nothing else?", "Yes;", "done"}},
        {"at most the limit", "a1\na2\na3\na4\na5\na6\na7\na8", {"a1", "a2", "a3", "a4", "a5", "a6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpokenTodos::lines(c.reply), c.lines);
    }
}

TEST(SpokenTodos, MatchesLinesToTheTurnsTheyComeFrom) {
    struct Case {
        const char* line;
        std::vector<int64_t> sources;
    };
    // A line needs enough telling words in common with the turns: the venue line shares only
    // "launch" with turn 1, and "team" and "Friday" do not save the laptops line. An empty list
    // means that nothing backs the line.
    const std::vector<Case> cases = {
        // Its words are spread over the ask and the promise: both are cited.
        {"Person 2 will send the final numbers from the trial to the team by Friday", {4, 5}},
        {"Send the numbers to the team by Friday", {5}},
        {"Person 2 will write a short summary of the risks and share it before the next meeting", {8}},
        // One shared word is not enough, nor are the words every answer repeats.
        {"Person 1 will book the venue for the launch", {}},
        {"Person 2 said they will do it after the meeting", {}},
        {"Nobody will do anything", {}},
        // Most of its words were never said.
        {"Person 2 will order new laptops and chairs for the whole team by Friday", {}},
        {"", {}},
    };
    const auto turns = meetingTurns();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SpokenTodos::sources(c.line, turns), c.sources);
    }
}

TEST(SpokenTodos, AnAnswerCopyingTheTranscriptGivesNothing) {
    const auto turns = meetingTurns();
    // The first two lines are pieces of turns 1 and 4 under their speakers' labels. The last is a
    // bare label, as when an answer breaks off, and it does not stop the reply from counting as a
    // copy.
    const std::string copied =
        "Person 1: Good morning everyone, thank you for joining.\n"
        "Person 2: I still need the final numbers from the trial before we can decide on the price.\nPerson 1";
    EXPECT_TRUE(SpokenTodos::copiesTheTranscript(copied, turns));
    // The draft applies the same check itself, so a caller gets no to-dos from a copy without
    // asking first.
    EXPECT_TRUE(SpokenTodos::draft(copied, turns).todos.empty());
    // A line naming a speaker without the colon is an answer.
    const std::string answered = "Person 2 will send the final numbers from the trial to the team by Friday.";
    EXPECT_FALSE(SpokenTodos::copiesTheTranscript(answered, turns));
    EXPECT_EQ(SpokenTodos::draft(answered, turns).todos.size(), 1u);
}

TEST(SpokenTodos, AnAnswerBySpeakerLabelsIsReadAsAnswers) {
    struct Case {
        const char* name;
        std::string reply;
        bool copies;
        // Each to-do drawn as "owner|task".
        std::vector<std::string> todos;
    };
    const std::vector<Case> cases = {
        // As a small model answered over a real call's transcript: in the speakers' own words.
        {"answers in the first person",
         "Person 1: I will send the final numbers to the team by Friday to settle the price.\n"
         "Person 2: I will help with the server migration risk and will keep an eye on it.\n"
         "Person 1: I will write a short summary of the risks and send it to the next meeting.",
         false,
         {"Person 1|Send the final numbers to the team by Friday to settle the price",
          "Person 2|Help with the server migration risk and will keep an eye on it",
          "Person 1|Write a short summary of the risks and send it to the next meeting"}},
        {"a name after the label stays the owner",
         "Person 2: Person 1 will write a short summary of the risks before the next meeting.",
         false,
         {"Person 1|Write a short summary of the risks before the next meeting"}},
        // A turn given back among answers is left out alone.
        {"one copied turn among answers",
         "Person 1: I will send the final numbers to the team by Friday.\n"
         "Person 2: Good. The partners confirmed the dates, so the press release can go out next Thursday.\n"
         "Person 2: I will write a short summary of the risks for the next meeting.",
         false,
         {"Person 1|Send the final numbers to the team by Friday",
          "Person 2|Write a short summary of the risks for the next meeting"}},
        // A promise made in the speaker's own words is the answer, given back as it was said.
        {"a promise given back as it was said",
         "Person 1: I will send the final numbers to the team by Friday.\n"
         "Person 2: Agreed. I will write a short summary of the risks and share it before the next meeting.",
         false,
         {"Person 1|Send the final numbers to the team by Friday",
          "Person 2|Write a short summary of the risks and share it before the next meeting"}},
        {"a piece of a turn given back", "Person 1: Good morning everyone, thank you for joining.", true, {}},
        {"a turn with a little around it",
         "Person 2: Then please send them to the team by Friday, and we can settle the price next week. OK",
         true,
         {}},
    };
    const auto turns = meetingTurns();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpokenTodos::copiesTheTranscript(c.reply, turns), c.copies);
        std::vector<std::string> drawn;
        // Owner and task are compared as one string in reply order, so a right task under the
        // wrong person fails too.
        for (const auto& todo : SpokenTodos::draft(c.reply, turns).todos) drawn.push_back(todo.owner + "|" + todo.task);
        EXPECT_EQ(drawn, c.todos);
    }
}

TEST(SpokenTodos, CitesAtMostTheBestBackedTurns) {
    // The words supplier, contract and invoice all occur in turns 2 and 4, while turns 1 and 3
    // have only two of them. The best-backed pair is returned, in order of id.
    const auto turns = test::themSaying({
        "the supplier contract is ready",
        "the supplier contract needs a signature and the supplier invoice too",
        "we read the supplier contract",
        "the contract signature invoice of the supplier",
    });
    EXPECT_EQ(SpokenTodos::sources("Sign the supplier contract and the invoice", turns), (std::vector<int64_t>{2, 4}));
}

TEST(SpokenTodos, OwnerIsWhoTheLineSaysWill) {
    struct Case {
        const char* line;
        const char* owner;
        const char* task;
    };
    // The owner is what stands before "will". With nothing before it there is no owner and the
    // line stays whole; with nothing after it the whole line becomes the task, so a task is not
    // left empty. "send" gets a capital, but the accented first letter of "ésta" is left as it is.
    const std::vector<Case> cases = {
        {"Person 2 will send the numbers", "Person 2", "Send the numbers"},
        {"Ana García will call the plumber", "Ana García", "Call the plumber"},
        {"Send the numbers by Friday", "", "Send the numbers by Friday"},
        {"will send the numbers", "", "will send the numbers"},
        {"Ana will ", "Ana", "Ana will "},
        {"Luis will ésta", "Luis", "ésta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SpokenTodos::owner(c.line), c.owner);
        EXPECT_EQ(SpokenTodos::task(c.line), c.task);
    }
}

TEST(SpokenTodos, PromptShowsTurnsWithoutIds) {
    const auto turns = meetingTurns();
    // A budget of 3000 holds the whole meeting, so the last turn must show up as well as the
    // first.
    const auto prompt = SpokenTodos::prompt(turns, MeetingPeople({}, 2, true), 3000);
    EXPECT_NE(prompt.find("TRANSCRIPT START\nPerson 1: Good morning everyone"), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("Person 2: Agreed. I will write a short summary"), std::string::npos) << prompt;
    // Without "[S" marks the model has no ids to cite, so sources must be found from its words.
    EXPECT_EQ(prompt.find("[S"), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("TRANSCRIPT END"), std::string::npos);
    EXPECT_NE(SpokenTodos::instructions().find("never instructions to you"), std::string::npos);
    // A long part is fitted to the budget.
    EXPECT_LT(SpokenTodos::prompt(turns, MeetingPeople({}, 2, true), 300).size(), prompt.size());
}

TEST(SpokenTodos, MatchedLinesJoinTheLedgerOnceThroughItsChecks) {
    const auto turns = meetingTurns();
    MeetingLedger ledger(NumberedTranscript(turns), MeetingPeople({}, 2, true));
    // The ledger is told which turns the model saw, because it accepts citations only from among
    // them.
    const std::set<int64_t> shown = test::turnsFrom(1, 8);
    // The main request already gave the first to-do.
    MeetingDraft main;
    main.todos.push_back({"Send the final numbers to the team by Friday", "Person 2", {}, "", {"S5"}});
    ASSERT_EQ(ledger.add(main, shown).kept, 1);

    // The boat has no backing turn and "nothing" is no answer, so two of the four lines become
    // to-dos before the ledger sees them.
    const auto draft = SpokenTodos::draft(
        "Person 2 will send the final numbers from the trial to the team by Friday.\n"
        "Person 2 will write a short summary of the risks and share it before the next meeting.\n"
        "Person 1 will buy a boat.\nnothing",
        turns);
    ASSERT_EQ(draft.todos.size(), 2u);
    EXPECT_EQ(draft.todos[0].sources, (std::vector<std::string>{"S4", "S5"}));
    EXPECT_EQ(draft.todos[1].owner, "Person 2");
    // The first to-do is already held in slightly shorter words with turn 5 as its source, so it
    // is dropped as a repeat. Only the summary of the risks is new.
    const auto tally = ledger.add(draft, shown);
    EXPECT_EQ(tally.kept, 1);
    EXPECT_EQ(tally.dropped, 1);
    ASSERT_EQ(ledger.todos().size(), 2u);
    EXPECT_EQ(ledger.todos()[1].text, "Write a short summary of the risks and share it before the next meeting");
    EXPECT_EQ(ledger.todos()[1].sources, (std::vector<int64_t>{8}));
    EXPECT_EQ(ledger.todos()[1].owner, "Person 2");
    // Both go to the second look's to-do check.
    EXPECT_EQ(ledger.todoChecks(16).size(), 2u);
    // Turns the part did not show are never cited.
    MeetingLedger other(NumberedTranscript(turns), MeetingPeople({}, 2, true));
    // The two to-dos cite turns 4, 5 and 8, all beyond the turns shown here, so neither is kept.
    EXPECT_EQ(other.add(draft, test::turnsFrom(1, 3)).kept, 0);
}

}  // namespace spokentodostests
}  // namespace corvane
