#pragma once

#include <string>
#include <variant>

namespace corvane {

// Why bringing an agent's terminal to the front failed, with the sentence to show.
struct TerminalTrouble {
    // The person has not allowed Corvane to control the terminal application.
    struct NotAllowed {
        std::string app;
        bool operator==(const NotAllowed&) const = default;
    };
    // The terminal application did not respond.
    struct DidNotOpen {
        std::string app;
        bool operator==(const DidNotOpen&) const = default;
    };

    // The scripting error number of an event the person has not permitted.
    static constexpr int notPermittedCode = -1743;

    std::variant<NotAllowed, DidNotOpen> value;

    static TerminalTrouble notAllowed(std::string app) { return {NotAllowed{std::move(app)}}; }
    static TerminalTrouble didNotOpen(std::string app) { return {DidNotOpen{std::move(app)}}; }
    // notPermittedCode gives notAllowed; every other number didNotOpen, so no failure goes unexplained.
    static TerminalTrouble from(int appleScriptCode, std::string app);

    bool operator==(const TerminalTrouble&) const = default;

    // The terminal application's name.
    const std::string& app() const;
    // The sentence for the trouble card (localized).
    std::string sentence() const;
    // Whether the fix lies in a setting of the desktop rather than in the terminal (notAllowed).
    bool opensAutomationSettings() const { return std::holds_alternative<NotAllowed>(value); }
};

}  // namespace corvane
