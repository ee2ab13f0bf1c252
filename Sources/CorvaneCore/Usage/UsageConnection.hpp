#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "Integrations/ClaudeHookInstaller.hpp"
#include "Integrations/ClaudeStatusLineInstaller.hpp"

namespace corvane {

// Whether Claude usage can reach Corvane (managed hooks installed and the status line being the
// bridge), and the installs or removals of the bridge that make it match what the person wants.
// Works on Claude Code's settings file through the two installers and keeps no state of its own.
class UsageConnection final {
public:
    enum class State {
        connected,     // the managed hooks are installed and the status line is the bridge
        replaced,      // the hooks are installed but the status line is something else
        hooksMissing,  // the managed hooks are not installed (or are in conflict)
    };

    // The outcome of one sync.
    struct Change {
        struct None {
            bool operator==(const None&) const = default;
        };
        struct Connected {
            bool operator==(const Connected&) const = default;
        };
        struct Disconnected {
            bool operator==(const Disconnected&) const = default;
        };
        // The wanted change failed; `message` is a sentence for the log.
        struct Failed {
            std::string message;
            bool operator==(const Failed&) const = default;
        };
        std::variant<None, Connected, Disconnected, Failed> value;

        bool operator==(const Change&) const = default;
        static Change none() { return Change{None{}}; }
        static Change connected() { return Change{Connected{}}; }
        static Change disconnected() { return Change{Disconnected{}}; }
        static Change failed(std::string message) { return Change{Failed{std::move(message)}}; }
    };

    // Both installers over the same settings file; none means Claude Code's own in the home folder.
    explicit UsageConnection(const std::optional<std::filesystem::path>& settingsURL = std::nullopt);

    ClaudeStatusLineInstaller statusLine;
    ClaudeHookInstaller hooks;

    // Reads the settings file afresh on every call.
    State state() const;

    // Installs or removes the status-line bridge so that it matches `wantsUsage`, only on top of
    // installed hooks. Never throws: a failure comes back as Change::Failed.
    Change sync(bool wantsUsage, const std::optional<std::string>& bridgeBinaryPath) const;
};

}  // namespace corvane
