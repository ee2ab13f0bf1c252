#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/AgentKind.hpp"
#include "Foundation/Date.hpp"
#include "Integrations/HookInstaller.hpp"
#include "Sessions/AgentEvent.hpp"
#include "Sessions/AgentSession.hpp"
#include "Wire/HookDirective.hpp"
#include "Wire/HookPayload.hpp"

namespace corvane {

// What the decoder knows of a hook call besides the agent's JSON.
struct HookContext {
    std::string source;
    std::optional<std::string> cwd;
    std::optional<TerminalInfo> terminal;
    std::optional<int32_t> agentPID;
    Date receivedAt;

    bool operator==(const HookContext&) const = default;

    // The context of the hook call that a payload carries.
    static HookContext from(const HookPayload& payload) {
        return HookContext{payload.source, payload.cwd, payload.terminal, payload.agentPID, payload.receivedAt};
    }
};

// Everything that differs between coding agents. The rest of the system looks an integration up
// in AgentRegistry by its source or kind and never names an agent's type. Implementations are
// stateless and may be used from any thread.
class AgentIntegration {
public:
    virtual ~AgentIntegration() = default;

    virtual AgentKind kind() const = 0;
    // The source string after --source in the hook command ("claude-code").
    virtual std::string_view source() const = 0;
    // Whether the hook tool waits for a directive on this event and prints the agent's reply.
    virtual bool isBlocking(const std::optional<std::string>& eventName) const = 0;
    // The agent's hook JSON as events. Throws ClaudeStyleHookDecoder::DecodingError when the bytes
    // are not JSON.
    virtual std::vector<AgentEvent> decodeEvents(std::string_view payload, const HookContext& context) const = 0;
    // The bytes to write to the agent's standard output for a directive, or nullopt for none.
    virtual std::optional<std::string> directiveOutput(const HookDirective& directive,
                                                       const std::optional<std::string>& eventName,
                                                       std::string_view payload) const = 0;
    std::optional<std::string> directiveOutput(const HookDirective& directive,
                                               const std::optional<std::string>& eventName) const {
        return directiveOutput(directive, eventName, std::string_view{});
    }
    // Whether a process's command line is this agent.
    virtual bool matchesProcess(std::string_view) const { return false; }
    // A new installer for the agent's configuration file at its default place in the home folder.
    virtual std::shared_ptr<HookInstaller> installer() const = 0;

protected:
    AgentIntegration() = default;
    AgentIntegration(const AgentIntegration&) = default;
    AgentIntegration& operator=(const AgentIntegration&) = default;
};

}  // namespace corvane
