/*
 * Converts bytes to Base64 text and back by way of 24-bit groups: three bytes on one side, four
 * characters of six bits on the other. The lookup tables are computed at compile time from the one
 * alphabet, so both directions agree. Decoding runs a fast loop over all groups but the last, and
 * handles padding only in that last one.
 */
#include "Wire/Base64.hpp"

#include <array>
#include <cstdint>

namespace corvane {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeReverse() {
    std::array<int8_t, 256> table{};
    // Zero can't mark a missing character, because it is the value of 'A'.
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr auto kReverse = makeReverse();

// The value of one character already moved to its place in a group's 24 bits, with every bit of
// the top byte set for a character outside the alphabet: a group is four lookups and three ors.
constexpr std::array<uint32_t, 256> makePlaced(int shift) {
    std::array<uint32_t, 256> table{};
    // A valid value fills at most the low 24 bits, so the top byte is free to signal an error.
    for (size_t c = 0; c < 256; ++c)
        table[c] = kReverse[c] < 0 ? 0xFF000000u : static_cast<uint32_t>(kReverse[c]) << shift;
    return table;
}

constexpr auto kPlaced0 = makePlaced(18);
constexpr auto kPlaced1 = makePlaced(12);
constexpr auto kPlaced2 = makePlaced(6);
constexpr auto kPlaced3 = makePlaced(0);

}  // namespace

std::string Base64::encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended
        // over its neighbours' bits.
        uint32_t n = (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16) |
                     (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                     static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    size_t rest = bytes.size() - i;
    // One byte fills two characters, the second padded with zero bits: "M" (77) becomes "TQ==".
    if (rest == 1) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        // Two bytes are 16 bits and need three characters: "Ma" becomes "TWE=".
        uint32_t n = (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16) |
                     (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> Base64::decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Sized for no padding, so the writes through `to` stay in bounds; the final resize cuts off
    // what padding left unused.
    std::string out(text.size() / 4 * 3, '\0');
    char* to = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const size_t groups = text.size() / 4;
    // Every group but the last is four characters of the alphabet.
    for (size_t group = 0; group + 1 < groups; ++group, in += 4) {
        const uint32_t n = kPlaced0[in[0]] | kPlaced1[in[1]] | kPlaced2[in[2]] | kPlaced3[in[3]];
        // One test covers all four characters, since the or keeps the error bits of any of them.
        if (n & 0xFF000000u) return std::nullopt;
        *to++ = static_cast<char>((n >> 16) & 0xFF);
        *to++ = static_cast<char>((n >> 8) & 0xFF);
        *to++ = static_cast<char>(n & 0xFF);
    }
    if (groups > 0) {
        int padding = 0;
        uint32_t n = 0;
        for (size_t j = 0; j < 4; ++j) {
            const unsigned char c = in[j];
            if (c == '=') {
                // Padding only at the end of the last group, and at most two characters of it.
                if (j < 2) return std::nullopt;
                ++padding;
                // Padding still shifts, so the real characters land in their usual places: "TQ=="
                // has 77 in bits 16 to 23, which is "M".
                n <<= 6;
                continue;
            }
            if (padding > 0) return std::nullopt;  // a character after padding
            const int8_t value = kReverse[c];
            if (value < 0) return std::nullopt;
            n = (n << 6) | static_cast<uint32_t>(value);
        }
        *to++ = static_cast<char>((n >> 16) & 0xFF);
        if (padding < 2) *to++ = static_cast<char>((n >> 8) & 0xFF);
        if (padding < 1) *to++ = static_cast<char>(n & 0xFF);
    }
    out.resize(static_cast<size_t>(to - out.data()));
    return out;
}

}  // namespace corvane
