/*
 * Reads JSON text by recursive descent with one cursor, `at_`, that only moves forward. A step
 * returns false as soon as it meets something it does not take, and the false travels up to the
 * two functions at the end, which report it to the caller. Two paths share the cursor and the
 * low-level steps: one builds values, the other only steps over them, so a change to the grammar
 * in one has to be made in the other too. After a failure the cursor and any partly built value
 * mean nothing, so each call makes a new reader.
 */
#include "Foundation/JsonQuickReader.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace corvane {

namespace {

// Holds bare pointers into the caller's text, which has to stay alive and unchanged while the
// reader runs. Reads are bounded by `end_`, so the text needs no closing zero byte.
class QuickReader {
public:
    QuickReader(std::string_view text, size_t depthLimit)
        : at_(text.data()), end_(text.data() + text.size()), depthLimit_(depthLimit) {}

    // The outermost value starts at depth 0 and an array or object adds one, so a limit of 0 takes
    // only strings, numbers, true, false and null.
    bool document(nlohmann::json& out) {
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        return at_ == end_;  // anything after the value: the parser says what
    }

    // An object's members picked by name (see pickJsonMembersQuickly): the same grammar and the
    // same checks as document(), with the members nobody asked for read but never built.
    bool members(std::span<const std::string_view> keys, std::span<nlohmann::json> picked) {
        skipSpace();
        if (at_ == end_ || *at_ != '{') return false;
        constexpr size_t depth = 1;
        // The outer object counts as level 1, just as value() counts it for document(), so both
        // entry points refuse the same depths.
        if (depth > depthLimit_) return false;
        ++at_;
        skipSpace();
        if (at_ < end_ && *at_ == '}') {
            ++at_;
        } else {
            std::string key;
            for (;;) {
                if (at_ == end_ || *at_ != '"') return false;
                // One buffer serves all the keys; string() appends to it, so the previous key has
                // to go first.
                key.clear();
                if (!string(key)) return false;
                skipSpace();
                if (at_ == end_ || *at_ != ':') return false;
                ++at_;
                skipSpace();
                size_t index = 0;
                while (index < keys.size() && keys[index] != key) ++index;
                if (index < keys.size()) {
                    // The last of a repeated key stays, as in the value document() builds.
                    nlohmann::json member;
                    if (!value(member, depth)) return false;
                    picked[index] = std::move(member);
                } else if (!skip(depth)) {
                    return false;
                }
                skipSpace();
                if (at_ == end_) return false;
                if (*at_ == '}') {
                    ++at_;
                    break;
                }
                if (*at_ != ',') return false;
                // After a comma the loop demands another key, which is how {"a":1,} is refused.
                ++at_;
                skipSpace();
            }
        }
        skipSpace();
        // Text after the closing brace fails the whole read, although `picked` may already be
        // filled by then.
        return at_ == end_;
    }

private:
    // One value read and checked as value() reads it, without building it.
    bool skip(size_t depth) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
            case '[': {
                // The closing character stands for the kind of container from here on, so one loop
                // serves both arrays and objects.
                const char close = *at_ == '{' ? '}' : ']';
                const bool isObject = close == '}';
                // `depth` counts the containers already open. With a limit of 2, the member in
                // {"a":[1]} passes as 1 + 1, while {"a":[[1]]} is refused at the second square
                // bracket, where 2 + 1 is past the limit.
                if (depth + 1 > depthLimit_) return false;
                ++at_;
                skipSpace();
                if (at_ < end_ && *at_ == close) {
                    ++at_;
                    return true;
                }
                for (;;) {
                    if (isObject) {
                        // skipString() steps over the opening quote without looking at it, so the
                        // test for the quote has to come first.
                        if (at_ == end_ || *at_ != '"' || !skipString()) return false;
                        skipSpace();
                        if (at_ == end_ || *at_ != ':') return false;
                        ++at_;
                        skipSpace();
                    }
                    if (!skip(depth + 1)) return false;
                    skipSpace();
                    if (at_ == end_) return false;
                    if (*at_ == close) {
                        ++at_;
                        return true;
                    }
                    if (*at_ != ',') return false;
                    ++at_;
                    skipSpace();
                }
            }
            case '"':
                return skipString();
            case 't':
                return literal("true", 4);
            case 'f':
                return literal("false", 5);
            case 'n':
                return literal("null", 4);
            default: {
                // A number holds no text: building it costs nothing, and its checks are number()'s own.
                nlohmann::json number;
                // The local variable hides the method of the same name, hence the `this->`.
                return this->number(number);
            }
        }
    }

    bool skipString() {
        // Only an escape's few bytes are kept, in a short text that never leaves its inline room.
        std::string escaped;
        ++at_;  // the opening quote
        for (;;) {
            if (!plainRun()) return false;
            if (at_ == end_) return false;
            char c = *at_++;
            if (c == '"') return true;
            // Without this the text would grow with each escape; cleared, it holds at most the
            // four bytes of one character.
            escaped.clear();
            if (c != '\\' || !escape(escaped)) return false;
        }
    }

    void skipSpace() {
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    // Compares only the word itself. In "truest" it takes "true", and the caller then refuses the
    // "s", which is neither a comma, a closing bracket nor the end.
    bool literal(const char* word, size_t length) {
        if (static_cast<size_t>(end_ - at_) < length || std::memcmp(at_, word, length) != 0) return false;
        at_ += length;
        return true;
    }

    // Chooses the reader by the value's first byte. `depth` is the number of containers already
    // open around the value. On false, `out` may already be changed, since the literals are
    // assigned before their spelling is checked.
    bool value(nlohmann::json& out, size_t depth) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"': {
                std::string text;
                if (!string(text)) return false;
                out = std::move(text);
                return true;
            }
            case 't':
                out = true;
                return literal("true", 4);
            case 'f':
                out = false;
                return literal("false", 5);
            case 'n':
                out = nullptr;
                return literal("null", 4);
            // Any other byte goes to number(), which refuses whatever does not start with a minus
            // sign or a digit.
            default:
                return number(out);
        }
    }

    bool object(nlohmann::json& out, size_t depth) {
        if (depth > depthLimit_) return false;
        ++at_;  // '{'
        out = nlohmann::json::object();
        // This refers to the map inside `out`, so `out` must not be assigned again while the loop
        // runs.
        auto& members = out.get_ref<nlohmann::json::object_t&>();
        skipSpace();
        if (at_ < end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            if (at_ == end_ || *at_ != '"') return false;
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            skipSpace();
            nlohmann::json member;
            // `depth` already counts this object; value() adds one only if the member is itself an
            // array or object.
            if (!value(member, depth)) return false;
            members.insert_or_assign(std::move(key), std::move(member));  // the last of a repeated key stays
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == '}') {
                ++at_;
                return true;
            }
            if (*at_ != ',') return false;
            ++at_;
            skipSpace();
        }
    }

    bool array(nlohmann::json& out, size_t depth) {
        if (depth > depthLimit_) return false;
        ++at_;  // '['
        out = nlohmann::json::array();
        auto& elements = out.get_ref<nlohmann::json::array_t&>();
        skipSpace();
        if (at_ < end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            // The element is filled in place. The reference holds during the nested read, because
            // that read adds to the element's own contents and not to this array.
            if (!value(elements.emplace_back(), depth)) return false;
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == ']') {
                ++at_;
                return true;
            }
            if (*at_ != ',') return false;
            ++at_;
            skipSpace();
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four hex digits of either case: "00e9" gives 14 * 16 + 9 = 233. The cursor
    // moves only when all four are good.
    bool hex4(unsigned& code) {
        if (end_ - at_ < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = hexDigit(at_[i]);
            if (digit < 0) return false;
            code = code * 16 + static_cast<unsigned>(digit);
        }
        at_ += 4;
        return true;
    }

    // Expects a code point up to 0x10FFFF that is not a surrogate; escape() sees to both. 0xE9
    // becomes C3 A9, and 0x20AC becomes E2 82 AC.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // After a backslash: one escape, appended as UTF-8.
    bool escape(std::string& out) {
        if (at_ == end_) return false;
        char c = *at_++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out.push_back(c);
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        unsigned code = 0;
        if (!hex4(code)) return false;
        // This has to be tested before the pair below, because a low surrogate means something
        // only straight after a high one.
        if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes, the lead byte at `at_`.
    bool utf8Sequence() {
        const auto byte = [this](ptrdiff_t i) { return static_cast<unsigned char>(at_[i]); };
        // The length is tested before the byte is read, so a sequence cut off by the end of the
        // text fails without reading past it. The default range is that of an ordinary
        // continuation byte; some leads narrow it for the second byte.
        const auto continuation = [&](ptrdiff_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
            return end_ - at_ > i && byte(i) >= low && byte(i) <= high;
        };
        // plainRun() calls this only with `at_` before `end_`, so the lead byte is there to read.
        unsigned char lead = byte(0);
        ptrdiff_t length = 0;
        // C0 and C1 are left out, as they could only begin a two-byte form of an ASCII character.
        // They match no branch, nor do stray continuation bytes or leads from F5 up, and the
        // length stays 0.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = continuation(1) ? 2 : 0;
        } else if (lead == 0xE0) {
            // A second byte below A0 would spell a character that fits in two bytes.
            length = continuation(1, 0xA0) && continuation(2) ? 3 : 0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            length = continuation(1) && continuation(2) ? 3 : 0;
        } else if (lead == 0xED) {
            // A second byte above 9F would spell a surrogate, which UTF-8 does not allow.
            length = continuation(1, 0x80, 0x9F) && continuation(2) ? 3 : 0;
        } else if (lead == 0xF0) {
            // A second byte below 90 would spell a character that fits in three bytes.
            length = continuation(1, 0x90) && continuation(2) && continuation(3) ? 4 : 0;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
        } else if (lead == 0xF4) {
            // A second byte above 8F would go past U+10FFFF.
            length = continuation(1, 0x80, 0x8F) && continuation(2) && continuation(3) ? 4 : 0;
        }
        at_ += length;
        return length > 0;
    }

    // Whether eight bytes from `p` are all printable ASCII other than a quote or a backslash, tested
    // at once: long texts (a command's description, a tool's output) are mostly such runs.
    static bool plainEight(const char* p) {
        uint64_t word;
        // Copied rather than read through a cast pointer, since `p` may have any alignment.
        std::memcpy(&word, p, sizeof word);
        constexpr uint64_t ones = 0x0101010101010101ULL;
        constexpr uint64_t highs = 0x8080808080808080ULL;
        // Nonzero exactly when some byte of `x` is zero. The XOR with a repeated character below
        // turns each match into a zero byte, so one test finds that character anywhere in the
        // word.
        const auto hasZeroByte = [](uint64_t x) { return (x - ones) & ~x & highs; };
        if (word & highs) return false;                      // a byte past ASCII
        // Relies on the line above: with all bytes below 0x80, only a byte under 0x20 borrows and
        // sets its high bit. 0x1F - 0x20 gives 0xFF, while 0x20 - 0x20 gives 0.
        if ((word - ones * 0x20) & highs) return false;      // a byte below a space
        if (hasZeroByte(word ^ (ones * '"'))) return false;  // a quote
        return hasZeroByte(word ^ (ones * '\\')) == 0;       // a backslash
    }

    // Steps over a string's characters up to its next quote, backslash or control character, eight
    // at a time where it can; false on a byte that starts no whole UTF-8 character.
    bool plainRun() {
        while (end_ - at_ >= 8 && plainEight(at_)) at_ += 8;
        // Takes what the blocks of eight left: a short tail, or a block with a special or
        // non-ASCII byte in it. It returns true at the end of the text too, so callers test for
        // that themselves.
        while (at_ < end_) {
            auto c = static_cast<unsigned char>(*at_);
            if (c == '"' || c == '\\' || c < 0x20) break;
            if (c < 0x80) {
                ++at_;
            } else if (!utf8Sequence()) {
                return false;
            }
        }
        return true;
    }

    // Appends to `out` and leaves the cursor after the closing quote. The caller has already seen
    // the opening quote.
    bool string(std::string& out) {
        ++at_;  // the opening quote
        for (;;) {
            // A run of plain characters goes in at once.
            const char* run = at_;
            if (!plainRun()) return false;
            out.append(run, static_cast<size_t>(at_ - run));
            // The text ended before the closing quote.
            if (at_ == end_) return false;
            char c = *at_++;
            if (c == '"') return true;
            if (c != '\\' || !escape(out)) return false;  // a control character, or a bad escape
        }
    }

    // Checks the grammar with its own pointer `p` before converting, because from_chars alone
    // would take forms JSON does not have, such as leading zeros. `at_` moves only on success.
    bool number(nlohmann::json& out) {
        const char* start = at_;
        const char* p = at_;
        bool negative = p < end_ && *p == '-';
        if (negative) ++p;
        if (p == end_ || *p < '0' || *p > '9') return false;
        // A leading zero ends the whole part. For "01" this gives 0 with the cursor on the "1",
        // which the caller then refuses.
        if (*p == '0') {
            ++p;
        } else {
            while (p < end_ && *p >= '0' && *p <= '9') ++p;
        }
        bool whole = true;
        if (p < end_ && *p == '.') {
            whole = false;
            ++p;
            const char* digits = p;
            while (p < end_ && *p >= '0' && *p <= '9') ++p;
            // At least one digit has to follow the point, so "1." is refused.
            if (p == digits) return false;
        }
        if (p < end_ && (*p == 'e' || *p == 'E')) {
            whole = false;
            ++p;
            if (p < end_ && (*p == '+' || *p == '-')) ++p;
            const char* digits = p;
            while (p < end_ && *p >= '0' && *p <= '9') ++p;
            if (p == digits) return false;
        }
        if (whole) {
            // As the parser stores them: signed when negative, unsigned otherwise; a number past
            // either range is left to it.
            if (negative) {
                int64_t number = 0;
                auto [end, error] = std::from_chars(start, p, number);
                if (error != std::errc() || end != p) return false;
                out = number;
            } else {
                uint64_t number = 0;
                auto [end, error] = std::from_chars(start, p, number);
                // 18446744073709551615 still fits; one more sets the error, and the number is left
                // to the parser.
                if (error != std::errc() || end != p) return false;
                out = number;
            }
        } else {
            double number = 0;
            auto [end, error] = std::from_chars(start, p, number);
            // A value outside the range of a double, such as 1e400, comes back as an error here
            // and is also left to the parser.
            if (error != std::errc() || end != p || !std::isfinite(number)) return false;
            out = number;
        }
        at_ = p;
        return true;
    }

    const char* at_;
    const char* const end_;
    const size_t depthLimit_;
};

}  // namespace

bool pickJsonMembersQuickly(std::string_view text, size_t depthLimit, std::span<const std::string_view> keys,
                            std::span<nlohmann::json> picked) {
    // The reader writes to `picked` at an index found in `keys`, so a shorter `picked` would be
    // written past its end.
    if (picked.size() < keys.size()) return false;
    QuickReader reader(text, depthLimit);
    return reader.members(keys, picked);
}

// A value left half built by a failed read is dropped here and never reaches the caller.
std::optional<nlohmann::json> readJsonQuickly(std::string_view text, size_t depthLimit) {
    nlohmann::json value;
    QuickReader reader(text, depthLimit);
    if (!reader.document(value)) return std::nullopt;
    return value;
}

}  // namespace corvane
