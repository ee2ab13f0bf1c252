/*
 * Compares writeJson's text, character by character, for sorting, slash escaping, pretty form and
 * numbers, then checks the reading side. There the require and optional readers throw on a wrong
 * type, the lenient ones treat it as absent, and decodeOrAbsent turns a failed record into
 * nullopt. The last tests set the nesting limit against parseJson, which gives no value on
 * refusal, and parseOutsideJson, which throws with the reason.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Foundation/JsonNesting.hpp"
#include "Foundation/JsonWriter.hpp"

using corvane::jsonNestingWithin;
using corvane::JsonTypeError;
using corvane::JsonWriteOptions;
using corvane::kCompactSorted;
using corvane::kJsonNestingLimit;
using corvane::kPrettySorted;
using corvane::parseJson;
using corvane::writeJson;
using nlohmann::json;

TEST(JsonWriter, CompactSortsKeysAtEveryLevel) {
    // An ordered_json keeps insertion order, so the sorted output must come from the writer; a
    // plain json would arrive sorted already and prove nothing.
    nlohmann::ordered_json value;
    value["zeta"] = 1;
    value["alpha"] = nlohmann::ordered_json::object();
    value["alpha"]["y"] = true;
    value["alpha"]["b"] = nlohmann::ordered_json::array({nlohmann::ordered_json{{"d", 1}, {"c", 2}}});
    EXPECT_EQ(writeJson(value, kCompactSorted), R"({"alpha":{"b":[{"c":2,"d":1}],"y":true},"zeta":1})");
}

TEST(JsonWriter, UnsortedKeepsInsertionOrder) {
    nlohmann::ordered_json value;
    value["zeta"] = 1;
    value["alpha"] = 2;
    // The second option is the sorting; with it off, "zeta" stays first.
    EXPECT_EQ(writeJson(value, JsonWriteOptions{false, false, true}), R"({"zeta":1,"alpha":2})");
}

TEST(JsonWriter, SlashEscapingIsAnOption) {
    json value{{"path", "/tmp/a b"}};
    // Both forms are valid JSON for the same string, because "\/" is an optional escape.
    EXPECT_EQ(writeJson(value, kCompactSorted), R"({"path":"\/tmp\/a b"})");
    EXPECT_EQ(writeJson(value, JsonWriteOptions{false, true, false}), R"({"path":"/tmp/a b"})");
}

TEST(JsonWriter, EscapesControlCharactersAndKeepsUnicode) {
    json value = std::string("a\"b\\c\n\t\x01 é 🦊");
    EXPECT_EQ(writeJson(value), "\"a\\\"b\\\\c\\n\\t\\u0001 é 🦊\"");
}

TEST(JsonWriter, PrettyFormMatchesTheSystemEncoder) {
    json value{{"b", json::array({1, 2})}, {"a", json{{"c", "x"}}}, {"e", json::array()}, {"o", json::object()}};
    // In this form a space stands on both sides of the colon, and empty arrays and objects stay on
    // one line.
    const char* expected =
        "{\n"
        "  \"a\" : {\n"
        "    \"c\" : \"x\"\n"
        "  },\n"
        "  \"b\" : [\n"
        "    1,\n"
        "    2\n"
        "  ],\n"
        "  \"e\" : [],\n"
        "  \"o\" : {}\n"
        "}";
    EXPECT_EQ(writeJson(value, kPrettySorted), expected);
    EXPECT_EQ(*parseJson(writeJson(value, kPrettySorted)), value);
}

TEST(JsonWriter, NumbersInShortestForm) {
    struct Case {
        json value;
        const char* text;
    } cases[] = {
        {json(1700000000000.0), "1700000000000"},
        {json(1700000000000.5), "1700000000000.5"},
        {json(0.1), "0.1"},
        {json(-3), "-3"},
        {json(18446744073709551615ull), "18446744073709551615"},
        {json(2.5e-7), "2.5e-07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(writeJson(c.value), c.text);
        // Values are compared as doubles because the type may change on the way: 1700000000000.0
        // is written without a point and read back as a whole number.
        EXPECT_EQ(parseJson(writeJson(c.value))->get<double>(), c.value.get<double>());
    }
}

TEST(JsonWriter, AbsentOptionalsAreLeftOut) {
    std::optional<std::string> title;
    std::optional<std::string> tty = "/dev/pts/3";
    json record = json::object();
    if (title) record["title"] = *title;
    if (tty) record["tty"] = *tty;
    EXPECT_EQ(writeJson(record), R"({"tty":"\/dev\/pts\/3"})");
}

TEST(JsonReading, MissingAndNullMeanAbsentWrongTypeFails) {
    auto record = *parseJson(R"({"name":"x","count":3,"nothing":null,"flag":"yes"})");
    EXPECT_EQ(corvane::json::requireString(record, "name"), "x");
    EXPECT_EQ(corvane::json::optionalString(record, "nothing"), std::nullopt);
    EXPECT_EQ(corvane::json::optionalString(record, "missing"), std::nullopt);
    EXPECT_EQ(corvane::json::requireInt(record, "count"), 3);
    // A missing member fails here although it is only nullopt for the optional reader above; a
    // wrong type fails for both kinds.
    EXPECT_THROW(corvane::json::requireString(record, "missing"), JsonTypeError);
    EXPECT_THROW(corvane::json::requireString(record, "count"), JsonTypeError);
    EXPECT_THROW(corvane::json::optionalBool(record, "flag"), JsonTypeError);
    EXPECT_FALSE(parseJson("{\"a\":").has_value());
    EXPECT_FALSE(parseJson("{} trailing").has_value());
}

namespace {

using corvane::json::decodeOrAbsent;
using corvane::json::lenientArray;
using corvane::json::lenientObject;
using corvane::json::lenientString;

TEST(JsonLenientReaders, WrongTypesCountAsAbsent) {
    const json object = json::parse(R"({"text":"a","number":1,"null":null,"list":[1],"inner":{"k":"v"},"empty":""})");
    struct Case {
        const char* key;
        std::optional<std::string> string;
        bool object;
        bool array;
    };
    const Case cases[] = {
        {"text", "a", false, false},
        {"empty", "", false, false},
        {"number", std::nullopt, false, false},
        {"null", std::nullopt, false, false},
        {"list", std::nullopt, false, true},
        {"inner", std::nullopt, true, false},
        {"missing", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // An empty string counts as present and comes back as "", not as nullopt.
        EXPECT_EQ(lenientString(object, c.key), c.string);
        EXPECT_EQ(lenientObject(object, c.key) != nullptr, c.object);
        EXPECT_EQ(lenientArray(object, c.key) != nullptr, c.array);
    }
    EXPECT_EQ(*lenientObject(object, "inner"), json({{"k", "v"}}));
    // Not an object at all: no members, and no exception either.
    for (const json& notObject : {json::array({1}), json("text"), json(nullptr)}) {
        EXPECT_EQ(lenientString(notObject, "text"), std::nullopt);
        EXPECT_EQ(lenientObject(notObject, "inner"), nullptr);
        EXPECT_EQ(lenientArray(notObject, "list"), nullptr);
    }
}

TEST(JsonLenientReaders, DecodeOrAbsentTurnsUnreadableRecordsIntoAbsent) {
    auto name = [](const json& value) { return corvane::json::requireString(value, "name"); };
    EXPECT_EQ(decodeOrAbsent(R"({"name":"Ana"})", name), "Ana");
    // The first two texts do not parse; the others parse and fail inside the decoder, on an array,
    // a wrong type, a missing member or null. Both paths give nullopt.
    for (const char* text : {"", "{", "[1]", R"({"name":1})", R"({"other":"x"})", R"({"name":null})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodeOrAbsent(text, name), std::nullopt);
    }
    // Only a failed record counts as absent; any other failure is the caller's.
    auto broken = [](const json&) -> int { throw std::logic_error("bug"); };
    // The text parses, so the decoder runs and its logic_error comes through to the caller.
    EXPECT_THROW(decodeOrAbsent("{}", broken), std::logic_error);
}

}  // namespace

TEST(JsonNesting, DeepDocumentsAreRefusedBeforeParsing) {
    auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The string case holds 2000 square and 2000 curly brackets around an escaped quote: a scan
    // that took that quote for the string's end would count the curly ones as nesting. The 2000
    // unclosed brackets after "a" show that depth is refused even where the text is also
    // incomplete.
    struct Case {
        std::string text;
        bool within;
    } cases[] = {
        {nested(kJsonNestingLimit), true},
        {nested(kJsonNestingLimit + 1), false},
        {nested(160000), false},
        {"{\"a\":" + std::string(2000, '[') + "}", false},
        // Brackets inside strings, escaped quotes included, are text.
        {"[\"" + std::string(2000, '[') + "\\\"" + std::string(2000, '{') + "\"]", true},
        {"{\"k\":[1,{\"x\":[]}]}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(jsonNestingWithin(c.text), c.within);
        if (!c.within) {
            EXPECT_FALSE(parseJson(c.text).has_value());
        }
    }
    EXPECT_TRUE(parseJson(nested(kJsonNestingLimit)).has_value());
}

TEST(JsonNesting, OutsideJsonIsReadInOnePassAndSaysWhyItWasRefused) {
    auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(corvane::parseOutsideJson(nested(kJsonNestingLimit)), parseJson(nested(kJsonNestingLimit)));
    EXPECT_EQ(corvane::parseOutsideJson(R"({"a":[1,"[[[",{"b":null}]})"),
              (nlohmann::json{{"a", {1, "[[[", {{"b", nullptr}}}}}));
    // The 160000 open brackets are never closed, so that text is also a syntax error; the depth
    // must be the reason given, as it is met first.
    struct Case {
        std::string text;
        const char* why;  // part of the message
    } refused[] = {
        {nested(kJsonNestingLimit + 1), "nested too deeply"},
        {"{\"a\":" + std::string(160000, '['), "nested too deeply"},
        {"{\"a\":1", "parse error"},
        {"{\"a\":1} x", "parse error"},
        {"", "parse error"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // The same texts give no value from parseJson and an exception from parseOutsideJson; only
        // a part of the message is compared, so the wording around it may vary.
        EXPECT_FALSE(parseJson(c.text).has_value());
        try {
            corvane::parseOutsideJson(c.text);
            ADD_FAILURE() << "read";
        } catch (const corvane::JsonParseError& error) {
            EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
        }
    }
}
