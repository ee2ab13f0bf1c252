/*
 * Checks how a reply written as free text is read into a draft of meeting notes. parse cuts out
 * the part between the braces, reads it as JSON and fills the draft field by field, accepting
 * several spellings and kinds of value. A reply without a usable notes object gives nothing, while
 * a single odd value inside a good one is dropped or left empty and the rest is kept.
 */
#include <gtest/gtest.h>

#include "MeetingStore/OnlineNotes.hpp"

namespace corvane {
namespace cloudnotesparsetests {

using Draft = OnlineNotes::Draft;
using Strings = std::vector<std::string>;

TEST(OnlineNotesParse, NothingWithoutANotesObject) {
    // Valid JSON is not enough: a title or a word list alone does not count as notes. Two objects
    // with prose between them fail as well, because a cut from the first opening to the last
    // closing brace is not one JSON value.
    for (const char* text : {"", "no braces", "} {", "{}", R"({"title":"Only a title"})", R"({"words_to_check":[]})",
                             R"({"summary":"a"} and then {"summary":"b"})", "{not json}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(OnlineNotes::parse(text), std::nullopt);
    }
}

TEST(OnlineNotesParse, TheObjectIsCutOutOfFencesAndProse) {
    // Only the braces count: an object inside a list is cut out of it like out of prose.
    EXPECT_EQ(OnlineNotes::parse(R"([{"summary":"x"}])")->summary, "x");
    const auto draft = OnlineNotes::parse("Here are the notes:\n```json\n{\"summary\":\"We met.\"}\n```\n");
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->summary, "We met.");
    EXPECT_FALSE(draft->byTopic);
    EXPECT_EQ(*draft, (Draft{"We met.", {}, {}, "", false, {}, {}}));
}

TEST(OnlineNotesParse, TextsFromNumbersAndNothingFromOtherKinds) {
    EXPECT_EQ(OnlineNotes::parse(R"({"summary":5})")->summary, "5");
    EXPECT_EQ(OnlineNotes::parse(R"({"summary":2.5})")->summary, "2.5");
    // The key is there, so a draft is made, but true is not turned into text.
    EXPECT_EQ(OnlineNotes::parse(R"({"summary":true})")->summary, "");
    // The presence of the topics key decides byTopic, even when its value is null.
    const auto nullTopics = OnlineNotes::parse(R"({"topics":null})");
    ASSERT_TRUE(nullTopics);
    EXPECT_TRUE(nullTopics->byTopic);
    EXPECT_TRUE(nullTopics->topics.empty());
}

TEST(OnlineNotesParse, OwnersAndSourcesAsTextOrLists) {
    // A to-do has to be an object, so the string and the 7 are skipped, while one with just an
    // owner stays with an empty task.
    const auto draft = OnlineNotes::parse(R"({"todos":[
        {"task":"Book","owners":"Ada,, Grace ","sources":"S1, S2;S3"},
        {"text":"From text","owners":["Linus ",3],"sources":[true,"S4",12]},
        {"owner":"Ada"},
        "a string to-do", 7]})");
    ASSERT_TRUE(draft);
    ASSERT_EQ(draft->lines.todos.size(), 3u);
    EXPECT_EQ(draft->lines.todos[0].task, "Book");
    EXPECT_EQ(draft->lines.todos[0].owners, (Strings{"Ada", "Grace"}));
    // Sources given as text are split at commas and semicolons but not trimmed, so " S2" keeps its
    // space. Owners given as text are trimmed and lose empty parts.
    EXPECT_EQ(draft->lines.todos[0].sources, (Strings{"S1", " S2", "S3"}));
    EXPECT_EQ(draft->lines.todos[1].task, "From text");
    // List items are taken as they are: "Linus " keeps its space and the number 3 becomes text. In
    // the sources below, true is dropped.
    EXPECT_EQ(draft->lines.todos[1].owners, (Strings{"Linus ", "3"}));
    EXPECT_EQ(draft->lines.todos[1].sources, (Strings{"S4", "12"}));
    EXPECT_EQ(draft->lines.todos[2].task, "");
    EXPECT_EQ(draft->lines.todos[2].owner, "Ada");
}

TEST(OnlineNotesParse, TopicsPointsAndWords) {
    const auto draft = OnlineNotes::parse(R"({"topics":[
        {"title":"Plan","gist":"The plan","points":["bare",{"text":"Agreed","decision":true,"sources":["S2"]},
                                                      {"text":"Said true","decision":"true"},4]},
        "skipped"],
      "wordsToCheck":[{"heard":"zan zibar, zanzibar","best":"Zanzibar","sources":"S7"}],
      "words_to_check":[{"best":"ignored"}]})");
    ASSERT_TRUE(draft);
    ASSERT_EQ(draft->topics.size(), 1u);
    const Draft::Topic& topic = draft->topics[0];
    EXPECT_EQ(topic.title, "Plan");
    EXPECT_EQ(topic.gist, "The plan");
    ASSERT_EQ(topic.points.size(), 3u);
    EXPECT_EQ(topic.points[0], (Draft::Point{"bare", false, {}}));
    EXPECT_EQ(topic.points[1], (Draft::Point{"Agreed", true, {"S2"}}));
    // Just the JSON value true makes a decision; the text "true" does not.
    EXPECT_FALSE(topic.points[2].decision);
    ASSERT_EQ(draft->words.size(), 1u);
    // The camel-case key wins when both spellings are present. The heard text is split at the
    // comma alone, so "zan zibar" stays whole.
    EXPECT_EQ(draft->words[0], (Draft::Word{{"zan zibar", "zanzibar"}, "Zanzibar", {"S7"}}));
}

TEST(OnlineNotesParse, FlatFactsAndThePreferredSpellings) {
    const auto draft = OnlineNotes::parse(R"({"decisions":["Ship it",{"text":"Hire","sources":"S3"},false],
        "questions":[{"text":"When?","context":"dates","sources":["S9"]}],
        "keyPoints":null, "key_points":[{"text":"ignored"}], "title":"Weekly"})");
    ASSERT_TRUE(draft);
    ASSERT_EQ(draft->lines.decisions.size(), 2u);
    EXPECT_EQ(draft->lines.decisions[0], (MeetingDraft::Fact{"Ship it", {}, ""}));
    EXPECT_EQ(draft->lines.decisions[1], (MeetingDraft::Fact{"Hire", {"S3"}, ""}));
    ASSERT_EQ(draft->lines.questions.size(), 1u);
    EXPECT_EQ(draft->lines.questions[0], (MeetingDraft::Fact{"When?", {"S9"}, "dates"}));
    // A preferred key that is present but null still hides the other spelling, so "ignored" never
    // gets in. Alone, key_points is read, as the last check shows.
    EXPECT_TRUE(draft->keyPoints.empty());
    EXPECT_EQ(draft->title, "Weekly");
    EXPECT_TRUE(draft->lines.topics.empty());
    const auto other = OnlineNotes::parse(R"({"key_points":["One"]})");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->keyPoints, (std::vector<MeetingDraft::Fact>{{"One", {}, ""}}));
}

}  // namespace cloudnotesparsetests
}  // namespace corvane
