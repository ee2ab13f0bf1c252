#include "Wire/BridgeEnvelope.hpp"

#include <array>
#include <optional>

#include "Foundation/JsonWriter.hpp"
#include "Wire/Base64.hpp"

namespace corvane {

namespace {
constexpr std::array<const char*, 4> kCaseKeys{"hello", "hookPayload", "directive", "ack"};

// Where the text of "hookPayload" → "_0" → "payload" stands in a line, between its quotes, when
// the line names it exactly once and the text holds only Base64 characters and "\/" (how our
// writer puts "/"). Anything else (another layout, escapes, a malformed line) gives nullopt, and
// the line is read the ordinary way.
struct Span {
    size_t begin = 0;
    size_t end = 0;
};
std::optional<Span> payloadText(std::string_view line) {
    constexpr size_t kPathDepth = 3;
    std::array<std::string_view, kPathDepth + 1> keys{};  // the key being read at each depth
    std::array<char, kPathDepth + 1> kinds{};             // '{' or '[' for the containers on the path
    size_t depth = 0;
    bool expectKey = false;
    std::optional<Span> found;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // The closing quote is the first one after an even run of backslashes; the search for
            // quotes runs over the long Base64 text at memchr's speed.
            size_t end = i + 1;
            for (;;) {
                end = line.find('"', end);
                if (end == std::string_view::npos) return std::nullopt;
                size_t backslashes = 0;
                while (end - backslashes > i + 1 && line[end - backslashes - 1] == '\\') ++backslashes;
                if (backslashes % 2 == 0) break;
                ++end;
            }
            const std::string_view text = line.substr(i + 1, end - i - 1);
            const bool escaped = text.find('\\') != std::string_view::npos;
            if (expectKey && depth > 0 && depth <= kPathDepth) {
                if (escaped) return std::nullopt;  // a key written with escapes could still be one of ours
                keys[depth] = text;
            } else if (!expectKey && depth == kPathDepth && kinds[1] == '{' && kinds[2] == '{' && kinds[3] == '{' &&
                       keys[1] == "hookPayload" && keys[2] == "_0" && keys[3] == "payload") {
                if (found) return std::nullopt;
                found = Span{i + 1, end};
            }
            expectKey = false;
            i = end;
        } else if (c == '{' || c == '[') {
            ++depth;
            if (depth <= kPathDepth) {
                kinds[depth] = c;
                keys[depth] = {};
            }
            expectKey = c == '{';
        } else if (c == '}' || c == ']') {
            if (depth == 0) return std::nullopt;
            --depth;
            expectKey = false;
        } else if (c == ',') {
            expectKey = depth > 0 && depth <= kPathDepth && kinds[depth] == '{';
        } else if (c == ':') {
            expectKey = false;
        }
    }
    if (!found) return std::nullopt;
    for (size_t i = found->begin; i < found->end; ++i) {
        const char c = line[i];
        const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                            c == '=' || c == '/';
        if (base64) continue;
        if (c == '\\' && i + 1 < found->end && line[i + 1] == '/') {
            ++i;
            continue;
        }
        return std::nullopt;
    }
    return found;
}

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
    const auto span = payloadText(line);
    if (!span) return fromJson(parseOutsideJson(line));
    // The rest of the line, with an empty payload in place of the Base64 text.
    std::string rest;
    rest.reserve(line.size() - (span->end - span->begin));
    rest.append(line.substr(0, span->begin));
    rest.append(line.substr(span->end));
    BridgeEnvelope envelope = fromJson(parseOutsideJson(rest));
    auto* call = std::get_if<HookPayload>(&envelope.value);
    if (!call) throw JsonTypeError("an envelope names two messages");  // another case key came too

    std::string encoded(span->end - span->begin, '\0');
    char* to = encoded.data();
    for (size_t i = span->begin; i < span->end; ++i)
        if (line[i] != '\\') *to++ = line[i];
    encoded.resize(static_cast<size_t>(to - encoded.data()));
    auto bytes = Base64::decode(encoded);
    if (!bytes) throw JsonTypeError("key \"payload\" is not valid Base64");
    call->payload.payload = std::move(*bytes);
    return envelope;
}

}  // namespace corvane
