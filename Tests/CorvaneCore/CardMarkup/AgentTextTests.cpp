#include <gtest/gtest.h>

#include "CardMarkup/AgentText.hpp"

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

}  // namespace
}  // namespace corvane
