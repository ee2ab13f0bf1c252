/*
 * Turns JSON values into newline-ended lines and cuts received bytes back into lines. The
 * templates in the header build on these functions: encodeLine ends in encodeJsonLine, and
 * drainLines calls completeLines and then decodes each line. Values are checked before anything is
 * written, so a failed encode yields no partial line.
 */
#include "Wire/BridgeCodec.hpp"

#include <cmath>
#include <cstring>

#include "Foundation/JsonWriter.hpp"
#include "Wire/UTF8.hpp"

namespace corvane {

namespace {

// Our JSON writer copies string bytes as they are and writes a non-finite number as null; either
// would put something on the wire that the other end cannot read back as the value sent.
void checkWritable(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            if (!isValidUTF8(value.get_ref<const std::string&>()))
                throw BridgeCodec::EncodingError("a text is not valid UTF-8");
            break;
        case nlohmann::json::value_t::number_float:
            if (!std::isfinite(value.get<double>())) throw BridgeCodec::EncodingError("a number is not finite");
            break;
        case nlohmann::json::value_t::object:
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!isValidUTF8(it.key())) throw BridgeCodec::EncodingError("a key is not valid UTF-8");
                checkWritable(it.value());
            }
            break;
        case nlohmann::json::value_t::array:
            for (const auto& element : value) checkWritable(element);
            break;
        default:
            break;
    }
}

}  // namespace

std::string BridgeCodec::encodeJsonLine(const nlohmann::json& value) {
    checkWritable(value);
    std::string line = writeJson(value, kCompactSorted);
    line.push_back('\n');
    return line;
}

nlohmann::json BridgeCodec::parse(std::string_view bytes) {
    try {
        return parseOutsideJson(bytes);
    } catch (const JsonParseError& error) {
        // Callers of decode then have a single error type to catch, whichever step failed.
        throw DecodingError(error.what());
    }
}

std::vector<std::string_view> BridgeCodec::completeLines(std::string_view bytes, size_t& taken) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    taken = 0;
    for (;;) {
        // The views point into `bytes`, so the caller must finish decoding before changing that
        // buffer. For "ab\n\ncd" the result is "ab", `taken` is 4 and "cd" waits for more.
        const void* found = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
        if (!found) break;
        size_t end = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
        size_t length = end - start;
        if (length > maxLineBytes) {
            // Counting the refused line as taken lets drainLines drop it from its buffer before
            // passing the error on.
            taken = end + 1;
            throw CodecError(CodecError::Kind::lineTooLong);
        }
        if (length > 0) lines.push_back(bytes.substr(start, length));
        start = end + 1;
    }
    taken = start;
    // Stops a line that never ends from growing the buffer without limit; here the unfinished rest
    // is not counted in `taken`.
    if (bytes.size() - start > maxLineBytes) throw CodecError(CodecError::Kind::lineTooLong);
    return lines;
}

}  // namespace corvane
