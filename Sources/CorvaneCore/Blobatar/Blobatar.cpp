/*
 * Turns a name into a vector figure. The name is normalised and hashed to a seed, and each choice
 * hashes its own text key on top of that seed, so no choice depends on the order in which others
 * are read. layout picks a shape, builds a general body and adjusts it for the shape, then derives
 * the face area, the extra marks, the outline and the eyes from the adjusted body. Overrides
 * replace the hashed value of a key, and face uses one to redraw triangles. Renaming a key or
 * changing a range alters the figures of existing names.
 */
#include "Blobatar/Blobatar.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

namespace corvane::Blobatar {

namespace {

constexpr double pi = 3.14159265358979323846;

// a + u·(b − a), the difference first; never fused (see the header).
double mix(double a, double b, double u) {
    const double span = b - a;
    return a + u * span;
}

// 2·u − 1 with 2·u as u + u, as the figures are defined.
double signedUnit(double u) { return (u + u) - 1.0; }

uint32_t rotl13(uint32_t value) { return (value << 13) | (value >> 19); }

// Spreads the influence of each bit over the whole word, because unit turns all 32 bits into a
// fraction. Each step can be inverted modulo 2^32, so distinct states stay distinct.
uint32_t finalised(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// U+0009…U+000D, general category Zs, U+2028, U+2029 and U+FEFF; not U+0085.
const icu::UnicodeSet& trimmed() {
    static std::once_flag once;
    static std::unique_ptr<icu::UnicodeSet> set;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::UnicodeSet>(
            icu::UnicodeString(u"[[:Zs:][\\u0009-\\u000D]\\u2028\\u2029\\uFEFF]"), status);
        // If the pattern cannot be built, an empty set stands in and seedState trims nothing.
        if (U_FAILURE(status)) made = std::make_unique<icu::UnicodeSet>();
        // A frozen set can no longer change, so threads may share it for reading.
        made->freeze();
        set = std::move(made);
    });
    return *set;
}

std::string indexed(std::string_view stem, int64_t index) { return std::string(stem) + std::to_string(index); }

// bound is the exclusive upper end of the shape's part of [0, 1); size scales the body radius.
struct ShapeRow {
    Shape shape;
    double bound;
    double size;
};

// The bounds must ascend and end at 1.0, since the first one above the value wins. A shape's share
// is its bound less the one before: boxy gets 0.6 − 0.48 = 0.12 of all names. Moving a bound also
// affects the value pinned in face.
constexpr std::array<ShapeRow, 10> shapeRows{{
    {Shape::round, 0.22, 1.0},
    {Shape::organic, 0.48, 0.98},
    {Shape::boxy, 0.6, 0.86},
    {Shape::capsule, 0.7, 1.02},
    {Shape::nub, 0.79, 0.88},
    {Shape::cloud, 0.86, 0.78},
    {Shape::droplet, 0.915, 0.78},
    {Shape::hexagon, 0.95, 1.05},
    {Shape::sun, 0.98, 0.7},
    {Shape::triangle, 1.0, 1.15},
}};

const ShapeRow& shapeRow(double u) {
    for (const auto& row : shapeRows)
        if (row.bound > u) return row;
    // Reached only for a value of 1 or more, which unit does not return.
    return shapeRows.back();
}

// Builds the body that all shapes start from; patch then replaces what a shape needs different.
// The radii are filled for all shapes, though only spline and faceArea read them.
Body body(const Traits& traits, double sizeFactor) {
    const int64_t points = traits.integer("body.pts", 6, 8);
    Body b;
    b.cx = 50.0 + signedUnit(traits.unit("body.x")) * 1.5;
    b.cy = 50.0 + signedUnit(traits.unit("body.y")) * 1.5;
    // The radius is 31 to 38 before scaling, so a triangle with factor 1.15 gets about 35.7 to
    // 43.7.
    b.rx = mix(31.0, 38.0, traits.unit("body.r")) * sizeFactor;
    b.ry = b.rx * mix(0.92, 1.08, traits.unit("body.ratio"));
    b.n = mix(1.9, 2.5, traits.unit("body.n"));
    b.rot = 0;
    b.sides = 0;
    b.round = 0;
    // Each radius is a factor from 0.84 to 1.16 around the plain ellipse.
    for (int64_t i = 0; i < points; ++i) b.radii.push_back(1.0 + signedUnit(traits.unit(indexed("body.r", i))) * 0.16);
    return b;
}

// Must run before faceArea and decorate, which read the centre and radii changed here.
void patch(Body& b, Shape shape, const Traits& traits) {
    switch (shape) {
        case Shape::boxy:
            // Reads the same key as body but maps it to a higher range, which gives squarer
            // corners. A pinned "body.n" therefore acts on both ranges.
            b.n = mix(3.4, 6.0, traits.unit("body.n"));
            b.rot = mix(-20.0, 20.0, traits.unit("body.rot"));
            break;
        case Shape::capsule:
            // ry ends at no more than 1.08 · 0.68 ≈ 0.73 of rx. The capsule code needs rx − ry to
            // be positive.
            b.ry = b.ry * (0.55 + traits.unit("capsule.squat") * 0.13);
            break;
        case Shape::droplet:
            // Moves the round part down to leave room for the tip above it. An exponent of 2 makes
            // it an ellipse, which the tangent formulas in decorate assume.
            b.cy = b.cy + b.ry * 0.22;
            b.n = 2;
            break;
        case Shape::hexagon:
            b.sides = 6;
            b.rot = mix(-12.0, 12.0, traits.unit("body.rot"));
            // Stays within 0.24 to 0.5, so polygon cuts less than a quarter off each end of an
            // edge and a straight part remains.
            b.round = 0.24 + traits.unit("poly.round") * 0.26;
            break;
        case Shape::triangle:
            b.sides = 3;
            b.rot = mix(-5.0, 5.0, traits.unit("body.rot"));
            b.round = 0.24 + traits.unit("poly.round") * 0.26;
            break;
        default:
            break;
    }
}

Ellipse faceArea(const Body& b, Shape shape) {
    switch (shape) {
        case Shape::organic:
        case Shape::cloud: {
            // A wavy outline comes in as far as its smallest radius, so the face shrinks with it:
            // a smallest radius of 0.84 gives 0.95 · 0.84 ≈ 0.8 of rx and ry. An empty list must
            // be caught first, as it has no minimum to dereference.
            const double smallest = b.radii.empty() ? 1.0 : *std::min_element(b.radii.begin(), b.radii.end());
            const double f = 0.95 * smallest;
            return {b.cx, b.cy, b.rx * f, b.ry * f};
        }
        case Shape::capsule:
            return {b.cx, b.cy, b.rx * 0.94, b.ry * 0.94};
        case Shape::droplet:
            return {b.cx, b.cy + b.ry * 0.05, b.rx * 0.88, b.ry * 0.88};
        case Shape::hexagon:
            return {b.cx, b.cy, b.rx * 0.84, b.ry * 0.84};
        case Shape::triangle:
            // polygon puts a corner at the top, where the triangle is narrow, so the face sits
            // lower and is much smaller than the body.
            return {b.cx, b.cy + b.ry * 0.1, b.rx * 0.54, b.ry * 0.36};
        default:
            return {b.cx, b.cy, b.rx, b.ry};
    }
}

Mark circle(double cx, double cy, double r) { return {Mark::Circle{cx, cy, r}}; }
Mark path(std::vector<Segment> segments) { return {Mark::Path{std::move(segments)}}; }

// The round add-ons and the tip of a shape.
void decorate(const Body& b, Shape shape, const Traits& traits, std::vector<Mark>& rounds, std::vector<Mark>& tip) {
    switch (shape) {
        case Shape::capsule:
            // Each circle's centre lies ry inside an end, so the circles close the open-ended
            // middle drawn by capsuleOutline. With rx 34 and ry 20 the centres are 14 from the
            // middle and the circles reach out to 34.
            rounds.push_back(circle(b.cx - (b.rx - b.ry), b.cy, b.ry));
            rounds.push_back(circle(b.cx + (b.rx - b.ry), b.cy, b.ry));
            break;
        case Shape::nub: {
            const int64_t k = traits.integer("nub.n", 1, 2);
            for (int64_t i = 0; i < k; ++i) {
                const double a = traits.unit(indexed("nub.a", i)) * (2.0 * pi);
                // The centre lies 0.88 rx out and the radius is at least 0.24 rx, so a nub reaches
                // at least 1.12 rx from the body's centre.
                rounds.push_back(circle(b.cx + (std::cos(a) * b.rx) * 0.88, b.cy + (std::sin(a) * b.rx) * 0.88,
                                        b.rx * mix(0.24, 0.40, traits.unit(indexed("nub.r", i)))));
            }
            break;
        }
        case Shape::cloud: {
            const int64_t k = traits.integer("cloud.n", 4, 6);
            for (int64_t i = 0; i < k; ++i) {
                // Spreads the puffs over the upper half, since y grows downwards and sines between
                // π and 2π are negative. With k = 4 the angles are 202.5°, 247.5°, 292.5° and
                // 337.5°.
                const double a = ((static_cast<double>(i) + 0.5) * pi) / static_cast<double>(k) + pi;
                rounds.push_back(circle(b.cx + (std::cos(a) * b.rx) * 0.8, b.cy + (std::sin(a) * b.rx) * 0.5,
                                        b.rx * (0.44 + traits.unit(indexed("cloud.r", i)) * 0.18)));
            }
            break;
        }
        case Shape::sun: {
            const int64_t k = traits.integer("sun.n", 6, 9);
            const double d = b.rx * mix(1.0, 1.08, traits.unit("sun.dist"));
            const double r = b.rx * (0.2 + traits.unit("sun.r") * 0.06);
            const double phase = traits.unit("sun.rot") * (2.0 * pi);
            for (int64_t i = 0; i < k; ++i) {
                // The rays are evenly spaced and share one size and distance; only the common
                // phase turns them.
                const double a = phase + (static_cast<double>(i) * (2.0 * pi)) / static_cast<double>(k);
                rounds.push_back(circle(b.cx + d * std::cos(a), b.cy + d * std::sin(a), r));
            }
            break;
        }
        case Shape::droplet: {
            // The tip lies m · ry above the centre, and its sides are the tangents from there to
            // the ellipse. They touch it ry / m above the centre, at half-width h. For m = 1.5
            // that is 0.67 ry up and 0.75 rx to each side. m must exceed 1 for the root to be real
            // and above zero.
            const double m = std::max(1.4 + traits.unit("droplet.tip") * 0.25, 1.05);
            const double h = b.rx * std::sqrt(1.0 - 1.0 / (m * m));
            const double yT = b.cy - b.ry / m;
            const double yA = b.cy - m * b.ry;
            // The sides stop 86% of the way to the apex, where 14% of the half-width is left, so t
            // and yS must use matching fractions to stay on the tangents. The curve then rounds
            // the point, with the apex as its control point.
            const double t = h * 0.14;
            const double yS = yT + (yA - yT) * 0.86;
            tip.push_back(path({{Segment::Move{b.cx - h, yT}},
                                {Segment::Line{b.cx - t, yS}},
                                {Segment::Quad{b.cx, yA, b.cx + t, yS}},
                                {Segment::Line{b.cx + h, yT}},
                                {Segment::Close{}}}));
            break;
        }
        default:
            break;
    }
}

// Draws only the rectangle between the two end circles that decorate adds; without them the ends
// would be square.
std::vector<Segment> capsuleOutline(const Body& b) {
    return {{Segment::Move{b.cx - (b.rx - b.ry), b.cy - b.ry}},
            {Segment::Horizontal{b.cx + (b.rx - b.ry)}},
            {Segment::Vertical{b.cy + b.ry}},
            {Segment::Horizontal{b.cx - (b.rx - b.ry)}},
            {Segment::Close{}}};
}

// The eyes' choice keys.
constexpr std::string_view eyeRxKey = "eye.rx";
constexpr std::string_view eyeScaleKey = "eye.scale";
constexpr std::string_view eyeStretchKey = "eye.stretch";
constexpr std::string_view eyeRatioKey = "eye.ratio";
constexpr std::string_view eyeGapKey = "eye.gap";
constexpr std::string_view eyeDyKey = "eye.dy";
constexpr std::string_view eyeLeanKey = "eye.lean";
constexpr std::string_view eyeLean2Key = "eye.lean2";
constexpr std::string_view eyeNKey = "eye.n";

// Sizes both eyes from the body radius, then shrinks sizes, spacing and offsets by one common
// factor if the pair would leave the face area. The second eye differs slightly in scale, stretch,
// height and lean.
std::vector<Eye> fitEyes(double rx, const Ellipse& face, const Traits& traits) {
    const double w = rx * (0.075 + traits.unit(eyeRxKey) * 0.03);
    const double s = mix(0.78, 1.24, traits.unit(eyeScaleKey));
    const double L = mix(0.85, 1.18, traits.unit(eyeStretchKey));
    const double R = mix(1.9, 3.2, traits.unit(eyeRatioKey));
    const double G = mix(0.1, 0.24, traits.unit(eyeGapKey));

    // W and H are the half-width and half-height of the larger eye in each direction, so the
    // checks below cover both eyes.
    const double W = w * std::max(s, 1.0);
    const double H = (w * R) * std::max(s * L, 1.0);
    // Half the distance between the eye centres. It keeps each inner edge at least rx · (0.03 + G)
    // from the middle line before scaling.
    const double B = (rx * 0.03 + W) + rx * G;

    const double Mx = face.rx * (signedUnit(traits.unit("gaze.x")) * 0.09);
    const double My = face.ry * (traits.unit("gaze.y") * 0.28 - 0.2);
    const double Dy = face.ry * (signedUnit(traits.unit(eyeDyKey)) * 0.04);

    // The half-diagonal of the larger eye's box bounds the eye at any lean, so the fit need not
    // know the angle.
    const double V = std::hypot(W, H);
    const double X = ((B + std::fabs(Mx)) + V) / face.rx;
    const double Y = (V + (std::fabs(My) + std::fabs(Dy))) / face.ry;
    const double F = std::hypot(X, Y);
    // X and Y measure the farthest reach in units of the face radii. All their terms scale with k,
    // so an F of 1.2 gives k = 0.75 and brings the reach back to 0.9.
    const double k = F > 0.9 ? 0.9 / F : 1.0;

    // Leaning moves the top of an eye sideways by about H · sin(lean), so the angle is limited to
    // what the gap rx · G can take, and to 12° at most. Clamping keeps the quotient in the domain
    // of asin. k would cancel out of the quotient, so the unscaled values serve.
    const double limit = std::min(std::asin(std::clamp((rx * G) / H, 0.0, 1.0)) * 180.0 / pi, 12.0);
    const double lean = limit * signedUnit(traits.unit(eyeLeanKey));

    const double ex = face.cx + Mx * k;
    const double ey = face.cy + My * k;
    const double e = 3.5 + traits.unit(eyeNKey) * 2.5;

    Eye first{ex - B * k, ey, w * k, R * (w * k), e, lean};
    // The second lean adds up to 3.5° either way and is clamped again, because the sum could pass
    // 12°.
    Eye second{B * k + ex,  Dy * k + ey,
               s * (w * k), L * (s * (R * (w * k))),
               e,           std::clamp(lean + signedUnit(traits.unit(eyeLean2Key)) * 3.5, -12.0, 12.0)};
    return {first, second};
}

}  // namespace

std::string_view toString(Shape shape) {
    switch (shape) {
        case Shape::round:
            return "round";
        case Shape::organic:
            return "organic";
        case Shape::boxy:
            return "boxy";
        case Shape::capsule:
            return "capsule";
        case Shape::nub:
            return "nub";
        case Shape::cloud:
            return "cloud";
        case Shape::droplet:
            return "droplet";
        case Shape::hexagon:
            return "hexagon";
        case Shape::sun:
            return "sun";
        case Shape::triangle:
            return "triangle";
    }
    return "round";
}

const std::vector<Shape>& allShapes() {
    static const std::vector<Shape> shapes{Shape::round, Shape::organic, Shape::boxy,    Shape::capsule,
                                           Shape::nub,   Shape::cloud,   Shape::droplet, Shape::hexagon,
                                           Shape::sun,   Shape::triangle};
    return shapes;
}

// Matches exactly, including case. A new shape must appear in both allShapes and toString to be
// found here.
std::optional<Shape> parseShape(std::string_view text) {
    for (Shape shape : allShapes())
        if (toString(shape) == text) return shape;
    return std::nullopt;
}

// Carries the whole state from byte to byte, so feeding "ab" equals feeding "a" and then "b"; unit
// relies on this to continue from the seed.
uint32_t feed(uint32_t state, std::string_view bytes) {
    uint32_t h = state;
    // Without the cast, bytes above 0x7F would be sign-extended where char is signed, and names
    // would hash differently between platforms.
    for (char c : bytes) h = rotl13((h ^ static_cast<uint8_t>(c)) * 0xCC9E2D51u);
    return h;
}

// Gives spellings of a name that differ only in composition, case or outer white space the same
// seed. The order of the steps is part of the result, so changing it can change existing figures.
uint32_t seedState(std::string_view name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    // Composes, for example, e plus a combining accent into one é. If the normaliser fails, the
    // text goes on as it is.
    if (const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status); U_SUCCESS(status) && nfc) {
        icu::UnicodeString composed = nfc->normalize(text, status);
        if (U_SUCCESS(status)) text = composed;
    }
    const icu::UnicodeSet& trim = trimmed();
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && trim.contains(text.char32At(start))) start = text.moveIndex32(start, 1);
    while (end > start) {
        // Steps by code point, so a surrogate pair is never split.
        const int32_t before = text.moveIndex32(end, -1);
        if (!trim.contains(text.char32At(before))) break;
        end = before;
    }
    icu::UnicodeString kept = text.tempSubStringBetween(start, end);
    kept.toLower(icu::Locale::getRoot());
    std::string bytes;
    kept.toUTF8String(bytes);
    // Counts UTF-16 units of the lowered text, not bytes: é counts 1 here but feeds two bytes.
    const auto length = static_cast<uint32_t>(kept.length());
    return feed(length ^ 0x6A09E667u, bytes);
}

double Traits::unit(std::string_view key) const {
    if (auto found = overrides.find(key); found != overrides.end()) {
        const double v = found->second;
        if (std::isnan(v) || v <= 0) return 0;
        // Staying below 1 keeps integer within its upper limit: for 6 to 8, a pinned 1 gives 6 +
        // floor(2.999997) = 8.
        if (v >= 1) return 0.999999;
        return v;
    }
    // The byte 0xFF does not occur in UTF-8, so it marks where the name ends and the key begins.
    const char marker = static_cast<char>(0xFF);
    const uint32_t h = finalised(feed(feed(seed, std::string_view(&marker, 1)), key));
    // Dividing by 2^32 keeps even the largest hash below 1.
    return static_cast<double>(h) / 4294967296.0;
}

// Splits [0, 1) into equal parts, one per integer: for 6 to 8, a unit of 0.5 gives 6 + floor(1.5)
// = 7. upper must not be less than lower.
int64_t Traits::integer(std::string_view key, int64_t lower, int64_t upper) const {
    return lower + static_cast<int64_t>(std::floor(unit(key) * static_cast<double>(upper - lower + 1)));
}

std::vector<Segment> superellipse(double cx, double cy, double rx, double ry, double n, double rot) {
    // Places the control points so that the middle of each quarter curve lies on the true
    // superellipse. An n of 2 gives q ≈ 0.552, the usual value for a circle. The cap at 1 takes
    // effect from n ≈ 5.2, above which the outline no longer changes.
    const double q = std::min((std::exp2(-1.0 / n) * 8.0 - 4.0) / 3.0, 1.0);
    const double theta = rot * pi / 180.0;
    const double cosT = std::cos(theta);
    const double sinT = std::sin(theta);
    // Rotates about the centre; with y downwards, a positive angle turns clockwise.
    auto x = [&](double X, double Y) { return (cx + X * cosT) - Y * sinT; };
    auto y = [&](double X, double Y) { return (cy + X * sinT) + Y * cosT; };
    auto cubic = [&](double ax, double ay, double bx, double by, double px, double py) {
        return Segment{Segment::Cubic{x(ax, ay), y(ax, ay), x(bx, by), y(bx, by), x(px, py), y(px, py)}};
    };
    const double rxq = rx * q;
    const double ryq = ry * q;
    return {{Segment::Move{x(rx, 0), y(rx, 0)}}, cubic(rx, ryq, rxq, ry, 0, ry),   cubic(-rxq, ry, -rx, ryq, -rx, 0),
            cubic(-rx, -ryq, -rxq, -ry, 0, -ry), cubic(rxq, -ry, rx, -ryq, rx, 0), {Segment::Close{}}};
}

// Draws a closed smooth curve through one point per radius, and returns an empty path when there
// are none.
std::vector<Segment> spline(const Body& b) {
    const auto p = static_cast<int64_t>(b.radii.size());
    if (p == 0) return {};
    std::vector<double> px(static_cast<size_t>(p)), py(static_cast<size_t>(p));
    for (int64_t i = 0; i < p; ++i) {
        const double a = b.rot * pi / 180.0 + (static_cast<double>(i) * (2.0 * pi)) / static_cast<double>(p);
        const double r = b.radii[static_cast<size_t>(i)];
        px[static_cast<size_t>(i)] = b.cx + std::cos(a) * (b.rx * r);
        py[static_cast<size_t>(i)] = b.cy + std::sin(a) * (b.ry * r);
    }
    // The remainder of a negative number is negative in C++, so p is added before the second
    // remainder: index −1 becomes p − 1.
    auto at = [&](int64_t i) { return static_cast<size_t>(((i % p) + p) % p); };
    std::vector<Segment> out;
    out.push_back({Segment::Move{px[0], py[0]}});
    for (int64_t i = 0; i < p; ++i) {
        const size_t prev = at(i - 1), cur = at(i), next = at(i + 1), after = at(i + 2);
        // Catmull-Rom tangents as cubic control points: each is a sixth of the distance between a
        // point's two neighbours, so adjoining pieces meet without a kink.
        out.push_back({Segment::Cubic{px[cur] + (px[next] - px[prev]) / 6.0, py[cur] + (py[next] - py[prev]) / 6.0,
                                      px[next] - (px[after] - px[cur]) / 6.0, py[next] - (py[after] - py[cur]) / 6.0,
                                      px[next], py[next]}});
    }
    out.push_back({Segment::Close{}});
    return out;
}

std::vector<Segment> polygon(const Body& b) {
    const int s = b.sides;
    if (s <= 0) return {};
    std::vector<double> vx(static_cast<size_t>(s)), vy(static_cast<size_t>(s));
    for (int i = 0; i < s; ++i) {
        // Subtracting a quarter turn puts the first corner at the top.
        const double a =
            (b.rot * pi / 180.0 - pi / 2.0) + (static_cast<double>(i) * (2.0 * pi)) / static_cast<double>(s);
        vx[static_cast<size_t>(i)] = b.cx + b.rx * std::cos(a);
        vy[static_cast<size_t>(i)] = b.cy + b.ry * std::sin(a);
    }
    // t is the part cut from each end of an edge: a round of 0.4 gives 0.2 and leaves the middle
    // 60% straight. At 0.5 neighbouring curves meet, so the line between them is left out. Zero,
    // negative or NaN values leave sharp corners.
    double t = 0;
    if (b.round > 0 && b.round < 1)
        t = b.round * 0.5;
    else if (b.round >= 1)
        t = 0.5;
    auto at = [&](int i) { return static_cast<size_t>(i % s); };
    std::vector<Segment> out;
    const size_t last = at(s - 1);
    // Starts on the edge before the first corner, exactly where the last pass of the loop ends.
    out.push_back({Segment::Move{vx[0] + (vx[last] - vx[0]) * t, vy[0] + (vy[last] - vy[0]) * t}});
    for (int i = 0; i < s; ++i) {
        const size_t cur = at(i), next = at(i + 1);
        out.push_back(
            {Segment::Quad{vx[cur], vy[cur], vx[cur] + (vx[next] - vx[cur]) * t, vy[cur] + (vy[next] - vy[cur]) * t}});
        if (t < 0.5)
            out.push_back({Segment::Line{vx[next] + (vx[cur] - vx[next]) * t, vy[next] + (vy[cur] - vy[next]) * t}});
    }
    out.push_back({Segment::Close{}});
    return out;
}

Figure layout(const Traits& traits) {
    const ShapeRow& row = shapeRow(traits.unit("shape"));
    const Shape shape = row.shape;
    Body b = body(traits, row.size);
    patch(b, shape, traits);
    const Ellipse face = faceArea(b, shape);

    std::vector<Mark> rounds;
    std::vector<Mark> tip;
    decorate(b, shape, traits, rounds, tip);

    std::vector<Segment> outline;
    switch (shape) {
        case Shape::organic:
        case Shape::cloud:
            outline = spline(b);
            break;
        case Shape::capsule:
            outline = capsuleOutline(b);
            break;
        case Shape::hexagon:
        case Shape::triangle:
            outline = polygon(b);
            break;
        default:
            outline = superellipse(b.cx, b.cy, b.rx, b.ry, b.n, b.rot);
            break;
    }

    Figure figure;
    figure.shape = shape;
    // Extra marks come first and the main outline last; consumers that rely on positions in the
    // list depend on this order.
    figure.body = std::move(rounds);
    for (auto& mark : tip) figure.body.push_back(std::move(mark));
    figure.body.push_back(path(std::move(outline)));
    for (const Eye& eye : fitEyes(b.rx, face, traits))
        figure.eyes.push_back(path(superellipse(eye.cx, eye.cy, eye.rx, eye.ry, eye.n, eye.rot)));
    return figure;
}

Figure figure(std::string_view name, const Overrides& traits) { return layout(Traits{seedState(name), traits}); }

Figure face(std::string_view name, const Overrides& traits) {
    Figure drawn = figure(name, traits);
    if (drawn.shape != Shape::triangle) return drawn;
    Overrides pinned = traits;
    // 0.933 lies between the bounds 0.915 and 0.95 in shapeRows, so it selects the hexagon. The
    // other keys hash independently and keep their values. This also replaces a triangle that the
    // caller pinned.
    pinned["shape"] = 0.933;
    return figure(name, pinned);
}

}  // namespace corvane::Blobatar
