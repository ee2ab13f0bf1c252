/*
 * Checks how a scroll offset is read as lying at the start, at the end or at neither, and which
 * change between two such readings counts as arriving at an edge.
 */
#include <gtest/gtest.h>

#include "Island/ScrollEnd.hpp"

using namespace corvane;

TEST(ScrollEnd, EdgeReadings) {
    using E = std::optional<ScrollEnd>;
    // Both edges have a tolerance of 0.5. The largest offset here is 1000 − 300 = 700, so 699.5
    // reads as the end. Overshoot (−20, 750) keeps its edge. Content that exceeds the view by 0.5
    // or less has no edge.
    struct Case {
        double offset, content, visible;
        E edge;
    } cases[] = {
        {0.4, 1000, 300, ScrollEnd::start},
        {0.5, 1000, 300, ScrollEnd::start},
        {0.6, 1000, 300, std::nullopt},
        {-20, 1000, 300, ScrollEnd::start},
        {699.4, 1000, 300, std::nullopt},
        {699.5, 1000, 300, ScrollEnd::end},
        {750, 1000, 300, ScrollEnd::end},
        {0, 300.5, 300, std::nullopt},
        {0.2, 300.5, 300, std::nullopt},
        {0, 300.6, 300, ScrollEnd::start},
        {0, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " of " << c.content << " showing " << c.visible);
        EXPECT_EQ(scrollEnd::at(c.offset, c.content, c.visible), c.edge);
    }
}

TEST(ScrollEnd, ReachingAnEdge) {
    using E = std::optional<ScrollEnd>;
    // Staying at an edge or leaving it is no arrival.
    struct Case {
        E from, to;
        bool reached;
    } cases[] = {
        {std::nullopt, ScrollEnd::start, true},  {ScrollEnd::start, ScrollEnd::end, true},
        {ScrollEnd::end, ScrollEnd::end, false}, {ScrollEnd::start, std::nullopt, false},
        {std::nullopt, std::nullopt, false},     {ScrollEnd::end, ScrollEnd::start, true},
    };
    for (const auto& c : cases) EXPECT_EQ(scrollEnd::reached(c.from, c.to), c.reached);
}
