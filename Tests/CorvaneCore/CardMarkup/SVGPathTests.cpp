#include <gtest/gtest.h>

#include <cmath>

#include "CardMarkup/SVGPath.hpp"

namespace corvane {
namespace {

using Kind = PathElement::Kind;

PathOutline raw(const std::string& commands) { return SVGPath(commands, 24, false).rawPath(); }

std::string kinds(const PathOutline& outline) {
    std::string letters;
    for (const PathElement& element : outline.elements)
        letters += element.kind == Kind::move    ? 'M'
                   : element.kind == Kind::line  ? 'L'
                   : element.kind == Kind::cubic ? 'C'
                                                 : 'Z';
    return letters;
}

// The end point of each element that has one, in order.
std::vector<PathPoint> ends(const PathOutline& outline) {
    std::vector<PathPoint> points;
    for (const PathElement& element : outline.elements) {
        if (element.kind == Kind::close) continue;
        points.push_back(element.kind == Kind::cubic ? element.points[2] : element.points[0]);
    }
    return points;
}

void expectNear(PathPoint actual, PathPoint expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(SVGPath, ReadsCommandsAndStopsAtWhatItCannotRead) {
    struct Case {
        std::string commands;
        std::string kinds;
        std::vector<PathPoint> ends;
    };
    const Case cases[] = {
        // Pairs after a moveto are linetos.
        {"M0 0 10 0 10 10z", "MLLZ", {{0, 0}, {10, 0}, {10, 10}}},
        {"m1 1 2 2", "ML", {{1, 1}, {3, 3}}},
        {"M0 0L10 0Q5 5 0 0", "ML", {{0, 0}, {10, 0}}},  // Q is not read
        {"M0 0L10", "M", {{0, 0}}},                      // a half-read line adds nothing
        {"M2 3H7V9h-2v-1", "MLLLL", {{2, 3}, {7, 3}, {7, 9}, {5, 9}, {5, 8}}},
        {"M1 1c1 0 2 1 2 2C0 0 0 0 5 5", "MCC", {{1, 1}, {3, 3}, {5, 5}}},
        {"M0 0A0 5 0 0 1 10 0", "ML", {{0, 0}, {10, 0}}},  // no radius: a straight line
        {"M5 5A5 5 0 0 1 5 5", "M", {{5, 5}}},             // an arc to where it starts: nothing
        {"M0 0a5 5 0 2 1 10 0", "M", {{0, 0}}},            // a flag of 2 ends the outline
        // Numbers: signs and a second point start a new number; exponents belong to the number.
        {"M10-5", "M", {{10, -5}}},
        {"M0.5.5", "M", {{0.5, 0.5}}},
        {"M1.5e-3,+2", "M", {{0.0015, 2}}},
        {"M- 1", "", {}},
        {"M1e 2", "", {}},
        {"M0\r0", "", {}},                                                 // a carriage return is no separator
        {"M\u0663 0", "", {}},                                             // digits of another script do not convert
        {"M0 0L1 1z 5 5", "MLZ", {{0, 0}, {1, 1}}},                        // numbers after a close end it
        {"M0 0L1 1zm2 0l1 0", "MLZML", {{0, 0}, {1, 1}, {2, 0}, {3, 0}}},  // relative to the subpath start
        {"", "", {}},
        {"hello", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        PathOutline outline = raw(c.commands);
        EXPECT_EQ(kinds(outline), c.kinds);
        auto points = ends(outline);
        ASSERT_EQ(points.size(), c.ends.size());
        for (size_t i = 0; i < points.size(); ++i) expectNear(points[i], c.ends[i]);
    }
}

TEST(SVGPath, ArcsBecomeCurvesOfAtMostAQuarterTurn) {
    // The same half circle written absolute with separated flags and relative with packed flags.
    PathOutline absolute = raw("M0,0 A5,5 0 1,1 10,0");
    PathOutline packed = raw("M0 0a5 5 0 1110 0");
    EXPECT_EQ(kinds(absolute), "MCC");
    ASSERT_EQ(absolute.elements.size(), packed.elements.size());
    for (size_t i = 0; i < absolute.elements.size(); ++i)
        for (size_t p = 0; p < 3; ++p) expectNear(absolute.elements[i].points[p], packed.elements[i].points[p]);
    expectNear(absolute.elements[2].points[2], {10, 0});
    // The curve's own box: 10 wide and 5 high, not the taller box of its control points.
    auto box = absolute.bounds();
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->width, 10, 1e-6);
    EXPECT_NEAR(box->height, 5, 1e-3);

    // 100° of a circle of radius 10 around the origin: two curves of 50°.
    const double rad = std::acos(-1.0) / 180;
    PathOutline sweep = raw("M10 0A10 10 0 0 1 " + std::to_string(10 * std::cos(100 * rad)) + " " +
                            std::to_string(10 * std::sin(100 * rad)));
    EXPECT_EQ(kinds(sweep), "MCC");
    expectNear(sweep.elements[1].points[2], {10 * std::cos(50 * rad), 10 * std::sin(50 * rad)}, 1e-4);
    // A quarter circle's control points sit at the usual 0.5523 of the radius.
    PathOutline quarter = raw("M10 0A10 10 0 0 1 0 10");
    ASSERT_EQ(kinds(quarter), "MC");
    expectNear(quarter.elements[1].points[0], {10, 5.5228}, 1e-3);
    expectNear(quarter.elements[1].points[1], {5.5228, 10}, 1e-3);
    // Radii too small for the two points grow until they reach.
    PathOutline grown = raw("M0 0A1 1 0 0 1 10 0");
    EXPECT_EQ(kinds(grown), "MCC");
    EXPECT_NEAR(grown.bounds()->height, 5, 1e-3);
}

// Radii and distances near the largest double square to infinity in the plain conversion; the
// arc keeps its shape at any finite size, and what cannot be measured becomes a straight line.
TEST(SVGPath, ArcsOfAnyFiniteSizeKeepTheirShape) {
    // A half circle of radius 5e307 is the half circle of radius 5 scaled up.
    PathOutline huge = raw("M0 0A5e307 5e307 0 1 1 1e308 0");
    PathOutline small = raw("M0 0A5 5 0 1 1 10 0");
    ASSERT_EQ(kinds(huge), "MCC");
    for (size_t i = 0; i < huge.elements.size(); ++i)
        for (size_t p = 0; p < 3; ++p) {
            EXPECT_NEAR(huge.elements[i].points[p].x / 1e307, small.elements[i].points[p].x, 1e-9);
            EXPECT_NEAR(huge.elements[i].points[p].y / 1e307, small.elements[i].points[p].y, 1e-9);
        }

    // Radii of 1e308 over a chord of 1e308: a short finite arc ending where it was asked to.
    PathOutline flat = raw("M0 0A1e308 1e308 0 0 1 1e308 0");
    ASSERT_EQ(kinds(flat), "MC");
    EXPECT_NEAR(flat.elements[1].points[2].x / 1e308, 1, 1e-12);
    EXPECT_NEAR(flat.elements[1].points[2].y / 1e308, 0, 1e-12);
    for (const PathElement& element : flat.elements)
        for (const PathPoint& point : element.points) EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));

    // A rotation too large to turn, and relative arcs that walk past the largest double.
    EXPECT_EQ(kinds(raw("M0 0A10 10 1e308 0 1 10 0")), "ML");
    PathOutline beyond = raw("M0 0a1e308 1e308 0 0 1 1e308 0a1e308 1e308 0 0 1 1e308 0a1 1 0 0 1 1 1");
    EXPECT_EQ(kinds(beyond), "MCLL");

    // Fitted into a target, the huge half circle is the small one's picture.
    PathOutline fitted = SVGPath("M0 0A5e307 5e307 0 1 1 1e308 0", 24, true).path({0, 0, 20, 20});
    PathOutline fittedSmall = SVGPath("M0 0A5 5 0 1 1 10 0", 24, true).path({0, 0, 20, 20});
    ASSERT_EQ(fitted.elements.size(), fittedSmall.elements.size());
    for (size_t i = 0; i < fitted.elements.size(); ++i)
        for (size_t p = 0; p < 3; ++p)
            expectNear(fitted.elements[i].points[p], fittedSmall.elements[i].points[p], 1e-6);
}

TEST(SVGPath, FitsTheViewBoxOrTheInkIntoTheTarget) {
    struct Case {
        std::string name;
        std::string commands;
        bool fitsInk;
        PathRect target;
        PathRect expectedBox;
    };
    const Case cases[] = {
        // The 24 box shown in 48 × 24: scale 1, centred across.
        {"view box", "M0 0H24V24H0Z", false, {0, 0, 48, 24}, {12, 0, 24, 24}},
        {"view box, margin kept", "M6 6H18V18H6Z", false, {0, 0, 48, 48}, {12, 12, 24, 24}},
        // The ink fills the target on its limiting axis, whatever margin the data leave.
        {"ink", "M4 4L8 4L8 12Z", true, {0, 0, 20, 20}, {5, 0, 10, 20}},
        {"ink, offset target", "M6 6H18V18H6Z", true, {10, 10, 30, 15}, {17.5, 10, 15, 15}},
        // A line without height has no box to fit: it is left as read.
        {"flat ink", "M2 3H20", true, {0, 0, 100, 100}, {2, 3, 18, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = SVGPath(c.commands, 24, c.fitsInk).path(c.target).bounds();
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->x, c.expectedBox.x, 1e-9);
        EXPECT_NEAR(box->y, c.expectedBox.y, 1e-9);
        EXPECT_NEAR(box->width, c.expectedBox.width, 1e-9);
        EXPECT_NEAR(box->height, c.expectedBox.height, 1e-9);
    }
    EXPECT_TRUE(SVGPath("Q1 2 3 4", 24, true).path({0, 0, 10, 10}).empty());
}

}  // namespace
}  // namespace corvane
