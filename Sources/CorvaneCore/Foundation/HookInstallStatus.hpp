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
    // The configuration file mentions the hook tool outside the lines the installer manages.
    struct Conflict {
        std::string detail;
        bool operator==(const Conflict&) const = default;
    };

    std::variant<Installed, NotInstalled, Conflict> value = NotInstalled{};

    static HookInstallStatus installed() { return {Installed{}}; }
    static HookInstallStatus notInstalled() { return {NotInstalled{}}; }
    static HookInstallStatus conflict(std::string detail) { return {Conflict{std::move(detail)}}; }

    bool isInstalled() const { return std::holds_alternative<Installed>(value); }
    bool isNotInstalled() const { return std::holds_alternative<NotInstalled>(value); }
    bool isConflict() const { return std::holds_alternative<Conflict>(value); }
    // The conflict's detail; empty for the other cases.
    std::string detail() const;

    bool operator==(const HookInstallStatus&) const = default;
};

}  // namespace corvane
