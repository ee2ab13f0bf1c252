#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "Foundation/HookInstallStatus.hpp"

namespace corvane {

// Whether the agents widget shows: the person's explicit choice when there is one, otherwise
// whether any agent has hooks (an agent in conflict counts as having them).
struct AgentsPresence {
    struct Basis {
        // The person chose to show (true) or hide (false) the widget.
        struct Chosen {
            bool shows = false;
            bool operator==(const Chosen&) const = default;
        };
        // No choice; at least one agent has hooks.
        struct HooksInstalled {
            bool operator==(const HooksInstalled&) const = default;
        };
        // No choice; no agent has hooks.
        struct NoHooksInstalled {
            bool operator==(const NoHooksInstalled&) const = default;
        };

        std::variant<Chosen, HooksInstalled, NoHooksInstalled> value = NoHooksInstalled{};

        bool operator==(const Basis&) const = default;

        bool showsAgents() const;
        // True when the basis comes from the hooks rather than from a choice.
        bool isDerived() const { return !std::holds_alternative<Chosen>(value); }
    };

    static Basis basis(std::optional<bool> choice, const std::vector<HookInstallStatus>& hookStatuses);
    static bool resolve(std::optional<bool> choice, const std::vector<HookInstallStatus>& hookStatuses) {
        return basis(choice, hookStatuses).showsAgents();
    }

    AgentsPresence() = delete;
};

}  // namespace corvane
