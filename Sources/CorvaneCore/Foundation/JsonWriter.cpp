/*
 * Turns JSON values into text and text into values, and reads typed members out of parsed objects.
 * Writing recurses through the value and appends to one string. Parsing tries the quick reader
 * first, then nlohmann's parser with a builder that counts depth. Of the member readers, the
 * required ones throw on a missing or wrongly typed member, the optional ones throw only on a
 * wrong type or a non-object, and the lenient ones give nothing in all these cases. Pointers and
 * references they return lead into the object passed in, which has to outlive them.
 */
#include "Foundation/JsonWriter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "Foundation/JsonNesting.hpp"
#include "Foundation/JsonQuickReader.hpp"

namespace corvane {

namespace {

void writeString(std::string& out, const std::string& text, bool escapeSlashes) {
    out.push_back('"');
    // The bytes are taken as unsigned so that those of a multi-byte UTF-8 character are not
    // negative: they would pass the test for control characters below. As it is they are copied
    // unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += escapeSlashes ? "\\/" : "/";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

void writeDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {  // JSON has no form for these; never emit invalid JSON
        out += "null";
        return;
    }
    // Below 2 to the 53rd a whole double is exact as an integer, so 3.0 is written as 3, with no
    // point or exponent. Read back, it is therefore an integer and no longer a float.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        out += std::to_string(static_cast<long long>(value));
        return;
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double, so
    // 0.1 stays 0.1. It writes no closing zero, hence the append up to `result.ptr`.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// One body for both the sorted and the insertion-ordered value type; they share the same type
// enumeration, so the cases below hold for either. It calls itself once for each level of nesting,
// so stack use grows with the depth of the value.
template <class Json>
void write(std::string& out, const Json& value, const JsonWriteOptions& options, int depth) {
    auto newline = [&](int level) {
        out.push_back('\n');
        out.append(static_cast<size_t>(level) * 2, ' ');
    };
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            out += "null";
            break;
        case nlohmann::json::value_t::boolean:
            out += value.template get<bool>() ? "true" : "false";
            break;
        case nlohmann::json::value_t::number_integer:
            out += std::to_string(value.template get<int64_t>());
            break;
        case nlohmann::json::value_t::number_unsigned:
            out += std::to_string(value.template get<uint64_t>());
            break;
        case nlohmann::json::value_t::number_float:
            writeDouble(out, value.template get<double>());
            break;
        case nlohmann::json::value_t::string:
            writeString(out, value.template get_ref<const std::string&>(), options.escapeSlashes);
            break;
        case nlohmann::json::value_t::array: {
            // Empty arrays, and empty objects below, stay on one line even in pretty output.
            if (value.empty()) {
                out += "[]";
                break;
            }
            out.push_back('[');
            bool first = true;
            for (const auto& element : value) {
                if (!first) out.push_back(',');
                first = false;
                if (options.pretty) newline(depth + 1);
                write(out, element, options, depth + 1);
            }
            // The closing bracket goes back to the container's own indent. Pretty output of [1] is
            // the bracket, a line with two spaces and the 1, and the closing bracket on a third
            // line.
            if (options.pretty) newline(depth);
            out.push_back(']');
            break;
        }
        case nlohmann::json::value_t::object: {
            if (value.empty()) {
                out += "{}";
                break;
            }
            // Pointers are collected so that sorting moves neither keys nor values. They hold only
            // because `value` does not change during the call.
            std::vector<std::pair<const std::string*, const Json*>> members;
            members.reserve(value.size());
            for (auto it = value.begin(); it != value.end(); ++it) members.emplace_back(&it.key(), &it.value());
            // nlohmann::json already keeps its keys sorted, so this matters for ordered_json,
            // which otherwise writes them in insertion order. The order is by bytes: "B" comes
            // before "a".
            if (options.sortedKeys)
                std::stable_sort(members.begin(), members.end(),
                                 [](const auto& a, const auto& b) { return *a.first < *b.first; });
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : members) {
                if (!first) out.push_back(',');
                first = false;
                if (options.pretty) newline(depth + 1);
                writeString(out, *key, options.escapeSlashes);
                out += options.pretty ? " : " : ":";
                write(out, *member, options, depth + 1);
            }
            if (options.pretty) newline(depth);
            out.push_back('}');
            break;
        }
        // JSON text has no form for these two either, so null keeps the output valid.
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
            out += "null";
            break;
    }
}

}  // namespace

std::string writeJson(const nlohmann::json& value, const JsonWriteOptions& options) {
    std::string out;
    write(out, value, options, 0);
    return out;
}

std::string writeJson(const nlohmann::ordered_json& value, const JsonWriteOptions& options) {
    std::string out;
    write(out, value, options, 0);
    return out;
}

namespace {

// nlohmann's own value builder, which gives up at the first array or object nested deeper than the
// limit: outside JSON nested that deep would overflow a thread's stack when the value is copied.
class LimitedBuilder {
public:
    using Json = nlohmann::json;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // The false stops nlohmann's builder from throwing; errors come back as a false result
    // instead. The builder fills `result` directly, so `result` has to outlive this object.
    explicit LimitedBuilder(Json& result) : builder_(result, false) {}

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) { return builder_.number_float(value, text); }
    bool string(string_t& value) { return builder_.string(value); }
    bool binary(binary_t& value) { return builder_.binary(value); }
    bool key(string_t& value) { return builder_.key(value); }
    // The depth is tested first, so a container past the limit is never started. Returning false
    // makes the parser stop.
    bool start_object(std::size_t size) { return deeper() && builder_.start_object(size); }
    bool end_object() {
        // Matches the count made at the start of the container. Without it the count would measure
        // all containers in the text, and many shallow ones side by side would be refused.
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t size) { return deeper() && builder_.start_array(size); }
    bool end_array() {
        --depth_;
        return builder_.end_array();
    }
    // Called on a syntax error or a number that does not fit. The text is kept because message()
    // is asked for only after the parser has returned.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        message_ = error.what();
        return false;
    }

    // Why the text was refused.
    std::string message() const { return tooDeep_ ? "nested too deeply" : message_; }

private:
    bool deeper() {
        // The 512th open container is still taken; the 513th is refused. No parse_error() follows
        // such a stop, so the flag is what tells message() the reason.
        if (++depth_ <= kJsonNestingLimit) return true;
        tooDeep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
    std::string message_ = "not JSON";
};

// Gives the value, or nullopt with the reason in `why` when that is not null. On success `why` is
// left alone.
std::optional<nlohmann::json> build(std::string_view text, std::string* why) {
    // Most text is plain JSON the quick reader takes in one pass; the rest (and every error, with
    // its reason) goes through the full parser.
    if (auto quick = readJsonQuickly(text, kJsonNestingLimit)) return quick;
    nlohmann::json value;
    LimitedBuilder builder(value);
    // Reads the text again from the start, since nothing of the quick attempt is kept. A failed
    // parse may leave `value` half built, and it is then dropped.
    if (nlohmann::json::sax_parse(text, &builder)) return value;
    if (why) *why = builder.message();
    return std::nullopt;
}

}  // namespace

std::optional<nlohmann::json> parseJson(std::string_view text) { return build(text, nullptr); }

nlohmann::json parseOutsideJson(std::string_view text) {
    std::string why;
    auto value = build(text, &why);
    if (!value) throw JsonParseError(why);
    return std::move(*value);
}

namespace json {

namespace {
[[noreturn]] void fail(const char* key, const char* expected) {
    throw JsonTypeError(std::string("key \"") + key + "\" is not " + expected);
}
// Goes through member(), so a key that holds null counts as missing here and gets the same
// message.
const nlohmann::json& required(const nlohmann::json& object, const char* key) {
    const auto* found = member(object, key);
    if (!found) throw JsonTypeError(std::string("missing key \"") + key + "\"");
    return *found;
}
}  // namespace

// Treats a null value like an absent key and gives nullptr for both, but throws when `object` is
// not an object at all.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) throw JsonTypeError("not an object");
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string requireString(const nlohmann::json& object, const char* key) {
    const auto& v = required(object, key);
    if (!v.is_string()) fail(key, "a string");
    return v.get<std::string>();
}

std::optional<std::string> optionalString(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(key, "a string");
    return v->get<std::string>();
}

// Takes integers as well as floats. An integer past 2 to the 53rd may be rounded when it becomes a
// double.
double requireNumber(const nlohmann::json& object, const char* key) {
    const auto& v = required(object, key);
    if (!v.is_number()) fail(key, "a number");
    return v.get<double>();
}

std::optional<double> optionalNumber(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) fail(key, "a number");
    return v->get<double>();
}

namespace {
int64_t asInt(const nlohmann::json& v, const char* key) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) fail(key, "an integer");
        return static_cast<int64_t>(u);
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // Takes 3.0 as 3 and refuses 3.5. The bound lies just under the largest int64_t, about
        // 9.22e18, so the cast stays in range; NaN fails the first test and infinity the second.
        if (d == std::trunc(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
    }
    fail(key, "an integer");
}
}  // namespace

int64_t requireInt(const nlohmann::json& object, const char* key) { return asInt(required(object, key), key); }

std::optional<int64_t> optionalInt(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (!v) return std::nullopt;
    // Only a missing or null member gives nullopt; a fractional number or a string still throws.
    return asInt(*v, key);
}

uint64_t requireUInt(const nlohmann::json& object, const char* key) {
    const auto& v = required(object, key);
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    // Reached only for signed values, as unsigned ones have returned above. A 5 stored as signed
    // passes, while -1 falls through to the failure at the end.
    if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The bound lies just under 2 to the 64th, about 1.84e19, which keeps the cast in range.
        if (d >= 0 && d == std::trunc(d) && d < 1.8e19) return static_cast<uint64_t>(d);
    }
    fail(key, "an unsigned integer");
}

bool requireBool(const nlohmann::json& object, const char* key) {
    const auto& v = required(object, key);
    if (!v.is_boolean()) fail(key, "a Boolean");
    return v.get<bool>();
}

std::optional<bool> optionalBool(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) fail(key, "a Boolean");
    return v->get<bool>();
}

const nlohmann::json& requireObject(const nlohmann::json& object, const char* key) {
    const auto& v = required(object, key);
    if (!v.is_object()) fail(key, "an object");
    return v;
}

const nlohmann::json& requireArray(const nlohmann::json& object, const char* key) {
    const auto& v = required(object, key);
    if (!v.is_array()) fail(key, "an array");
    return v;
}

const nlohmann::json* optionalArray(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    // An empty array comes back as a pointer to it, so callers can tell it from a missing one,
    // which is nullptr.
    if (v && !v->is_array()) fail(key, "an array");
    return v;
}

const nlohmann::json* optionalObject(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (v && !v->is_object()) fail(key, "an object");
    return v;
}

void requireObjectValue(const nlohmann::json& value) {
    if (!value.is_object()) throw JsonTypeError("not an object");
}

namespace {
// Unlike member(), it does not throw on a non-object, and it returns a pointer to a null value as
// it stands. The type tests in its callers then turn that null into nothing.
const nlohmann::json* lenientMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
}  // namespace

std::optional<std::string> lenientString(const nlohmann::json& object, const char* key) {
    const auto* v = lenientMember(object, key);
    // A number or Boolean is not converted to text; it counts as absent.
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

const nlohmann::json* lenientObject(const nlohmann::json& object, const char* key) {
    const auto* v = lenientMember(object, key);
    return v && v->is_object() ? v : nullptr;
}

const nlohmann::json* lenientArray(const nlohmann::json& object, const char* key) {
    const auto* v = lenientMember(object, key);
    return v && v->is_array() ? v : nullptr;
}

}  // namespace json

}  // namespace corvane
