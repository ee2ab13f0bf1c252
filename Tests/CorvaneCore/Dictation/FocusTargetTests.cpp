/*
 * Checks whether dictated words are typed into the focused element or copied, and how the text is
 * shaped for typing. The route is decided from a snapshot of the focused element and its children,
 * so no desktop is needed. The shaping helpers squeeze the text onto one line and split it into
 * pieces limited by UTF-16 length.
 */
#include <gtest/gtest.h>

#include "Dictation/FocusTarget.hpp"

namespace corvane {
namespace {

using Snapshot = FocusTarget::Snapshot;

// Wraps the leaf in fillers that can't take text themselves, so an editable element sits at an
// exact depth. With 0 levels the leaf comes back unchanged.
Snapshot nested(int levels, Snapshot leaf) {
    Snapshot top = leaf;
    for (int i = 0; i < levels; ++i) {
        Snapshot parent{"filler", true, std::nullopt, false, false, true, {top}};
        top = parent;
    }
    return top;
}

// Any one sign of accepting text is enough: a settable value, a text range as in the terminal, or
// the role alone as in the password field. Being disabled overrides them all. An entry is found
// under six fillers but not under seven. An unknown focus leans towards typing, while no focus at
// all means copying.
TEST(FocusTargetRoute, DecidesByWhatTheFocusCanTake) {
    const Snapshot entry{"entry", true, true, true, true, true, {}};
    const Snapshot plainField{"text", true, std::nullopt, true, false, true, {}};
    const Snapshot button{"push button", true, std::nullopt, false, false, true, {}};
    const Snapshot disabled{"entry", false, true, true, true, true, {}};
    const Snapshot password{"password text", true, std::nullopt, false, false, true, {}};
    // Declares itself not editable but contains an entry. The route is still type, so a declared
    // no must not stop the search through the children.
    const Snapshot declaredNo{"document web", true, false, false, false, true, {entry}};
    const Snapshot terminal{"terminal", true, std::nullopt, false, true, true, {}};
    struct Case {
        dictationRoute::Probe probe;
        DictationRoute route;
    };
    const Case cases[] = {
        {{dictationRoute::Focused{entry}}, DictationRoute::type},
        {{dictationRoute::Focused{plainField}}, DictationRoute::type},
        {{dictationRoute::Focused{button}}, DictationRoute::copy},
        {{dictationRoute::Focused{disabled}}, DictationRoute::copy},
        {{dictationRoute::Focused{password}}, DictationRoute::type},
        {{dictationRoute::Focused{declaredNo}}, DictationRoute::type},
        {{dictationRoute::Focused{terminal}}, DictationRoute::type},
        {{dictationRoute::Focused{nested(6, entry)}}, DictationRoute::type},
        {{dictationRoute::Focused{nested(7, entry)}}, DictationRoute::copy},
        {{dictationRoute::NothingFocused{}}, DictationRoute::copy},
        {{dictationRoute::Unknown{}}, DictationRoute::type},
    };
    for (const auto& c : cases) EXPECT_EQ(dictationRoute::decide(c.probe), c.route) << c.probe.shortDescription();
}

// An empty role is printed as ? and an unreported editable flag as a dash, which keeps "not
// reported" distinct from false in the log.
TEST(FocusTargetRoute, DescribesTheProbeForTheLog) {
    EXPECT_EQ((dictationRoute::Probe{dictationRoute::Focused{{"entry", true, true, true, true, true, {}}}}
                   .shortDescription()),
              "focused(entry editable=true settable=true range=true enabled=true)");
    EXPECT_EQ((dictationRoute::Probe{dictationRoute::Focused{{"", false, std::nullopt, false, false, true, {}}}}
                   .shortDescription()),
              "focused(? editable=– settable=false range=false enabled=false)");
    EXPECT_EQ(dictationRoute::Probe{dictationRoute::Unknown{}}.shortDescription(), "unknown");
}

// Any run of whitespace, line breaks and the no-break space included, becomes one space, and both
// ends are trimmed. If nothing remains, the result is nullopt rather than an empty string.
TEST(DictationTextShaping, PreparesOneLine) {
    EXPECT_EQ(dictationText::prepared("  hello \n\t there  "), "hello there");
    // The literal is split because a hex escape takes every hex digit that follows, and b would be
    // read as part of \xA0.
    EXPECT_EQ(dictationText::prepared("a\xC2\xA0"
                                      "b"),
              "a b");
    EXPECT_EQ(dictationText::prepared(" \n\t "), std::nullopt);
    EXPECT_EQ(dictationText::prepared(""), std::nullopt);
}

TEST(DictationTextShaping, ChunksByUtf16Units) {
    struct Case {
        std::string text;
        // Counted in UTF-16 units, unlike sizes. Eleven emoji are 22 units, so a limit of 20 takes
        // ten of them, 40 bytes, and leaves one of 4 bytes. A limit of 1 behaves like 2, cutting
        // "abc" into 2 and 1; a single unit couldn't hold an emoji.
        int limit;
        std::vector<size_t> sizes;  // bytes per piece
    };
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
    std::string elevenEmoji;
    for (int i = 0; i < 11; ++i) elevenEmoji += emoji;
    const Case cases[] = {
        {std::string(45, 'a'), 20, {20, 20, 5}}, {elevenEmoji, 20, {40, 4}}, {"abc", 1, {2, 1}}, {"", 20, {}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, {4, 2}},
    };
    for (const auto& c : cases) {
        const auto pieces = dictationText::chunked(c.text, c.limit);
        std::vector<size_t> sizes;
        for (const auto& piece : pieces) sizes.push_back(piece.size());
        EXPECT_EQ(sizes, c.sizes) << c.text;
    }
}

}  // namespace
}  // namespace corvane
