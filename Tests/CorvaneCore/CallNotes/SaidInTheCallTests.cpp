/*
 * Checks which parts of a model's draft are borne out by what was said in a call. The
 * SaidInTheCall tests feed single lines or turns to the text checks: talk about the microphone,
 * owners, decisions, repeated tasks, plain statements and unsaid days. The NotesKeepWhatWasSaid
 * tests pass whole drafts through MeetingLedger::add and read what is left. Drafts cite the fixed
 * call of callTurns, where the number in a source such as S7 is a position counted from 1.
 */
#include <gtest/gtest.h>

#include "CallNotes/MeetingLedger.hpp"
#include "CallNotes/SaidInTheCall.hpp"
#include "CorvaneCore/CallNotes/NotesTurns.hpp"

namespace corvane {
namespace saidinthecalltests {

using Answer = CallNotesChecks::Answer;
using Turn = NumberedTranscript::Turn;

// The call the model answers below were made up for: You, and two voices told apart.
std::vector<Turn> callTurns() {
    // Built here and not with numberedTurns, whose label for the other side is just "Them", while
    // the owners tested need Person 1 and Person 2 apart.
    struct Line {
        MeetingSpeaker speaker;
        const char* label;
        const char* text;
    };
    // Positions matter: S4 holds the outright decision, S6 asks Dana, S7 takes the task on, S8
    // repeats it and S9 is the person's own promise. A new line belongs at the end, and the range
    // passed in callLedger then has to grow with it.
    const Line lines[] = {
        {MeetingSpeaker::me, "You", "Hello, can you hear me? I am just checking my microphone."},
        {MeetingSpeaker::them, "Person 1", "Yes, we can hear you fine."},
        {MeetingSpeaker::me, "You", "Good. Today we plan the kitchen renovation and the budget."},
        {MeetingSpeaker::them, "Person 2", "We decided the total budget is eight thousand dollars."},
        {MeetingSpeaker::them, "Person 1", "The plumber comes on Wednesday morning to look at the pipes."},
        {MeetingSpeaker::me, "You", "Dana, can you call the electrician before Friday?"},
        {MeetingSpeaker::them, "Person 1", "Sure, I will call the electrician before Friday."},
        {MeetingSpeaker::them, "Person 2", "Good, so Dana calls the electrician before Friday."},
        {MeetingSpeaker::me, "You", "And I will order the new tiles tomorrow."},
        {MeetingSpeaker::them, "Person 2", "Thanks everyone, talk to you next week."},
        {MeetingSpeaker::them, "Person 1", "Oh, and someone should book the skip for the rubble."},
    };
    std::vector<Turn> turns;
    for (const auto& line : lines) {
        Turn turn;
        turn.id = static_cast<int64_t>(turns.size()) + 1;
        turn.speaker = line.speaker;
        turn.label = line.label;
        // Read before the push, so the size is the index of this turn: the fourth starts at 30,
        // which a test below expects.
        turn.start = 10.0 * static_cast<double>(turns.size());
        turn.end = turn.start + 9;
        turn.text = line.text;
        turns.push_back(turn);
    }
    return turns;
}

MeetingLedger callLedger(const MeetingDraft& draft) {
    MeetingLedger ledger(NumberedTranscript(callTurns()), MeetingPeople({"Dana Fox", "Lee Park"}, 2, false));
    ledger.add(draft, test::turnsFrom(1, 11));
    return ledger;
}

MeetingDraft::Todo todo(std::string task, std::string owner, std::vector<std::string> sources, std::string due = "") {
    return {std::move(task), std::move(owner), {}, std::move(due), std::move(sources)};
}

std::vector<Turn> only(const std::vector<int64_t>& ids) {
    const auto all = callTurns();
    std::vector<Turn> made;
    // Numbers from 1 become indexes from 0 without a check, so each id must lie between 1 and 11.
    for (auto id : ids) made.push_back(all[static_cast<size_t>(id - 1)]);
    return made;
}

TEST(SaidInTheCall, CallChecks) {
    // The false cases share words or sounds with the true ones: "hear" also occurs in the question
    // about a merger, and "microwave" begins like "microphone", so matching on a single word or
    // its beginning would fail here.
    const struct {
        const char* text;
        bool check;
    } cases[] = {
        {"Hello, can you hear me? I am just checking my microphone.", true},
        {"Can everyone hear me now?", true},
        {"Sorry, I was on mute.", true},
        {"Let me share my screen.", true},
        {"¿Me oyes bien?", true},
        {"I will call the electrician before Friday.", false},
        {"We need a new microwave for the kitchen.", false},
        {"Did you hear about the merger?", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SaidInTheCall::isCallCheck(c.text), c.check) << c.text;
}

TEST(SaidInTheCall, OwnersSaidInTheLineOrAddressed) {
    // Just the listed turns are passed, so a case tests what those lines prove and not the whole
    // call. Dana Fox counts as addressed through the first name alone, yet that does not give her
    // the tiles, since the lines with her name are about the electrician.
    const struct {
        const char* task;
        const char* owner;
        std::vector<int64_t> lines;
        bool said;
    } cases[] = {
        // Asked by name.
        {"Call the electrician before Friday", "Dana Fox", {6}, true},
        // Taken on in the first person by the voice that says it.
        {"Call the electrician before Friday", "Person 1", {7}, true},
        // "Sure" to the line just before, which asked for it.
        {"Call the electrician", "Person 1", {6, 7}, true},
        {"Order the new tiles tomorrow", "You", {9}, true},
        // A voice that only repeats the task does not take it on.
        {"Call the electrician before Friday", "Person 2", {8}, false},
        // Somebody else's task: the owner's line is about other things.
        {"Order the new tiles tomorrow", "Person 1", {7, 8, 9}, false},
        {"Order the new tiles tomorrow", "Dana Fox", {6, 7, 8, 9}, false},
        // A name nobody said.
        {"Call the electrician before Friday", "Lee Park", {6, 7, 8}, false},
        // "You" is asked in every "can you": only the person's own promise makes it theirs.
        {"Call the electrician before Friday", "You", {6, 7}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaidInTheCall::ownerSaid(c.task, c.owner, only(c.lines)), c.said) << c.task << " / " << c.owner;
}

TEST(SaidInTheCall, DecisionsSaidOutright) {
    // What follows the lead-in becomes the decision, with a capital, without the full stop and cut
    // at the end of its sentence. After "We decided to" the verb is kept, as "To hire Ana" would
    // not stand alone. A question, a bare "We decided", an opinion and "undecided", which merely
    // contains the word, give nothing.
    const struct {
        const char* line;
        std::optional<std::string> decision;
    } cases[] = {
        {"We decided the total budget is eight thousand dollars.", "The total budget is eight thousand dollars"},
        {"OK, so we've agreed that the launch moves to May. Next point.", "The launch moves to May"},
        {"We decided to hire Ana for the tiles.", "Decided to hire Ana for the tiles"},
        {"Decidimos que la reunión es el lunes.", "La reunión es el lunes"},
        {"We decided.", std::nullopt},
        {"Have we decided anything yet?", std::nullopt},
        {"I think the budget should be eight thousand dollars.", std::nullopt},
        {"The undecided voters stay home.", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SaidInTheCall::spokenDecision(c.line), c.decision) << c.line;
    // The draft may put the amount in digits where the line has it in words. What must agree is
    // the matter decided, so a line on the budget does not cover the plumber.
    EXPECT_TRUE(
        SaidInTheCall::saysDecided("Budget of $8,000 total", "We decided the total budget is eight thousand dollars."));
    EXPECT_FALSE(SaidInTheCall::saysDecided("The plumber comes Wednesday",
                                            "We decided the total budget is eight thousand dollars."));
}

TEST(SaidInTheCall, OneTaskInOtherWords) {
    // A name, a verb ending or a day given on one side does not make two tasks. A different object
    // does, as with "numbers" and "summary", even when the other words match, and so does a
    // different number.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Call the electrician before Friday", "Dana calls the electrician before Friday", true},
        {"Call the electrician", "Call the electrician by Friday", true},
        {"Send the numbers by Friday", "Send the summary by Friday", false},
        {"Call the electrician", "Order the new tiles", false},
        {"Task number 1 about the kitchen", "Task number 2 about the kitchen", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SaidInTheCall::sameTask(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(SaidInTheCall, TasksOnlyToldOf) {
    // That the plumber comes asks nobody to call, so the first task is merely told of. Being a
    // statement does not settle it: the lines on gloves and rain barrels are statements too, yet
    // they carry the task itself.
    const struct {
        const char* task;
        const char* line;
        bool told;
    } cases[] = {
        {"Call the plumber before Wednesday morning", "The plumber comes on Wednesday morning to look at the pipes.",
         true},
        {"Bring gloves next time", "Everyone brings gloves next time", false},
        {"Clean the rain barrels", "The rain barrels need cleaning before spring", false},
        {"Call the electrician before Friday", "Dana, can you call the electrician before Friday?", false},
        {"Book the plumber visit", "Line 2 about the kitchen tiles and the plumber visit", false},
    };
    for (const auto& c : cases) {
        // The line under test comes second, after a greeting that asks for nothing, because the
        // turn before can change the answer.
        const auto turns = test::themSaying({"Good morning.", c.line});
        EXPECT_EQ(SaidInTheCall::onlyStated(c.task, {turns[1]}, turns), c.told) << c.task;
    }
    // The line before asked for it: "Can someone call the plumber?" "The plumber comes on Wednesday."
    const auto asked = test::themSaying({"Can you call the plumber?", "The plumber comes on Wednesday morning."});
    EXPECT_FALSE(SaidInTheCall::onlyStated("Call the plumber Wednesday morning", {asked[1]}, asked));
}

TEST(SaidInTheCall, DaysNobodySaid) {
    // The day comes back in lower case. Friday is not reported for the second task, as turns 6 and
    // 7 both say it.
    EXPECT_EQ(SaidInTheCall::unsaidTimes("Talk to the electrician next Tuesday", only({6, 7})),
              std::vector<std::string>{"tuesday"});
    EXPECT_TRUE(SaidInTheCall::unsaidTimes("Call the electrician before Friday", only({6, 7})).empty());
    // "May" the verb is no month to judge by.
    EXPECT_TRUE(SaidInTheCall::unsaidTimes("We may order the tiles", only({9})).empty());
}

// Made-up answers of a model to the call, each with what the notes keep of it.
TEST(NotesKeepWhatWasSaid, ToDosOfTheCall) {
    // In a draft the decisions come first, then the to-dos, then the questions. What is kept is
    // read after add: a to-do with an unsaid day goes entirely, the first wording stands for a
    // task given twice, and a due of "tomorrow" is joined to the end of its text.
    const struct {
        const char* what;
        MeetingDraft draft;
        std::vector<std::string> kept;
    } cases[] = {
        {"a microphone check is no task", {{}, {todo("Check the microphone", "You", {"S1"})}, {}, {}}, {}},
        {"a day nobody said", {{}, {todo("Talk to the electrician next Tuesday", "Dana Fox", {"S6"})}, {}, {}}, {}},
        {"one task said by two voices",
         {{},
          {todo("Call the electrician before Friday", "Person 1", {"S7"}),
           todo("Dana calls the electrician before Friday", "", {"S8"})},
          {},
          {}},
         {"Call the electrician before Friday"}},
        {"a statement of what someone else does is no task",
         {{}, {todo("Call the plumber before Wednesday morning", "", {"S5"})}, {}, {}},
         {}},
        {"two tasks stay two",
         {{},
          {todo("Call the electrician before Friday", "Person 1", {"S7"}),
           todo("Order the new tiles", "You", {"S9"}, "tomorrow")},
          {},
          {}},
         {"Call the electrician before Friday", "Order the new tiles tomorrow"}},
    };
    for (const auto& c : cases) {
        const auto ledger = callLedger(c.draft);
        std::vector<std::string> kept;
        for (const auto& item : ledger.todos()) kept.push_back(item.text);
        EXPECT_EQ(kept, c.kept) << c.what;
    }
}

TEST(NotesKeepWhatWasSaid, OwnersComeFromTheLines) {
    const struct {
        const char* what;
        MeetingDraft::Todo given;
        std::optional<std::string> owner;
    } cases[] = {
        {"none given, the voice that takes it on", todo("Order the new tiles", "", {"S9"}), "You"},
        {"a wrong one, the voice that takes it on", todo("Order the new tiles", "Person 2", {"S9"}), "You"},
        {"one the lines give stays", todo("Call the electrician", "Dana", {"S6"}), "Dana Fox"},
        {"one asked of the model stays until checked", todo("Book the skip", "Person 1", {"S11"}), "Person 1"},
        {"a name nobody said goes", todo("Call the electrician", "Lee", {"S7"}), "Person 1"},
        {"a line that only repeats the task gives none", todo("Dana calls the electrician", "", {"S8"}), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto ledger = callLedger({{}, {c.given}, {}, {}});
        ASSERT_EQ(ledger.todos().size(), 1u) << c.what;
        EXPECT_EQ(ledger.todos()[0].owner, c.owner) << c.what;
    }
}

TEST(NotesKeepWhatWasSaid, OwnersTheLinesGiveNeedNoCheck) {
    auto ledger =
        callLedger({{},
                    {todo("Call the electrician before Friday", "Dana", {"S6", "S7"}),
                     todo("Order the new tiles tomorrow", "You", {"S9"}), todo("Book the skip", "Person 1", {"S11"})},
                    {},
                    {}});
    ASSERT_EQ(ledger.todos().size(), 3u);
    EXPECT_EQ(ledger.todos()[0].owner, "Dana Fox");
    // Only the owner the lines leave open is asked of the model.
    const auto checks = ledger.ownerChecks(8);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].task, "Book the skip");
    // A small model answering "no" to every check takes off only that one.
    EXPECT_EQ(ledger.settleOwners({{2, Answer::no}}), (MeetingLedger::Settled{2, 1, 0}));
    EXPECT_EQ(ledger.todos()[0].owner, "Dana Fox");
    EXPECT_EQ(ledger.todos()[1].owner, "You");
    EXPECT_FALSE(ledger.todos()[2].owner);
}

TEST(NotesKeepWhatWasSaid, DecisionsSaidAsWeDecided) {
    {
        // Given as a decision, it is not asked again.
        auto ledger = callLedger({{}, {}, {}, {}});
        auto given = callLedger({{{"Total budget of eight thousand dollars", {"S4"}, ""}}, {}, {}, {}});
        ASSERT_EQ(given.decisions().size(), 1u);
        // S4 opens with "We decided", so the cited line is proof enough: nothing is left to check,
        // and the search for spoken decisions finds this one already there and adds none.
        EXPECT_TRUE(given.decisionChecks(8).empty());
        EXPECT_EQ(given.addSpokenDecisions(test::turnsFrom(1, 10)), 0u);
        EXPECT_EQ(given.decisions().size(), 1u);
        // Left out by the model, or made a topic, the line still gives it.
        EXPECT_EQ(ledger.addSpokenDecisions(test::turnsFrom(1, 10)), 1u);
        ASSERT_EQ(ledger.decisions().size(), 1u);
        // From an empty draft the same turn yields the decision in the line's own words, cited to
        // turn 4 and timed at its start.
        EXPECT_EQ(ledger.decisions()[0].text, "The total budget is eight thousand dollars");
        EXPECT_EQ(ledger.decisions()[0].sources, (std::vector<int64_t>{4}));
        EXPECT_EQ(ledger.decisions()[0].at, 30.0);
    }
    {
        // A decision cited from a line that decides nothing is still checked.
        auto ledger = callLedger({{{"The plumber comes on Wednesday", {"S5"}, ""}}, {}, {}, {}});
        // S5 has the plumber coming but no word of deciding, so the model's claim still needs an
        // answer. The outright decision is in turn 4, which a set beginning at 5 leaves out.
        EXPECT_EQ(ledger.decisionChecks(8).size(), 1u);
        // Turns not shown give nothing.
        EXPECT_EQ(ledger.addSpokenDecisions(test::turnsFrom(5, 10)), 0u);
    }
    {
        // A decision or question made of the microphone check goes.
        const auto ledger =
            callLedger({{{"Microphone works", {"S1", "S2"}, ""}}, {}, {{"Can you hear me?", {"S1"}, ""}}, {}});
        // Both cited lines, S1 and S2, are talk about the sound, so the entries are gone as soon
        // as the draft is added, with no question put to the model.
        EXPECT_TRUE(ledger.decisions().empty());
        EXPECT_TRUE(ledger.questions().empty());
    }
}

}  // namespace saidinthecalltests
}  // namespace corvane
