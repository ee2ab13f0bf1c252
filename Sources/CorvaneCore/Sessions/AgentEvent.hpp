#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "Foundation/AgentKind.hpp"
#include "Foundation/Date.hpp"
#include "Sessions/AgentSession.hpp"
#include "Sessions/BackgroundTask.hpp"
#include "Sessions/PermissionRequest.hpp"
#include "Sessions/SessionStatus.hpp"

namespace corvane {

// One thing that happened in one session of a coding agent. Events are the only input of the
// session reducer; they live in memory from the moment they are built until they are applied.
struct AgentEvent {
    // The cases of Kind, one small struct each, with the case's name (for logs).
    struct SessionStarted {
        static constexpr std::string_view name = "sessionStarted";
        std::string project;
        std::optional<std::string> cwd;
        std::optional<TerminalInfo> terminal;
        bool operator==(const SessionStarted&) const = default;
    };
    struct PromptSubmitted {
        static constexpr std::string_view name = "promptSubmitted";
        std::string prompt;
        bool operator==(const PromptSubmitted&) const = default;
    };
    struct TitleChanged {
        static constexpr std::string_view name = "titleChanged";
        std::string title;
        bool operator==(const TitleChanged&) const = default;
    };
    struct Metadata {
        static constexpr std::string_view name = "metadata";
        std::string transcriptPath;
        bool operator==(const Metadata&) const = default;
    };
    struct Activity {
        static constexpr std::string_view name = "activity";
        std::string summary;
        bool operator==(const Activity&) const = default;
    };
    struct StatusChanged {
        static constexpr std::string_view name = "statusChanged";
        SessionStatus status = SessionStatus::starting;
        bool operator==(const StatusChanged&) const = default;
    };
    struct TurnEnded {
        static constexpr std::string_view name = "turnEnded";
        std::optional<std::string> assistantMessage;
        bool operator==(const TurnEnded&) const = default;
    };
    struct PermissionRequested {
        static constexpr std::string_view name = "permissionRequested";
        PermissionRequest request;
        bool operator==(const PermissionRequested&) const = default;
    };
    struct PermissionResolved {
        static constexpr std::string_view name = "permissionResolved";
        std::string requestID;
        PermissionDecision decision = PermissionDecision::deferred;
        bool operator==(const PermissionResolved&) const = default;
    };
    struct QuestionAsked {
        static constexpr std::string_view name = "questionAsked";
        std::string prompt;
        // The agent only said that it asks in its terminal, and says nothing when the person has
        // answered there: the session's next event of the agent ends the question.
        bool untilNextEvent = false;
        bool operator==(const QuestionAsked&) const = default;
    };
    struct QuestionAnswered {
        static constexpr std::string_view name = "questionAnswered";
        std::string answer;
        bool operator==(const QuestionAnswered&) const = default;
    };
    struct JumpTargetUpdated {
        static constexpr std::string_view name = "jumpTargetUpdated";
        JumpTarget target;
        bool operator==(const JumpTargetUpdated&) const = default;
    };
    struct SessionEnded {
        static constexpr std::string_view name = "sessionEnded";
        bool operator==(const SessionEnded&) const = default;
    };
    struct BackgroundTaskStarted {
        static constexpr std::string_view name = "backgroundTaskStarted";
        BackgroundTask task;
        bool operator==(const BackgroundTaskStarted&) const = default;
    };
    struct BackgroundTaskStopped {
        static constexpr std::string_view name = "backgroundTaskStopped";
        std::string taskID;
        bool operator==(const BackgroundTaskStopped&) const = default;
    };
    struct QuestionReceiptDismissed {
        static constexpr std::string_view name = "questionReceiptDismissed";
        bool operator==(const QuestionReceiptDismissed&) const = default;
    };

    // What happened, with its details; the alternatives are in declaration order.
    struct Kind {
        using Value =
            std::variant<SessionStarted, PromptSubmitted, TitleChanged, Metadata, Activity, StatusChanged, TurnEnded,
                         PermissionRequested, PermissionResolved, QuestionAsked, QuestionAnswered, JumpTargetUpdated,
                         SessionEnded, BackgroundTaskStarted, BackgroundTaskStopped, QuestionReceiptDismissed>;
        Value value;

        Kind() = default;
        // Any case converts to a kind: `event.kind = AgentEvent::SessionEnded{};`.
        template <typename Case, typename = std::enable_if_t<std::is_constructible_v<Value, Case&&> &&
                                                             !std::is_same_v<std::decay_t<Case>, Kind>>>
        Kind(Case&& c) : value(std::forward<Case>(c)) {}  // NOLINT(google-explicit-constructor)

        template <typename Case>
        bool is() const {
            return std::holds_alternative<Case>(value);
        }
        // The case's details, or nullptr when the kind is another case.
        template <typename Case>
        const Case* as() const {
            return std::get_if<Case>(&value);
        }

        // True for permissionRequested and permissionResolved.
        bool namesAGate() const;
        // True for sessionEnded alone.
        bool endsTheSession() const;
        // The name of the case ("sessionStarted").
        std::string_view name() const;

        bool operator==(const Kind&) const = default;
    };

    std::string sessionID;
    AgentKind agent = AgentKind::unknown;
    uint64_t sequence = 0;  // rises within a session: milliseconds since 1970 for live events
    Date timestamp;
    Kind kind;
    // For permissionResolved and sessionEnded: the question the person had reached.
    std::optional<int64_t> questionStep;

    bool operator==(const AgentEvent&) const = default;
};

}  // namespace corvane

template <>
struct std::hash<corvane::AgentEvent::Kind> {
    size_t operator()(const corvane::AgentEvent::Kind& kind) const noexcept;
};
template <>
struct std::hash<corvane::AgentEvent> {
    size_t operator()(const corvane::AgentEvent& event) const noexcept;
};
