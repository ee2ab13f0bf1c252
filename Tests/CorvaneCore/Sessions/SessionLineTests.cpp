/*
 * Pins down the static helpers of SessionState that turn prompts, replies and permission requests
 * into single display lines. Inputs go straight in as UTF-8 strings and results are compared
 * exactly, so no session table or event is involved. Lengths are counted in user-perceived
 * characters, and the ellipsis of a cut text comes on top of the limit. The helpers differ in
 * where they cut and in what they strip first, which is what the separate tests show.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.hpp"
#include "Sessions/SessionState.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace {

// Five code points and 18 bytes in UTF-8, so counting either of those instead of graphemes would
// cut inside it.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one user-perceived character
const std::string kCombined = "e\u0301";                                   // e + combining acute

TEST(OneLineTest, FoldsWhiteSpaceAndCutsByCharacters) {
    struct Row {
        const char* name;
        std::string text;
        size_t limit;
        std::string expected;
    };
    // With limit 4 the grapheme row keeps a, b, the family and the accented e, then replaces "cd"
    // by the ellipsis. White space at the ends is trimmed before counting, so a blank text gives
    // an empty line without an ellipsis.
    const Row rows[] = {
        {"folds every white space", " a\tb\n\nc\u2003d\u00A0e ", 50, "a b c d e"},
        {"exactly the limit", "abcde", 5, "abcde"},
        {"one over the limit", "abcdef", 5, "abcde\u2026"},
        {"graphemes count once", "ab" + kFamily + kCombined + "cd", 4, "ab" + kFamily + kCombined + "\u2026"},
        {"white space only", " \n\t ", 5, ""},
        {"limit zero", "abc", 0, "\u2026"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SessionState::oneLine(row.text, row.limit), row.expected);
    }
}

TEST(PromptTitleTest, CutsAtAWordBoundaryAndDropsTrailingPunctuation) {
    const std::string sentence =
        "Make the session reducer drop the stale events in order, unconditionally and then keep the queue in its place";
    ASSERT_GT(sentence.size(), 100u);
    // The last space of the first 60 characters stands at 56 (after "order,"), which is at least 30.
    EXPECT_EQ(SessionState::promptTitle(sentence, 60), "Make the session reducer drop the stale events in order\u2026");

    const std::string sixty(60, 'a');
    EXPECT_EQ(SessionState::promptTitle(sixty, 60), sixty) << "a text of exactly the limit comes back unchanged";

    // The space stands at index 25, below half of 60, so the cut falls hard at 60: 25 x, the space
    // and 34 y.
    const std::string earlySpace = std::string(25, 'x') + " " + std::string(50, 'y');
    EXPECT_EQ(SessionState::promptTitle(earlySpace, 60), earlySpace.substr(0, 60) + "\u2026")
        << "a space before half the limit is not a cut point";

    // Index 30 is exactly half the limit and already counts as a cut point.
    const std::string atHalf = std::string(30, 'x') + " " + std::string(50, 'y');
    EXPECT_EQ(SessionState::promptTitle(atHalf, 60), std::string(30, 'x') + "\u2026");

    // The last space within 30 characters is at index 25. Cutting there leaves 19 characters of
    // words and six punctuation marks, which are then dropped, en and em dash included.
    EXPECT_EQ(SessionState::promptTitle("aaaa bbbb cccc dddd,;:-\u2013\u2014 eeeeeeeeeeeeee", 30),
              "aaaa bbbb cccc dddd\u2026");
    // Without a space the hard cut gives "abcdefgh--", and trailing punctuation is removed after
    // that cut too.
    EXPECT_EQ(SessionState::promptTitle("abcdefgh----------xyz", 10), "abcdefgh\u2026");
    EXPECT_EQ(SessionState::promptTitle("  line\nbreaks   fold ", 60), "line breaks fold");
    EXPECT_EQ(SessionState::promptTitle(std::string(20, ',') + "x", 10), "\u2026") << "all punctuation drops away";
}

TEST(PromptTitleTest, CountsUserPerceivedCharacters) {
    std::string text;
    // The first ten characters are all families with no space among them, so the result is ten of
    // them plus the ellipsis, 11 in all.
    for (int i = 0; i < 12; ++i) text += kFamily;
    text += " tail words here";
    const auto title = SessionState::promptTitle(text, 10);
    EXPECT_EQ(text::length(title), 11u);
    EXPECT_EQ(text::prefix(title, 10), text::prefix(text, 10));
}

TEST(DisplayLineTest, MarkdownBecomesOneLine) {
    // The fenced block, table rows and rule lines vanish, the heading loses its marks and the
    // bullet becomes a middle dot.
    const std::string text =
        "```swift\nlet x = 1\n```\n  ## Heading words  \n- item words\n| a | b |\n|---|---|\n---\n===\nPlain line";
    EXPECT_EQ(SessionState::displayLine(text, 200), "Heading words \u00B7 item words Plain line");
}

TEST(DisplayLineTest, EdgeCases) {
    struct Row {
        const char* name;
        std::string text;
        size_t limit;
        std::string expected;
    };
    // When stripping leaves nothing, as with a lone table or an unclosed fence that swallows the
    // rest, the line is made from the input itself.
    const Row rows[] = {
        {"star and plus bullets", "* one\n+ two", 200, "\u00B7 one \u00B7 two"},
        {"seven hashes are no heading", "####### seven", 200, "####### seven"},
        {"hash without space stays", "#tag here", 200, "#tag here"},
        {"rule mixing - and =", "-=-\ntext", 200, "text"},
        {"two dashes are text", "--\ntext", 200, "-- text"},
        {"empty lines kept as gaps", "a\n\n\nb", 200, "a b"},
        {"CRLF lines", "```\r\ncode\r\n```\r\nafter\r\n---\r\n", 200, "after"},
        {"only a table falls back to the input", "| a | b |", 200, "| a | b |"},
        {"unclosed fence falls back, fence marks removed", "```\ncode here", 200, "code here"},
        {"inline fence marks removed", "use ```x``` here", 200, "use x here"},
        {"limit applies", "## Title of it\nmore words", 8, "Title of\u2026"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SessionState::displayLine(row.text, row.limit), row.expected);
    }
}

TEST(DisplayLineTest, VeryLongTextStillGivesALine) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "- item " + std::to_string(i) + "\n";
    const auto line = SessionState::displayLine(text, 200);
    EXPECT_EQ(text::length(line), 201u);
    EXPECT_TRUE(line.starts_with("\u00B7 item 0 \u00B7 item 1"));
}

TEST(WaitingLineTest, BaseAndQueueSuffix) {
    // A count of zero or less adds no suffix.
    const auto plain = test::request("r", "Run ls");
    EXPECT_EQ(SessionState::waitingLine(plain, 0), "Run ls");
    EXPECT_EQ(SessionState::waitingLine(plain, -3), "Run ls");
    EXPECT_EQ(SessionState::waitingLine(plain, 1), "Run ls \u00B7 1 more after this");
    EXPECT_EQ(SessionState::waitingLine(plain, 12), "Run ls \u00B7 12 more after this");
    const auto asking = test::askRequest("q", {test::question("A?")});
    EXPECT_EQ(SessionState::waitingLine(asking, 0), "Waiting for your answer");
}

TEST(SessionStateConstantsTest, TextsAreExact) {
    EXPECT_EQ(SessionState::unknownProject, "session");
    EXPECT_EQ(SessionState::workingLine, "Working\xE2\x80\xA6");
    // Seven letters plus one ellipsis, which takes three bytes.
    EXPECT_EQ(text::length(SessionState::workingLine), 8u);
}

}  // namespace
}  // namespace corvane
