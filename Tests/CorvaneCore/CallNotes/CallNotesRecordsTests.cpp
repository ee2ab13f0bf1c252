/*
 * Checks the JSON shapes that a model is asked to fill and how its answers are read back. The
 * schemas fix the order, the limits and the descriptions of the fields. fromJson then finds fields
 * by name and gives nothing if the shape is wrong, and draft or summary turns a good answer into
 * what the notes use. Field texts that merely repeat a schema description come back empty.
 */
#include <gtest/gtest.h>

#include "CallNotes/CallNotesRecords.hpp"

namespace corvane {
namespace recordstests {

TEST(CallNotesRecords, SchemasKeepOrderDescriptionsAndLimits) {
    const auto& part = CallPartFacts::schema();
    std::vector<std::string> order;
    // An ordered_json object is walked in the order its keys were added, so this sees the order
    // the schema really states. A plain nlohmann::json would sort the keys and hide a change.
    for (const auto& [name, property] : part["properties"].items()) order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"decisions", "todos", "questions", "topics"}));
    EXPECT_EQ(part["required"], nlohmann::ordered_json(order));
    EXPECT_EQ(part["additionalProperties"], false);
    std::vector<int> most;
    for (const auto& name : order) most.push_back(part["properties"][name]["maxItems"].get<int>());
    EXPECT_EQ(most, (std::vector<int>{5, 6, 4, 5}));
    const auto& todo = part["properties"]["todos"]["items"];
    EXPECT_EQ(todo["properties"]["due"]["description"],
              "When it is due, in the words used in the meeting, like \"by Friday\". Empty if not said.");
    EXPECT_EQ(todo["properties"]["sources"]["maxItems"], 4);
    // Every item cites at least one line: an answer citing none would lose the item.
    EXPECT_EQ(todo["properties"]["sources"]["minItems"], 1);
    EXPECT_EQ(CallFact::schema()["properties"]["sources"]["minItems"], 1);
    const auto& wrap = CallWrapUp::schema();
    order.clear();
    for (const auto& [name, property] : wrap["properties"].items()) order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"purpose", "outcome", "title", "keyPoints"}));
    EXPECT_EQ(wrap["properties"]["keyPoints"]["items"]["properties"]["sources"]["maxItems"], 6);
    // A dump without indentation puts no space after a colon. A match could come only from a
    // description that itself holds a quote, a colon and a space.
    EXPECT_EQ(CallPartFacts::schema().dump().find("\": "), std::string::npos);
}

TEST(CallNotesRecords, ReadsAnswersByName) {
    // The lists arrive in another order than the schema's and with an extra key, and neither
    // matters.
    const auto facts = CallPartFacts::fromJson(nlohmann::json::parse(
        R"({"topics": [{"sources": ["S2"], "text": "Tiles"}], "questions": [], "extra": 1,
            "todos": [{"task": "Send it", "owner": "", "due": "Friday", "sources": ["S3", "S4"]}],
            "decisions": [{"text": "", "sources": ["S99"]}]})"));
    ASSERT_TRUE(facts);
    const auto draft = facts->draft();
    EXPECT_EQ(draft.topics, (std::vector<MeetingDraft::Fact>{{"Tiles", {"S2"}, ""}}));
    // Reading does not check the content: an empty text and an id like S99 pass through to the
    // draft unchanged.
    EXPECT_EQ(draft.decisions, (std::vector<MeetingDraft::Fact>{{"", {"S99"}, ""}}));
    EXPECT_EQ(draft.todos, (std::vector<MeetingDraft::Todo>{{"Send it", "", {}, "Friday", {"S3", "S4"}}}));
    EXPECT_TRUE(draft.questions.empty());
    for (const auto* text :
         {R"({"decisions": [], "todos": [], "questions": []})",
          R"({"decisions": [], "todos": [], "questions": [], "topics": [{"text": 3, "sources": []}]})",
          R"({"decisions": [], "todos": [{"task": "x", "due": "", "sources": []}], "questions": [], "topics": []})",
          R"([1, 2])", R"("text")"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(CallPartFacts::fromJson(nlohmann::json::parse(text)));
    }
    // Four empty lists are a valid answer with nothing to note, unlike a missing list, which is
    // refused.
    EXPECT_EQ(
        CallPartFacts::fromJson(nlohmann::json::parse(R"({"decisions":[],"todos":[],"questions":[],"topics":[]})"))
            ->draft(),
        MeetingDraft{});
}

TEST(CallNotesRecords, WrapUpSummary) {
    struct Case {
        const char* purpose;
        const char* outcome;
        const char* summary;
    };
    // Each half loses the white space at its ends and the two are joined by one space, but a line
    // break inside a half stays. A blank half adds nothing, not even the space.
    const std::vector<Case> cases = {
        {"  \n ", " We chose tiles. \n", "We chose tiles."},
        {"\nTo plan the kitchen.\n", "", "To plan the kitchen."},
        {"To plan\nthe kitchen.\n", "\nWe chose tiles.", "To plan\nthe kitchen. We chose tiles."},
        {"", "", ""},
        // The same line in both is said once, the longer way.
        {"Good morning everyone, today the launch.", "good morning everyone today the launch",
         "Good morning everyone, today the launch."},
        {"We look at the launch.", "We look at the launch and the budget.", "We look at the launch and the budget."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        // The record is built directly, without fromJson, so only the joining of the two halves is
        // at work here.
        EXPECT_EQ((CallWrapUp{c.purpose, c.outcome, "", {}}.summary()), c.summary);
    }
    const auto wrap = CallWrapUp::fromJson(nlohmann::json::parse(
        R"({"purpose": "p", "outcome": "o", "title": "t", "keyPoints": [{"text": "k", "sources": ["F1"]}]})"));
    ASSERT_TRUE(wrap);
    // Key points cite the numbered facts, such as F1, where the facts themselves cite transcript
    // lines, such as S2.
    EXPECT_EQ(wrap->keyPoints, (std::vector<CallKeyPoint>{{"k", {"F1"}}}));
}

// What a small model wrote in its notes of a real call: the fields' own descriptions, sometimes
// with a word of the meeting after them. Those read as empty; the meeting's own words stay.
TEST(CallNotesRecords, ATextThatRepeatsItsFieldsDescriptionReadsAsEmpty) {
    struct Case {
        const char* task;
        const char* read;
    };
    // Case and punctuation do not hide a repeated description, and a few added words such as "by
    // Friday" do not save it. Sharing words with a description is not enough: the sentence for the
    // interns uses nearly all of them in another order and stays.
    const std::vector<Case> cases = {
        {"What will be done, as a short instruction by Friday", ""},
        {"what will be done as a short instruction.", ""},
        {"One short line.", ""},
        {"Maria will write the press release by Thursday", "Maria will write the press release by Thursday"},
        {"Send the final design files before Friday", "Send the final design files before Friday"},
        // Two descriptions run together, each too short a share of the text alone.
        {"What will be done, as a short instruction. Not tasks, and not things only discussed", ""},
        {"Send the budget and the numbers of the trial to the team by Friday",
         "Send the budget and the numbers of the trial to the team by Friday"},
        {"Write a short instruction for the new interns on what will be done first",
         "Write a short instruction for the new interns on what will be done first"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        // The braces form an object because each inner list is a pair starting with a string,
        // while {"S1"} becomes an array of one id.
        const auto todo = CallTodo::fromJson(
            nlohmann::json{{"task", c.task}, {"owner", "Maria"}, {"due", "by Thursday"}, {"sources", {"S1"}}});
        ASSERT_TRUE(todo);
        EXPECT_EQ(todo->task, c.read);
        EXPECT_EQ(todo->owner, "Maria");
    }
    const auto wrap = CallWrapUp::fromJson(nlohmann::json::parse(
        R"({"purpose": "To plan the spring launch.", "outcome": "We moved the launch to March the 12th.",
            "title": "A name for the meeting by what it was about, in two to six words, as someone would file it.",
            "keyPoints": [{"text": "What was talked about, one short line per subject.", "sources": ["F3"]}]})"));
    ASSERT_TRUE(wrap);
    EXPECT_EQ(wrap->title, "");
    EXPECT_EQ(wrap->summary(), "To plan the spring launch. We moved the launch to March the 12th.");
    // A key point whose text was emptied stays in the list at this stage, so later code has to
    // expect entries without text.
    ASSERT_EQ(wrap->keyPoints.size(), 1u);
    EXPECT_EQ(wrap->keyPoints[0].text, "");
}

}  // namespace recordstests
}  // namespace corvane
