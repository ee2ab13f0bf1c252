/*
 * Checks how a hook directive becomes the JSON text a blocking hook replies with, which event
 * names block, and which command lines and source names belong to which agent. The reply tests
 * feed a directive, an event name and the raw payload to directiveOutput and compare the whole
 * text, so key order and spacing count as much as the values. An empty optional means that no
 * reply is given, which is a different result from a reply that denies. The event names and the
 * sample question payload are shared between tests and stay unchanged.
 */
#include <gtest/gtest.h>

#include "Wire/AgentHookRules.hpp"
#include "Wire/ClaudeCodeHooks.hpp"
#include "Wire/PermissionDecision.hpp"

namespace corvane {
namespace {

using Action = HookDirective::Action;
// Kept as optionals because an event name may be absent, and directiveOutput has to accept that
// case too.
const std::optional<std::string> kPreToolUse = "PreToolUse";
const std::optional<std::string> kPermissionRequest = "PermissionRequest";

// Names are compared with exact case, so pretooluse does not block, and neither does an empty or
// absent name. The same rows go through CodexHooks, which blocks on none of them.
TEST(ClaudeCodeHooksTests, BlockingEvents) {
    const std::pair<std::optional<std::string>, bool> table[]{{"PreToolUse", true},
                                                              {"PermissionRequest", true},
                                                              {"PostToolUse", false},
                                                              {"pretooluse", false},
                                                              {"Stop", false},
                                                              {std::nullopt, false},
                                                              {"", false}};
    for (const auto& [name, blocking] : table) {
        SCOPED_TRACE(name.value_or("<absent>"));
        EXPECT_EQ(ClaudeCodeHooks::isBlocking(name), blocking);
        EXPECT_FALSE(CodexHooks::isBlocking(name));
    }
}

// A directive without a reason of its own still gets one in the reply: a bare allow says Approved
// from Corvane, while approved() brings its rule text along. Ask gives a reply here, but a
// deferred decision gives none.
TEST(ClaudeCodeHooksTests, PreToolUseReplies) {
    // The rule row needs the J delimiter because its text holds a closing parenthesis right before
    // a quote, which would end a plain raw string early. The ask row spells its dash as the UTF-8
    // bytes e2 80 94, so the reply must hold the character itself and not a JSON escape.
    const std::pair<HookDirective, std::optional<std::string>> table[]{
        {HookDirective::from(PermissionDecision::deny),
         R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny","permissionDecisionReason":"Denied from Corvane"}})"},
        {HookDirective{Action::allow},
         R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"allow","permissionDecisionReason":"Approved from Corvane"}})"},
        {HookDirective::approved("Bash(ls /tmp)"),
         R"J({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"allow","permissionDecisionReason":"Approved by Corvane policy rule Bash(ls /tmp)"}})J"},
        {HookDirective{Action::ask},
         "{\"hookSpecificOutput\":{\"hookEventName\":\"PreToolUse\",\"permissionDecision\":\"ask\","
         "\"permissionDecisionReason\":\"No decision from Corvane \xe2\x80\x94 using the normal permission flow\"}}"},
        {HookDirective::from(PermissionDecision::deferred), std::nullopt},
    };
    for (const auto& [directive, reply] : table) {
        // Two rows share the action allow, so for those the trace narrows a failure down to the
        // pair, and the printed reply tells which one it was.
        SCOPED_TRACE(toString(directive.action));
        EXPECT_EQ(ClaudeCodeHooks::directiveOutput(directive, kPreToolUse, "{}"), reply);
    }
}

// This event has another reply shape: an allow carries no reason, even when a rule supplied one,
// and a deny puts its reason under message. Answers have no place in this shape, so an answered
// question turns into a deny whose message tells the agent what the user said. Ask and
// deferToAgent both give no reply.
TEST(ClaudeCodeHooksTests, PermissionRequestReplies) {
    const std::pair<HookDirective, std::optional<std::string>> table[]{
        {HookDirective{Action::allow},
         R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})"},
        {HookDirective::approved("Edit(src/**)"),
         R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})"},
        {HookDirective{Action::deny},
         R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Denied from Corvane"},"hookEventName":"PermissionRequest"}})"},
        {HookDirective::denied("Bash(rm *)"),
         R"J({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Denied by Corvane policy rule Bash(rm *). The user's policy file is .corvane/policy.yaml."},"hookEventName":"PermissionRequest"}})J"},
        {HookDirective::answered({{"Q", "A"}}, "A"),
         R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"The user answered from Corvane: A"},"hookEventName":"PermissionRequest"}})"},
        {HookDirective{Action::ask}, std::nullopt},
        {HookDirective{Action::deferToAgent}, std::nullopt},
    };
    for (size_t i = 0; i < std::size(table); ++i) {
        // Several rows share an action, so the row number is what identifies a failure.
        SCOPED_TRACE(i);
        EXPECT_EQ(ClaudeCodeHooks::directiveOutput(table[i].first, kPermissionRequest, "{}"), table[i].second);
    }
}

// An allow would give a reply for either blocking event, so an empty result here is due to the
// event name alone.
TEST(ClaudeCodeHooksTests, NonBlockingOrMissingEventsGetNothing) {
    for (const std::optional<std::string>& name : {std::optional<std::string>{}, std::optional<std::string>{"Stop"},
                                                   std::optional<std::string>{"PostToolUse"}}) {
        EXPECT_FALSE(ClaudeCodeHooks::directiveOutput(HookDirective{Action::allow}, name, "{}"));
    }
    EXPECT_FALSE(CodexHooks::directiveOutput(HookDirective{Action::allow}, kPreToolUse, "{}"));
}

// The fields beside the questions are there to be carried over: the path must keep its slashes
// unescaped, n must stay a number, and the old answers entry must be replaced, not merged with the
// new one.
const char* kQuestionCall =
    R"({"session_id":"s","tool_name":"AskUserQuestion","tool_input":{"file_path":"/tmp/a/b.txt","n":3,)"
    R"("questions":[{"question":"Colour?","options":[{"label":"Blue"}]}],"answers":{"old":"x"}}})";

// The reply holds the complete tool input with the answers set, not just the changed part. Keys
// come out sorted, which is why options precedes question here although the payload has them the
// other way round. The directive's reason is left out of this reply.
TEST(ClaudeCodeHooksTests, AnswersGoIntoTheToolInput) {
    auto reply = ClaudeCodeHooks::directiveOutput(HookDirective::answered({{"Colour?", "Blue"}}, "Blue"), kPreToolUse,
                                                  kQuestionCall);
    EXPECT_EQ(reply,
              R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"allow","updatedInput":)"
              R"({"answers":{"Colour?":"Blue"},"file_path":"/tmp/a/b.txt","n":3,)"
              R"("questions":[{"options":[{"label":"Blue"}],"question":"Colour?"}]}}})");
}

// Answers can be placed only when tool_input is an object with an array of questions. Otherwise
// the reply denies and carries the answer in its reason, so the agent still learns it; an allow
// would run the tool without it.
TEST(ClaudeCodeHooksTests, AnswersThatCannotBePlacedBecomeADeny) {
    const char* kDeny =
        R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny","permissionDecisionReason":"The user answered from Corvane: Blue"}})";
    auto answered = HookDirective::answered({{"Colour?", "Blue"}}, "Blue");
    // The payloads break at different depths: no questions, questions that are not an array, a
    // tool_input that is text, a top level that is not an object, and two texts that are not JSON
    // at all.
    for (const char* payload : {R"({"tool_input":{"file_path":"/x"}})", R"({"tool_input":{"questions":{}}})",
                                R"({"tool_input":"text"})", "[]", "not json", ""}) {
        SCOPED_TRACE(payload);
        EXPECT_EQ(ClaudeCodeHooks::directiveOutput(answered, kPreToolUse, payload), kDeny);
    }
    // Empty answers, even on an allow, never allow the unchanged input.
    HookDirective emptyAnswers{Action::allow, std::nullopt, std::map<std::string, std::string>{}};
    // The payload is the one that works above, so the deny comes from the empty map. The directive
    // has no reason, hence the default deny text.
    EXPECT_EQ(
        ClaudeCodeHooks::directiveOutput(emptyAnswers, kPreToolUse, kQuestionCall),
        R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny","permissionDecisionReason":"Denied from Corvane"}})");
}

// The last path component of the first word decides, ignoring case; behind a runner such as node
// or bun, the second word does. For "/usr/bin/Node /x/Claude" the first word gives Node, a runner,
// and the second gives Claude, which matches. A folder named claude is not enough, as "node
// /opt/claude/cli.js" shows, and extra blanks or a trailing slash change nothing.
TEST(ClaudeCodeHooksTests, ProcessMatch) {
    const std::pair<const char*, bool> claude[]{{"/usr/local/bin/claude", true},
                                                {"CLAUDE", true},
                                                {"node /opt/lib/claude --resume", true},
                                                {"bun x/claude", true},
                                                {"deno  run   claude", false},
                                                {"node server.js", false},
                                                {"claude-code", false},
                                                {"", false},
                                                {"  claude  --continue", true},
                                                {"node /opt/claude/cli.js", false},
                                                {"/usr/bin/Node /x/Claude", true},
                                                {"//", false},
                                                {"node", false},
                                                {"node   ", false},
                                                {"   ", false},
                                                {" node  claude ", true},
                                                {"claude/", true},
                                                {"/opt/very/long/path/to/the/agent/claude", true}};
    for (const auto& [command, expected] : claude) {
        SCOPED_TRACE(command);
        EXPECT_EQ(ClaudeCodeHooks::matchesProcess(command), expected);
    }
    // Codex also matches with a platform suffix, as in codex-aarch64-apple-darwin. A mere prefix
    // test would be too wide, since codexer and codex-cli must not match.
    const std::pair<const char*, bool> codex[]{{"codex", true},
                                               {"codex-aarch64-apple-darwin", true},
                                               {"/usr/bin/node /usr/lib/codex", true},
                                               {"/opt/homebrew/bin/Codex", true},
                                               {"node codex-cli", false},
                                               {"codexer", false},
                                               {"codex-x86_64-unknown-linux-musl exec", true},
                                               {"", false},
                                               {"claude", false}};
    for (const auto& [command, expected] : codex) {
        SCOPED_TRACE(command);
        EXPECT_EQ(CodexHooks::matchesProcess(command), expected);
    }
}

TEST(ClaudeCodeHooksTests, RulesBySource) {
    // Asserted rather than expected, because the lines after it dereference the result, which is
    // empty for an unknown source.
    ASSERT_TRUE(AgentHookRules::forSource("claude-code"));
    EXPECT_EQ(AgentHookRules::forSource("claude-code")->kind, AgentKind::claudeCode);
    EXPECT_TRUE(AgentHookRules::forSource("claude-code")->isBlocking(kPreToolUse));
    ASSERT_TRUE(AgentHookRules::forSource("codex"));
    EXPECT_FALSE(AgentHookRules::forSource("codex")->isBlocking(kPreToolUse));
    EXPECT_TRUE(AgentHookRules::forSource("codex")->matchesProcess("codex"));
    // Source names are compared with exact case, so Claude-Code finds no rules.
    for (const char* unknown : {"cursor", "Claude-Code", "", "unknown"})
        EXPECT_FALSE(AgentHookRules::forSource(unknown));
}

}  // namespace
}  // namespace corvane
