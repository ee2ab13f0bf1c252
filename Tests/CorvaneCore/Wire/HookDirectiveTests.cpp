/*
 * Checks the value that carries a decision to the hook: how its factories fill in action, reason
 * and answers, how it travels as a line of JSON, and how it compares and hashes. Decisions, rules
 * and user answers all end up in the same three fields, and a field without a value is left out of
 * the encoded text. Decoding is lenient about null and unknown keys but strict about types and
 * action words.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Wire/BridgeCodec.hpp"
#include "Wire/HookDirective.hpp"
#include "Wire/PermissionDecision.hpp"

namespace corvane {
namespace {

using Action = HookDirective::Action;

// Drops the single character that ends an encoded line, so that the expectations can hold the bare
// JSON.
std::string wire(const HookDirective& directive) {
    auto line = BridgeCodec::encodeLine(directive);
    line.pop_back();
    return line;
}

// Allowing once and allowing always give equal directives, so whoever receives one cannot tell
// which was chosen.
TEST(HookDirectiveTests, FactoriesFromDecisions) {
    EXPECT_EQ(HookDirective::from(PermissionDecision::allowOnce), (HookDirective{Action::allow}));
    EXPECT_EQ(HookDirective::from(PermissionDecision::allowOnce), HookDirective::from(PermissionDecision::alwaysAllow));
    EXPECT_EQ(wire(HookDirective::from(PermissionDecision::deny)),
              R"({"action":"deny","reason":"Denied from Corvane"})");
    EXPECT_EQ(wire(HookDirective::from(PermissionDecision::deferred)), R"({"action":"defer"})");
}

// The rule text is inserted as it stands. An empty rule is still a deny and merely leaves a gap
// before the full stop.
TEST(HookDirectiveTests, RuleFactoriesKeepTheRuleText) {
    EXPECT_EQ(HookDirective::approved("Bash(git status)"),
              (HookDirective{Action::allow, "Approved by Corvane policy rule Bash(git status)"}));
    EXPECT_EQ(HookDirective::denied("Bash(rm *)").reason,
              "Denied by Corvane policy rule Bash(rm *). The user's policy file is .corvane/policy.yaml.");
    EXPECT_EQ(HookDirective::denied("").reason,
              "Denied by Corvane policy rule . The user's policy file is .corvane/policy.yaml.");
    EXPECT_EQ(HookDirective::denied("").action, Action::deny);
}

// The map decides the action, not the text: without answers the directive denies and the text
// survives only in the reason, while one answer is enough to make it an allow. The empty map does
// not appear on the wire.
TEST(HookDirectiveTests, Answered) {
    auto none = HookDirective::answered({}, "Skip");
    EXPECT_EQ(none.action, Action::deny);
    EXPECT_EQ(none.reason, "The user answered from Corvane: Skip");
    EXPECT_EQ(wire(none), R"({"action":"deny","reason":"The user answered from Corvane: Skip"})");

    std::map<std::string, std::string> answers{{"Colour?", "Blue"}};
    auto one = HookDirective::answered(answers, "Blue");
    EXPECT_EQ(one.action, Action::allow);
    EXPECT_EQ(one.answers, answers);
    EXPECT_EQ(wire(one),
              R"({"action":"allow","answers":{"Colour?":"Blue"},"reason":"The user answered from Corvane: Blue"})");
}

// The wire word for deferToAgent is defer. A null reason or null answers decode like absent ones,
// and the unknown key x is ignored.
TEST(HookDirectiveTests, Decoding) {
    EXPECT_EQ(BridgeCodec::decode<HookDirective>(R"({"action":"defer"})").action, Action::deferToAgent);
    EXPECT_EQ(BridgeCodec::decode<HookDirective>(R"({"action":"ask","reason":null,"answers":null,"x":1})"),
              (HookDirective{Action::ask}));
    // Refused are the enumerator's own name, wrong case, a missing action, and values of the wrong
    // type, such as a number as an answer.
    for (const char* bad :
         {R"({"action":"deferToAgent"})", R"({"action":"Allow"})", R"({})", R"({"action":"allow","answers":{"q":1}})",
          R"({"action":"allow","answers":["a"]})", R"({"action":"deny","reason":3})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BridgeCodec::decode<HookDirective>(bad), BridgeCodec::DecodingError);
    }
}

// One table drives both directions, so a word that is written but cannot be read back shows up
// here.
TEST(HookDirectiveTests, ActionStrings) {
    const std::pair<Action, const char*> table[]{
        {Action::allow, "allow"}, {Action::deny, "deny"}, {Action::ask, "ask"}, {Action::deferToAgent, "defer"}};
    for (const auto& [action, text] : table) {
        SCOPED_TRACE(text);
        EXPECT_EQ(toString(action), text);
        EXPECT_EQ(parseHookDirectiveAction(text), action);
    }
    EXPECT_FALSE(parseHookDirectiveAction("deferToAgent"));
}

// Four directives go in and three remain, because the two allowing ones are equal and must
// therefore hash alike.
TEST(HookDirectiveTests, HashingFollowsEquality) {
    std::unordered_set<HookDirective> set{
        HookDirective::from(PermissionDecision::allowOnce), HookDirective::from(PermissionDecision::alwaysAllow),
        HookDirective::from(PermissionDecision::deny), HookDirective::answered({{"q", "a"}}, "a")};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(HookDirective::blockingWait, 86400);
}

}  // namespace
}  // namespace corvane
