/*
 * Checks the cleaning that MeetingNotes applies to raw model output when it is constructed or
 * given a title. Source marks, bullets and stray punctuation go, repeats are dropped within and
 * across lists, and entries left with nothing disappear. The tests pass untidy values in and read
 * the fields back, so no separate tidy call is needed. Unwritten stretches are merged in the same
 * step, and their sentence is tested with its own and a supplied clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeetingStore/MeetingNotes.hpp"

namespace corvane {
namespace {

using Item = MeetingNotes::Item;

MeetingNotes notesOf(std::vector<Item> todos, std::vector<Item> decisions = {}, std::vector<Item> questions = {},
                     std::vector<Item> keyPoints = {}) {
    return MeetingNotes("", std::move(todos), std::move(decisions), std::move(questions), std::move(keyPoints), {},
                        std::nullopt, {}, {});
}

std::vector<std::string> textsOf(const std::vector<Item>& items) {
    std::vector<std::string> made;
    for (const auto& item : items) made.push_back(item.text);
    return made;
}

// Repeats are found without regard to case and punctuation, but "a deck" and "the deck" still
// differ. A decision gives way to the same to-do and a key point to the same question. A question
// stays even if it matches a to-do, since asking isn't the same as having agreed.
TEST(MeetingNotesTidy, ListsGiveWayInOrder) {
    auto notes = notesOf({{"Send the deck, by Friday!", std::nullopt, {1}}},
                         {{"send the deck by friday", std::nullopt, {2}}, {"Send a deck by Friday", std::nullopt, {3}}},
                         {{"Send the deck by Friday", std::nullopt, {4}}, {"Who pays?", std::nullopt, {5}}},
                         {{"who pays", std::nullopt, {6}}, {"Prices go up", std::nullopt, {7}}});
    EXPECT_EQ(textsOf(notes.todos), (std::vector<std::string>{"Send the deck, by Friday!"}));
    EXPECT_EQ(textsOf(notes.decisions), (std::vector<std::string>{"Send a deck by Friday"}));
    EXPECT_EQ(textsOf(notes.questions), (std::vector<std::string>{"Send the deck by Friday", "Who pays?"}));
    EXPECT_EQ(textsOf(notes.keyPoints), (std::vector<std::string>{"Prices go up"}));
}

TEST(MeetingNotesTidy, RepeatedToDoGivesItsOwner) {
    auto taken = notesOf({{"Book the room", std::nullopt, {1}, 10.0}, {"book the room.", " Ana ", {2}, 20.0}});
    ASSERT_EQ(taken.todos.size(), 1u);
    // Only the owner is taken from the repeat, with its spaces trimmed; the line number and time
    // remain those of the first. An owner already there is never replaced, as Bo shows.
    EXPECT_EQ(taken.todos[0], (Item{"Book the room", "Ana", {1}, 10.0}));
    auto kept = notesOf({{"Book the room", "Bo", {1}}, {"Book the room", "Ana", {2}}});
    EXPECT_EQ(kept.todos[0].owner, "Bo");
}

TEST(MeetingNotesTidy, ItemsThatTidyToNothingGo) {
    auto notes = notesOf({{"[S3]", std::nullopt, {3}},
                          {"(S3, S4)", std::nullopt, {3}},
                          {"- Ship it [S2]", std::string("  "), {2}, std::nullopt, std::string(" . ")}});
    ASSERT_EQ(notes.todos.size(), 1u);
    // An owner or due part that tidies to nothing becomes no value rather than an empty string.
    EXPECT_EQ(notes.todos[0], (Item{"Ship it", std::nullopt, {2}}));
}

TEST(MeetingNotesTidy, TopicsAndWords) {
    using Point = MeetingNotes::Point;
    MeetingNotes notes("A summary [S1].", {}, {}, {}, {}, {}, std::string("Title: Weekly sync"),
                       {{"Pricing.", "The gist", {{"Up 5%.", true, {1}, 200.0}, {"up 5 %", false, {2}, 120.0}}, 300.0},
                        {"  ", "", {{"x", false, {1}}}},
                        {"Empty", "", {{"[S4]", false, {4}}}},
                        {"Untimed", "", {{"One", false, {1}}}, 50.0}},
                       {{"Corvane", {"corvine", " "}, {1}}, {"Fine", {"[S2]", ""}, {2}}});
    EXPECT_EQ(notes.summary, "A summary.");
    EXPECT_EQ(notes.title(), "Weekly sync");
    // The blank title and the topic whose only point was a source mark are dropped.
    ASSERT_EQ(notes.topics.size(), 2u);
    EXPECT_EQ(notes.topics[0].title, "Pricing");
    EXPECT_EQ(notes.topics[0].points, (std::vector<Point>{{"Up 5%", true, {1}, 200.0}}));
    // The given 300 moves to 200, the time of the remaining point. The dropped repeat at 120 has
    // no say. The next topic's point has no time, so its given 50 stays.
    EXPECT_EQ(notes.topics[0].at, 200.0);
    EXPECT_EQ(notes.topics[1].at, 50.0);
    // A word is worth checking only with something it was heard as, so "Fine" goes once its list
    // is empty.
    ASSERT_EQ(notes.words.size(), 1u);
    EXPECT_EQ(notes.words[0].heard, (std::vector<std::string>{"corvine"}));
}

TEST(MeetingNotesTidy, TopicMadeTakesItsEarliestPoint) {
    auto topic = MeetingNotes::Topic::made("T", "", {{"a", false, {}, 90.0}, {"b", false, {}, 30.0}});
    EXPECT_EQ(topic.at, 30.0);
    // A time passed in explicitly stands, here 5 against a point at 90.
    EXPECT_EQ(MeetingNotes::Topic::made("T", "", {{"a", false, {}, 90.0}}, 5.0).at, 5.0);
}

TEST(MeetingNotesTidy, EmptyNotes) {
    // A title, a stretch and a word don't make notes on their own. The notes page relies on this
    // to show its "no summary" text.
    MeetingNotes onlyWords("", {}, {}, {}, {}, {{0, 5}}, std::string("Plan"), {}, {{"a", {"b"}, {}}});
    EXPECT_TRUE(onlyWords.isEmpty());
    EXPECT_FALSE(notesOf({}, {}, {}, {{"A point", std::nullopt, {}}}).isEmpty());
}

TEST(MeetingNotesTidy, TitleSetterTidies) {
    MeetingNotes notes;
    // The bold marks, curly quotes and full stop are nested, so taking off one layer isn't enough.
    notes.setTitle(std::string("**\u201cBudget review.\u201d**"));
    EXPECT_EQ(notes.title(), "Budget review");
    // A placeholder such as "N/A" clears the title instead of becoming it.
    notes.setTitle(std::string("N/A"));
    EXPECT_FALSE(notes.title());
}

TEST(MeetingNotesStretches, Merge) {
    using Stretch = MeetingNotes::Stretch;
    struct Case {
        std::vector<Stretch> given;
        std::vector<Stretch> merged;
    };
    // Stretches up to a second apart are joined, so 10 and 11 meet while 10 and 11.5 don't.
    // Reversed ends are swapped. In the fourth case sorting comes first: 0 to 5 meets 2 to 45,
    // which then meets 40 to 50.
    const std::vector<Case> cases = {
        {{{0, 10}, {11, 20}}, {{0, 20}}},
        {{{0, 10}, {11.5, 20}}, {{0, 10}, {11.5, 20}}},
        {{{30, 10}}, {{10, 30}}},
        {{{40, 50}, {0, 5}, {2, 45}}, {{0, 50}}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.size());
        EXPECT_EQ(Stretch::merged(c.given), c.merged);
        // The constructor has to give the same result as calling merged directly.
        MeetingNotes notes("", {}, {}, {}, {}, c.given, std::nullopt, {}, {});
        EXPECT_EQ(notes.unwritten, c.merged);
    }
}

TEST(MeetingNotesStretches, SentenceWithAClock) {
    // 3723 is 3600 + 2 * 60 + 3, hence 1:02:03; below an hour the hour part is left out.
    MeetingNotes::Stretch stretch{65, 3723};
    EXPECT_EQ(stretch.sentence(), "Couldn't write notes for 1:05\u20131:02:03. The transcript has it all.");
    std::vector<double> asked;
    auto said = stretch.sentence([&](double seconds) {
        asked.push_back(seconds);
        return std::to_string(static_cast<int>(seconds));
    });
    EXPECT_EQ(said, "Couldn't write notes for 65\u20133723. The transcript has it all.");
    // The clock is called once for each end, the start first.
    EXPECT_EQ(asked, (std::vector<double>{65, 3723}));
}

}  // namespace
}  // namespace corvane
