#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"
#include "Phrases/WorkingLine.hpp"
#include "Sessions/AgentEvent.hpp"
#include "Sessions/AgentSession.hpp"
#include "Sessions/PermissionRequest.hpp"

namespace corvane {

// The table of agent sessions and the reducer that folds agent events into it. A plain value:
// no locks, threads or clocks; every time it uses arrives with an event or as an argument. The
// owner serialises calls.
struct SessionState {
    // The project name of a session created by an event other than sessionStarted.
    static constexpr std::string_view unknownProject = "session";
    // The summary while an agent works (stored in English, translated where shown).
    static constexpr std::string_view workingLine = kWorkingLine;

    // The gate to show or announce: a session and its pending request.
    struct FocusedGate {
        std::string sessionID;
        std::string requestID;
        bool operator==(const FocusedGate&) const = default;
    };
    // Session id → id of its pending request.
    using ShownCards = std::map<std::string, std::string>;

    // Session id → record; a record's id always equals its key.
    std::map<std::string, AgentSession> sessions;

    SessionState() = default;
    explicit SessionState(std::map<std::string, AgentSession> sessions) : sessions(std::move(sessions)) {}
    bool operator==(const SessionState&) const = default;

    // --- The reducer. Each returns the ids of the sessions it superseded, in ascending order.

    // Reduces one event; a stale event that names no gate is dropped.
    std::vector<std::string> apply(const AgentEvent& event);
    // Records the person's answer to a gate (any decision but deferred also sets answeredAt).
    std::vector<std::string> resolveGate(const std::string& sessionID, const std::string& requestID,
                                         PermissionDecision decision, Date at,
                                         std::optional<int64_t> questionStep = std::nullopt);
    std::vector<std::string> dismissReceipt(const std::string& sessionID, Date at);
    std::vector<std::string> retitle(const std::string& sessionID, const std::string& title, Date at);

    // --- Line makers.

    // White space folded to single spaces; longer than `limit` characters: cut and "…" appended.
    static std::string oneLine(std::string_view text, size_t limit);
    // A title cut at a word boundary, ending in "…" when cut.
    static std::string promptTitle(std::string_view text, size_t limit);
    // One display line from a Markdown-ish text (fences, tables, rules, headings, bullets).
    static std::string displayLine(std::string_view text, size_t limit);
    // The summary while `card` waits, with "%@ · %lld more after this" when requests wait behind.
    static std::string waitingLine(const PermissionRequest& card, int64_t behind);

    // --- Views and upkeep.

    // By status rank, then most recent activity first, then id.
    std::vector<AgentSession> ordered() const;
    // The first session in `ordered` order with a pending request.
    std::optional<FocusedGate> focusedGate() const;
    ShownCards shownCards() const;
    // The first session (in `ordered` order) whose pending request differs from the one it had in
    // `since`; sessions absent from `since` are never reported.
    std::optional<FocusedGate> promotedGate(const ShownCards& since) const;
    // Sessions whose status wants the person.
    int64_t attentionCount() const;
    // Removes done sessions quiet for more than `olderThan` seconds; returns how many.
    size_t prune(Date now, double olderThan);
    // Starting or running sessions quiet for more than `olderThan` seconds.
    std::vector<AgentSession> idleDemotionCandidates(Date now, double olderThan) const;
    // Quiet sessions without a liveness signal of their own (see SessionStateViews.cpp).
    std::vector<AgentSession> ttlEvictionCandidates(Date now, double olderThan) const;
    // The table to use after loading it from the cache: old finished sessions left out, gates,
    // questions, receipts and background tasks dropped, host markup cleaned.
    SessionState preparedForRestore(Date now, double retention) const;

    // --- JSON: {"sessions": {id: record, …}}; "sessions" is required when read. Throws
    // JsonTypeError on a bad table or record.
    nlohmann::json toJson() const;
    static SessionState fromJson(const nlohmann::json& value);

private:
    // The effect of each kind of event on its record, one call operator per kind.
    struct KindEffect;

    // Applies one event to one record (no sequence check).
    static void mutate(AgentSession& session, const AgentEvent& event);
    std::vector<std::string> supersedeTerminalSiblings(const std::string& sessionID);
    std::vector<std::string> applyDirectly(const std::string& sessionID, AgentEvent::Kind kind, Date at,
                                           std::optional<int64_t> questionStep);
    static std::string lineAfter(const PermissionRequest& request, PermissionDecision decision);
    static JumpTarget merge(const std::optional<JumpTarget>& existing, const JumpTarget& incoming);
};

}  // namespace corvane
