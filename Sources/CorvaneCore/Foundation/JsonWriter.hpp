#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace corvane {

// How a JSON document is written. Files and wire lines fix their form byte for byte, so every
// writer of JSON in the tree goes through writeJson with the options its format asks for.
struct JsonWriteOptions {
    bool pretty = false;        // two-space indent, `"key" : value`, one member per line
    bool sortedKeys = true;     // object keys in byte order at every level
    bool escapeSlashes = true;  // "/" written as "\/"
};

inline constexpr JsonWriteOptions kCompactSorted{false, true, true};
inline constexpr JsonWriteOptions kPrettySorted{true, true, true};

// Numbers: integers as integers; a double with a whole value below 2^53 without a fraction
// ("1700000000000"), any other double in its shortest round-trip form.
// nlohmann::json keeps keys sorted anyway; nlohmann::ordered_json keeps insertion order unless
// sortedKeys is set.
std::string writeJson(const nlohmann::json& value, const JsonWriteOptions& options = {});
std::string writeJson(const nlohmann::ordered_json& value, const JsonWriteOptions& options = {});

// Parses text; nullopt for anything that is not one complete JSON document or that nests deeper
// than kJsonNestingLimit.
std::optional<nlohmann::json> parseJson(std::string_view text);

// The same for outside input that must say why it was refused: throws JsonParseError with the
// parser's message, or "nested too deeply". The depth is checked while the value is built, so the
// text is read once.
struct JsonParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
nlohmann::json parseOutsideJson(std::string_view text);

// Reading helpers that follow the record rules: a missing key and null both mean absent; a present
// value of the wrong type throws JsonTypeError, which fails the whole record.
struct JsonTypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace json {
const nlohmann::json* member(const nlohmann::json& object, const char* key);  // nullptr when absent or null
std::string requireString(const nlohmann::json& object, const char* key);
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key);
double requireNumber(const nlohmann::json& object, const char* key);
std::optional<double> optionalNumber(const nlohmann::json& object, const char* key);
int64_t requireInt(const nlohmann::json& object, const char* key);
std::optional<int64_t> optionalInt(const nlohmann::json& object, const char* key);
uint64_t requireUInt(const nlohmann::json& object, const char* key);
bool requireBool(const nlohmann::json& object, const char* key);
std::optional<bool> optionalBool(const nlohmann::json& object, const char* key);
const nlohmann::json& requireObject(const nlohmann::json& object, const char* key);
const nlohmann::json& requireArray(const nlohmann::json& object, const char* key);
const nlohmann::json* optionalArray(const nlohmann::json& object, const char* key);
const nlohmann::json* optionalObject(const nlohmann::json& object, const char* key);
void requireObjectValue(const nlohmann::json& value);  // throws unless value is an object

// Lenient readers, for outside input read key by key (an agent's hook or status-line JSON) where a
// value of the wrong type counts as absent, like a missing key or null. They never throw; a
// `object` that is not an object has no members.
std::optional<std::string> lenientString(const nlohmann::json& object, const char* key);
const nlohmann::json* lenientObject(const nlohmann::json& object, const char* key);
const nlohmann::json* lenientArray(const nlohmann::json& object, const char* key);

// Parses `text` and decodes it with `decode`, which reads with the strict readers above; nullopt
// when the text is not JSON or the record fails (JsonTypeError), for files whose unreadable
// content counts as no file.
template <typename Decode>
auto decodeOrAbsent(std::string_view text, Decode&& decode)
    -> std::optional<std::decay_t<std::invoke_result_t<Decode, const nlohmann::json&>>> {
    auto value = parseJson(text);
    if (!value) return std::nullopt;
    try {
        return std::forward<Decode>(decode)(std::as_const(*value));
    } catch (const JsonTypeError&) {
        return std::nullopt;
    }
}
}  // namespace json

}  // namespace corvane
