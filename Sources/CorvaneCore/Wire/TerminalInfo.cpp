/*
 * Turns a terminal record into JSON and back, and hashes it over the fields that travel in the
 * JSON.
 */
#include "Wire/TerminalInfo.hpp"

#include "Foundation/Hashing.hpp"
#include "Foundation/JsonWriter.hpp"

namespace corvane {

nlohmann::json TerminalInfo::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["app"] = app;
    // An unset optional leaves its key out instead of writing null.
    if (tty) object["tty"] = *tty;
    if (sessionID) object["sessionID"] = *sessionID;
    if (windowTitle) object["windowTitle"] = *windowTitle;
    return object;
}

TerminalInfo TerminalInfo::fromJson(const nlohmann::json& value) {
    // Checked before the fields are looked up, since a lookup by key needs an object.
    json::requireObjectValue(value);
    return TerminalInfo{json::requireString(value, "app"), json::optionalString(value, "tty"),
                        json::optionalString(value, "sessionID"), json::optionalString(value, "windowTitle")};
}

}  // namespace corvane

size_t std::hash<corvane::TerminalInfo>::operator()(const corvane::TerminalInfo& terminal) const noexcept {
    return corvane::detail::hashAll(terminal.app, terminal.tty, terminal.sessionID, terminal.windowTitle);
}
