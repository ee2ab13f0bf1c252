/*
 * Tallies the gate log into per-rule statistics in one or two passes. The first pass credits each
 * automatic decision to the record's own rule text and finds the earliest "always allow" answer;
 * the second, run when rule lists are given, adds credit for the listed rules that match the same
 * record.
 */
#include "Policy/RuleProvenance.hpp"

#include <set>

#include "Policy/GateLog.hpp"
#include "Policy/PolicyRule.hpp"

namespace corvane {

std::map<std::string, RuleProvenance> RuleProvenance::index(const GateLog& log) {
    std::map<std::string, RuleProvenance> result;
    for (const auto& record : log.records) {
        switch (record.outcome) {
            case GateOutcome::autoAllowed:
            case GateOutcome::autoDenied:
                ++result[record.ruleText].matches;
                break;
            case GateOutcome::alwaysAllowed: {
                auto& entry = result[record.ruleText];
                // Keeps the minimum, so the result does not depend on the order of the log.
                if (!entry.authoredAt || record.decidedAt < *entry.authoredAt) entry.authoredAt = record.decidedAt;
                break;
            }
            case GateOutcome::allowedOnce:
            case GateOutcome::denied:
            case GateOutcome::deferred:
                break;
        }
    }
    return result;
}

std::map<std::string, RuleProvenance> RuleProvenance::index(const GateLog& log, const std::vector<PolicyRule>& allow,
                                                            const std::vector<PolicyRule>& deny) {
    auto result = index(log);
    for (const auto& record : log.records) {
        const std::vector<PolicyRule>* rules = record.outcome == GateOutcome::autoAllowed  ? &allow
                                               : record.outcome == GateOutcome::autoDenied ? &deny
                                                                                           : nullptr;
        if (!rules) continue;
        // The record's own text is counted by the plain index already.
        std::set<std::string> counted{record.ruleText};
        for (const auto& rule : *rules) {
            if (!rule.matches(record.toolName, record.subject)) continue;
            std::string text = rule.canonicalText();
            // The set starts with the record's own text, so an exact rule is not counted twice,
            // and two listed rules with the same canonical text add one match between them.
            if (counted.insert(text).second) ++result[text].matches;
        }
    }
    return result;
}

}  // namespace corvane
