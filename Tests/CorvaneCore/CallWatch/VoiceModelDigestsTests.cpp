/*
 * Feeds texts to VoiceModelDigests::parse and checks that it yields either a full set of lowercase
 * digests or no value. One table mixes accepted and refused lists; a second test tries odd bytes
 * and lengths.
 */
#include <gtest/gtest.h>

#include <string>

#include "CallWatch/VoiceModelDigests.hpp"

namespace corvane {
namespace {

const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(VoiceModelDigests, AreReadAsSixHexWordsOrNotAtAll) {
    std::string six;
    // Six words of 64 digits with five commas between them make 389 characters.
    for (int i = 0; i < 6; ++i) six += (i ? "," : "") + kAbc;
    struct Case {
        std::string text;
        bool taken;
    } cases[] = {
        {six, true},
        {kAbc + " " + kAbc + "\n" + kAbc + ";" + kAbc + ", " + kAbc + "\t" + kEmpty, true},
        {std::string(six).replace(0, 1, "B"), true},
        {kAbc + "," + kAbc, false},
        {six + "," + kAbc, false},
        {std::string(six).replace(3, 1, "g"), false},
        {six.substr(1), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto digests = VoiceModelDigests::parse(c.text);
        EXPECT_EQ(digests.has_value(), c.taken);
        if (digests)
            for (const auto& digest : *digests) {
                EXPECT_EQ(digest.size(), 64U);
                EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
            }
    }
    // Equality with kAbc shows that capitals are folded to lowercase, not merely accepted.
    auto upper = VoiceModelDigests::parse(std::string(six).replace(0, 2, "BA"));
    ASSERT_TRUE(upper);
    EXPECT_EQ((*upper)[0], kAbc);
}

// The text comes from the installed information file: whatever it holds, the reader stays within it.
TEST(VoiceModelDigests, OddTextsAreRefusedWhole) {
    // 448 letters form one overlong word and 390 spaces hold no word. The NUL pair needs its
    // explicit length, since a C string would end at the first NUL.
    for (const std::string& text : {std::string(1 << 16, ','), std::string(64 * 7, 'a'), std::string("\0\0", 2),
                                    std::string(64, 'a') + std::string(1, '\xff'), std::string(6 * 65, ' ')})
        EXPECT_FALSE(VoiceModelDigests::parse(text)) << text.size();
}

}  // namespace
}  // namespace corvane
