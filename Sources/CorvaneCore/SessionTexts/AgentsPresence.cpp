/*
 * Decides whether the widget shows and keeps the reason with the answer: basis picks the reason,
 * and showsAgents reads the answer from it.
 */
#include "SessionTexts/AgentsPresence.hpp"

#include <algorithm>

namespace corvane {

bool AgentsPresence::Basis::showsAgents() const {
    if (const auto* chosen = std::get_if<Chosen>(&value)) return chosen->shows;
    return std::holds_alternative<HooksInstalled>(value);
}

AgentsPresence::Basis AgentsPresence::basis(std::optional<bool> choice,
                                            const std::vector<HookInstallStatus>& hookStatuses) {
    // A choice of false also ends here, so installed hooks cannot bring a hidden widget back.
    if (choice) return {Basis::Chosen{*choice}};
    bool anyHooks = std::any_of(hookStatuses.begin(), hookStatuses.end(),
                                [](const HookInstallStatus& status) { return !status.isNotInstalled(); });
    if (anyHooks) return {Basis::HooksInstalled{}};
    return {Basis::NoHooksInstalled{}};
}

}  // namespace corvane
