/*
 * Checks two ways of building question prompts: a lenient parser for raw tool input and a strict
 * reader for the stored form. The parser drops what it cannot use and reports failure as an empty
 * list or an absent value, while fromJson throws on a missing or mistyped key. The two forms also
 * differ in their keys, since an option's text is "description" in tool input and "detail" once
 * stored. parse() gives a single prompt and parseAll() the whole list.
 */
#include <gtest/gtest.h>

#include "Foundation/JsonWriter.hpp"
#include "Sessions/QuestionPrompt.hpp"

namespace corvane {
namespace {

using nlohmann::json;

// Wraps a list the way tool input carries it. The unrelated key shows that extra keys do no harm.
json input(json questions) { return json{{"questions", std::move(questions)}, {"other", 1}}; }

// A single element that is not an object rejects the whole list, even with good questions on both
// sides of it. Malformed input gives an empty result and no exception.
TEST(QuestionPromptParseTest, MalformedListsGiveNoQuestions) {
    const json good = json{{"question", "Pick one"}};
    const std::vector<std::pair<const char*, json>> cases{
        {"no questions key", json{{"q", json::array({good})}}},
        {"questions null", json{{"questions", nullptr}}},
        {"questions an object", json{{"questions", good}}},
        {"questions a string", json{{"questions", "Pick one"}}},
        {"a string among objects", input(json::array({good, "Pick two", good}))},
        {"input not an object", json::array({good})},
        {"input null", json()},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QuestionPrompt::parseAll(value).empty());
        EXPECT_EQ(QuestionPrompt::parse(value), std::nullopt);
    }
}

TEST(QuestionPromptParseTest, QuestionTextRules) {
    // Unlike a non-object element, an object without usable question text is dropped alone. Of
    // these five, the blank text, the number and the missing key go, which leaves two.
    const auto parsed = QuestionPrompt::parseAll(input(json::array({
        json{{"question", " \n\t "}},
        json{{"question", 7}},
        json{{"header", "H"}},
        json{{"question", "  spaced words \n"}},
        json{{"question", "Second"}, {"header", ""}},
    })));
    ASSERT_EQ(parsed.size(), 2u);
    // Whitespace is used to decide whether the text is blank, but the kept text is not trimmed.
    EXPECT_EQ(parsed[0].question, "  spaced words \n");
    EXPECT_EQ(parsed[0].header, std::nullopt);
    EXPECT_FALSE(parsed[0].multiSelect);
    EXPECT_EQ(parsed[1].question, "Second");
    EXPECT_EQ(parsed[1].header, "") << "an empty header stays an empty header";
}

TEST(QuestionPromptParseTest, OptionRules) {
    // An option needs a non-empty text label, so the first three go. The bar is lower than for
    // question text: the label " " stays. An empty or non-text description becomes absent and does
    // not cost the option its place.
    const auto parsed = QuestionPrompt::parse(input(json::array({json{
        {"question", "Which?"},
        {"multiSelect", true},
        {"options", json::array({
                        json{{"description", "no label"}},
                        json{{"label", 3}},
                        json{{"label", ""}},
                        json{{"label", " "}, {"description", ""}},
                        json{{"label", "A"}, {"description", "first"}},
                        json{{"label", "B"}, {"description", 5}},
                    })},
    }})));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->options.size(), 3u);
    EXPECT_EQ(parsed->options[0], (QuestionOption{" ", std::nullopt}));
    EXPECT_EQ(parsed->options[1], (QuestionOption{"A", "first"}));
    EXPECT_EQ(parsed->options[2], (QuestionOption{"B", std::nullopt}));
    EXPECT_TRUE(parsed->multiSelect);
}

// The flag is kept when the input says boolean true and at least one option survived parsing. In
// the other cases the question is still returned, with the flag off.
TEST(QuestionPromptParseTest, MultiSelectNeedsOptionsAndABooleanTrue) {
    const json options = json::array({json{{"label", "A"}}});
    struct Row {
        const char* name;
        json element;
        bool expected;
    };
    const Row rows[] = {
        {"options not an array", json{{"question", "Q"}, {"options", "A"}, {"multiSelect", true}}, false},
        {"options with a non-object",
         json{{"question", "Q"}, {"options", json::array({json{{"label", "A"}}, "B"})}, {"multiSelect", true}}, false},
        {"all options dropped",
         json{{"question", "Q"}, {"options", json::array({json{{"label", ""}}})}, {"multiSelect", true}}, false},
        {"multiSelect missing", json{{"question", "Q"}, {"options", options}}, false},
        {"multiSelect text", json{{"question", "Q"}, {"options", options}, {"multiSelect", "true"}}, false},
        {"multiSelect false", json{{"question", "Q"}, {"options", options}, {"multiSelect", false}}, false},
        {"multiSelect true", json{{"question", "Q"}, {"options", options}, {"multiSelect", true}}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto parsed = QuestionPrompt::parse(input(json::array({row.element})));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->multiSelect, row.expected);
    }
}

// The list itself is well formed here; parse() has to cope with it becoming empty once the blank
// question is removed.
TEST(QuestionPromptParseTest, ParseOfAnInputWhoseOnlyQuestionIsDroppedIsAbsent) {
    EXPECT_EQ(QuestionPrompt::parse(input(json::array({json{{"question", "   "}}}))), std::nullopt);
}

TEST(QuestionPromptJsonTest, RoundTripAndStoredKeys) {
    const QuestionPrompt prompt{
        "Scope?", "Scope", {QuestionOption{"All", "Everything"}, QuestionOption{"Some", std::nullopt}}, true};
    // An absent header or detail leaves its key out, whereas multiSelect and options are written
    // even when false or empty, because reading back requires them.
    EXPECT_EQ(
        writeJson(prompt.toJson(), kCompactSorted),
        R"({"header":"Scope","multiSelect":true,"options":[{"detail":"Everything","label":"All"},{"label":"Some"}],"question":"Scope?"})");
    EXPECT_EQ(QuestionPrompt::fromJson(prompt.toJson()), prompt);

    const QuestionPrompt bare{"Q", std::nullopt, {}, false};
    EXPECT_EQ(writeJson(bare.toJson(), kCompactSorted), R"({"multiSelect":false,"options":[],"question":"Q"})");
    EXPECT_EQ(QuestionPrompt::fromJson(bare.toJson()), bare);
}

TEST(QuestionPromptJsonTest, RequiredKeysAndTypes) {
    const json good = QuestionPrompt{"Q", "H", {QuestionOption{"A", std::nullopt}}, false}.toJson();
    for (const char* key : {"question", "options", "multiSelect"}) {
        SCOPED_TRACE(key);
        auto bad = good;
        bad.erase(key);
        EXPECT_THROW(QuestionPrompt::fromJson(bad), JsonTypeError);
    }
    // The strict reader does not repair anything: the text "false" is no boolean, an option
    // without a label fails the whole prompt instead of being dropped, and an optional header must
    // still be text.
    const std::vector<std::pair<std::string, json>> wrong{
        {"multiSelect", "false"},
        {"options", json::object()},
        {"options", json::array({json{{"detail", "d"}}})},
        {"header", 1},
        {"question", nullptr},
    };
    for (const auto& [key, value] : wrong) {
        SCOPED_TRACE(key + " = " + value.dump());
        auto bad = good;
        bad[key] = value;
        EXPECT_THROW(QuestionPrompt::fromJson(bad), JsonTypeError);
    }
}

}  // namespace
}  // namespace corvane
