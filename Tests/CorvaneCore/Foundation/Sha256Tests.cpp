/*
 * SHA-256 digests in lowercase hex are compared with known values in one call, and then a digest
 * object fed in pieces must agree with the one-call result for the same bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "Foundation/Sha256.hpp"

namespace corvane {
namespace {

struct KnownDigest {
    std::string input;
    const char* digest;
};

// Published test vectors, and the lengths around the padding's block edges (55 bytes fit one block
// with the length, 56 do not).
const KnownDigest kKnownDigests[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"The quick brown fox jumps over the lazy dog", "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
    {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
    {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
    {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
    {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, MatchesKnownDigests) {
    for (const auto& known : kKnownDigests)
        EXPECT_EQ(Sha256::hex(known.input), known.digest) << known.input.size() << " bytes";
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
    std::string text;
    // The value is cut to one byte: i = 36 gives 255 and i = 37 gives 262, stored as 6. As 7 is
    // odd, no byte value repeats within 256 steps, so lost or swapped bytes change the input.
    for (int i = 0; i < 200; ++i) text.push_back(char(i * 7 + 3));
    const std::string whole = Sha256::hex(text);
    // Both ends count: cuts 0 and 200 pass an empty piece first or last, and the others fall
    // before, on and after the 64-byte block edges at 64, 128 and 192.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        Sha256 digest;
        digest.update(std::string_view(text).substr(0, cut));
        digest.update(std::string_view(text).substr(cut));
        EXPECT_EQ(digest.finishHex(), whole) << "cut at " << cut;
    }
    Sha256 byByte;
    for (char c : text) byByte.update(&c, 1);
    EXPECT_EQ(byByte.finishHex(), whole);
}

}  // namespace
}  // namespace corvane
