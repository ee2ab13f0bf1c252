#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The framing of the hook socket: one compact JSON value per line ("/" written "\/"), each line
// ended by one newline byte. Works with any type that has `nlohmann::json toJson() const` and
// `static T fromJson(const nlohmann::json&)` (BridgeEnvelope, HookPayload, HookDirective).
// Stateless; every call stands alone.
class BridgeCodec final {
public:
    // The longest line a reader takes, the newline not counted.
    static constexpr size_t maxLineBytes = 1048576;

    // A line, or the unfinished rest of a buffer, longer than maxLineBytes.
    struct CodecError : std::runtime_error {
        enum class Kind { lineTooLong };
        explicit CodecError(Kind kind) : std::runtime_error("line too long"), kind(kind) {}
        Kind kind;
    };
    // A line that is not JSON or not a valid value of the type.
    struct DecodingError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // A value that cannot be written as JSON (a text that is not UTF-8, a time that is not finite).
    struct EncodingError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // The value's JSON followed by "\n". Does not enforce maxLineBytes (the reader does).
    // Throws EncodingError.
    template <class T>
    static std::string encodeLine(const T& value) {
        return encodeJsonLine(value.toJson());
    }

    // One value read from bytes. Throws DecodingError.
    template <class T>
    static T decode(std::string_view bytes) {
        if constexpr (requires { T::fromLine(bytes); }) {
            // A type that reads its own line does it in one pass.
            try {
                return T::fromLine(bytes);
            } catch (const std::exception& error) {
                throw DecodingError(error.what());
            }
        } else {
            auto parsed = parse(bytes);
            try {
                return T::fromJson(parsed);
            } catch (const std::exception& error) {
                throw DecodingError(error.what());
            }
        }
    }

    // Takes every complete line out of `buffer` and decodes it, in order; empty lines are skipped
    // and an unfinished last line stays in the buffer. Throws CodecError or DecodingError; a
    // failure returns none of the call's values (the connection is over then anyway).
    template <class T>
    static std::vector<T> drainLines(std::string& buffer) {
        std::vector<T> values;
        size_t taken = 0;
        try {
            const auto lines = completeLines(buffer, taken);
            values.reserve(lines.size());  // a hook's two lines: one allocation, not two
            for (auto line : lines) values.push_back(decode<T>(line));
        } catch (...) {
            buffer.erase(0, taken);
            throw;
        }
        buffer.erase(0, taken);
        return values;
    }
    // The same for `more` bytes read after `buffer`, as if appended to it first; only an
    // unfinished last line is copied into the buffer when it was empty, so the lines of a read
    // are decoded where they were read.
    template <class T>
    static std::vector<T> drainLines(std::string& buffer, std::string_view more) {
        if (!buffer.empty()) {
            buffer.append(more);
            return drainLines<T>(buffer);
        }
        std::vector<T> values;
        size_t taken = 0;
        try {
            const auto lines = completeLines(more, taken);
            values.reserve(lines.size());
            for (auto line : lines) values.push_back(decode<T>(line));
        } catch (...) {
            buffer.assign(more.substr(taken));
            throw;
        }
        buffer.assign(more.substr(taken));
        return values;
    }

    BridgeCodec() = delete;

private:
    static std::string encodeJsonLine(const nlohmann::json& value);
    static nlohmann::json parse(std::string_view bytes);
    // The non-empty complete lines at the front of `bytes`, and in `taken` how many bytes they
    // span. Throws CodecError for a line, or an unfinished rest, longer than maxLineBytes, with
    // `taken` past the lines before it and the over-long line itself.
    static std::vector<std::string_view> completeLines(std::string_view bytes, size_t& taken);
};

}  // namespace corvane
