#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Foundation/Date.hpp"
#include "Wire/TerminalInfo.hpp"

namespace corvane {

// One agent hook call as the hook tool hands it to the application.
struct HookPayload {
    std::string source;                    // the agent's source identifier ("claude-code")
    std::optional<std::string> eventName;  // the hook event ("PreToolUse")
    bool wantsDirective = false;           // the hook tool waits for an answer on this connection
    std::optional<std::string> cwd;
    std::optional<TerminalInfo> terminal;
    std::optional<int32_t> agentPID;
    std::string payload;  // the agent's hook JSON, byte for byte, never interpreted here
    Date receivedAt;

    bool operator==(const HookPayload&) const = default;

    // Keys are the field names; absent optionals are left out; "payload" in standard Base64;
    // "receivedAt" in milliseconds since 1970.
    nlohmann::json toJson() const;
    // "source", "wantsDirective", "payload" and "receivedAt" are required; optional keys may be
    // missing or null; unknown keys are ignored. Throws JsonTypeError on a missing required key, a
    // wrong type, Base64 that does not decode or an agentPID outside 32 bits.
    static HookPayload fromJson(const nlohmann::json& value);
};

// The wire form of a TerminalInfo: "app" required, "tty", "sessionID", "windowTitle" optional.
nlohmann::json wireJson(const TerminalInfo& terminal);
TerminalInfo terminalInfoFromWireJson(const nlohmann::json& value);

}  // namespace corvane
