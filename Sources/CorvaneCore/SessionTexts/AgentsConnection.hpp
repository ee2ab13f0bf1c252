#pragma once

#include <string>
#include <vector>

#include "Foundation/HookInstallStatus.hpp"

namespace corvane {

// Which integrated agents have their managed hooks in place: the connected ones, and the blocked
// ones whose settings file already holds hook lines that Corvane did not write. An agent whose
// hooks are simply not installed is in neither list.
struct AgentsConnection {
    // One integration: its display name, its hook state and the file that holds its hooks.
    struct Link {
        std::string name;
        HookInstallStatus status;
        std::string settingsPath;
        bool operator==(const Link&) const = default;
    };

    std::vector<std::string> connected;  // names of the installed links, in link order
    std::vector<Link> blocked;           // the links in conflict, in link order

    AgentsConnection() = default;
    AgentsConnection(std::vector<std::string> connected, std::vector<Link> blocked)
        : connected(std::move(connected)), blocked(std::move(blocked)) {}
    // Sorts the links into connected and blocked.
    explicit AgentsConnection(const std::vector<Link>& links);

    bool operator==(const AgentsConnection&) const = default;

    // Neither connected nor blocked agents.
    bool isNothingConnected() const { return connected.empty() && blocked.empty(); }
    // What the island says while agents are connected and no session is there (localized).
    std::string emptyLine() const;

    // Why a blocked agent cannot connect and what to do about it (localized): for an agent that
    // waits for the person to trust its hooks, the installer's own detail.
    static std::string blockedSentence(const Link& link);
    // "A", "A and B", "A, B and C" (localized joiner); empty for no names.
    static std::string names(const std::vector<std::string>& names);
};

}  // namespace corvane
