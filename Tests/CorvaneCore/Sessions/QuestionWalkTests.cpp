/*
 * Checks the walk that takes a person through a list of questions one at a time and turns the
 * answers into a reply. Each answer is stored at the current step, then the walk either moves on
 * or finishes; going back keeps what was stored. The answers leave in two shapes: a one-line reply
 * with labels and tidied text, and a map from question text to the answer exactly as typed.
 */
#include <gtest/gtest.h>

#include "Sessions/QuestionPrompt.hpp"

namespace corvane {
namespace {

QuestionPrompt q(const std::string& text, std::optional<std::string> header = std::nullopt) {
    return QuestionPrompt{text, std::move(header), {}, false};
}

// With a single question there is nothing to tell apart, so the reply is the bare answer: no
// label, no quoting, and its line break and spaces intact. The position text is absent for the
// same reason.
TEST(QuestionWalkTest, OneQuestionRepliesWithTheAnswerAsTyped) {
    QuestionWalk walk({q("Name?", "Name")});
    EXPECT_EQ(walk.position(), std::nullopt);
    EXPECT_EQ(walk.earlierAnswers(), std::nullopt);
    EXPECT_TRUE(walk.isLast());
    EXPECT_FALSE(walk.canGoBack());
    const auto outcome = walk.answer("  two\n lines \"q\" ");
    EXPECT_TRUE(outcome.isFinished());
    EXPECT_EQ(outcome.reply(), "  two\n lines \"q\" ");
    EXPECT_EQ(walk.answersByQuestion(), (std::map<std::string, std::string>{{"Name?", "  two\n lines \"q\" "}}));
}

TEST(QuestionWalkTest, ThreeQuestionsAnsweredInTurn) {
    QuestionWalk walk({q("Which scope?", "Scope"), q("Run tests?", " Tests "), q("Anything else?")});
    EXPECT_EQ(walk.position(), "1 of 3");
    EXPECT_EQ(walk.current()->question, "Which scope?");
    EXPECT_TRUE(walk.answer("just\nthe  core").isNext());
    EXPECT_EQ(walk.position(), "2 of 3");
    // The summary uses the header as label and folds whitespace, so the line break and double
    // space each become one space.
    EXPECT_EQ(walk.earlierAnswers(), "Scope: just the core");
    EXPECT_TRUE(walk.answer("yes").isNext());
    EXPECT_EQ(walk.position(), "3 of 3");
    EXPECT_TRUE(walk.isLast());
    EXPECT_EQ(walk.earlierAnswers(), "Scope: just the core \u00B7 Tests: yes");
    EXPECT_TRUE(walk.answersByQuestion().empty()) << "empty while an answer is missing";

    const auto outcome = walk.answer("no");
    ASSERT_TRUE(outcome.isFinished());
    EXPECT_EQ(outcome.reply(), R"("Scope"="just the core", "Tests"="yes", "Anything else?"="no")");
    // Finishing does not step past the end: the last of three questions has index 2.
    EXPECT_EQ(walk.step(), 2);
    EXPECT_EQ(walk.answersByQuestion(),
              (std::map<std::string, std::string>{
                  {"Which scope?", "just\nthe  core"}, {"Run tests?", "yes"}, {"Anything else?", "no"}}));

    // Answering a finished walk again replaces the last answer and finishes again.
    EXPECT_EQ(walk.answer("maybe").reply(), R"("Scope"="just the core", "Tests"="yes", "Anything else?"="maybe")");
}

// Going back on the first question does nothing. After "second" finishes the walk at step 1, one
// step back lands on 0, and answering there again moves forward to the old "second", which is
// still stored.
TEST(QuestionWalkTest, BackKeepsAnswers) {
    QuestionWalk walk({q("A?"), q("B?")});
    EXPECT_FALSE(walk.canGoBack());
    walk.back();
    EXPECT_EQ(walk.step(), 0);

    walk.answer("first");
    walk.answer("second");  // finishes on the last question
    walk.back();
    EXPECT_EQ(walk.step(), 0);
    EXPECT_EQ(walk.currentAnswer(), "first");
    // Earlier answers are those before the current step, so at step 0 there are none, even though
    // both questions have been answered.
    EXPECT_EQ(walk.earlierAnswers(), std::nullopt);
    EXPECT_TRUE(walk.answer("first again").isNext());
    EXPECT_EQ(walk.currentAnswer(), "second");
    EXPECT_TRUE(walk.canGoBack());
    EXPECT_EQ(walk.earlierAnswers(), "A?: first again");
}

// Without questions the first answer finishes the walk and is returned as the reply, but it is not
// stored, as there is no question to attach it to.
TEST(QuestionWalkTest, EmptyWalkFinishesAtOnce) {
    QuestionWalk walk({});
    EXPECT_TRUE(walk.isLast());
    EXPECT_EQ(walk.current(), std::nullopt);
    EXPECT_EQ(walk.currentAnswer(), std::nullopt);
    const auto outcome = walk.answer("hello");
    EXPECT_EQ(outcome.reply(), "hello");
    EXPECT_TRUE(walk.answers().empty());
    EXPECT_TRUE(walk.answersByQuestion().empty());
}

// A header serves as label when it is not blank and no other question in the list shares it after
// trimming. "Same" and " Same " collide, so both fall back to their question text.
TEST(QuestionWalkTest, LabelsUseUniqueTrimmedHeaders) {
    const std::vector<QuestionPrompt> list{q("First?", "Same"), q("Second?", " Same "), q("Third?", "  Own\n"),
                                           q("Fourth?", "   "), q("Fifth?")};
    EXPECT_EQ(QuestionWalk::label(list[0], list), "First?");
    EXPECT_EQ(QuestionWalk::label(list[1], list), "Second?");
    EXPECT_EQ(QuestionWalk::label(list[2], list), "Own");
    EXPECT_EQ(QuestionWalk::label(list[3], list), "Fourth?");
    EXPECT_EQ(QuestionWalk::label(list[4], list), "Fifth?");
    // Letter case counts.
    const std::vector<QuestionPrompt> cased{q("a", "Scope"), q("b", "scope")};
    EXPECT_EQ(QuestionWalk::label(cased[0], cased), "Scope");
}

TEST(QuestionWalkTest, QuotingEscapesAndTidies) {
    EXPECT_EQ(QuestionWalk::quoted(R"(say "hi")"), R"("say \"hi\"")");
    EXPECT_EQ(QuestionWalk::quoted(R"(C:\dir)"), R"("C:\\dir")");
    EXPECT_EQ(QuestionWalk::quoted(" a \n\n b\t "), R"("a b")");
    // The input's backslash and quote are each escaped once, giving three backslashes and a quote.
    // Escaping quotes before backslashes in separate passes would double the added backslash as
    // well.
    EXPECT_EQ(QuestionWalk::quoted(R"(\")"), R"("\\\"")");
    EXPECT_EQ(QuestionWalk::reply({q("x?", "Pa\"th"), q("y?")}, {"C:\\x", "two\nlines"}),
              R"("Pa\"th"="C:\\x", "y?"="two lines")");
}

// The reply and the map treat uneven lists differently: the reply pairs up what it can, while the
// map stays empty until there is an answer for each question.
TEST(QuestionWalkTest, ReplyAndMapEdgeCases) {
    EXPECT_EQ(QuestionWalk::reply({}, {}), "");
    EXPECT_EQ(QuestionWalk::reply({q("a")}, {}), "");
    // Pairs go as far as the shorter list.
    EXPECT_EQ(QuestionWalk::reply({q("a"), q("b"), q("c")}, {"1", "2"}), R"("a"="1", "b"="2")");

    EXPECT_TRUE(QuestionWalk::answersByQuestion({}, {}).empty());
    EXPECT_TRUE(QuestionWalk::answersByQuestion({q("a"), q("b")}, {"1"}).empty());
    // The map is keyed by question text, so two equal questions would overwrite each other; it is
    // left empty instead of losing an answer.
    EXPECT_TRUE(QuestionWalk::answersByQuestion({q("same"), q("same")}, {"1", "2"}).empty());
    // Neither keys nor values are trimmed here, unlike in the reply.
    EXPECT_EQ(QuestionWalk::answersByQuestion({q(" a "), q("b")}, {" 1 ", "2"}),
              (std::map<std::string, std::string>{{" a ", " 1 "}, {"b", "2"}}));
}

}  // namespace
}  // namespace corvane
