/*
 * Checks how clipboard items are sorted out for a list: the kind a text is taken for, the filters
 * an item passes, the sentences shown for an empty or fruitless list, and the number shortcuts.
 * The parts build on each other, since a text item's kind decides whether it passes as text or as
 * a link. Shortcuts go by an item's place within its own group, pinned or recent, so the order of
 * the vector handed over matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Clipboard/ClipboardFilter.hpp"
#include "Clipboard/ClipboardShortcuts.hpp"
#include "Clipboard/ClipboardTextKind.hpp"
#include "CorvaneCore/Clipboard/ClipboardTestItems.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(ClipboardTextKinds, LinksCodeAndProse) {
    const auto k = ClipboardTextKind::link;
    const auto c = ClipboardTextKind::code;
    const auto p = ClipboardTextKind::prose;
    struct Row {
        std::string text;
        ClipboardTextKind kind;
    };
    // The long rows stand on either side of a limit. " --force" is 8 characters, so 192 times "x"
    // before it makes 200, where a flag no longer counts, and 191 makes 199, where it does.
    // "a{b}c;" holds three symbols in 6 characters: with 114 more they are 3 in 120, just dense
    // enough for code, and with 115 more they are 3 in 121 and the text is prose.
    const Row rows[] = {
        {"", p},
        {" \n \n", p},
        {"  https://example.org/a?b=c\n", k},
        {"HTTPS://EXAMPLE.ORG", k},
        {"https://example.org and more", p},
        {"mailto:me@example.org", k},
        {"me@example.org", p},
        {"example.org", p},
        {"file:///home/me/a.txt", k},
        {"/home/me/a.txt", c},
        {"~/notes", c},
        {"./run.sh", c},
        {"$ make install", c},
        {"git commit -m fix", c},
        {"Git status", c},
        {"gitk --all", c},  // not a head, but a flag in a short text
        {"gitk all", p},
        {"git: the tool", p},
        {"/usr/bin/git", c},
        {"ls\t/tmp", p},
        {"please use --force here", c},
        {"a - b -- c", p},
        {"minus -1 apples", p},
        {"an \u00E9l\u00E8ve -\u00E9t\u00E9 word", c},  // any letter after the dashes
        {repeated("x", 200 - 8) + " --force", p},       // 200 characters: flags count for nothing
        {repeated("x", 199 - 8) + " --force", c},
        {"a{b}c;" + repeated("x", 114), c},  // 3 symbols in 120 characters
        {"a{b}c;" + repeated("x", 115), p},  // 121 characters
        {"a = b; c", p},                     // two symbols never pass
        {"A paragraph of words.\nAnother line of words.", p},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(clipboardTextKindOf(row.text), row.kind);
    }
}

TEST(ClipboardFilters, EachItemPassesItsFilters) {
    const ClipboardItem link = textItem("L", "https://example.org", 1);
    const ClipboardItem code = textItem("C", "git status", 1);
    const ClipboardItem prose = textItem("P", "Hello there", 1);
    // Only the preview is read: a long text that starts as a link is one, words after its cut aside.
    const std::string longText = "https://example.org/" + repeated("a", 2100) + " and then words";
    // The address is 20 characters, so the preview ends after 1980 of the 2100 letters and holds
    // no space. Read whole, the same text has words after the address and is no link, which the
    // last expectation of this test confirms.
    const ClipboardItem longLink = textItem("LL", longText, 1);
    const ClipboardItem picture = imageItem("I", "a.png", 1);
    const ClipboardItem file = fileItem("F", "/a", 1);
    struct Row {
        // A reference, so the items above have to outlive the rows.
        const ClipboardItem& item;
        std::vector<ClipboardFilter> passes;
    };
    using F = ClipboardFilter;
    const Row rows[] = {
        {link, {F::all, F::links}},     {code, {F::all, F::text}},      {prose, {F::all, F::text}},
        {longLink, {F::all, F::links}}, {picture, {F::all, F::images}}, {file, {F::all, F::files}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item.id);
        // Gathered in the order of kAllClipboardFilters, so a row must list its filters in that
        // order too. Comparing the whole list also catches a filter that lets through an item it
        // should not.
        std::vector<ClipboardFilter> passes;
        for (ClipboardFilter filter : kAllClipboardFilters)
            if (ClipboardFilters::matches(filter, row.item)) passes.push_back(filter);
        EXPECT_EQ(passes, row.passes);
    }
    // Prose is also the answer for items that hold no text. The text filter therefore cannot go by
    // the kind alone, or pictures and files would pass it.
    EXPECT_EQ(picture.textKind(), ClipboardTextKind::prose);
    EXPECT_EQ(file.textKind(), ClipboardTextKind::prose);
    EXPECT_EQ(longLink.textKind(), ClipboardTextKind::link);
    EXPECT_NE(clipboardTextKindOf(longText), ClipboardTextKind::link);
}

TEST(ClipboardFilters, NamesAndSentences) {
    l10n::setUp("en");
    std::vector<std::string> ids, labels, symbols;
    for (ClipboardFilter filter : kAllClipboardFilters) {
        ids.emplace_back(toString(filter));
        labels.push_back(ClipboardFilters::label(filter));
        symbols.emplace_back(ClipboardFilters::symbol(filter));
        EXPECT_EQ(parseClipboardFilter(toString(filter)), filter);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"all", "text", "links", "images", "files"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"All", "Text", "Links", "Images", "Files"}));
    EXPECT_EQ(symbols, (std::vector<std::string>{"square.grid.2x2", "text.alignleft", "link", "photo", "doc"}));
    // Parsing takes the exact identifier: neither the label with its capital nor the singular will
    // do.
    EXPECT_EQ(parseClipboardFilter("Text"), std::nullopt);
    EXPECT_EQ(parseClipboardFilter("link"), std::nullopt);
    EXPECT_EQ(ClipboardFilters::emptyMessage(ClipboardFilter::all), "Copy something and it lands here.");
    EXPECT_EQ(ClipboardFilters::emptyMessage(ClipboardFilter::files), "No files copied yet.");
    // Spaces, tabs and no-break spaces around the search words are dropped before they are quoted.
    // A line break is not, as the "cat\n" case below shows.
    EXPECT_EQ(ClipboardFilters::searchMissMessage(ClipboardFilter::images, " \tcat\u00A0 "),
              "Nothing in Images matches \u201Ccat\u201D");
    EXPECT_EQ(ClipboardFilters::searchMissMessage(ClipboardFilter::all, "  cat "), "Nothing matches \u201Ccat\u201D");
    EXPECT_EQ(ClipboardFilters::searchMissMessage(ClipboardFilter::all, "cat\n"), "Nothing matches \u201Ccat\n\u201D");
    EXPECT_EQ(ClipboardFilters::searchEverythingButton(), "Search everything");

    l10n::setUp("es");
    EXPECT_EQ(ClipboardFilters::label(ClipboardFilter::images), "Imágenes");
    EXPECT_EQ(ClipboardFilters::searchMissMessage(ClipboardFilter::links, "x"),
              "Nada en Enlaces coincide con \u201Cx\u201D");
    l10n::setUp("en");
}

TEST(ClipboardShortcuts, NineOfEachGroupInListOrder) {
    std::vector<ClipboardItem> items;
    for (int i = 0; i < 30; ++i) {
        // Pinned and recent items alternate at the start of the list, so P2 is the fourth item and
        // still gets pinned number 2. A count over the whole list would give other numbers. With
        // 30 recent and 12 pinned items both groups run past nine, hence the 18 shortcuts
        // expected.
        items.push_back(textItem("U" + std::to_string(i + 1), std::to_string(i), 100 - i));
        if (i < 12) items.push_back(textItem("P" + std::to_string(i + 1), "p" + std::to_string(i), 100 - i, true));
    }
    const auto shortcuts = ClipboardShortcuts::assign(items);
    EXPECT_EQ(shortcuts.size(), 18u);
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(shortcuts.at("P" + std::to_string(n)), ClipboardShortcut::pinned(n));
        EXPECT_EQ(shortcuts.at("U" + std::to_string(n)), ClipboardShortcut::recent(n));
        // The way back from a shortcut to its item must agree with what assign() handed out.
        EXPECT_EQ(ClipboardShortcuts::item(ClipboardShortcut::pinned(n), items)->id, "P" + std::to_string(n));
        EXPECT_EQ(ClipboardShortcuts::item(ClipboardShortcut::recent(n), items)->id, "U" + std::to_string(n));
    }
    EXPECT_EQ(shortcuts.count("P10"), 0u);
    EXPECT_EQ(shortcuts.count("U10"), 0u);
    // There are 30 recent items, so 10 is refused for being past nine and not for want of an item.
    for (int n : {0, -1, 10})
        EXPECT_EQ(ClipboardShortcuts::item(ClipboardShortcut::recent(n), items), std::nullopt) << n;

    // Neither item is pinned, so the pinned group is empty although the list is not.
    const std::vector<ClipboardItem> two{textItem("A", "a", 2), textItem("B", "b", 1)};
    EXPECT_EQ(ClipboardShortcuts::item(ClipboardShortcut::recent(3), two), std::nullopt);
    EXPECT_EQ(ClipboardShortcuts::item(ClipboardShortcut::pinned(1), two), std::nullopt);
    EXPECT_TRUE(ClipboardShortcuts::assign({}).empty());
    EXPECT_EQ(ClipboardShortcuts::item(ClipboardShortcut::recent(1), {}), std::nullopt);
}

TEST(ClipboardShortcuts, LabelsNameTheKeysOfThisDesktop) {
    EXPECT_EQ(ClipboardShortcut::recent(1).label(), "Ctrl+1");
    EXPECT_EQ(ClipboardShortcut::pinned(9).label(), "Alt+9");
}

}  // namespace
