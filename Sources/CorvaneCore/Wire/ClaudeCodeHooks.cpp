/*
 * Turns a directive into the JSON text that answers a hook event, or nullopt when there is nothing
 * to write. directiveOutput picks the reply's shape by event name; a PreToolUse directive with
 * answers goes through answersReply first, which rebuilds the tool input from the original call's
 * payload. The finished replies all pass through write, so a failure to serialise also ends as
 * nullopt. Nothing is kept between calls.
 */
#include "Wire/ClaudeCodeHooks.hpp"

#include <nlohmann/json.hpp>

#include "Foundation/JsonWriter.hpp"
#include "Wire/ProcessMatch.hpp"

namespace corvane {

namespace {

constexpr JsonWriteOptions kReplyForm{false, true, false};  // compact, sorted, "/" as it is

using Action = HookDirective::Action;

// Used only when a directive brings no reason of its own. deferToAgent has no text because
// preToolUseDecision returns before asking for one.
std::string defaultReason(Action action) {
    switch (action) {
        case Action::allow:
            return "Approved from Corvane";
        case Action::deny:
            return "Denied from Corvane";
        case Action::ask:
            return "No decision from Corvane \u2014 using the normal permission flow";
        case Action::deferToAgent:
            break;
    }
    return {};
}

// Whatever writeJson throws becomes nullopt, so callers handle a failed write exactly like having
// no reply.
std::optional<std::string> write(const nlohmann::json& reply) {
    try {
        return writeJson(reply, kReplyForm);
    } catch (...) {
        return std::nullopt;
    }
}

// A reason that is present wins even when it is empty, since value_or looks only at presence. A
// deny without one gives
// {"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny","permissionDecisionReason":"Denied
// from Corvane"}}.
std::optional<std::string> preToolUseDecision(Action action, const std::optional<std::string>& reason) {
    if (action == Action::deferToAgent) return std::nullopt;
    nlohmann::json output = {{"hookEventName", "PreToolUse"},
                             {"permissionDecision", std::string(toString(action))},
                             {"permissionDecisionReason", reason.value_or(defaultReason(action))}};
    return write(nlohmann::json{{"hookSpecificOutput", std::move(output)}});
}

}  // namespace

// Keep these names in step with the events directiveOutput handles: one added only here would be
// waited on and still get nullopt. A missing name does not block.
bool ClaudeCodeHooks::isBlocking(const std::optional<std::string>& eventName) {
    return eventName && (*eventName == "PreToolUse" || *eventName == "PermissionRequest");
}

std::optional<std::string> ClaudeCodeHooks::answersReply(const std::map<std::string, std::string>& answers,
                                                         std::string_view payload) {
    if (answers.empty()) return std::nullopt;
    auto call = parseJson(payload);
    if (!call) return std::nullopt;
    const auto* input = json::lenientObject(*call, "tool_input");
    if (!input || !json::lenientArray(*input, "questions")) return std::nullopt;

    // Starts from the whole tool input so that its other fields survive; an "answers" key already
    // there is replaced. With answers {"Colour?":"Red"}, {"questions":[…]} becomes
    // {"answers":{"Colour?":"Red"},"questions":[…]}.
    nlohmann::json updated = *input;
    nlohmann::json answerObject = nlohmann::json::object();
    for (const auto& [question, answer] : answers) answerObject[question] = answer;
    updated["answers"] = std::move(answerObject);
    nlohmann::json output = {
        {"hookEventName", "PreToolUse"}, {"permissionDecision", "allow"}, {"updatedInput", std::move(updated)}};
    return write(nlohmann::json{{"hookSpecificOutput", std::move(output)}});
}

std::optional<std::string> ClaudeCodeHooks::directiveOutput(const HookDirective& directive,
                                                            const std::optional<std::string>& eventName,
                                                            std::string_view payload) {
    if (!eventName) return std::nullopt;
    if (*eventName == "PreToolUse") {
        // Answers take precedence over directive.action, which is not read in this branch. A
        // present but empty map counts too: answersReply gives nullopt for it, so it ends as the
        // deny below.
        if (directive.answers) {
            if (auto reply = answersReply(*directive.answers, payload)) return reply;
            // Answers that cannot go into the tool's input never turn into an allow of the
            // unchanged input.
            return preToolUseDecision(Action::deny, directive.reason);
        }
        return preToolUseDecision(directive.action, directive.reason);
    }
    if (*eventName == "PermissionRequest") {
        // This reply has no place for answers, so they force a deny even if the action is allow;
        // the person's reply can then reach the agent only through the reason.
        Action action = directive.answers ? Action::deny : directive.action;
        nlohmann::json decision;
        if (action == Action::allow) {
            decision = {{"behavior", "allow"}};
        } else if (action == Action::deny) {
            decision = {{"behavior", "deny"}, {"message", directive.reason.value_or("Denied from Corvane")}};
        } else {
            // Both ask and deferToAgent end here without a reply, whereas PreToolUse writes ask
            // out as a decision.
            return std::nullopt;
        }
        nlohmann::json output = {{"decision", std::move(decision)}, {"hookEventName", "PermissionRequest"}};
        return write(nlohmann::json{{"hookSpecificOutput", std::move(output)}});
    }
    return std::nullopt;
}

bool ClaudeCodeHooks::matchesProcess(std::string_view command) { return ProcessMatch::matches(command, programName); }

bool CodexHooks::matchesProcess(std::string_view command) {
    return ProcessMatch::matches(command, programName, programPrefix);
}

}  // namespace corvane
