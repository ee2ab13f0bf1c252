#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Diagnostics/PermissionState.hpp"
#include "Foundation/HookInstallStatus.hpp"

namespace corvane {

// What support needs to know of this copy of Corvane and this computer: version, system,
// computer, screens, permissions, the agents' hooks, updates, widgets and secure input. A plain
// value; its text is DiagnosticsFormatter::text and its grading DiagnosticsHealth.
struct DiagnosticsReport {
    using PermissionState = corvane::PermissionState;

    struct Permission {
        std::string name;
        PermissionState state = PermissionState::notAsked;
        bool operator==(const Permission&) const = default;
    };

    enum class HookState { installed, notInstalled, conflict };

    struct Hook {
        std::string agent;
        HookState state = HookState::notInstalled;
        bool operator==(const Hook&) const = default;
    };

    struct UpdaterState {
        struct Configured {
            bool automaticChecks = false;
            bool operator==(const Configured&) const = default;
        };
        struct NotBundled {
            bool operator==(const NotBundled&) const = default;
        };
        struct NotConfigured {
            bool operator==(const NotConfigured&) const = default;
        };
        std::variant<Configured, NotBundled, NotConfigured> value = NotConfigured{};
        bool operator==(const UpdaterState&) const = default;

        static UpdaterState configured(bool automaticChecks) { return {Configured{automaticChecks}}; }
        static UpdaterState notBundled() { return {NotBundled{}}; }
        static UpdaterState notConfigured() { return {NotConfigured{}}; }
        std::string label() const;
    };

    struct WidgetState {
        std::string name;
        bool isEnabled = false;
        bool operator==(const WidgetState&) const = default;
    };

    // Whether another program holds secure keyboard input. X11 has none, so reports made here are
    // always off; the state stays for reports built by hand.
    struct SecureInputState {
        struct On {
            std::optional<std::string> holder;
            bool operator==(const On&) const = default;
        };
        struct Off {
            bool operator==(const Off&) const = default;
        };
        std::variant<On, Off> value = Off{};
        bool operator==(const SecureInputState&) const = default;

        static SecureInputState on(std::optional<std::string> holder) { return {On{std::move(holder)}}; }
        static SecureInputState off() { return {Off{}}; }
        bool isOn() const { return std::holds_alternative<On>(value); }
        std::string label() const;
    };

    std::string version;
    std::string system;    // "Debian GNU/Linux 12.9 (6.1.0-28-amd64)"
    std::string computer;  // the product name, or "unknown"
    bool hasNotch = false;
    int64_t displayCount = 0;
    std::vector<Permission> permissions;
    std::vector<Hook> hooks;
    UpdaterState updater;
    std::vector<WidgetState> widgets;
    SecureInputState secureInput;

    bool operator==(const DiagnosticsReport&) const = default;

    static HookState hookState(const HookInstallStatus& status);
};

std::string_view label(DiagnosticsReport::HookState state);

// The plain-text support report: a header line, then one line per row with the labels padded to
// one width. Plain English, never translated: support staff read it.
namespace DiagnosticsFormatter {

inline constexpr std::string_view header = "Corvane diagnostics";

std::string text(const DiagnosticsReport& report);
// "<computer> · notch no · 2 displays".
std::string machineLine(const DiagnosticsReport& report);
// "Agents, Clipboard · off: Media"; "none" without widgets, "none on" when all are off.
std::string widgetLine(const std::vector<DiagnosticsReport::WidgetState>& widgets);
// The "Secure input" row while it is on; none otherwise.
std::vector<std::pair<std::string, std::string>> secureInputRow(const DiagnosticsReport& report);

}  // namespace DiagnosticsFormatter

}  // namespace corvane
