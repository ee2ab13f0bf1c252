/*
 * Feeds inline texts to PolicyParser::parse and compares the resulting Policy, or the error
 * thrown, with exact expectations. Faulty texts go through parseFailure, which turns the thrown
 * ParseError into a plain value that a table can check for kind and sentence. Good texts are
 * mostly reduced by texts() to the spelling of their rules before the comparison. The starter
 * templates of PolicyStore are parsed here as well, so a change to their rules has to be matched
 * here. The last test leaves parsing behind and checks how Policy::merging lays one policy over
 * another.
 */
#include <gtest/gtest.h>

#include "Policy/PolicyParser.hpp"
#include "Policy/PolicyStore.hpp"

namespace corvane {
namespace {

using Kind = PolicyParser::ParseError::Kind;

// Keeps the order of the rules, so a comparison made with it checks order as well as content. It
// takes text, the spelling as written, and not the canonical form.
std::vector<std::string> texts(const std::vector<PolicyRule>& rules) {
    std::vector<std::string> out;
    for (const auto& rule : rules) out.push_back(rule.text);
    return out;
}

// Returns the error by value, so the caller can go on checking it outside the catch block.
// ADD_FAILURE marks the test as failed but does not leave the function, which is why a placeholder
// error follows it; the caller's comparisons then run against that placeholder.
PolicyParser::ParseError parseFailure(const std::string& text) {
    try {
        PolicyParser::parse(text);
    } catch (const PolicyParser::ParseError& error) {
        return error;
    }
    ADD_FAILURE() << "parsed: " << text;
    return PolicyParser::ParseError(Kind::expectedKey, -1);
}

TEST(PolicyParser, EmptyAndCommentOnlyTextsGiveTheEmptyPolicy) {
    for (const char* text : {"", "\n\n", "# only a comment\n   # indented comment\n\n", "   \n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PolicyParser::parse(text), Policy{});
    }
}

TEST(PolicyParser, ParsesTheStarterFile) {
    Policy policy = PolicyParser::parse(PolicyStore::globalTemplate);
    EXPECT_EQ(policy.version, 1);
    EXPECT_EQ(policy.askTimeout, 300.0);
    EXPECT_EQ(texts(policy.allow), (std::vector<std::string>{"Read", "Glob", "Grep", "Bash(git status)",
                                                             "Bash(git diff)", "Bash(git diff *)", "Bash(git log *)"}));
    EXPECT_TRUE(policy.deny.empty());
    Policy project = PolicyParser::parse(PolicyStore::projectTemplate);
    EXPECT_EQ(project.version, 1);
    // A key that is absent stays nullopt instead of taking the 300 second default. Merging depends
    // on this to tell a project that sets no timeout from one that does.
    EXPECT_EQ(project.askTimeout, std::nullopt);
    EXPECT_TRUE(project.allow.empty());
}

TEST(PolicyParser, FaultsGiveTheirSentenceAndLine) {
    // The sentence is compared in full, line prefix and curly quotes included, so a change of
    // wording in the parser has to be repeated in this table.
    struct Case {
        std::string text;
        Kind kind;
        std::string sentence;
    };
    const Case cases[] = {
        {"allow: [Read]", Kind::inlineListValue,
         "line 1: put each “allow” rule on its own line below it, starting with a dash."},
        {"version: 1\n\n\nallow:  # a\tcomment\n", Kind::tabIndentation,
         "line 4: tabs aren't allowed here. Indent with spaces instead."},
        {"- Read", Kind::listItemOutsideList, "line 1: a line starting with a dash belongs under allow: or deny:."},
        {"allow:\n  -Read", Kind::listItemOutsideList,
         "line 2: a line starting with a dash belongs under allow: or deny:."},
        {"allow:\n  - Read\nversion: 1\n  - Grep", Kind::listItemOutsideList,
         "line 4: a line starting with a dash belongs under allow: or deny:."},
        {"  - Read", Kind::listItemOutsideList, "line 1: a line starting with a dash belongs under allow: or deny:."},
        {"allow:\n  Read", Kind::listItemOutsideList,
         "line 2: a line starting with a dash belongs under allow: or deny:."},
        {"ask_timeout: 1.5", Kind::invalidValue, "line 1: Corvane can't read the value of “ask_timeout”."},
        {"\nask_timeout: -5", Kind::invalidValue, "line 2: Corvane can't read the value of “ask_timeout”."},
        {"ask_timeout: 300s", Kind::invalidValue, "line 1: Corvane can't read the value of “ask_timeout”."},
        {"version: '1 '", Kind::invalidValue, "line 1: Corvane can't read the value of “version”."},
        {"version: 99999999999999999999", Kind::invalidValue, "line 1: Corvane can't read the value of “version”."},
        {"version: +", Kind::invalidValue, "line 1: Corvane can't read the value of “version”."},
        {"version:", Kind::missingValue, "line 1: “version” needs a value after the colon."},
        {"ask_timeout: ''", Kind::missingValue, "line 1: “ask_timeout” needs a value after the colon."},
        {"Version: 1", Kind::unknownKey,
         "line 1: “Version” isn't a setting Corvane knows. The ones it knows are version, ask_timeout, allow and "
         "deny."},
        {"allow", Kind::expectedKey, "line 1: a setting name followed by a colon should be here, like “allow:”."},
        {"allow:\n  - Bash(echo #1)", Kind::badRule, "line 2: “Bash(echo” is missing a closing bracket."},
        {"allow:\n  - ''", Kind::badRule, "line 2: this rule is empty."},
        {"deny:\n  - Bash()", Kind::badRule,
         "line 2: “Bash()” has empty brackets. Write the tool on its own, like Bash, or put what to match inside "
         "them."},
        {"deny:\n  - \"Run tests\"", Kind::badRule,
         "line 2: “Run tests” doesn't start with a tool name. A rule looks like Read, or Bash(git status)."},
        // Every line break counts: CR LF ends two lines.
        {"version: 1\r\nallow:\r\n  - Bash(", Kind::badRule, "line 5: “Bash(” is missing a closing bracket."},
        {"version: 1\u2028allow:\u2029\x0b\x0c\u0085oops", Kind::expectedKey,
         "line 6: a setting name followed by a colon should be here, like “allow:”."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto error = parseFailure(c.text);
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.description(), c.sentence);
        EXPECT_EQ(std::string(error.what()), c.sentence);
    }
}

TEST(PolicyParser, ErrorsCarryTheirPayload) {
    auto error = parseFailure("allow:\n\n  - 'Bash(x'");
    EXPECT_EQ(error.kind, Kind::badRule);
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(error.key, "Bash(x");
    EXPECT_EQ(error.reason, PolicyRule::ParseError::Reason::missingClosingParen);
    auto unknown = parseFailure("# top\ncolour: red");
    EXPECT_EQ(unknown.kind, Kind::unknownKey);
    EXPECT_EQ(unknown.key, "colour");
    EXPECT_EQ(unknown.line, 2);
}

TEST(PolicyParser, QuotesKeepHashesAndCommentsNeedWhiteSpaceBefore) {
    // A hash begins a comment only outside quotes and after white space. In the second item the
    // quote opens in the middle of the text, yet it still shields “ #x”; cut there, the rule would
    // lose its closing bracket. “a#b” stays whole because no space comes before the mark.
    Policy policy = PolicyParser::parse(
        "allow:\n"
        "  - 'Bash(echo #1)'\n"
        "  - Bash(git log --format='%h #x')\n"
        "  - Bash(a#b)   # trailing comment\n"
        "  - \"Bash(echo 'it' #2)\"\n");
    EXPECT_EQ(texts(policy.allow), (std::vector<std::string>{"Bash(echo #1)", "Bash(git log --format='%h #x')",
                                                             "Bash(a#b)", "Bash(echo 'it' #2)"}));
}

TEST(PolicyParser, AskTimeoutValues) {
    struct Case {
        const char* text;
        std::optional<double> timeout;
    };
    // Zero is a value of its own and differs from nullopt, which stands for an absent key. When a
    // key is repeated the last one wins: 10, then 20, gives 20.
    const Case cases[] = {
        {"ask_timeout: 0", 0.0},  {"ask_timeout: '300'", 300.0}, {"ask_timeout: +45", 45.0},
        {"ask_timeout: -0", 0.0}, {"version: 1", std::nullopt},  {"ask_timeout: 10\nask_timeout: 20", 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PolicyParser::parse(c.text).askTimeout, c.timeout);
    }
    // Unlike ask_timeout, version may be negative, down to the smallest 64-bit integer. A number
    // beyond that range is an invalidValue fault, as the table of faults shows with twenty nines.
    EXPECT_EQ(PolicyParser::parse("version: -3").version, -3);
    EXPECT_EQ(PolicyParser::parse("version: -9223372036854775808").version, INT64_MIN);
}

TEST(PolicyParser, ListsReopenAndCollectInFileOrder) {
    // A second “allow:” adds to the list, while a repeated single value replaces the earlier one.
    // Blank lines and comments leave a list open whatever their indentation, and a quoted empty
    // value after the colon opens it just as no value does.
    Policy policy = PolicyParser::parse(
        "allow:\n"
        "  - Read\n"
        "\n"
        "    # a comment inside the list\n"
        "  - Glob\n"
        "deny:\n"
        "  - Bash(rm *)\n"
        "allow: ''\n"
        "  - Grep\n");
    EXPECT_EQ(texts(policy.allow), (std::vector<std::string>{"Read", "Glob", "Grep"}));
    EXPECT_EQ(texts(policy.deny), (std::vector<std::string>{"Bash(rm *)"}));
}

TEST(PolicyParser, ItemTextIsTrimmedAndUnquoted) {
    Policy policy = PolicyParser::parse("allow:\n      -    'Bash(git   status)'   \n");
    ASSERT_EQ(policy.allow.size(), 1u);
    // Only the white space around the item and its quotes go from text; the run of spaces inside
    // stays. The pattern is the collapsed form, the one used for matching.
    EXPECT_EQ(policy.allow[0].text, "Bash(git   status)");
    EXPECT_EQ(policy.allow[0].pattern, "git status");
}

TEST(Policy, MergingAProjectOverThePersonsPolicy) {
    Policy person{1, 300.0, {PolicyRule::parsing("A")}, {PolicyRule::parsing("D")}};
    Policy project{std::nullopt, 60.0, {PolicyRule::parsing("B")}, {}};
    // A value set in the argument wins and an unset one falls back to the receiver, so 60 replaces
    // 300 while version stays 1. The lists are joined with the receiver's rules first, so a
    // project can add rules but can't drop the person's deny rules.
    Policy merged = person.merging(project);
    EXPECT_EQ(merged.version, 1);
    EXPECT_EQ(merged.askTimeout, 60.0);
    EXPECT_EQ(texts(merged.allow), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(texts(merged.deny), (std::vector<std::string>{"D"}));

    Policy projectWithVersion{7, std::nullopt, {}, {PolicyRule::parsing("E")}};
    Policy other = person.merging(projectWithVersion);
    EXPECT_EQ(other.version, 7);
    EXPECT_EQ(other.askTimeout, 300.0);
    EXPECT_EQ(texts(other.deny), (std::vector<std::string>{"D", "E"}));
    EXPECT_EQ(Policy::defaultAskTimeout, 300.0);
}

}  // namespace
}  // namespace corvane
