/*
 * Checks the Base64 coder and the UTF-8 validator and repairer against fixed tables and generated
 * inputs. Base64::decode is treated as strict: its result compares equal to the original bytes or
 * tests false. The generated loops place one bad byte at chosen positions of an otherwise good
 * text. The UTF-8 tests pair isValidUTF8 with repairingUTF8, which puts U+FFFD (ef bf bd) in place
 * of bytes that form no character.
 */
#include <gtest/gtest.h>

#include "Wire/Base64.hpp"
#include "Wire/UTF8.hpp"

namespace corvane {
namespace {

TEST(Base64Tests, KnownVectors) {
    // Lengths 0 to 6 cover each remainder modulo 3, so no padding, one "=" and two "=" all occur.
    // The last row reaches the end of the alphabet: ff fe splits into the values 63, 63 and 56,
    // written "//4=".
    const std::pair<const char*, const char*> table[]{{"", ""},
                                                      {"f", "Zg=="},
                                                      {"fo", "Zm8="},
                                                      {"foo", "Zm9v"},
                                                      {"foob", "Zm9vYg=="},
                                                      {"fooba", "Zm9vYmE="},
                                                      {"foobar", "Zm9vYmFy"},
                                                      {"\xff\xfe", "//4="}};
    for (const auto& [plain, encoded] : table) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64::encode(plain), encoded);
        EXPECT_EQ(Base64::decode(encoded), plain);
    }
}

TEST(Base64Tests, RejectsAnythingButStandardBase64) {
    // These cover missing or surplus padding, padding before the end, whitespace, and the URL-safe
    // characters "-" and "_".
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zg==Zg==", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "=Zm9", "Zg=a"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Base64::decode(bad));
    }
}

TEST(Base64Tests, EveryLengthAndEveryByteRoundTrips) {
    std::string bytes;
    // The empty string is tested before the first push, so lengths 0 to 299 are covered. As 7 is
    // odd, i * 7 + 3 takes 256 different values modulo 256: i = 36 gives 255 and i = 37 wraps to
    // 6.
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Base64::decode(Base64::encode(bytes)), bytes);
        bytes.push_back(static_cast<char>(i * 7 + 3));
    }
    // A bad character anywhere, in the first group, a middle one or the last, fails the whole text.
    const std::string good = Base64::encode(std::string(30, 'a'));
    // Thirty bytes encode to 40 characters without padding, so the last index, 39, also holds a
    // data character.
    for (size_t at : {size_t{0}, size_t{13}, good.size() - 1}) {
        std::string bad = good;
        bad[at] = '*';
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Base64::decode(bad));
    }
}

TEST(Base64Tests, EveryByteOutsideTheAlphabetFailsInEveryPlaceOfAGroup) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string good = Base64::encode(std::string(12, 'z'));  // four groups
    int refused = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        // The search covers the 64 characters and no terminator, so byte 0 counts as outside the
        // alphabet, and so does "=", which must fail in a middle group.
        if (alphabet.find(c) != std::string::npos) continue;
        for (size_t at = 4; at < 8; ++at) {  // a group in the middle
            std::string bad = good;
            bad[at] = c;
            SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << at);
            EXPECT_FALSE(Base64::decode(bad));
            ++refused;
        }
    }
    // 192 bytes at 4 places make 768 cases; the count shows that the skip above dropped nothing
    // but the alphabet.
    EXPECT_EQ(refused, (256 - 64) * 4);
}

TEST(Base64Tests, UTF8Validation) {
    EXPECT_TRUE(isValidUTF8("plain ascii"));
    EXPECT_TRUE(isValidUTF8("caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80"));
    // In order: a byte that is never UTF-8, a lone lead byte, two overlong forms of "/", the
    // surrogate U+D800, a value past U+10FFFF and a lone continuation byte.
    for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(bad)));
        EXPECT_FALSE(isValidUTF8(bad));
    }
}

TEST(Base64Tests, UTF8AroundLongASCIIRuns) {
    // Long ASCII runs are passed over several bytes at a time: a byte that is not ASCII is found
    // at every place in and after such a run, wherever the run's blocks of bytes end.
    const std::string ascii(21, 'a');
    for (size_t at = 0; at <= ascii.size(); ++at) {
        SCOPED_TRACE(at);
        const std::string before = ascii.substr(0, at), after = ascii.substr(at);
        EXPECT_FALSE(isValidUTF8(before + "\xff" + after));
        EXPECT_EQ(repairingUTF8(before + "\xff" + after), before + "\xef\xbf\xbd" + after);
        EXPECT_TRUE(isValidUTF8(before + "\xc3\xa9" + after));
        EXPECT_EQ(repairingUTF8(before + "\xe2\x80\x94" + after), before + "\xe2\x80\x94" + after);
        // A sequence cut short by the end, or by the ASCII that follows it.
        EXPECT_EQ(repairingUTF8(before + "\xe2\x80"), before + "\xef\xbf\xbd\xef\xbf\xbd");
        EXPECT_EQ(repairingUTF8(before + "\xc3" + after), before + "\xef\xbf\xbd" + after);
    }
    EXPECT_TRUE(isValidUTF8(std::string(1000, 'x')));
    EXPECT_EQ(repairingUTF8(std::string(1000, 'x')), std::string(1000, 'x'));
}

TEST(Base64Tests, UTF8Repair) {
    EXPECT_EQ(repairingUTF8("caf\xc3\xa9"), "caf\xc3\xa9");
    // The literals are split because a \x escape takes every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(repairingUTF8("a\xff"
                            "b\xc3"),
              "a\xef\xbf\xbd"
              "b\xef\xbf\xbd");
    EXPECT_TRUE(isValidUTF8(repairingUTF8("\xed\xa0\x80 \xf8")));

    // Well-formed runs come through whole around each replacement, wherever it falls.
    const std::pair<std::string_view, std::string_view> table[]{
        {"", ""},
        {"plain ascii text", "plain ascii text"},
        {"\xff", "\xef\xbf\xbd"},
        {"\xfflead", "\xef\xbf\xbdlead"},
        {"tail\xe2\x82", "tail\xef\xbf\xbd\xef\xbf\xbd"},
        {"a\xff\xfe\xc3\xa9z", "a\xef\xbf\xbd\xef\xbf\xbd\xc3\xa9z"},
        {"node \xe2\x82\xac /usr/bin/claude", "node \xe2\x82\xac /usr/bin/claude"},
        {"x\xc0\xafy", "x\xef\xbf\xbd\xef\xbf\xbdy"},
    };
    // Each bad byte gets its own replacement: the cut sequence e2 82 after "tail" becomes two
    // U+FFFD, while the complete e2 82 ac is kept.
    for (const auto& [input, repaired] : table) {
        SCOPED_TRACE(std::string(input));
        EXPECT_EQ(repairingUTF8(input), repaired);
    }
}

}  // namespace
}  // namespace corvane
