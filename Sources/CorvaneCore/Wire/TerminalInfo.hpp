#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace corvane {

// The terminal a hook call came from.
struct TerminalInfo {
    std::string app;                       // TERM_PROGRAM, or "terminal"
    std::optional<std::string> tty;        // the controlling terminal device
    std::optional<std::string> sessionID;  // ITERM_SESSION_ID, else TMUX_PANE
    std::optional<std::string> windowTitle;

    bool operator==(const TerminalInfo&) const = default;

    // Keys are the field names; "app" is required. Throws JsonTypeError on a bad record.
    nlohmann::json toJson() const;
    static TerminalInfo fromJson(const nlohmann::json& value);
};

}  // namespace corvane

template <>
struct std::hash<corvane::TerminalInfo> {
    size_t operator()(const corvane::TerminalInfo& terminal) const noexcept;
};
