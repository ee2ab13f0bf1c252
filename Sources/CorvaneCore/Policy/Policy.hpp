#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Policy/PolicyRule.hpp"

namespace corvane {

// The content of one policy file, or the combination of the person's file with a project's.
struct Policy {
    std::optional<int64_t> version;
    std::optional<double> askTimeout;  // seconds; 0 turns the hand-back by time-out off
    std::vector<PolicyRule> allow;
    std::vector<PolicyRule> deny;

    static constexpr double defaultAskTimeout = 300;

    // This (the person's) policy combined with a project's: the project's version and ask time-out
    // when it sets them; the person's rules first, then the project's, in each list.
    Policy merging(const Policy& project) const;

    const std::vector<PolicyRule>& rules(PolicyRuleKind kind) const {
        return kind == PolicyRuleKind::allow ? allow : deny;
    }

    bool operator==(const Policy&) const = default;
};

}  // namespace corvane
