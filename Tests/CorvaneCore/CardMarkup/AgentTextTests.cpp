#include <gtest/gtest.h>

#include "CardMarkup/AgentText.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace {

TEST(AgentText, ControlsAndDirectionMarksBecomeVisibleEscapes) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"git push origin main", "git push origin main"},
        {"a\tb\nc", "a\tb\nc"},
        {"rm -rf /tmp\r", "rm -rf /tmp\u27E8U+000D\u27E9"},
        {"\x1b[31mred", "\u27E8U+001B\u27E9[31mred"},
        {std::string("a\0b", 3), "a\u27E8U+0000\u27E9b"},
        {"x\x7fy", "x\u27E8U+007F\u27E9y"},
        {"next\u0085line", "next\u27E8U+0085\u27E9line"},
        {"ls \u202Etxt.exe", "ls \u27E8U+202E\u27E9txt.exe"},
        {"\u202A\u202B\u202C\u202D", "\u27E8U+202A\u27E9\u27E8U+202B\u27E9\u27E8U+202C\u27E9\u27E8U+202D\u27E9"},
        {"\u2066a\u2067b\u2068c\u2069", "\u27E8U+2066\u27E9a\u27E8U+2067\u27E9b\u27E8U+2068\u27E9c\u27E8U+2069\u27E9"},
        // Neighbours of the ranges, and ordinary text of other scripts, stay as they are.
        {"\u2029\u202F\u2065\u206A \u00A0é 漢 \u200B", "\u2029\u202F\u2065\u206A \u00A0é 漢 \u200B"},
        {"bad \xff byte", "bad \uFFFD byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(visibleAgentText(c.in), c.out);
    }
}

// Views get at most the bound of user-perceived characters, the last "…", escapes counted; a
// second pass changes nothing, and a text of megabytes is cut as quickly as a short one.
TEST(AgentText, ShownTextIsCutByCharactersAfterTheEscapes) {
    struct Case {
        std::string in;
        size_t limit;
        std::string out;
    };
    const Case cases[] = {
        {"short", 10, "short"},
        {"exactly10!", 10, "exactly10!"},
        {"eleven char", 10, "eleven ch\u2026"},
        // Clusters count once: an accented letter in two code points, a flag, a family.
        {"e\u0301e\u0301e\u0301e\u0301", 3, "e\u0301e\u0301\u2026"},
        {"\U0001F1EA\U0001F1F8\U0001F1EA\U0001F1F8\U0001F1EA\U0001F1F8", 2, "\U0001F1EA\U0001F1F8\u2026"},
        // Escapes are made first and count as what they show.
        {"a\u202Eb", 20, "a\u27E8U+202E\u27E9b"},
        {"\u202Ebcdef", 5, "\u27E8U+2\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string shown = shownAgentText(c.in, c.limit);
        EXPECT_EQ(shown, c.out);
        EXPECT_LE(text::length(shown), c.limit);
        EXPECT_EQ(shownAgentText(shown, c.limit), shown);
    }
    const std::string huge(8 * 1024 * 1024, 'x');
    const std::string cut = shownAgentText(huge);
    EXPECT_EQ(text::length(cut), kShownAgentTextLimit);
    EXPECT_TRUE(cut.ends_with("\u2026"));
}

}  // namespace
}  // namespace corvane
