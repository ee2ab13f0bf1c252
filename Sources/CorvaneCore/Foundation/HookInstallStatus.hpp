#pragma once

#include <string>
#include <variant>

namespace corvane {

// The state of one agent's managed hooks. An installer that cannot read the configuration file
// reports notInstalled.
struct HookInstallStatus {
    struct Installed {
        bool operator==(const Installed&) const = default;
    };
    struct NotInstalled {
        bool operator==(const NotInstalled&) const = default;
    };
    // The configuration file mentions the hook tool outside the lines the installer manages, or
    // (`awaitsTrust`) the managed lines are in place and the agent waits for the person to trust
    // them before it runs them. The detail says which, in the installer's words.
    struct Conflict {
        std::string detail;
        bool awaitsTrust = false;
        bool operator==(const Conflict&) const = default;
    };

    std::variant<Installed, NotInstalled, Conflict> value = NotInstalled{};

    static HookInstallStatus installed() { return {Installed{}}; }
    static HookInstallStatus notInstalled() { return {NotInstalled{}}; }
    static HookInstallStatus conflict(std::string detail) { return {Conflict{std::move(detail)}}; }
    static HookInstallStatus awaitingTrust(std::string detail) { return {Conflict{std::move(detail), true}}; }

    bool isInstalled() const { return std::holds_alternative<Installed>(value); }
    bool isNotInstalled() const { return std::holds_alternative<NotInstalled>(value); }
    bool isConflict() const { return std::holds_alternative<Conflict>(value); }
    // The conflict's detail; empty for the other cases.
    std::string detail() const;
    // A conflict that the person settles in the agent by trusting the hooks.
    bool awaitsTrust() const;

    bool operator==(const HookInstallStatus&) const = default;
};

}  // namespace corvane
