/*
 * Converts a hook call, with its optional terminal details, to and from the JSON object sent to
 * the application. Writer and reader must change together, since each spells out the same keys by
 * hand. Reading fills a local value and throws at the first bad field, so a caller never receives
 * a partly filled payload.
 */
#include "Wire/HookPayload.hpp"

#include <limits>

#include "Foundation/JsonWriter.hpp"
#include "Wire/Base64.hpp"

namespace corvane {

nlohmann::json wireJson(const TerminalInfo& terminal) {
    nlohmann::json object = nlohmann::json::object();
    object["app"] = terminal.app;
    if (terminal.tty) object["tty"] = *terminal.tty;
    if (terminal.sessionID) object["sessionID"] = *terminal.sessionID;
    if (terminal.windowTitle) object["windowTitle"] = *terminal.windowTitle;
    return object;
}

// "app" is the one required key, so a terminal object without it makes HookPayload::fromJson fail
// as a whole, though the terminal itself is optional.
TerminalInfo terminalInfoFromWireJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    TerminalInfo terminal;
    terminal.app = json::requireString(value, "app");
    terminal.tty = json::optionalString(value, "tty");
    terminal.sessionID = json::optionalString(value, "sessionID");
    terminal.windowTitle = json::optionalString(value, "windowTitle");
    return terminal;
}

nlohmann::json HookPayload::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["source"] = source;
    if (eventName) object["eventName"] = *eventName;
    object["wantsDirective"] = wantsDirective;
    if (cwd) object["cwd"] = *cwd;
    if (terminal) object["terminal"] = wireJson(*terminal);
    if (agentPID) object["agentPID"] = *agentPID;
    // Base64 lets arbitrary bytes travel inside a JSON string unchanged, even ones that are not
    // valid UTF-8; the two bytes {} become "e30=".
    object["payload"] = Base64::encode(payload);
    object["receivedAt"] = receivedAt.milliseconds();
    return object;
}

HookPayload HookPayload::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    HookPayload result;
    result.source = json::requireString(value, "source");
    result.eventName = json::optionalString(value, "eventName");
    result.wantsDirective = json::requireBool(value, "wantsDirective");
    result.cwd = json::optionalString(value, "cwd");
    if (const auto* terminal = json::member(value, "terminal")) result.terminal = terminalInfoFromWireJson(*terminal);
    if (auto pid = json::optionalInt(value, "agentPID")) {
        // The range is checked before narrowing: 2147483648 is refused here, where the cast alone
        // would turn it into -2147483648. Negative numbers within the range are accepted.
        if (*pid < std::numeric_limits<int32_t>::min() || *pid > std::numeric_limits<int32_t>::max())
            throw JsonTypeError("key \"agentPID\" is outside the signed 32-bit range");
        result.agentPID = static_cast<int32_t>(*pid);
    }
    auto bytes = Base64::decode(json::requireString(value, "payload"));
    // Only the encoding is checked; decoded bytes that are not JSON still pass.
    if (!bytes) throw JsonTypeError("key \"payload\" is not valid Base64");
    result.payload = std::move(*bytes);
    result.receivedAt = Date::fromMilliseconds(json::requireNumber(value, "receivedAt"));
    return result;
}

}  // namespace corvane
