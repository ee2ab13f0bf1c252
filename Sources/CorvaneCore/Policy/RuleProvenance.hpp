#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane {

struct GateLog;
struct PolicyRule;

// How often the policy settled requests of one exact rule text by itself, and when the person
// first answered "always allow" to one; read from the gate log, totals over every project.
struct RuleProvenance {
    int matches = 0;                 // autoAllowed and autoDenied records
    std::optional<Date> authoredAt;  // earliest alwaysAllowed record

    bool hasNeverMatched() const { return matches == 0; }
    static RuleProvenance unrecorded() { return RuleProvenance{}; }

    // Keyed by the records' exact rule texts; look a rule up by its canonical text.
    static std::map<std::string, RuleProvenance> index(const GateLog& log);
    // The same, with each automatic decision counted also for every listed rule of its kind that
    // covers the request (deny rules for an auto-denial, allow rules for an auto-approval), under
    // the rule's canonical text: a rule with a pattern settles requests whose exact texts differ
    // from it. A record counts once per rule text.
    static std::map<std::string, RuleProvenance> index(const GateLog& log, const std::vector<PolicyRule>& allow,
                                                       const std::vector<PolicyRule>& deny);

    bool operator==(const RuleProvenance&) const = default;
};

}  // namespace corvane
