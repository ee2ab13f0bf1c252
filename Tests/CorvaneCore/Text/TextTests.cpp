/*
 * Checks the corvane::text helpers against fixed inputs: trimming and tidying white space,
 * counting and cutting by user-perceived character, case mapping, folding and splitting. Most
 * tests walk a table of input and expected output, with SCOPED_TRACE naming the failing row. Two
 * go further and use ICU as the reference, comparing the results for ASCII with what ICU gives.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "Text/Text.hpp"

using namespace corvane;

// A run of white space becomes one space and the ends lose theirs, so "\r\n" between b and c
// yields a single space. Text that is empty or all white space yields an empty string.
TEST(Text, TidySplitsAtEveryUnicodeWhiteSpace) {
    struct Case {
        const char* input;
        const char* tidy;
    } cases[] = {
        {"  hello   world  ", "hello world"},
        {"a\nb\r\nc\td", "a b c d"},
        {"a\u00A0b\u2028c\u3000d\u0085e", "a b c d e"},
        {"", ""},
        {" \n\t ", ""},
        {"één  twee", "één twee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(text::tidy(c.input), c.tidy);
    }
}

TEST(Text, TrimmedKeepsInnerSpace) {
    EXPECT_EQ(text::trimmed("\u00A0 a  b \n"), "a  b");
    EXPECT_EQ(text::trimmed("   "), "");
    EXPECT_EQ(text::trimmed("x"), "x");
}

// The count is of grapheme clusters, not bytes or code points: e plus a combining accent is two
// code points and counts as 1, and four regional indicators pair up into 2 flags.
TEST(Text, LengthCountsUserPerceivedCharacters) {
    EXPECT_EQ(text::length(""), 0u);
    EXPECT_EQ(text::length("abc"), 3u);
    EXPECT_EQ(text::length("e\u0301"), 1u);                    // combining accent
    EXPECT_EQ(text::length("👩‍👩‍👧‍👦"), 1u);  // family emoji sequence
    EXPECT_EQ(text::length("🇪🇸🇫🇷"), 2u);                       // two flags
    EXPECT_EQ(text::length("\r\n"), 1u);
}

// The limit includes the ellipsis. "hello!" has 6 characters, so a limit of 5 keeps 4 and adds the
// ellipsis, while "hello" fits exactly and stays whole.
TEST(Text, TruncationEndsInEllipsisAndNeverSplitsACharacter) {
    EXPECT_EQ(text::truncated("hello", 5), "hello");
    EXPECT_EQ(text::truncated("hello!", 5), "hell…");
    EXPECT_EQ(text::truncated("ab👩‍👩‍👧‍👦cd", 4), "ab👩‍👩‍👧‍👦…");
    EXPECT_EQ(text::length(text::truncated("e\u0301e\u0301e\u0301", 2)), 2u);
    EXPECT_EQ(text::prefix("ab👩‍👩‍👧‍👦cd", 3), "ab👩‍👩‍👧‍👦");
    EXPECT_EQ(text::suffix("ab👩‍👩‍👧‍👦cd", 3), "👩‍👩‍👧‍👦cd");
    EXPECT_EQ(text::characters("ae\u0301").size(), 2u);
}

// ASCII text is split without ICU; ICU splits the same text once a non-ASCII character comes
// first. Every pair of ASCII characters, and a few longer runs, must come out the same both ways.
TEST(Text, AsciiCharactersSplitAsIcuSplitsThem) {
    std::vector<std::string> texts{"git status\r\n", "\r\r\n\n", "a\r\nb\n\rc", "\t x \x7f\x1b[0m"};
    // The two loops give 128 × 128 = 16384 pairs. The braces build each string from a list of
    // characters, so pairs holding a NUL keep both bytes.
    for (int a = 0; a < 0x80; ++a)
        for (int b = 0; b < 0x80; ++b) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
    for (const auto& ascii : texts) {
        SCOPED_TRACE(testing::PrintToString(ascii));
        auto plain = text::characters(ascii);
        // No ASCII character joins onto the é before it, so é must come out as a character of its
        // own, and what follows it can be compared one to one with the plain split.
        auto viaIcu = text::characters("\u00e9" + ascii);
        ASSERT_FALSE(viaIcu.empty());
        EXPECT_EQ(viaIcu.front(), "\u00e9");
        EXPECT_EQ(std::vector<std::string>(viaIcu.begin() + 1, viaIcu.end()), plain);
        EXPECT_EQ(text::length(ascii), plain.size());
    }
    EXPECT_EQ(text::prefix("git status --short", 3), "git");
    // A carriage return with its line feed counts as one character, so a prefix of 2 is three
    // bytes long.
    EXPECT_EQ(text::prefix("a\r\nb", 2), "a\r\n");
}

TEST(Text, CaseMappingIsLocaleIndependent) {
    EXPECT_EQ(text::uppercased("straße"), "STRASSE");
    EXPECT_EQ(text::lowercased("ÉCOLE"), "école");
    EXPECT_EQ(text::uppercased("i"), "I");
    EXPECT_EQ(text::capitalizedFirst("éa"), "Éa");
}

TEST(Text, MalformedUtf8DoesNotCrash) {
    std::string bad = "a\xff\xfe b";
    // The invalid bytes must come back unchanged. The length has only a lower bound, which leaves
    // open how many characters those bytes count as.
    EXPECT_EQ(text::tidy(bad), bad);
    EXPECT_GE(text::length(bad), 3u);
}

TEST(Text, WhiteSpaceAgreesWithUnicodeOnEveryAsciiCharacter) {
    for (char32_t c = 0; c < 0x80; ++c) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_EQ(text::isWhiteSpace(c), static_cast<bool>(u_isUWhiteSpace(static_cast<UChar32>(c))));
    }
    EXPECT_TRUE(text::isWhiteSpace(U'\u00A0'));
    EXPECT_TRUE(text::isWhiteSpace(U'\u0085'));
    EXPECT_TRUE(text::isWhiteSpace(U'\u3000'));
    // Despite its name, the zero width space lacks Unicode's White_Space property.
    EXPECT_FALSE(text::isWhiteSpace(U'\u200B'));
}

// Each line feed ends one line and starts another, so n feeds give n + 1 lines: "" gives one empty
// line and "\n\n" three. A carriage return stays at the end of its line.
TEST(Text, LinesSplitAtLineFeedsOnly) {
    struct Case {
        const char* input;
        std::vector<std::string_view> lines;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"one\n", {"one", ""}},
        {"\n\n", {"", "", ""}},
        {"a\r\nb", {"a\r", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(text::lines(c.input), c.lines);
    }
}

// Some literals are split in two because a \x escape takes in every hex digit after it: "\x0bb"
// would be one escape, not a vertical tab and a b. In the longer rows, counting bytes from 0, the
// double space sits at 7 and 8 (across two groups), 8 and 9, 6 and 7, then 15 and 16 (across
// again).
TEST(Text, TidyReturnsATidyTextAsItIsAndMendsEveryOther) {
    const std::string description(600, 'x');
    struct Case {
        std::string input;
        std::string tidy;
    } cases[] = {
        {"Show the status, then stage", "Show the status, then stage"},
        {description + " " + description, description + " " + description},
        {"a  b", "a b"},
        {" a", "a"},
        {"a ", "a"},
        {"a\tb", "a b"},
        {"a\x0b"
         "b",
         "a b"},
        {"a\x1f"
         "b",
         "a\x1f"
         "b"},  // not white space
        {"caf\u00e9 ok", "caf\u00e9 ok"},
        {"a\u00a0b", "a b"},
        {" ", ""},
        // Long texts are looked at eight bytes at a time: what needs mending is found wherever it
        // falls, inside a group of eight or across two.
        {"abcdefg  hijklmnopq", "abcdefg hijklmnopq"},
        {"abcdefgh  ijklmnopq", "abcdefgh ijklmnopq"},
        {"abcdef  ghijklmnopq", "abcdef ghijklmnopq"},
        {"abcdefghijklmno  pq", "abcdefghijklmno pq"},
        {"a b c d e f g h i j k l", "a b c d e f g h i j k l"},
        {"abcdefghij\tklmnopq", "abcdefghij klmnopq"},
        {"abcdefghij\nklmnopq", "abcdefghij klmnopq"},
        {"abcdefghij\tklmnopq" + std::string("\t"), "abcdefghij klmnopq"},
        {"abcdefghij\x01klmnopq", "abcdefghij\x01klmnopq"},
        {"abcdefghij\x01klm  nopq", "abcdefghij\x01klm nopq"},
        {"abcdefghijklm\u00e9nop", "abcdefghijklm\u00e9nop"},
        {"abcdefghijklm\u00a0nopq", "abcdefghijklm nopq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 40));
        EXPECT_EQ(text::tidy(c.input), c.tidy);
    }
}

TEST(TextFolded, OneLocaleFreeFold) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Café", "cafe"},         {"CAFE\u0301", "cafe"},   {"Straße", "strasse"},
        {"İstanbul", "istanbul"}, {"ÅNGSTRÖM", "angstrom"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(corvane::text::folded(c.text), c.expected);
    }
}

TEST(TextPieces, SpacesRunsAndPunctuation) {
    using namespace corvane::text;
    EXPECT_EQ(trimmedSpaces("\t\u00A0 a b \u2003"), "a b");
    EXPECT_EQ(trimmedSpaces("\na\n"), "\na\n");
    EXPECT_EQ(whiteSpacePieces(" a\tb\n\nc  "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(letterAndDigitRuns("can't 42x-y"), (std::vector<std::string>{"can", "t", "42x", "y"}));
    for (const char* p : {",", ".", "?", ")", "=", "+", "\u00BF", "\u2019"}) EXPECT_TRUE(isPunctuationOrMath(p)) << p;
    // A mark followed by anything else does not count, not even by a combining accent that shares
    // its character.
    for (const char* p : {"a", "1", " ", "", ".\u0301", "'a"}) EXPECT_FALSE(isPunctuationOrMath(p)) << p;
}
