/*
 * Writes and reads the envelope, a JSON object whose single known key names the message it
 * carries. BridgeCodec::decode calls fromLine because the type offers it. That tries a fixed hello
 * line, then CompactCallReader, and last the general parser with fromJson. The compact reader may
 * refuse a valid line, since the next step reads it again from the start, but it must not accept a
 * line that fromJson would read differently. Errors are thrown only on the general path.
 */
#include "Wire/BridgeEnvelope.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

#include "Foundation/JsonWriter.hpp"
#include "Wire/Base64.hpp"
#include "Wire/UTF8.hpp"

namespace corvane {

namespace {
// A new message needs its key here as well as branches in toJson and fromJson, both of which treat
// whatever is left over as an ack.
constexpr std::array<const char*, 4> kCaseKeys{"hello", "hookPayload", "directive", "ack"};

// Reads a hook call's line in the one form the hook tool writes it (compact, every key once and
// spelled plainly, no escape but "\/", no null), straight into the payload: no value tree, and
// the Base64 text is decoded where it lies in the line. Anything else, valid or not, is left to
// the general reader by giving up, so every line still reads exactly as fromJson reads it.
class CompactCallReader {
public:
    // Only pointers into the line are kept, so its bytes must outlive the reader. One reader
    // serves one read(), because a refusal leaves `at_` wherever it stopped.
    explicit CompactCallReader(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

    std::optional<corvane::HookPayload> read() {
        if (!literal(R"({"hookPayload":{"_0":{)")) return std::nullopt;
        corvane::HookPayload payload;
        // One bit per key already read, which serves both the duplicate check and the check for
        // required keys.
        unsigned seen = 0;
        for (;;) {
            std::string_view name;
            if (!key(name)) return std::nullopt;
            unsigned bit = 0;
            bool ok = false;
            if (name == "source") {
                bit = 1u << 0;
                ok = text(payload.source);
            } else if (name == "eventName") {
                bit = 1u << 1;
                // The optional is filled before its text is checked; that does no harm, because a
                // failure discards the whole payload.
                ok = text(payload.eventName.emplace());
            } else if (name == "wantsDirective") {
                bit = 1u << 2;
                ok = boolean(payload.wantsDirective);
            } else if (name == "cwd") {
                bit = 1u << 3;
                ok = text(payload.cwd.emplace());
            } else if (name == "terminal") {
                bit = 1u << 4;
                ok = terminal(payload.terminal.emplace());
            } else if (name == "agentPID") {
                bit = 1u << 5;
                ok = processID(payload.agentPID.emplace());
            } else if (name == "payload") {
                bit = 1u << 6;
                ok = base64(payload.payload);
            } else if (name == "receivedAt") {
                bit = 1u << 7;
                double milliseconds = 0;
                ok = number(milliseconds);
                payload.receivedAt = Date::fromMilliseconds(milliseconds);
            }
            // An unknown key matches no branch and leaves `ok` false, so it ends here along with
            // bad values and repeated keys.
            if (!ok || (seen & bit)) return std::nullopt;
            seen |= bit;
            // After a comma the loop demands another key, so a trailing comma is refused.
            if (literal(",")) continue;
            if (!literal("}")) return std::nullopt;
            break;
        }
        // The source, wantsDirective, payload and receivedAt must be there; the other four keys
        // may be absent and then leave their optionals empty.
        constexpr unsigned required = (1u << 0) | (1u << 2) | (1u << 6) | (1u << 7);
        // The payload's own brace was read in the loop; these two close "hookPayload" and the
        // envelope. Bytes after them are refused too.
        if ((seen & required) != required || !literal("}}") || at_ != end_) return std::nullopt;
        return payload;
    }

private:
    bool literal(std::string_view text) {
        // The length is compared first so that memcmp stays inside the line. `at_` moves only on a
        // match, which lets callers try one literal after another.
        if (static_cast<size_t>(end_ - at_) < text.size() || std::memcmp(at_, text.data(), text.size()) != 0)
            return false;
        at_ += text.size();
        return true;
    }

    // A key of letters, digits and underscores, and its colon.
    bool key(std::string_view& name) {
        if (!literal("\"")) return false;
        const char* start = at_;
        auto plain = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        };
        while (at_ < end_ && plain(*at_)) ++at_;
        name = std::string_view(start, static_cast<size_t>(at_ - start));
        // An escaped or otherwise unusual key fails here, because its first odd character is not
        // the closing quote.
        return !name.empty() && literal("\":");
    }

    // A text whose only escape is "\/", with no control character, in well-formed UTF-8.
    bool text(std::string& out) {
        if (!literal("\"")) return false;
        const char* start = at_;
        bool slashes = false;
        for (;; ++at_) {
            if (at_ == end_) return false;
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c == '\\') {
                // A backslash as the last byte is refused before `at_[1]` is looked at.
                if (end_ - at_ < 2 || at_[1] != '/') return false;
                slashes = true;
                // Steps onto the slash, and the loop's own step then passes it, so the pair is
                // consumed together.
                ++at_;
            }
        }
        std::string_view raw(start, static_cast<size_t>(at_ - start));
        ++at_;
        if (!slashes) {
            out.assign(raw);
        } else {
            out.clear();
            out.reserve(raw.size());
            for (size_t i = 0; i < raw.size(); ++i) {
                // Drops the backslash and keeps what follows: the scan let through only slashes
                // there, so "a\/b" becomes "a/b".
                if (raw[i] == '\\') ++i;
                out.push_back(raw[i]);
            }
        }
        // The scan lets bytes of 0x80 and above through unexamined, so this check is what catches
        // malformed sequences.
        return isValidUTF8(out);
    }

    bool boolean(bool& value) {
        if (literal("true")) {
            value = true;
            return true;
        }
        if (literal("false")) {
            value = false;
            return true;
        }
        return false;
    }

    // Digits with no leading zero, optionally a fraction: what the writer makes of a time.
    bool number(double& value) {
        const char* start = at_;
        auto digits = [this] {
            const char* from = at_;
            while (at_ < end_ && *at_ >= '0' && *at_ <= '9') ++at_;
            return static_cast<size_t>(at_ - from);
        };
        size_t whole = digits();
        // "0" and "0.5" pass, while "05" is refused, as JSON allows no leading zero.
        if (whole == 0 || (whole > 1 && *start == '0')) return false;
        if (at_ < end_ && *at_ == '.') {
            ++at_;
            if (digits() == 0) return false;
            // An exponent is left to the general reader; without this test the number would end
            // before the "e".
            if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) return false;
            return std::from_chars(start, at_, value).ec == std::errc();
        }
        if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) return false;
        // A whole number is read as the unsigned integer it is, then widened, as the parser does.
        if (whole > 19) return false;
        // At most 19 digits get here, and 9999999999999999999 is below 2^64 (about 1.8e19), so the
        // value can't overflow.
        uint64_t integer = 0;
        if (std::from_chars(start, at_, integer).ec != std::errc()) return false;
        value = static_cast<double>(integer);
        return true;
    }

    bool processID(int32_t& value) {
        const char* start = at_;
        if (at_ < end_ && *at_ == '-') ++at_;
        const char* first = at_;
        while (at_ < end_ && *at_ >= '0' && *at_ <= '9') ++at_;
        size_t count = static_cast<size_t>(at_ - first);
        // The int32_t limits have ten digits, so longer numbers can't fit, and ten digits can't
        // overflow the int64_t below.
        if (count == 0 || count > 10 || (count > 1 && *first == '0')) return false;
        if (at_ < end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E')) return false;
        int64_t wide = 0;
        if (std::from_chars(start, at_, wide).ec != std::errc()) return false;
        // Ten digits can still be too many: 3000000000 parses but lies above 2147483647.
        if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) return false;
        if (wide == 0 && *start == '-') return false;  // "-0": rare enough for the general reader
        value = static_cast<int32_t>(wide);
        return true;
    }

    bool terminal(TerminalInfo& info) {
        if (!literal("{")) return false;
        // Keeps its own bits, separate from those in read(), since the keys belong to the nested
        // object.
        unsigned seen = 0;
        for (;;) {
            std::string_view name;
            if (!key(name)) return false;
            unsigned bit = 0;
            bool ok = false;
            if (name == "app") {
                bit = 1u << 0;
                ok = text(info.app);
            } else if (name == "tty") {
                bit = 1u << 1;
                ok = text(info.tty.emplace());
            } else if (name == "sessionID") {
                bit = 1u << 2;
                ok = text(info.sessionID.emplace());
            } else if (name == "windowTitle") {
                bit = 1u << 3;
                ok = text(info.windowTitle.emplace());
            }
            if (!ok || (seen & bit)) return false;
            seen |= bit;
            if (literal(",")) continue;
            if (!literal("}")) return false;
            // Only "app", bit 0, is required. An empty object was already refused, because the
            // loop starts by demanding a key.
            return (seen & 1u) != 0;
        }
    }

    // Standard Base64 with its slashes written "\/", decoded into the bytes.
    bool base64(std::string& bytes) {
        if (!literal("\"")) return false;
        const char* start = at_;
        // The search ignores escapes: an escaped quote would end the text early, leaving a
        // trailing backslash that is refused either way, here or by the decoder's path below.
        const void* quote = std::memchr(at_, '"', static_cast<size_t>(end_ - at_));
        if (!quote) return false;
        at_ = static_cast<const char*>(quote);
        std::string_view raw(start, static_cast<size_t>(at_ - start));
        ++at_;
        std::optional<std::string> decoded;
        if (raw.find('\\') == std::string_view::npos) {
            decoded = Base64::decode(raw);
        } else {
            // The scratch text keeps its room from call to call on this thread.
            thread_local std::string plain;
            // The text of the previous call is still in there and must go first.
            plain.clear();
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\\') {
                    // Only "\/" is undone; any other escape sends the line to the general reader.
                    if (i + 1 == raw.size() || raw[i + 1] != '/') return false;
                    ++i;
                }
                plain.push_back(raw[i]);
            }
            decoded = Base64::decode(plain);
        }
        if (!decoded) return false;
        bytes = std::move(*decoded);
        return true;
    }

    const char* at_;
    const char* const end_;
};

}  // namespace

nlohmann::json BridgeEnvelope::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    std::visit(
        [&object](const auto& message) {
            using Case = std::decay_t<decltype(message)>;
            // The unqualified case names are the envelope's own message types, so HookPayload here
            // is the wrapper whose `payload` member holds the corvane::HookPayload.
            if constexpr (std::is_same_v<Case, Hello>) {
                object["hello"] = nlohmann::json{{"protocolVersion", message.protocolVersion}};
            } else if constexpr (std::is_same_v<Case, HookPayload>) {
                object["hookPayload"] = nlohmann::json{{"_0", message.payload.toJson()}};
            } else if constexpr (std::is_same_v<Case, Directive>) {
                object["directive"] = nlohmann::json{{"_0", message.directive.toJson()}};
            } else {
                // An ack carries nothing, but it still gets an object, because fromJson refuses a
                // body of any other kind.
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
        // Two known keys would leave the choice of message to the order of kCaseKeys. Keys outside
        // that list are ignored.
        if (caseKey) throw JsonTypeError("an envelope names two messages");
        caseKey = key;
    }
    if (!caseKey) throw JsonTypeError("an envelope names no message");
    const auto& body = value.at(caseKey);
    if (!body.is_object()) throw JsonTypeError(std::string("key \"") + caseKey + "\" is not an object");

    // As a string_view the comparisons below look at the text; on the bare pointer they would
    // compare addresses.
    std::string_view name = caseKey;
    if (name == "hello") return hello(json::requireInt(body, "protocolVersion"));
    if (name == "hookPayload") return hookPayload(corvane::HookPayload::fromJson(json::requireObject(body, "_0")));
    if (name == "directive") return directive(HookDirective::fromJson(json::requireObject(body, "_0")));
    // The key list leaves only "ack" here, and the contents of its body are not looked at.
    return ack();
}

BridgeEnvelope BridgeEnvelope::fromLine(std::string_view line) {
    // The hook tool's own lines, which are nearly all of them, are read without a value tree;
    // every other line in one quick pass of the general reader.
    if (line == R"({"hello":{"protocolVersion":1}})") return hello(1);
    // An empty result means only that the line is not in the compact form, so it is no error yet.
    if (auto payload = CompactCallReader(line).read()) return hookPayload(std::move(*payload));
    return fromJson(parseOutsideJson(line));
}

}  // namespace corvane
