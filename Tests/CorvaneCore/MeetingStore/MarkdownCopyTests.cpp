/*
 * Compares the results of MarkdownCopy with text written out by hand: html gives a fragment,
 * htmlPage wraps one in a page with a charset and a style, and escaped puts backslashes where
 * Markdown would otherwise act. Each table row holds one input and its exact output, so a changed
 * tag or line break fails. One test also renders escaped text with the cmark program, a check that
 * does not depend on html.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "MeetingStore/MarkdownCopy.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

// Blocks are joined by one newline with none at the end, and going from list to plain text or back
// closes a block without a blank line. A tick box needs a space after its bracket, and seven
// hashes are no heading.
TEST(MarkdownCopy, Blocks) {
    struct Case {
        const char* markdown;
        const char* html;
    } cases[] = {
        {"", ""},
        {"one\ntwo", "<p>one<br>two</p>"},
        {"one\n\ntwo", "<p>one</p>\n<p>two</p>"},
        {"- a\nplain", "<ul><li>a</li></ul>\n<p>plain</p>"},
        {"plain\n- a", "<p>plain</p>\n<ul><li>a</li></ul>"},
        {"- a\n* b\n## Next", "<ul><li>a</li><li>b</li></ul>\n<h2>Next</h2>"},
        {"- [ ] open\n- [X] done\n- [x]tight", "<ul><li>\u2610 open</li><li>\u2611 done</li><li>[x]tight</li></ul>"},
        {"  ---  \n***", "<hr>\n<hr>"},
        {"#NoSpace\n####### seven", "<p>#NoSpace<br>####### seven</p>"},
        {"###### six", "<h6>six</h6>"},
        {"\u2022 dot\n+ plus", "<p>\u2022 dot<br>+ plus</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(MarkdownCopy::html(c.markdown), c.html);
    }
}

// Markers without a partner stay as typed. In **a *b the double star is never closed, so its first
// star stays text and the second pairs with the star before b.
TEST(MarkdownCopy, Inline) {
    struct Case {
        const char* markdown;
        const char* html;
    } cases[] = {
        {"**bold** and *it*", "<strong>bold</strong> and <em>it</em>"},
        {"__b__ _i_", "<strong>b</strong> <em>i</em>"},
        {"**open only", "**open only"},
        {"**a *b", "*<em>a </em>b"},
        {"file_name_here.md", "file_name_here.md"},
        {"_start_ of x", "<em>start</em> of x"},
        {"\\*plain\\*", "*plain*"},
        {"end\\", "end\\"},
        {"`a<b` & \"q\" it's", "<code>a&lt;b</code> &amp; &quot;q&quot; it's"},
        {"lone ` tick", "lone ` tick"},
        {"*left open", "*left open"},
        {"*a **b** c*", "<em>a <strong>b</strong> c</em>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(MarkdownCopy::html(c.markdown), std::string("<p>") + c.html + "</p>");
    }
}

// A dash or plus is escaped where it opens a line, even after a space, while the number of "1.
// First" is left alone.
TEST(MarkdownCopy, Escaping) {
    struct Case {
        const char* text;
        const char* markdown;
    } cases[] = {
        {"a*b_c`d\\e", "a\\*b\\_c\\`d\\\\e"},
        {"# Title", "\\# Title"},
        {"- x\n+ y\n * z", "\\- x\n\\+ y\n \\* z"},
        {"  ---  ", "\\  ---  "},
        {"1. First", "1. First"},
        {"<b>x</b>", "\\<b>x\\</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MarkdownCopy::escaped(c.text), c.markdown);
    }
}

TEST(MarkdownCopy, EscapedTagsStayTextInARendererThatPassesHtml) {
    // FAIL leaves the test at once, so a machine without cmark reports a failure instead of
    // passing unchecked.
    if (std::system("command -v cmark >/dev/null 2>&1") != 0)
        FAIL() << "cmark is not installed (scripts/bootstrap installs it)";
    test::TemporaryHome home;
    auto input = home.root() / "in.md";
    auto output = home.root() / "out.html";
    {
        // The stream lives in a block of its own, so that in.md is flushed and closed before cmark
        // reads it.
        std::ofstream out(input);
        out << MarkdownCopy::escaped("He said <b>x</b> & left");
    }
    // With --unsafe cmark passes raw HTML through, so the b tags would come out as tags if the
    // escapes were missing.
    std::string command = "cmark --unsafe '" + input.string() + "' > '" + output.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(output);
    std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(html, "<p>He said &lt;b&gt;x&lt;/b&gt; &amp; left</p>\n");
}

TEST(MarkdownCopy, PageOfANotesPageEqualsItsGoldenHtml) {
    const std::string notes =
        "# Notes: weekly review\n"
        "\n"
        "2026-03-04 09:30\u201310:12 \u00b7 42 min\n"
        "\n"
        "## To-dos\n"
        "\n"
        "- [ ] Send the **budget** \u2014 Ana \u00b7 12:05\n"
        "- [x] Book the room\n"
        "\n"
        "---\n"
        "_Written from the transcript._\n";
    const std::string golden =
        "<html><head><meta charset=\"utf-8\"><style>body{font-family:-apple-system,Helvetica,Arial,sans-serif;"
        "font-size:14px}</style></head><body>\n"
        "<h1>Notes: weekly review</h1>\n"
        "<p>2026-03-04 09:30\u201310:12 \u00b7 42 min</p>\n"
        "<h2>To-dos</h2>\n"
        "<ul><li>\u2610 Send the <strong>budget</strong> \u2014 Ana \u00b7 12:05</li><li>\u2611 Book the "
        "room</li></ul>\n"
        "<hr>\n"
        "<p><em>Written from the transcript.</em></p>\n"
        "</body></html>";
    EXPECT_EQ(MarkdownCopy::htmlPage(notes), golden);
    // Empty notes still give a whole page, with just the two newlines around the empty fragment in
    // its body.
    EXPECT_EQ(MarkdownCopy::htmlPage(""),
              "<html><head><meta charset=\"utf-8\"><style>body{font-family:-apple-system,Helvetica,Arial,sans-serif;"
              "font-size:14px}</style></head><body>\n\n</body></html>");
}
