/*
 * Checks that InlineMarkdown::parse turns a text into a flat list of styled runs, and that the
 * memo keyed by text, size and scale drops entries in insertion order. Small builders make the
 * expected runs, which table-driven tests compare with the parsed ones. Malformed UTF-8 gives no
 * value, whereas an empty text gives an empty list. Tildes are markers only when the second
 * argument is true.
 */
#include <gtest/gtest.h>

#include "CardMarkup/InlineMarkdown.hpp"

namespace corvane {
namespace {

InlineRun text(std::string t) { return InlineRun{.text = std::move(t)}; }
InlineRun code(std::string t) { return InlineRun{.text = std::move(t), .code = true}; }
InlineRun em(std::string t) { return InlineRun{.text = std::move(t), .emphasis = true}; }
InlineRun strong(std::string t) { return InlineRun{.text = std::move(t), .strong = true}; }
// Adds a target to a run that may already carry a style, so link(code("npm"), url) is both code
// and link.
InlineRun link(InlineRun run, std::string target) {
    run.link = std::move(target);
    return run;
}

TEST(InlineMarkdown, ReadsInlineSyntaxAndKeepsEverythingElseAsText) {
    struct Case {
        std::string raw;
        std::vector<InlineRun> runs;
    };
    // Nesting is flattened: "**bold *inner* bold**" gives three runs, the middle one with both
    // flags, and a link around mixed styles repeats its target on each run. A quoted title after
    // the target is dropped. A backslash before a marker disappears and leaves the marker as text,
    // while code content is taken literally, less one padding space at each end.
    const Case cases[] = {
        {"", {}},
        {"run `make test` now", {text("run "), code("make test"), text(" now")}},
        {"see [the docs](https://x.dev/a?b=1) here",
         {text("see "), link(text("the docs"), "https://x.dev/a?b=1"), text(" here")}},
        {"[`npm` docs](https://npmjs.com \"npm\")",
         {link(code("npm"), "https://npmjs.com"), link(text(" docs"), "https://npmjs.com")}},
        {"open <https://x.dev/p>", {text("open "), link(text("https://x.dev/p"), "https://x.dev/p")}},
        {"a *b* and _c_, **d** __e__",
         {text("a "), em("b"), text(" and "), em("c"), text(", "), strong("d"), text(" "), strong("e")}},
        {"***both***", {InlineRun{.text = "both", .emphasis = true, .strong = true}}},
        {"**bold *inner* bold**",
         {strong("bold "), InlineRun{.text = "inner", .emphasis = true, .strong = true}, strong(" bold")}},
        // Block syntax, line breaks and trailing spaces stay as written.
        {"# Title\n- item *one*\n> quote  ", {text("# Title\n- item "), em("one"), text("\n> quote  ")}},
        {"1. first\n\n```\nfence", {text("1. first\n\n```\nfence")}},
        // Unpaired markers and markers that cannot open or close stay text.
        {"*unclosed and `open", {text("*unclosed and `open")}},
        {"2 * 3 * 4", {text("2 * 3 * 4")}},
        {"snake_case_name", {text("snake_case_name")}},
        {"[no target] and [x](y", {text("[no target] and [x](y")}},
        {"\\*escaped\\* \\`x\\`", {text("*escaped* `x`")}},
        {"``a ` b``", {code("a ` b")}},
        {"` padded `", {code("padded")}},
        {"`*not em*`", {code("*not em*")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        auto runs = InlineMarkdown::parse(c.raw);
        ASSERT_TRUE(runs);
        EXPECT_EQ(*runs, c.runs);
    }
}

// Texts that make a reader rescan: brackets that never close, links whose target never ends,
// emphasis markers that never pair, backtick runs of many lengths. They read as written, and the
// constructs after them still read.
TEST(InlineMarkdown, TextsMadeToRescanReadAsWrittenAndWhatFollowsStillReads) {
    const auto repeated = [](const std::string& piece, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    struct Case {
        std::string raw;
        std::vector<InlineRun> runs;
    };
    // Brackets inside link text must balance, so "[[[a]]](u)" keeps "[[a]]" as its text, while an
    // escaped bracket does not close the link. A backtick run closes only on a run of equal
    // length: in the last case the first single backtick skips the double and triple runs and
    // pairs with the one before x, leaving "x`" as text.
    const Case cases[] = {
        {repeated("[", 40000), {text(repeated("[", 40000))}},
        {repeated("[", 5000) + "[x](y)", {text(repeated("[", 5000)), link(text("x"), "y")}},
        {repeated("[](", 5000) + " [a](b)", {text(repeated("[](", 5000) + " "), link(text("a"), "b")}},
        {repeated("[](x (", 3000) + "\n[a](b \"t\")", {text(repeated("[](x (", 3000) + "\n"), link(text("a"), "b")}},
        {repeated("*a_", 5000) + " **b**", {text(repeated("*a_", 5000) + " "), strong("b")}},
        {repeated("a* ", 5000) + "*c*", {text(repeated("a* ", 5000)), em("c")}},
        {"[[[a]]](u) and [b\\]](v)", {link(text("[[a]]"), "u"), text(" and "), link(text("b]"), "v")}},
        {"` `` ``` `x`", {code("`` ```"), text("x`")}},
    };
    for (const Case& c : cases) {
        // The texts reach 40000 characters, so only the start goes into a failure message.
        SCOPED_TRACE(c.raw.substr(0, 40));
        auto runs = InlineMarkdown::parse(c.raw);
        ASSERT_TRUE(runs);
        EXPECT_EQ(*runs, c.runs);
    }
}

TEST(InlineMarkdown, RejectsTextThatIsNotUtf8) {
    // In order: a byte that UTF-8 never uses, a lead byte without its continuation, an encoded
    // surrogate, and a slash spelled in two bytes instead of one.
    const std::string cases[] = {"bad \xff byte", "\xc3", "\xed\xa0\x80 surrogate", "\xc0\xaf overlong"};
    for (const std::string& raw : cases) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(InlineMarkdown::parse(raw));
    }
    // Well-formed multi-byte letters pass, so the refusals above come from malformed bytes, not
    // from leaving ASCII.
    EXPECT_TRUE(InlineMarkdown::parse("ünïcödé `ok`"));
}

// The memo forgets the oldest stored key first, even one used a moment ago; size and text scale
// are part of the key.
TEST(InlineMarkdown, MemoIsFirstInFirstOutOver256Keys) {
    FifoMemo<InlineMarkdown::Key, int, InlineMarkdown::KeyHash> memo(256);
    int made = 0;
    // Returns a running number, so a stored value tells when it was made and an unchanged count
    // proves a hit.
    auto make = [&made] { return ++made; };
    auto key = [](int i, double size = 11.5, double scale = 1) {
        return InlineMarkdown::Key{"text " + std::to_string(i), size, scale};
    };
    // Fills the memo exactly to its capacity; key i holds the value i + 1.
    for (int i = 0; i < 256; ++i) memo.get(key(i), make);
    EXPECT_EQ(made, 256);
    EXPECT_EQ(memo.get(key(0), make), 1);  // a hit; it does not move the key
    EXPECT_EQ(made, 256);
    // Key 256 is the 257th, so one entry must go. Key 0 goes despite the hit just before, which a
    // least-recently-used order would have spared.
    memo.get(key(256), make);
    EXPECT_EQ(memo.size(), 256u);
    EXPECT_FALSE(memo.contains(key(0)));
    EXPECT_TRUE(memo.contains(key(1)));
    EXPECT_EQ(memo.get(key(0), make), 258);  // parsed anew, pushing out the next oldest
    EXPECT_FALSE(memo.contains(key(1)));

    // Key 7 is still stored at this point; without the clear its first lookup would be a hit and
    // the count would stop at 3.
    memo.clear();
    made = 0;
    // The same text under three size and scale pairs makes three entries, and the empty text is a
    // valid fourth key.
    memo.get(key(7), make);
    memo.get(key(7, 13.5), make);
    memo.get(key(7, 11.5, 1.25), make);
    memo.get(InlineMarkdown::Key{"", 11.5, 1}, make);
    EXPECT_EQ(made, 4);
    EXPECT_EQ(memo.size(), 4u);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(InlineMarkdownStrikethrough, PairsOfTwoTildesStrikeOnlyWhenAsked) {
    struct Case {
        const char* raw;
        std::vector<InlineRun> runs;
    };
    const InlineRun struck{.text = "gone", .strike = true};
    const Case cases[] = {
        {"~~gone~~", {struck}},
        {"keep ~~gone~~ now", {InlineRun{.text = "keep "}, struck, InlineRun{.text = " now"}}},
        {"~one~", {InlineRun{.text = "~one~"}}},
        {"~~ open", {InlineRun{.text = "~~ open"}}},
        {"~~**both**~~", {InlineRun{.text = "both", .strong = true, .strike = true}}},
        {"# x  ~~y~~\nz",
         {InlineRun{.text = "# x  "}, InlineRun{.text = "y", .strike = true}, InlineRun{.text = "\nz"}}},
    };
    // The parsed optional is compared directly with the list, so a refused text fails the check
    // without being dereferenced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(InlineMarkdown::parse(c.raw, true), c.runs);
    }
    // Agent texts keep their tildes.
    EXPECT_EQ(InlineMarkdown::parse("~~gone~~"), (std::vector<InlineRun>{InlineRun{.text = "~~gone~~"}}));
    // Turning strikethrough on does not relax the UTF-8 check: one bad byte refuses the whole
    // text, even with a valid pair after it.
    EXPECT_EQ(InlineMarkdown::parse("\xff~~x~~", true), std::nullopt);
}

}  // namespace
}  // namespace corvane
