#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/AgentKind.hpp"
#include "Foundation/Date.hpp"
#include "Integrations/AgentIntegration.hpp"
#include "Sessions/AgentEvent.hpp"
#include "Sessions/PermissionRequest.hpp"

namespace corvane {

// Turns the JSON a coding agent writes to its hook's standard input (Claude Code's hook schema,
// which Codex shares) into the events of one hook call. Pure: any thread may call it.
class ClaudeStyleHookDecoder final {
public:
    // The hook's bytes are not JSON.
    struct DecodingError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // The events of one call, in order, numbered from the receipt time in whole milliseconds
    // (+1, +2, … in list order). `gatesPermissions` is true when the agent's hook can wait for the
    // person's answer. JSON that is not an object gives no events; a missing or mistyped key takes
    // its default. Throws DecodingError.
    static std::vector<AgentEvent> decode(std::string_view payload, const HookContext& context, AgentKind agent,
                                          bool gatesPermissions);
    // The same for a call already parsed into a value (what decode does with the bytes its quick
    // pass leaves to the parser).
    static std::vector<AgentEvent> decodeParsed(nlohmann::json call, const HookContext& context, AgentKind agent,
                                                bool gatesPermissions);

    // The permission request of one tool use; `input` is the tool's input object (absent when the
    // call has none). Without a call id, a new UUID stands in.
    static PermissionRequest permissionRequest(std::string_view tool, const std::optional<nlohmann::json>& input,
                                               Date at, const std::optional<std::string>& callID);

    // The activity line of a tool use that is not gated: in "plan" mode "Planning · " (localized)
    // before the activity, otherwise the activity itself.
    static std::string passiveSummary(std::string_view mode, std::string_view activity);

    // Permission modes in which a tool use is only reported: "bypassPermissions", "dontAsk",
    // "auto", "plan".
    static const std::set<std::string, std::less<>>& nonGatingModes();
    // "Summarising the conversation so far…", localized once on first use.
    static const std::string& compactingLine();

    ClaudeStyleHookDecoder() = delete;
};

}  // namespace corvane
