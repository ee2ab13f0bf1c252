/*
 * Builds the events, permission requests, questions and jump targets that the session tests share.
 * Times are offsets in seconds from one fixed base, so no result depends on the clock. The caller
 * passes what its test is about, and the other fields get set values or keep their defaults.
 */
#pragma once

// Small builders for the session tests: events, requests and questions with readable defaults.

#include <string>
#include <vector>

#include "Sessions/AgentEvent.hpp"
#include "Sessions/PermissionRequest.hpp"
#include "Sessions/QuestionPrompt.hpp"
#include "Sessions/SessionState.hpp"

namespace corvane::test {

inline constexpr double kT0 = 1'700'000'000.0;  // a fixed point in time, seconds since 1970

inline Date at(double offsetSeconds) { return Date{kT0 + offsetSeconds}; }

inline AgentEvent event(const std::string& sessionID, uint64_t sequence, AgentEvent::Kind kind,
                        double offsetSeconds = -1, std::optional<int64_t> questionStep = std::nullopt) {
    // A negative offset, the default among them, means that the sequence number serves as the
    // offset: sequence 5 happens at kT0 + 5. Events numbered upwards are then in time order too,
    // but a time before kT0 cannot be asked for here.
    const double offset = offsetSeconds < 0 ? static_cast<double>(sequence) : offsetSeconds;
    return AgentEvent{sessionID, AgentKind::claudeCode, sequence, at(offset), std::move(kind), questionStep};
}

inline PermissionRequest request(const std::string& id, const std::string& summary = "Run ls",
                                 std::optional<std::string> activity = std::nullopt) {
    PermissionRequest r;
    r.id = id;
    r.toolName = "Bash";
    r.summary = summary;
    r.activity = std::move(activity);
    r.command = "ls";
    r.target = "ls";
    r.createdAt = at(0);
    return r;
}

inline QuestionPrompt question(const std::string& text, std::optional<std::string> header = std::nullopt) {
    return QuestionPrompt{
        text, std::move(header), {QuestionOption{"Yes", std::nullopt}, QuestionOption{"No", "Stop"}}, false};
}

inline PermissionRequest askRequest(const std::string& id, const std::vector<QuestionPrompt>& questions) {
    PermissionRequest r;
    r.id = id;
    r.toolName = "AskUserQuestion";
    // The first question becomes the summary; the empty check comes first because front() on an
    // empty vector is undefined.
    r.summary = questions.empty() ? std::string("Question") : questions.front().question;
    r.createdAt = at(0);
    r.setQuestions(questions);
    return r;
}

// Either part may be nullopt, which lets a test build a target lacking its terminal or its
// process.
inline JumpTarget jump(std::optional<std::string> tty, std::optional<int32_t> pid) {
    JumpTarget target;
    target.tty = std::move(tty);
    target.agentPID = pid;
    return target;
}

}  // namespace corvane::test
