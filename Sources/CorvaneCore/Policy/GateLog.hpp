#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane {

struct PermissionRequest;
enum class PermissionDecision;

// How a permission gate was settled; stored as the case name.
enum class GateOutcome { allowedOnce, denied, alwaysAllowed, deferred, autoAllowed, autoDenied };

inline constexpr std::array<GateOutcome, 6> kAllGateOutcomes{GateOutcome::allowedOnce,   GateOutcome::denied,
                                                             GateOutcome::alwaysAllowed, GateOutcome::deferred,
                                                             GateOutcome::autoAllowed,   GateOutcome::autoDenied};

std::string_view toString(GateOutcome outcome);
std::optional<GateOutcome> parseGateOutcome(std::string_view text);
// The outcome that records the person's answer.
GateOutcome gateOutcome(PermissionDecision decision);
// Fixed English labels ("Allowed once", "Auto-approved", …).
std::string_view label(GateOutcome outcome);
// A one-off answer of the person: allowedOnce and denied only.
bool isHumanDecision(GateOutcome outcome);

// One settled gate.
struct GateRecord {
    std::string id;  // UUID, 36 characters, upper-case
    std::string toolName;
    std::optional<std::string> subject;  // PolicyRule::subject of the request
    std::string ruleText;                // PolicyRule::exactRuleText of the request, whatever matched
    GateOutcome outcome = GateOutcome::allowedOnce;
    std::optional<std::string> riskReason;
    std::optional<std::string> agent;  // the agent kind's text value
    std::optional<std::string> projectRoot;
    Date decidedAt;

    // A record of a request with a new random id.
    static GateRecord from(const PermissionRequest& request, GateOutcome outcome,
                           const std::optional<std::string>& agent, const std::optional<std::string>& projectRoot,
                           Date decidedAt);
    // The same with the request's risk already checked (`riskReason`, nullopt when none).
    static GateRecord from(const PermissionRequest& request, GateOutcome outcome,
                           const std::optional<std::string>& agent, const std::optional<std::string>& projectRoot,
                           Date decidedAt, std::optional<std::string> riskReason);

    // The request rebuilt from the record: id, tool, the rule text as summary, the subject as both
    // command and target, decidedAt as createdAt.
    PermissionRequest asRequest() const;

    // A new random (version 4) UUID in upper-case text form.
    static std::string newID();
    // The upper-case form of a UUID text in either case; nullopt when it is not one.
    static std::optional<std::string> normalizedID(std::string_view text);

    bool operator==(const GateRecord&) const = default;
};

// Recent gates, newest first. A deque, so that a new record goes in front without moving the
// others.
struct GateLog {
    std::deque<GateRecord> records;

    static constexpr size_t defaultCapacity = 500;

    // Puts the record first, then drops the oldest records beyond the capacity.
    void append(GateRecord record, size_t capacity = defaultCapacity);
    void clear() { records.clear(); }

    bool operator==(const GateLog&) const = default;
};

}  // namespace corvane
