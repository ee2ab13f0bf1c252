#include "Wire/UTF8.hpp"

#include <cstdint>
#include <cstring>

namespace corvane {

namespace {

// The length of the well-formed sequence that starts at `i`, or 0 when none does.
size_t sequenceLength(std::string_view bytes, size_t i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) return 1;
    size_t length;
    uint32_t codePoint;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        codePoint = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        codePoint = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        codePoint = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    for (size_t j = 1; j < length; ++j) {
        auto next = static_cast<unsigned char>(bytes[i + j]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000)) return 0;  // overlong
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    if (codePoint > 0x10FFFF) return 0;
    return length;
}

// Where the run of ASCII bytes from `i` ends, looked at eight bytes at a time: command lines and
// JSON text are mostly ASCII.
size_t asciiRunEnd(std::string_view bytes, size_t i) {
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    for (uint64_t word; i + sizeof word <= bytes.size(); i += sizeof word) {
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (word & kHighBits) break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i;
}

}  // namespace

bool isValidUTF8(std::string_view bytes) {
    for (size_t i = 0; (i = asciiRunEnd(bytes, i)) < bytes.size();) {
        size_t length = sequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string repairingUTF8(std::string_view bytes) {
    // Well-formed runs are copied whole: the hook tool repairs every command line it reads.
    std::string out;
    size_t run = 0;  // where the well-formed run not yet copied starts
    for (size_t i = 0; (i = asciiRunEnd(bytes, i)) < bytes.size();) {
        size_t length = sequenceLength(bytes, i);
        if (length == 0) {
            if (out.empty()) out.reserve(bytes.size() + 2);
            out.append(bytes.substr(run, i - run));
            out += "\xEF\xBF\xBD";
            run = ++i;
        } else {
            i += length;
        }
    }
    if (run == 0) return std::string(bytes);
    out.append(bytes.substr(run));
    return out;
}

}  // namespace corvane
