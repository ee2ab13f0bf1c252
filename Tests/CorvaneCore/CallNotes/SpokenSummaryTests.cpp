/*
 * Checks how the free text a model returns as a call summary is cleaned and judged. One fixed
 * three-turn conversation is both the evidence an answer is read against and the material shown in
 * the prompt. Reading goes from the raw answer to the few sentences worth keeping; the other
 * checks ask whether a summary adds anything to the notes and whether repeats are removed. The
 * tests share no changing state, so they may run in any order.
 */
#include <gtest/gtest.h>

#include "CallNotes/MeetingLedger.hpp"
#include "CallNotes/SpokenSummary.hpp"
#include "CorvaneCore/CallNotes/NotesTurns.hpp"

namespace corvane {
namespace spokensummarytests {

// The days spoken here decide results further down: Thursday, Friday and next week occur,
// Wednesday and 3 May do not. Rewording a turn can change which summary sentences survive.
std::vector<NumberedTranscript::Turn> planningTurns() {
    return test::themSaying({
        "Good morning everyone, today we look at the launch plan and the budget.",
        "The partners confirmed the dates, so the press release can go out next Thursday.",
        "Then please send the numbers to the team by Friday, and we settle the price next week.",
    });
}

// As small models answered, held to the schema and then in plain words.
TEST(SpokenSummary, ASummaryThatOnlyGivesTheNotesBackSaysNothing) {
    // The second note has no inner punctuation, so "the press release can go out" is a piece of it
    // and not a sentence. The case built on that piece needs matching inside a note.
    const std::vector<std::string> notes = {"Send the final numbers to the team by Friday",
                                            "Good the partners confirmed today so the press release can go out"};
    struct Case {
        const char* name;
        std::string summary;
        bool nothing;
    };
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"blanks", "  \n ", true},
        {"a note given back", "Send the final numbers to the team by Friday.", true},
        {"two notes run together",
         "Good the partners confirmed today so the press release can go out. Send the final numbers to the team by "
         "Friday.",
         true},
        {"a piece of a note", "The press release can go out.", true},
        {"a note with a word around it", "Please send the final numbers to the team by Friday.", true},
        {"a summary of its own",
         "The meeting planned the launch. The press release goes out next Thursday and the numbers are due Friday.",
         false},
        {"one sentence of its own among copies",
         "Send the final numbers to the team by Friday. The launch plan and the budget were reviewed.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpokenSummary::saysNothing(c.summary, notes), c.nothing);
    }
    // With no notes there is nothing to give back, so the sentence counts as a summary of its own.
    EXPECT_FALSE(SpokenSummary::saysNothing("The launch plan was reviewed.", {}));
}

TEST(SpokenSummary, ReadsTheAnswersProseAndLeavesOutWhatWasNeverSaid) {
    struct Case {
        const char* name;
        std::string answer;
        std::string summary;
    };
    // Answers are filtered by the sentence, so a bad one does not cost its neighbours: with
    // Wednesday in the middle of three, the other two stay. Kept sentences from separate lines are
    // joined by one space, and an answer with nothing usable gives an empty string.
    const std::vector<Case> cases = {
        {"plain sentences",
         "This meeting was for the launch plan and the budget. The press release goes out next Thursday.",
         "This meeting was for the launch plan and the budget. The press release goes out next Thursday."},
        {"a list and the line leading into it go",
         "This meeting was for the launch plan.\nThe team agreed on the following tasks:\n\n1. Send the numbers\n"
         "2. Settle the price\n\nThe price is settled next week.",
         "This meeting was for the launch plan. The price is settled next week."},
        // Nobody said Wednesday, nor any date.
        {"a day never said",
         "They planned the launch. The server migration is next Wednesday. The numbers are due Friday.",
         "They planned the launch. The numbers are due Friday."},
        {"a number never said", "They planned the launch for 3 May. The budget was looked at.",
         "The budget was looked at."},
        {"at most three sentences", "One about the launch. Two about the budget. Three about the price. Four more.",
         "One about the launch. Two about the budget. Three about the price."},
        {"a sentence said twice", "They planned the launch. They planned the launch. The budget was looked at.",
         "They planned the launch. The budget was looked at."},
        {"nothing", "Nothing.", ""},
        {"a record given back", "{\"decisions\": [\n  {\"text\": \"The launch plan.\"}\n]}", ""},
        {"empty", "", ""},
    };
    const auto turns = planningTurns();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpokenSummary::read(c.answer, turns), c.summary);
    }
}

TEST(SpokenSummary, EachSentenceIsSaidOnce) {
    // A repeat need not be adjacent or identical: the last sentence has a small "friday" and no
    // full stop, yet counts as said before. The first wording is kept.
    EXPECT_EQ(SpokenSummary::onceEach("The budget is not with the reviewers. Please send it by Friday. The budget is "
                                      "not with the reviewers. Please send it by friday"),
              "The budget is not with the reviewers. Please send it by Friday.");
    EXPECT_EQ(SpokenSummary::onceEach("One line. Another line."), "One line. Another line.");
    EXPECT_EQ(SpokenSummary::onceEach(""), "");
}

TEST(SpokenSummary, AsksOverTheTurnsOrTheNotesOfALongCall) {
    const MeetingPeople people({"Ana"}, 0, false);
    const auto turns = planningTurns();
    const std::vector<std::string> notes = {"Send the numbers by Friday"};
    // The budget picks the source: at 4000 the three turns fit and the notes stay out, at 40 they
    // do not fit and the notes take their place.
    const auto shortCall = SpokenSummary::prompt(turns, notes, people, 4000, std::nullopt);
    EXPECT_NE(shortCall.find("TRANSCRIPT START\nThem: Good morning everyone"), std::string::npos) << shortCall;
    EXPECT_EQ(shortCall.find("NOTES START"), std::string::npos);
    EXPECT_TRUE(shortCall.ends_with(std::string(SpokenSummary::question))) << shortCall;

    const auto longCall = SpokenSummary::prompt(turns, notes, people, 40, "Spanish");
    EXPECT_NE(longCall.find("NOTES START\n- Send the numbers by Friday\nNOTES END"), std::string::npos) << longCall;
    EXPECT_EQ(longCall.find("TRANSCRIPT START"), std::string::npos);
    // A requested language closes the prompt, where without one the question itself stands last.
    EXPECT_TRUE(longCall.ends_with(" Answer in Spanish.")) << longCall;
    // With nothing noted, the turns are shown cut to fit.
    EXPECT_NE(SpokenSummary::prompt(turns, {}, people, 40, std::nullopt).find("TRANSCRIPT START"), std::string::npos);
}

}  // namespace spokensummarytests
}  // namespace corvane
