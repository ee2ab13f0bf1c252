#include "Wire/BridgeEnvelope.hpp"

#include <array>
#include <optional>

#include "Foundation/JsonWriter.hpp"

namespace corvane {

namespace {
constexpr std::array<const char*, 4> kCaseKeys{"hello", "hookPayload", "directive", "ack"};

}  // namespace

nlohmann::json BridgeEnvelope::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    std::visit(
        [&object](const auto& message) {
            using Case = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<Case, Hello>) {
                object["hello"] = nlohmann::json{{"protocolVersion", message.protocolVersion}};
            } else if constexpr (std::is_same_v<Case, HookPayload>) {
                object["hookPayload"] = nlohmann::json{{"_0", message.payload.toJson()}};
            } else if constexpr (std::is_same_v<Case, Directive>) {
                object["directive"] = nlohmann::json{{"_0", message.directive.toJson()}};
            } else {
                object["ack"] = nlohmann::json::object();
            }
        },
        value);
    return object;
}

BridgeEnvelope BridgeEnvelope::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    const char* caseKey = nullptr;
    for (const char* key : kCaseKeys) {
        if (!value.contains(key)) continue;
        if (caseKey) throw JsonTypeError("an envelope names two messages");
        caseKey = key;
    }
    if (!caseKey) throw JsonTypeError("an envelope names no message");
    const auto& body = value.at(caseKey);
    if (!body.is_object()) throw JsonTypeError(std::string("key \"") + caseKey + "\" is not an object");

    std::string_view name = caseKey;
    if (name == "hello") return hello(json::requireInt(body, "protocolVersion"));
    if (name == "hookPayload") return hookPayload(corvane::HookPayload::fromJson(json::requireObject(body, "_0")));
    if (name == "directive") return directive(HookDirective::fromJson(json::requireObject(body, "_0")));
    return ack();
}

BridgeEnvelope BridgeEnvelope::fromLine(std::string_view line) {
    // One quick pass reads the whole line, the payload's long Base64 text included, faster than a
    // scan that cuts the payload out first and a parse of the rest.
    return fromJson(parseOutsideJson(line));
}

}  // namespace corvane
