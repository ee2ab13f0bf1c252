#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>

#include "Wire/HookDirective.hpp"
#include "Wire/HookPayload.hpp"

namespace corvane {

// One message on the hook socket: one JSON object per line whose only case key names the message.
//   {"hello":{"protocolVersion":1}}   {"hookPayload":{"_0":…}}   {"directive":{"_0":…}}   {"ack":{}}
struct BridgeEnvelope {
    // First line of every hook connection.
    struct Hello {
        int64_t protocolVersion = 1;
        bool operator==(const Hello&) const = default;
    };
    // One agent hook call.
    struct HookPayload {
        corvane::HookPayload payload;
        bool operator==(const HookPayload&) const = default;
    };
    // The answer to a waiting hook.
    struct Directive {
        HookDirective directive;
        bool operator==(const Directive&) const = default;
    };
    // No directive will come.
    struct Ack {
        bool operator==(const Ack&) const = default;
    };

    std::variant<Hello, HookPayload, Directive, Ack> value = Ack{};

    static constexpr int64_t protocolVersion = 1;

    static BridgeEnvelope hello(int64_t version = protocolVersion) { return {Hello{version}}; }
    static BridgeEnvelope hookPayload(corvane::HookPayload payload) { return {HookPayload{std::move(payload)}}; }
    static BridgeEnvelope directive(HookDirective directive) { return {Directive{std::move(directive)}}; }
    static BridgeEnvelope ack() { return {Ack{}}; }

    // The payload of each case, or nullptr when the envelope is another case.
    const Hello* asHello() const { return std::get_if<Hello>(&value); }
    const corvane::HookPayload* asHookPayload() const {
        const auto* found = std::get_if<HookPayload>(&value);
        return found ? &found->payload : nullptr;
    }
    const HookDirective* asDirective() const {
        const auto* found = std::get_if<Directive>(&value);
        return found ? &found->directive : nullptr;
    }
    bool isAck() const { return std::holds_alternative<Ack>(value); }

    bool operator==(const BridgeEnvelope&) const = default;

    nlohmann::json toJson() const;
    // Exactly one case key (other keys are ignored) whose value is an object; inside it
    // "protocolVersion" (hello) or "_0" (hookPayload, directive) is required; ack's content is
    // ignored. Throws JsonTypeError otherwise.
    static BridgeEnvelope fromJson(const nlohmann::json& value);
    // The same read straight from one wire line, as fromJson(parsed line) gives it and failing
    // alike. Throws JsonParseError or JsonTypeError.
    static BridgeEnvelope fromLine(std::string_view line);
};

}  // namespace corvane
