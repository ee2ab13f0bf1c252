#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/AgentKind.hpp"
#include "Foundation/Date.hpp"
#include "Sessions/BackgroundTask.hpp"
#include "Sessions/PermissionRequest.hpp"
#include "Sessions/QuestionReceipt.hpp"
#include "Sessions/SessionStatus.hpp"
#include "Wire/TerminalInfo.hpp"

namespace corvane {

// What is known for bringing the agent's terminal to the front. Every field is optional.
struct JumpTarget {
    std::optional<std::string> terminalApp;
    std::optional<std::string> tty;
    std::optional<std::string> tmuxPane;
    std::optional<std::string> appId;
    std::optional<int32_t> agentPID;

    bool operator==(const JumpTarget&) const = default;

    // Keys are the field names; an empty object is a valid target. Throws JsonTypeError on a
    // wrong type (an agentPID outside 32 bits included).
    nlohmann::json toJson() const;
    static JumpTarget fromJson(const nlohmann::json& value);
};

// The record of one agent session. Only the session table's reducer and upkeep change records.
struct AgentSession {
    std::string id;
    AgentKind agent = AgentKind::unknown;
    std::string projectName;
    std::optional<std::string> cwd;
    std::optional<TerminalInfo> terminal;
    SessionStatus status = SessionStatus::starting;
    std::string lastSummary;
    std::optional<std::string> title;
    std::optional<std::string> lastPrompt;
    std::optional<std::string> lastResponse;
    std::optional<bool> titleExplicit;
    std::optional<std::string> transcriptPath;
    std::optional<Date> startedAt;
    Date lastActivity;
    uint64_t lastSequence = 0;
    std::optional<PermissionRequest> pendingPermission;
    std::optional<std::vector<PermissionRequest>> queuedPermissions;  // absent and empty mean the same
    std::optional<std::string> pendingQuestion;
    // True while the pending question ends with the session's next event (the agent told only
    // that it asks in its terminal).
    std::optional<bool> pendingQuestionUntilNextEvent;
    std::optional<JumpTarget> jumpTarget;
    std::optional<QuestionReceipt> questionReceipt;
    int64_t turns = 0;
    std::optional<Date> answeredAt;
    std::optional<std::vector<BackgroundTask>> backgroundTasks;  // absent and empty mean the same

    bool operator==(const AgentSession&) const = default;

    // A finished turn within this many seconds of the person's last answer is not news.
    static constexpr double quietAfterAnswer = 20.0;

    // The pending request first, then the queued ones in order.
    std::vector<PermissionRequest> waitingPermissions() const;
    // "%lld waiting" (localized) when a request is pending and two or more wait; else nullopt.
    std::optional<std::string> queueCounter() const;
    // Whether a turn finished since `previous` (nullptr: no previous version) and the session
    // now rests (idle or done).
    bool finishedTurn(const AgentSession* previous) const;
    // False only within quietAfterAnswer seconds after answeredAt.
    bool finishIsNews(Date at) const;

    // Keys are the field names; absent optionals are left out; dates in milliseconds since 1970.
    // Required when read: id, agent, projectName, status, lastSummary, lastActivity, lastSequence,
    // turns. Throws JsonTypeError on a bad record (a bad nested record included).
    nlohmann::json toJson() const;
    static AgentSession fromJson(const nlohmann::json& value);
};

}  // namespace corvane

template <>
struct std::hash<corvane::JumpTarget> {
    size_t operator()(const corvane::JumpTarget& target) const noexcept;
};
template <>
struct std::hash<corvane::AgentSession> {
    size_t operator()(const corvane::AgentSession& session) const noexcept;
};
