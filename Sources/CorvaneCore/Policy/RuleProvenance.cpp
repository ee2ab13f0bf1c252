#include "Policy/RuleProvenance.hpp"

#include "Policy/GateLog.hpp"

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

}  // namespace corvane
