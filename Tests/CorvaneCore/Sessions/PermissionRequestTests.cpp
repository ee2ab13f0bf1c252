/*
 * Checks how a permission request holds its questions, how it is stored as JSON, and how decisions
 * map to text. A request keeps its first question in one field and the rest in an optional list;
 * questions() joins the two and setQuestions() splits them again, so callers change the list by
 * reading, editing and writing back. The JSON tests start from a valid record and damage one key
 * at a time, so a failure points at that key.
 */
#include <gtest/gtest.h>

#include "Foundation/JsonWriter.hpp"
#include "SessionTestSupport.hpp"
#include "Sessions/PermissionRequest.hpp"

namespace corvane {
namespace {

using test::at;
using test::question;

// Setting the field directly is enough for questions() to see it, without going through
// setQuestions(). With a single question the waiting line carries no count.
TEST(PermissionRequestTest, OneQuestionLeavesLaterQuestionsAbsent) {
    auto request = test::request("r1");
    request.question = question("Proceed?");
    EXPECT_EQ(request.questions().size(), 1u);
    EXPECT_FALSE(request.laterQuestions);
    EXPECT_EQ(request.waitingLine(), "Waiting for your answer");
}

TEST(PermissionRequestTest, WritingQuestionsSplitsFirstAndLater) {
    auto request = test::request("r1");
    const std::vector<QuestionPrompt> three{question("A"), question("B"), question("C")};
    request.setQuestions(three);
    EXPECT_EQ(request.questions(), three);
    EXPECT_EQ(request.question, three[0]);
    ASSERT_TRUE(request.laterQuestions);
    // Three questions split as one plus two, while the waiting line counts all three.
    EXPECT_EQ(*request.laterQuestions, (std::vector<QuestionPrompt>{three[1], three[2]}));
    EXPECT_EQ(request.waitingLine(), "Waiting for your answer \u00B7 3 questions");

    // Appending in place: read, change, write back.
    auto list = request.questions();
    list.push_back(question("D"));
    request.setQuestions(list);
    // Four questions in total, less the one held in the first field, leave three here.
    EXPECT_EQ(request.laterQuestions->size(), 3u);

    // With nothing after the first question the list must become absent, not empty. Otherwise an
    // empty laterQuestions key would be written, and equality with a request that never had later
    // questions would fail.
    request.setQuestions({question("Only")});
    EXPECT_FALSE(request.laterQuestions);
    EXPECT_FALSE(request.toJson().contains("laterQuestions"));

    // Writing an empty list clears both fields, so the waiting line no longer asks for an answer.
    request.setQuestions({});
    EXPECT_FALSE(request.question);
    EXPECT_FALSE(request.laterQuestions);
    EXPECT_EQ(request.waitingLine(), std::nullopt);
}

// The index counts from zero. One that is absent, negative or too large gives the first question
// and is not clamped to the nearest: with two questions, 2 gives "A", not "B".
TEST(PermissionRequestTest, QuestionAtFallsBackToTheFirstQuestion) {
    const auto request = test::askRequest("r", {question("A"), question("B")});
    struct Row {
        std::optional<int64_t> index;
        const char* expected;
    };
    const Row rows[] = {{std::nullopt, "A"}, {-1, "A"}, {0, "A"}, {1, "B"}, {2, "A"}, {99, "A"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index ? std::to_string(*row.index) : "absent");
        ASSERT_TRUE(request.questionAt(row.index));
        EXPECT_EQ(request.questionAt(row.index)->question, row.expected);
    }
    // The fallback needs a first question to fall back on, so a request without questions gives
    // nothing, even for index 0.
    const auto plain = test::request("p");
    for (auto index : {std::optional<int64_t>{}, std::optional<int64_t>{-1}, std::optional<int64_t>{0}})
        EXPECT_EQ(plain.questionAt(index), std::nullopt);
}

TEST(PermissionRequestJsonTest, AbsentAndNullOptionalsReadBackAbsent) {
    PermissionRequest request;
    request.id = "r1";
    request.toolName = "Edit";
    request.summary = "Edit a/b.txt";
    request.createdAt = at(0.25);
    const auto json = request.toJson();
    // Absent optionals leave no key behind, and the writer escapes the slash in the path. The
    // quarter second in at(0.25) survives as 250 milliseconds.
    EXPECT_EQ(writeJson(json, kCompactSorted),
              R"({"createdAt":1700000000250,"id":"r1","summary":"Edit a\/b.txt","toolName":"Edit"})");
    EXPECT_EQ(PermissionRequest::fromJson(json), request);

    // Null is accepted for an optional key and means the same as leaving it out, so the result
    // equals the original request.
    auto withNulls = json;
    for (const char* key : {"activity", "refusal", "command", "diff", "target", "question", "laterQuestions"})
        withNulls[key] = nullptr;
    EXPECT_EQ(PermissionRequest::fromJson(withNulls), request);
}

// Fills the optional fields as well, so one that is dropped on writing or reading breaks the
// equality. The time has odd milliseconds to show that they are not rounded to seconds.
TEST(PermissionRequestJsonTest, FullRecordRoundTrips) {
    auto request = test::askRequest("r1", {question("A", "HA"), question("B")});
    request.activity = "Running";
    request.refusal = "Refused";
    request.command = "rm -rf x";
    request.diff = "new";
    request.target = "x";
    request.createdAt = Date::fromMilliseconds(1'700'000'000'123.0);
    EXPECT_EQ(PermissionRequest::fromJson(request.toJson()), request);
}

TEST(PermissionRequestJsonTest, MissingRequiredOrWrongTypeFails) {
    const auto good = test::askRequest("r1", {question("A"), question("B")}).toJson();
    for (const char* key : {"id", "toolName", "summary", "createdAt"}) {
        SCOPED_TRACE(key);
        auto json = good;
        json.erase(key);
        EXPECT_THROW(PermissionRequest::fromJson(json), JsonTypeError);
    }
    // Optional keys are strict too: a present value of the wrong type fails instead of being read
    // as absent. The question object fails because the stored form also needs options and
    // multiSelect, and laterQuestions must be an array even for a single question.
    const std::vector<std::pair<std::string, nlohmann::json>> wrong{
        {"id", 1},
        {"summary", nlohmann::json::array()},
        {"command", 5},
        {"createdAt", "x"},
        {"question", "A"},
        {"question", nlohmann::json{{"question", "A"}}},
        {"laterQuestions", nlohmann::json{{"question", "B"}}},
    };
    for (const auto& [key, value] : wrong) {
        SCOPED_TRACE(key + " = " + value.dump());
        // A fresh copy for each case keeps one damaged key from hiding the effect of the next.
        auto json = good;
        json[key] = value;
        EXPECT_THROW(PermissionRequest::fromJson(json), JsonTypeError);
    }
}

// These texts are the stored form, so renaming one would make saved decisions unreadable. Each
// goes both ways, through the plain text functions and through JSON.
TEST(PermissionDecisionTest, TextValuesAreExact) {
    const std::pair<PermissionDecision, const char*> rows[] = {{PermissionDecision::allowOnce, "allowOnce"},
                                                               {PermissionDecision::deny, "deny"},
                                                               {PermissionDecision::alwaysAllow, "alwaysAllow"},
                                                               {PermissionDecision::deferred, "deferred"}};
    for (const auto& [decision, text] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(toString(decision), text);
        EXPECT_EQ(parsePermissionDecision(text), decision);
        EXPECT_EQ(permissionDecisionFromJson(toJson(decision)), decision);
    }
    // Matching is exact in case and spelling. Unknown text gives an absent value from the text
    // parser but an exception from the JSON reader, so callers have to handle the two differently.
    for (const char* text : {"AllowOnce", "DENY", "always_allow", "defer", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parsePermissionDecision(text), std::nullopt);
        EXPECT_THROW(permissionDecisionFromJson(nlohmann::json(text)), JsonTypeError);
    }
    EXPECT_THROW(permissionDecisionFromJson(nlohmann::json(true)), JsonTypeError);
}

}  // namespace
}  // namespace corvane
