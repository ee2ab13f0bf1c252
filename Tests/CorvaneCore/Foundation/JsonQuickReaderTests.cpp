/*
 * Holds the quick JSON reader to the nlohmann parser: where it gives a value, that value must be
 * the parser's, types included; where it gives none, the text is left to the parser. Two tables
 * supply texts it must read and texts it must leave, a seeded random test damages a valid text,
 * and the last test reuses both tables to compare the member picker with the quick reader itself.
 * Nesting is limited by the depth passed in, counted from the outermost container.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "Foundation/JsonNesting.hpp"
#include "Foundation/JsonQuickReader.hpp"

namespace corvane {
namespace {

// The same value with the same types all the way down (5 unsigned and 5 signed compare equal as
// values, but a reader of the value sees which it is).
bool sameTypedValue(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // Both iterators can move in step because nlohmann::json keeps object keys sorted, so
        // members written in a different order still line up; the sizes were compared first, so
        // neither runs past its end.
        for (auto it = a.begin(), other = b.begin(); it != a.end(); ++it, ++other)
            if (it.key() != other.key() || !sameTypedValue(it.value(), other.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameTypedValue(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

std::optional<nlohmann::json> parserValue(const std::string& text) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which must be
    // told from the valid value null.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

struct QuickCase {
    const char* name;
    std::string text;
};

// Texts the quick reader reads as the parser does.
std::vector<QuickCase> readableCases() {
    // Whole numbers are tested at the edges of their types: 18446744073709551615 is the last that
    // fits 64 unsigned bits and -9223372036854775808 the lowest that fits 64 signed ones; one step
    // past either stands in the other table.
    return {
        {"hook call", R"({"session_id":"s-1","cwd":"/tmp/a b","tool_input":{"command":"git status"},"n":3})"},
        {"spaces around everything", " \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } , \"c\" : [ ] }\n"},
        {"scalars at the top", "\"text\""},
        {"true", "true"},
        {"false", "false"},
        {"null", "null"},
        {"positive whole number is unsigned", R"({"n":1000000})"},
        {"negative whole number is signed", R"({"n":-42})"},
        {"minus zero", "-0"},
        {"largest unsigned", "18446744073709551615"},
        {"smallest signed", "-9223372036854775808"},
        {"fractions and exponents", R"([0.5,-1.25,1e3,2E-2,6.02e+23,0.0,-0.0])"},
        {"escapes", R"(["a\"b","c\\d","e\/f","\b\f\n\r\t"])"},
        {"escaped code points", R"(["\u0041\u00e9\u20ac","\u001b[0m","\ud83d\ude00"])"},
        {"raw UTF-8", "[\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xED\x9F\xBF \xF4\x8F\xBF\xBF\"]"},
        {"a repeated key keeps the last", R"({"a":1,"a":"two"})"},
        {"keys out of order", R"({"z":1,"a":2,"m":[true,false,null]})"},
        {"nested", R"({"a":{"b":{"c":[[[{"d":"e"}]]]}}})"},
    };
}

// Texts it leaves to the parser.
std::vector<QuickCase> unreadableCases() {
    // Being in this table does not mean being invalid JSON. The parser reads 18446744073709551616
    // as a floating-point number, skips a leading byte-order mark and has no nesting limit of its
    // own, so only the quick reader's refusal is tested.
    return {
        {"empty", ""},
        {"only spaces", "  "},
        {"text after the value", R"({"a":1} x)"},
        {"two values", "1 2"},
        {"trailing comma", R"({"a":1,})"},
        {"missing colon", R"({"a" 1})"},
        {"unquoted key", R"({a:1})"},
        {"single quotes", "['a']"},
        {"leading zero", "[01]"},
        {"plus sign", "[+1]"},
        {"bare point", "[1.]"},
        {"bare exponent", "[1e]"},
        {"too large for unsigned", "18446744073709551616"},
        {"too small for signed", "-9223372036854775809"},
        {"too large for a double", "1e999"},
        {"control character in a string", "[\"a\x01\"]"},
        {"new line in a string", "[\"a\nb\"]"},
        {"unknown escape", R"(["\x41"])"},
        {"short code point", R"(["\u00"])"},
        {"lone low surrogate", R"(["\udc00"])"},
        {"lone high surrogate", R"(["\ud83d"])"},
        {"high surrogate and no low one", R"(["\ud83d\u0041"])"},
        {"overlong encoding", "[\"\xC0\xAF\"]"},
        {"encoded surrogate", "[\"\xED\xA0\x80\"]"},
        {"past the last code point", "[\"\xF4\x90\x80\x80\"]"},
        {"cut sequence", "[\"\xE2\x82\"]"},
        {"stray continuation", "[\"\x80\"]"},
        {"byte-order mark", "\xEF\xBB\xBF{}"},
        {"unclosed string", "[\"abc"},
        {"unclosed object", R"({"a":1)"},
        {"misspelt literal", "[tru]"},
        {"too deep", std::string(kJsonNestingLimit + 1, '[') + std::string(kJsonNestingLimit + 1, ']')},
    };
}

TEST(JsonQuickReader, ReadsWhatTheParserReadsWithTheSameTypes) {
    const std::vector<QuickCase> cases = readableCases();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto quick = readJsonQuickly(each.text, kJsonNestingLimit);
        auto parsed = parserValue(each.text);
        ASSERT_TRUE(parsed.has_value());
        ASSERT_TRUE(quick.has_value());
        EXPECT_TRUE(sameTypedValue(*quick, *parsed)) << quick->dump() << " against " << parsed->dump();
    }
}

TEST(JsonQuickReader, LeavesToTheParserWhatItDoesNotRead) {
    const std::vector<QuickCase> cases = unreadableCases();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_FALSE(readJsonQuickly(each.text, kJsonNestingLimit).has_value());
    }
}

TEST(JsonQuickReader, ReadsNestingUpToTheLimit) {
    std::string deepest = std::string(kJsonNestingLimit, '[') + std::string(kJsonNestingLimit, ']');
    EXPECT_TRUE(readJsonQuickly(deepest, kJsonNestingLimit).has_value());
    // The number inside adds no level: "[[1]]" is two deep, refused with a limit of 1 and read
    // with 2.
    EXPECT_FALSE(readJsonQuickly("[[1]]", 1).has_value());
    EXPECT_TRUE(readJsonQuickly("[[1]]", 2).has_value());
}

// Damaged copies of a hook call, byte by byte: whatever the quick reader takes, the parser takes
// too, as the same value; whatever the parser refuses, the quick reader leaves to it.
TEST(JsonQuickReader, AgreesWithTheParserOnDamagedText) {
    const std::string original =
        R"({"session_id":"s-1","cwd":"/tmp/bench","effort":{"level":"medium"},"n":[1,-2,3.5e1],)"
        R"("tool_input":{"command":"echo \"hi\"\n","description":"caf\u00e9 \ud83d\ude00 ok"},"flag":true,"none":null})";
    // The pool mixes JSON's punctuation, digits and letters of its literals with a control
    // character and loose UTF-8 bytes, so edits can break structure, numbers, escapes and
    // encoding.
    const std::string alphabet = "{}[]\",:\\/.-+eE0123456789 \nabtrufnlsu\x80\xC3\xA9\x01";
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(20261228);
    int agreedOnValues = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = original;
        int edits = 1 + static_cast<int>(random() % 3);
        for (int edit = 0; edit < edits; ++edit) {
            // The text cannot become empty, which would make this a division by zero: it starts
            // far longer than the three characters that a round can erase at most.
            size_t at = random() % text.size();
            char with = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
                case 0:
                    text[at] = with;
                    break;
                case 1:
                    text.insert(at, 1, with);
                    break;
                default:
                    text.erase(at, 1);
                    break;
            }
        }
        auto quick = readJsonQuickly(text, kJsonNestingLimit);
        auto parsed = parserValue(text);
        // The agreement is one-sided: a text the parser refuses must be refused by the quick
        // reader too, but one the parser takes may still be left to it.
        if (!parsed) {
            ASSERT_FALSE(quick.has_value()) << text;
            continue;
        }
        if (!quick) continue;  // left to the parser: allowed
        ASSERT_TRUE(sameTypedValue(*quick, *parsed)) << text;
        ++agreedOnValues;
    }
    // Without this bound, a quick reader that refused everything would pass the loop above.
    EXPECT_GT(agreedOnValues, 100);  // the damage left many texts whole, and those were read quickly
}

TEST(JsonQuickReader, PicksAnObjectsMembersAsTheWholeValueHasThem) {
    // Every text of both tables as it is and as the value of a member that is picked, one that is
    // not, and a repeated one, plus nesting at the limit and just past it in a member not picked.
    std::vector<QuickCase> texts;
    auto all = readableCases();
    for (auto& each : unreadableCases()) all.push_back(each);
    for (const auto& each : all) {
        texts.push_back({each.name, each.text});
        texts.push_back({each.name, R"({"a":)" + each.text + R"(,"b":1})"});
        texts.push_back({each.name, R"({"skipped":)" + each.text + R"(,"a":"x"})"});
        // Here the text stands both inside a skipped array and as the second "a", whose value must
        // replace the 1 that came first.
        texts.push_back({each.name, R"({"a":1, "skipped" : [)" + each.text + R"(], "a":)" + each.text + "}"});
    }
    // The object takes one level itself, so limit - 1 arrays inside it reach the limit exactly.
    // One more array, or an object inside the innermost one, goes past it.
    const size_t inner = kJsonNestingLimit - 1;
    texts.push_back({"at the limit", R"({"skipped":)" + std::string(inner, '[') + std::string(inner, ']') + "}"});
    texts.push_back(
        {"past the limit", R"({"skipped":)" + std::string(inner + 1, '[') + std::string(inner + 1, ']') + "}"});
    texts.push_back(
        {"object past the limit", R"({"skipped":)" + std::string(inner, '[') + "{}" + std::string(inner, ']') + "}"});
    texts.push_back({"nothing picked", R"({"c":{"d":["e",1,-2,0.5,true,false,null]}})"});
    texts.push_back({"empty object", " { } "});

    const std::string_view keys[]{"a", "b", "absent"};
    for (const auto& each : texts) {
        SCOPED_TRACE(std::string(each.name) + ": " + each.text.substr(0, 80));
        std::array<nlohmann::json, 3> picked;
        const bool read = pickJsonMembersQuickly(each.text, kJsonNestingLimit, keys, picked);
        const auto whole = readJsonQuickly(each.text, kJsonNestingLimit);
        // The picker must fail for a valid text whose top is not an object, and also for a syntax
        // error inside a member it skips, since the whole reader refuses that text.
        ASSERT_EQ(read, whole && whole->is_object());
        if (!read) continue;
        for (size_t i = 0; i < std::size(keys); ++i) {
            const auto found = whole->find(keys[i]);
            // An absent key is expected to leave null in its slot, the same as a member whose
            // value is null.
            const nlohmann::json expected = found == whole->end() ? nlohmann::json() : *found;
            EXPECT_TRUE(sameTypedValue(picked[i], expected)) << keys[i] << ": " << picked[i].dump();
        }
    }
}

}  // namespace
}  // namespace corvane
