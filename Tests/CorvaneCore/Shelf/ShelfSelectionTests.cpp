/*
 * Checks how clicks, drags and box selection change the set of selected names and the anchor from
 * which a range is measured. The tests run a selection through its calls and compare the whole
 * value, anchor included, because a wrong anchor would show only at the next extend.
 */
#include <gtest/gtest.h>

#include "Shelf/ShelfSelection.hpp"

using namespace corvane;
using Modifier = ShelfSelection::Modifier;

namespace {
const std::vector<std::string> kOrder{"a", "b", "c", "d", "e"};
ShelfSelection of(std::set<std::string> selected, std::optional<std::string> anchor) {
    return {std::move(selected), std::move(anchor)};
}
}  // namespace

TEST(ShelfSelectionRules, PressReleaseAndExtend) {
    ShelfSelection selection;
    selection.press("c", kOrder, Modifier::none);
    EXPECT_EQ(selection, of({"c"}, "c"));
    selection.press("a", kOrder, Modifier::extend);
    // Extending replaces the selection with the range between anchor and press, and the anchor
    // stays. That is why the next press on e gives c to e and drops a and b.
    EXPECT_EQ(selection, of({"a", "b", "c"}, "c"));
    selection.press("e", kOrder, Modifier::extend);
    EXPECT_EQ(selection, of({"c", "d", "e"}, "c"));

    selection = of({"b", "d"}, "d");
    selection.press("b", kOrder, Modifier::none);
    // A plain press on a selected item changes nothing yet, so that a drag can still take the
    // whole selection. The release, when no drag came of it, narrows it to that item.
    EXPECT_EQ(selection, of({"b", "d"}, "d"));
    selection.released("b", Modifier::none);
    EXPECT_EQ(selection, of({"b"}, "b"));

    selection.press("b", kOrder, Modifier::toggle);
    // Toggling b off still makes it the anchor, which the next extend measures from.
    EXPECT_EQ(selection, of({}, "b"));
    selection.press("d", kOrder, Modifier::extend);
    EXPECT_EQ(selection, of({"b", "c", "d"}, "b"));

    selection = of({}, "a");
    selection.press("x", kOrder, Modifier::extend);
    // The pressed name is not in the order, so no range exists and it is selected alone.
    EXPECT_EQ(selection, of({"x"}, "x"));
}

TEST(ShelfSelectionRules, DragAndActionLists) {
    const auto selection = of({"b", "d"}, "d");
    // The dragged item comes first and the others follow in shelf order, whereas targets keep
    // plain shelf order. An unselected item stands alone in both.
    EXPECT_EQ(selection.dragged("d", kOrder), (std::vector<std::string>{"d", "b"}));
    EXPECT_EQ(selection.dragged("a", kOrder), (std::vector<std::string>{"a"}));
    EXPECT_EQ(selection.targets("d", kOrder), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(selection.targets("c", kOrder), (std::vector<std::string>{"c"}));
}

// From {c, d} with the box {b, c}, toggle gives {b, d}, extend gives {b, c, d} and no modifier
// gives the box itself. The anchor becomes b, the first boxed item in order. An empty box clears
// selection and anchor without a modifier, but changes neither when extending.
TEST(ShelfSelectionRules, BoxClearAndPrune) {
    struct Case {
        Modifier modifier;
        std::set<std::string> box;
        ShelfSelection expected;
    } cases[] = {
        {Modifier::toggle, {"b", "c"}, of({"b", "d"}, "b")}, {Modifier::extend, {"b", "c"}, of({"b", "c", "d"}, "b")},
        {Modifier::none, {"b", "c"}, of({"b", "c"}, "b")},   {Modifier::none, {}, of({}, std::nullopt)},
        {Modifier::extend, {}, of({"c", "d"}, "e")},
    };
    for (const Case& c : cases) {
        ShelfSelection selection = of({"c", "d"}, "e");
        selection.boxed(c.box, {"c", "d"}, kOrder, c.modifier);
        EXPECT_EQ(selection, c.expected);
    }
    ShelfSelection selection = of({"b", "d"}, "d");
    // Only b is both selected and still present. The anchor d has gone, so it is dropped too.
    selection.keep({"a", "b"});
    EXPECT_EQ(selection, of({"b"}, std::nullopt));
    selection.clear();
    EXPECT_EQ(selection, ShelfSelection{});
}
