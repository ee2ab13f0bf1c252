/*
 * Pins how a name becomes a drawing: seedState reduces it to 32 bits, Traits turns that seed and a
 * key into a number, and figure and face build the body and eye marks from such numbers. An
 * override replaces the number of one key, which lets a test force a shape or a count while the
 * rest still follows from the name. Worked values are compared bit by bit, so a reordered sum
 * fails as surely as a changed formula. The other tests check structure: segment counts, extra
 * marks, shape bounds and eye positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Blobatar/Blobatar.hpp"

namespace corvane {
namespace {

using namespace Blobatar;

// The body record of a name, read back from the traits the figure was built from.
Traits traitsOf(std::string_view name) { return Traits{seedState(name), {}}; }

// std::get throws when the mark holds something other than a path, so counting also checks the
// kind of mark.
size_t segmentCount(const Mark& mark) { return std::get<Mark::Path>(mark.value).segments.size(); }

// Comparing the representation is stricter than comparing doubles, since 0.0 and -0.0 are equal as
// numbers but differ in their bits. Copying with memcpy reads those bits without breaking the
// aliasing rules.
uint64_t bits(double value) {
    uint64_t out = 0;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

TEST(BlobatarSeed, WorkedNameToTheLastBit) {
    EXPECT_EQ(seedState("abc"), 0x03059229u);
    const Traits traits = traitsOf("abc");
    // This value lies just under 0.22, where organic begins, so the name is drawn round. A small
    // drift in the hash would change the shape as well as the number.
    EXPECT_EQ(bits(traits.unit("shape")), bits(0.21902252221480012));
    const Figure drawn = figure("abc");
    EXPECT_EQ(drawn.shape, Shape::round);
}

TEST(BlobatarSeed, WorkedBodyToTheLastBit) {
    // The round body of "abc": its outline starts at (cx + rx, cy) and its top at (cx, cy − ry).
    const Figure drawn = figure("abc");
    // The outline is the last mark of the body; extra marks, where a shape has them, come before
    // it.
    const auto& outline = std::get<Mark::Path>(drawn.body.back().value).segments;
    ASSERT_EQ(outline.size(), 6u);
    const auto move = std::get<Segment::Move>(outline[0].value);
    // The sums are left to the test at run time, so they round as one double addition each. The
    // move's x, for instance, is about 49.06 + 34.90 = 83.96.
    const double cx = 49.05992922699079, cy = 49.74401135952212, rx = 34.90019909874536, ry = 32.41360857436505;
    EXPECT_EQ(bits(move.x), bits(cx + rx));
    EXPECT_EQ(bits(move.y), bits(cy + 0.0));
    const auto second = std::get<Segment::Cubic>(outline[2].value);
    // The path runs from the right through (cx, cy + ry) to the left, so the second curve ends at
    // cx - rx.
    EXPECT_EQ(bits(second.x), bits(cx - rx));
    const auto quarter = std::get<Segment::Cubic>(outline[1].value);
    EXPECT_EQ(bits(quarter.y), bits(cy + ry));
    // The handle factor of n = 1.9324228209909051 at the end of the first quarter.
    const double n = 1.9324228209909051;
    // A quarter curve with handle factor q passes its middle at (4 + 3q) / 8 of each radius, and a
    // superellipse of exponent n crosses its diagonal at 2^(-1/n). Setting them equal gives this
    // formula: about 0.552 for n = 2, the usual circle value, and about 0.530 here. The cap of 1
    // takes hold from n of about 5.2.
    const double q = std::min((std::exp2(-1.0 / n) * 8.0 - 4.0) / 3.0, 1.0);
    EXPECT_EQ(bits(quarter.c1y), bits(cy + ry * q));
    // The upper bound of integer is inclusive: 8 can be drawn.
    EXPECT_EQ(traitsOf("abc").integer("body.pts", 6, 8), 8);
}

TEST(BlobatarSeed, SameFigureAfterNormalisation) {
    const Figure plain = figure("abc");
    for (const char* name :
         {"ABC", "  abc", "abc\t", "\nAbc\r\n", "\u00A0abc\u00A0", "\u2028abc\u2029", "\uFEFFabc", "\u3000abc\u2003"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(figure(name), plain);
    }
    // A precomposed letter and the same letter with a combining mark are canonically equivalent,
    // so both spellings must give one figure.
    EXPECT_EQ(figure("Zo\u00EB"), figure("Zoe\u0308"));
    // U+0085 counts as white space in Unicode, yet it is not trimmed here and so changes the seed.
    EXPECT_NE(seedState("abc\u0085"), seedState("abc"));
}

TEST(BlobatarSeed, EmptyNameFeedsNothingYetDrawsAWholeFace) {
    EXPECT_EQ(seedState(""), 0x6A09E667u);
    EXPECT_EQ(seedState(" \t\n "), 0x6A09E667u);
    const Figure drawn = face("   ");
    EXPECT_FALSE(drawn.body.empty());
    EXPECT_EQ(drawn.eyes.size(), 2u);
    EXPECT_EQ(feed(0x1234u, ""), 0x1234u);
}

TEST(BlobatarChoices, OverridesAreClamped) {
    struct Case {
        double given;
        double expected;
    };
    // Negative numbers and NaN become 0, and 1 or more becomes 0.999999, which keeps a value below
    // 1. NaN needs its own case because it fails every ordered comparison.
    const Case cases[] = {{-3, 0},      {0, 0},        {std::numeric_limits<double>::quiet_NaN(), 0},
                          {0.25, 0.25}, {1, 0.999999}, {7, 0.999999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Traits traits{seedState("abc"), {{"body.r", c.given}}};
        EXPECT_EQ(traits.unit("body.r"), c.expected);
    }
    // 1.0 is clamped to 0.999999, which still falls in the triangle's range.
    Overrides triangle{{"shape", 1.0}};
    EXPECT_EQ(figure("abc", triangle).shape, Shape::triangle);
    // An override for a key no choice reads changes nothing.
    EXPECT_EQ(figure("abc", {{"not.a.key", 0.5}}), figure("abc"));
    // The same key gives the same value every time, and integers stay within their bounds.
    const Traits traits = traitsOf("Ana");
    EXPECT_EQ(traits.unit("eye.gap"), traits.unit("eye.gap"));
    for (const char* key : {"body.pts", "a", "b", "c", "d", "e"}) {
        const int64_t v = traits.integer(key, 6, 8);
        EXPECT_GE(v, 6);
        EXPECT_LE(v, 8);
    }
}

TEST(BlobatarChoices, ShapeBounds) {
    struct Case {
        double u;
        Shape shape;
    };
    // Only the first bound is tried from both sides, with 0.2199 and 0.22. The others are samples
    // from within a range: a hexagon, for example, is already drawn at 0.933.
    const Case cases[] = {{0, Shape::round},      {0.2199, Shape::round}, {0.22, Shape::organic}, {0.5, Shape::boxy},
                          {0.65, Shape::capsule}, {0.75, Shape::nub},     {0.8, Shape::cloud},    {0.9, Shape::droplet},
                          {0.94, Shape::hexagon}, {0.97, Shape::sun},     {0.99, Shape::triangle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        EXPECT_EQ(figure("abc", {{"shape", c.u}}).shape, c.shape);
    }
}

TEST(BlobatarFace, NeverATriangle) {
    EXPECT_EQ(figure("abc", {{"shape", 0.99}}).shape, Shape::triangle);
    EXPECT_EQ(face("abc", {{"shape", 0.99}}).shape, Shape::hexagon);
    // The replacement keeps every other choice: the hexagon is the one of "shape" = 0.933.
    EXPECT_EQ(face("abc", {{"shape", 0.99}, {"poly.round", 0.4}}),
              figure("abc", {{"shape", 0.933}, {"poly.round", 0.4}}));
    // A name that does not draw a triangle gets the same result from both functions.
    EXPECT_EQ(face("abc"), figure("abc"));
}

TEST(BlobatarFace, SegmentCountsOfEveryShape) {
    for (Shape shape : allShapes()) {
        SCOPED_TRACE(std::string(toString(shape)));
        for (double u : {0.0, 0.3, 0.7, 0.999}) {
            Overrides traits{{"body.pts", u}, {"poly.round", u}, {"nub.n", u}, {"cloud.n", u}, {"sun.n", u}};
            // Pick the shape through its bound's lower end.
            double pick = 0;
            // The scan uses another name than the figure below, which works because the override
            // alone picks the shape. A shape whose range held no step of 0.001 would leave pick at
            // 0 and fail the shape check.
            for (double candidate = 0; candidate < 1; candidate += 0.001)
                if (figure("x", {{"shape", candidate}}).shape == shape) {
                    pick = candidate;
                    break;
                }
            traits["shape"] = pick;
            const Figure drawn = figure("Bo Lind", traits);
            ASSERT_EQ(drawn.shape, shape);
            ASSERT_EQ(drawn.eyes.size(), 2u);
            EXPECT_EQ(segmentCount(drawn.eyes[0]), 6u);
            EXPECT_EQ(segmentCount(drawn.eyes[1]), 6u);
            const size_t outline = segmentCount(drawn.body.back());
            // Read with the same seed and overrides as the figure, so the expected count follows
            // the point count: 6 points give 8 segments and 8 points give 10.
            const int64_t points = Traits{seedState("Bo Lind"), traits}.integer("body.pts", 6, 8);
            switch (shape) {
                case Shape::hexagon:
                    EXPECT_EQ(outline, 14u);
                    break;
                case Shape::triangle:
                    EXPECT_EQ(outline, 8u);
                    break;
                case Shape::organic:
                case Shape::cloud:
                    EXPECT_EQ(outline, static_cast<size_t>(points + 2));
                    break;
                case Shape::capsule:
                    EXPECT_EQ(outline, 5u);
                    break;
                default:
                    EXPECT_EQ(outline, 6u);
                    break;
            }
            // Everything before the outline is an extra mark. Where the count depends on a trait,
            // the checks below accept a range.
            const size_t extras = drawn.body.size() - 1;
            switch (shape) {
                case Shape::capsule:
                    EXPECT_EQ(extras, 2u);
                    break;
                case Shape::nub:
                    EXPECT_TRUE(extras == 1 || extras == 2);
                    break;
                case Shape::cloud:
                    EXPECT_TRUE(extras >= 4 && extras <= 6);
                    break;
                case Shape::sun:
                    EXPECT_TRUE(extras >= 6 && extras <= 9);
                    break;
                case Shape::droplet:
                    EXPECT_EQ(extras, 1u);
                    break;
                default:
                    EXPECT_EQ(extras, 0u);
                    break;
            }
        }
    }
}

TEST(BlobatarFace, EyesStayInsideTheBox) {
    for (const char* name : {"Ana", "Bo Lind", "María José", "Person 2", "李小龍", "x", "Them"}) {
        SCOPED_TRACE(name);
        const Figure drawn = face(name);
        EXPECT_NE(drawn.shape, Shape::triangle);
        // Only the end points of the curves are checked, not their handles.
        for (const Mark& eye : drawn.eyes)
            for (const Segment& step : std::get<Mark::Path>(eye.value).segments)
                if (auto* c = std::get_if<Segment::Cubic>(&step.value)) {
                    EXPECT_GT(c->x, 0);
                    EXPECT_LT(c->x, 100);
                    EXPECT_GT(c->y, 0);
                    EXPECT_LT(c->y, 100);
                }
        EXPECT_EQ(face(name), face(name));
    }
}

TEST(BlobatarShapes, NamesRoundTrip) {
    for (Shape shape : allShapes()) EXPECT_EQ(parseShape(toString(shape)), shape);
    // Parsing is case-sensitive, and an unknown name gives no value rather than a default shape.
    EXPECT_EQ(parseShape("Round"), std::nullopt);
    EXPECT_EQ(allShapes().size(), 10u);
}

}  // namespace
}  // namespace corvane
