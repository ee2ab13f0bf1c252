/*
 * Builds the mascot's body, eyes, sweat drop and fill level as painter paths. Body, eyes and drop
 * are laid out in one shared design space and reach the caller's rectangle through
 * MascotBody::fitTransform(), so they stay aligned at every size. That transform rests on the
 * body's exact bounds, which come from the spline through the 64 anchors; anchors and bounds are
 * computed on first use and kept. The fill level alone is computed directly in the rectangle.
 */
#include "IslandKit/Mascot/MascotShapes.hpp"

#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace corvane {

namespace {

// This list, the names and the eye table below must keep the order of the enum: toString() and
// MascotEyes::path() index by the enum value, and parsing carries an index from the names to this
// list.
constexpr std::array<MascotExpression, 14> kExpressions{
    MascotExpression::neutral, MascotExpression::attentive, MascotExpression::surprised,   MascotExpression::excited,
    MascotExpression::happy,   MascotExpression::laughing,  MascotExpression::angry,       MascotExpression::confused,
    MascotExpression::curious, MascotExpression::proud,     MascotExpression::unimpressed, MascotExpression::sleepy,
    MascotExpression::scared,  MascotExpression::stressed,
};

constexpr std::array<std::string_view, 14> kExpressionNames{
    "neutral",  "attentive", "surprised", "excited",     "happy",  "laughing", "angry",
    "confused", "curious",   "proud",     "unimpressed", "sleepy", "scared",   "stressed",
};

// The body is the outer boundary of five overlapping circles; its anchors lie on those circles,
// spaced evenly between the first and the last angle of each and kept at full precision (the box
// of the curve then lies within 0.005 of the designed one).
struct Lobe {
    // Angles run clockwise on screen, since y grows downwards.
    double cx, cy, radius, firstDegrees, lastDegrees;
    std::vector<int> anchors;  // 1-based anchor numbers, in order along the outline
};

std::vector<int> range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

// The five lobes hold 13, 10, 15, 14 and 12 anchors, so each of the 64 slots is filled exactly
// once. The first lobe spans the wrap of the numbering, hence 62, 63, 64, 1 to 10.
std::array<QPointF, 64> buildAnchors() {
    std::vector<int> right{62, 63, 64};
    for (int i = 1; i <= 10; ++i) right.push_back(i);
    const std::array<Lobe, 5> lobes{{
        {46.063, 20.276, 49.862, -46.13, 89.12, right},
        {2.182, 30.240, 59.842, 49.97, 125.33, range(11, 20)},
        {-43.692, 20.273, 53.855, 85.17, 233.10, range(21, 35)},
        {-23.745, -29.583, 47.874, 179.79, 309.60, range(36, 49)},
        {30.098, -23.598, 43.889, 247.04, 362.02, range(50, 61)},
    }};
    std::array<QPointF, 64> points{};
    for (const Lobe& lobe : lobes) {
        const auto count = lobe.anchors.size();
        for (std::size_t k = 0; k < count; ++k) {
            // Both end angles are included, so a lobe needs at least two anchors. The first one
            // steps by 135.25 / 12, about 11.27°.
            const double degrees =
                lobe.firstDegrees + (lobe.lastDegrees - lobe.firstDegrees) * double(k) / double(count - 1);
            const double radians = degrees * std::numbers::pi / 180.0;
            points[lobe.anchors[k] - 1] =
                QPointF(lobe.cx + lobe.radius * std::cos(radians), lobe.cy + lobe.radius * std::sin(radians));
        }
    }
    return points;
}

struct Segment {
    QPointF p0, c1, c2, p1;
};

// The closed Catmull-Rom spline through the anchors as cubic segments, starting at P64.
std::vector<Segment> outlineSegments() {
    const auto& p = MascotBody::anchors();
    // Wraps indices at both ends: −2 becomes 62, which the first segment needs for its tangent.
    auto at = [&](int i) { return p[std::size_t(((i % 64) + 64) % 64)]; };
    std::vector<Segment> segments;
    segments.reserve(64);
    // Index 63 is P64; the segment to P(i) runs from P(i−1).
    for (int i = 0; i < 64; ++i) {
        const QPointF from = at(i - 1), to = at(i);
        // The tangent at an anchor is half the chord between its neighbours, and a Bézier control
        // point lies a third of the tangent away, hence the 6. Adjoining segments share that
        // tangent, so the outline has no corners.
        segments.push_back({from, from + (to - at(i - 2)) / 6.0, to - (at(i + 1) - from) / 6.0, to});
    }
    return segments;
}

double cubicAt(double a, double b, double c, double d, double t) {
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// The parameters in (0, 1) where one coordinate of a cubic has a turning point.
std::vector<double> turningPoints(double a, double b, double c, double d) {
    // Derivative / 3 = qa t² + qb t + qc.
    const double qa = -a + 3 * b - 3 * c + d, qb = 2 * (a - 2 * b + c), qc = b - a;
    std::vector<double> ts;
    // With almost no quadratic term the formula below would divide by about zero, so the linear
    // equation is solved instead. For 0, 1, 1, 0 this gives t = 0.5.
    if (std::abs(qa) < 1e-12) {
        if (std::abs(qb) > 1e-12) ts.push_back(-qc / qb);
    } else {
        const double disc = qb * qb - 4 * qa * qc;
        // A negative discriminant means the coordinate has no turning point; the ends alone then
        // bound it.
        if (disc >= 0) {
            const double root = std::sqrt(disc);
            ts.push_back((-qb + root) / (2 * qa));
            ts.push_back((-qb - root) / (2 * qa));
        }
    }
    std::erase_if(ts, [](double t) { return t <= 0 || t >= 1; });
    return ts;
}

// The box of the curve itself, not of its control points, which may lie outside it. Extremes can
// occur only at segment ends or turning points, so those are the points taken.
QRectF curveBounds() {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    auto take = [&](double x, double y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    };
    for (const Segment& s : outlineSegments()) {
        take(s.p0.x(), s.p0.y());
        take(s.p1.x(), s.p1.y());
        for (double t : turningPoints(s.p0.x(), s.c1.x(), s.c2.x(), s.p1.x()))
            take(cubicAt(s.p0.x(), s.c1.x(), s.c2.x(), s.p1.x(), t),
                 cubicAt(s.p0.y(), s.c1.y(), s.c2.y(), s.p1.y(), t));
        for (double t : turningPoints(s.p0.y(), s.c1.y(), s.c2.y(), s.p1.y()))
            take(cubicAt(s.p0.x(), s.c1.x(), s.c2.x(), s.p1.x(), t),
                 cubicAt(s.p0.y(), s.c1.y(), s.c2.y(), s.p1.y(), t));
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

// One eye: a capsule of w × h and the matrix that tilts it and puts it in place.
struct Eye {
    // The capsule is centred on its own origin; a to d tilt and scale it, tx and ty move it into
    // design space.
    double w, h, a, b, c, d, tx, ty;
};

struct EyePair {
    Eye left, right;
};

// One row per expression, in enum order. The last two rows are equal, so those expressions have
// the same eyes.
constexpr std::array<EyePair, 14> kEyes{{
    {{18.6, 41.2, 0.88, -0.31, 0.42, 0.85, 14.25, -28.65}, {18.6, 41.2, 0.65, -0.05, 0.42, 0.85, 50.41, -39.65}},
    {{21, 44, 0.98, -0.1, 0.1, 0.99, -13.75, -0.33}, {21, 44, 0.91, -0.08, 0.1, 0.99, 33.42, -4.79}},
    {{45, 47, 0.95, 0.03, -0.03, 0.95, -30.5, 1.78}, {45, 47, 0.94, 0.02, -0.03, 0.95, 31.52, 3.36}},
    {{40, 56, 0.97, -0.06, 0.13, 0.95, -18.87, 27.01}, {40, 56, 0.87, 0.06, -0.19, 0.95, 44.38, 29.49}},
    {{27, 17, 0.96, 0.16, -0.19, 0.98, -17.11, -11.86}, {27, 17, 0.88, -0.22, 0.27, 0.96, 29.96, -12.68}},
    {{34, 13, 0.92, 0.28, -0.33, 0.94, -17.91, -17.72}, {34, 13, 0.86, -0.26, 0.32, 0.94, 32.66, -15.87}},
    {{34, 15, 0.85, 0.46, -0.47, 0.88, -17.48, -9.47}, {34, 15, 0.8, -0.47, 0.48, 0.87, 28.61, -9.52}},
    {{20, 44, 0.86, -0.23, 0.15, 0.97, -35.65, -6.07}, {28, 17, 0.93, 0.36, -0.36, 0.93, 10.35, -0.81}},
    {{24, 46, 0.93, -0.34, 0.36, 0.91, -12.07, 19.79}, {20, 38, 0.8, -0.42, 0.34, 0.9, 39.32, 7.2}},
    {{30, 15, 0.95, 0.2, -0.27, 0.93, -15.34, -25.5}, {30, 15, 0.86, -0.21, 0.32, 0.93, 32.93, -24.57}},
    {{30, 12, 0.75, 0, -0.01, 0.41, -58.45, 1.04}, {30, 12, 0.99, 0, -0.01, 0.41, -11.92, 1.39}},
    {{20, 42, 0.99, -0.02, 0.06, 0.45, -13.65, 13.71}, {20, 42, 0.91, -0.05, 0.06, 0.45, 39.63, 9.84}},
    {{40, 60, 0.91, 0.16, 0, 0.93, -40.9, 33.11}, {40, 60, 0.96, -0.1, 0, 0.93, 25.18, 31.07}},
    {{40, 60, 0.91, 0.16, 0, 0.93, -40.9, 33.11}, {40, 60, 0.96, -0.1, 0, 0.93, 25.18, 31.07}},
}};

QPainterPath eyePath(const Eye& eye, double lid, QPointF gaze, const QTransform& fit) {
    QPainterPath capsule;
    // Half the shorter side makes the ends full semicircles whether the eye is tall or wide.
    const double radius = std::min(eye.w, eye.h) / 2;
    capsule.addRoundedRect(QRectF(-eye.w / 2, -eye.h / 2, eye.w, eye.h), radius, radius);
    // The lid scales before the tilt, so an eye closes along its own height: at 0.23 a capsule 44
    // high becomes 10.12. The floor keeps a zero or negative lid from flattening the shape
    // entirely or flipping it.
    QTransform place =
        QTransform::fromScale(1, std::max(lid, 0.0001)) * QTransform(eye.a, eye.b, eye.c, eye.d, eye.tx, eye.ty);
    // Applied after the tilt and before the fit: both eyes move by the same design-space offset,
    // which scales with the mascot.
    if (gaze != QPointF()) place *= QTransform::fromTranslate(gaze.x(), gaze.y());
    return (place * fit).map(capsule);
}

struct GlanceStop {
    double phase;
    QPointF gaze;
};

// Pairs of stops with equal gaze are pauses. Phases must ascend, and both ends look straight ahead
// so that a repeated cycle has no jump.
constexpr std::array<GlanceStop, 8> kGlance{{
    {0, {0, 0}},
    {0.12, {0, 0}},
    {0.24, {-13, -3}},
    {0.44, {-13, -3}},
    {0.58, {13, -2}},
    {0.78, {13, -2}},
    {0.9, {0, 0}},
    {1, {0, 0}},
}};

}  // namespace

std::span<const MascotExpression> allMascotExpressions() { return kExpressions; }

std::string_view toString(MascotExpression expression) { return kExpressionNames[std::size_t(expression)]; }

// The match is exact, so "Happy" or an empty text gives nullopt.
std::optional<MascotExpression> parseMascotExpression(std::string_view text) {
    for (std::size_t i = 0; i < kExpressionNames.size(); ++i)
        if (kExpressionNames[i] == text) return kExpressions[i];
    return std::nullopt;
}

const std::array<QPointF, 64>& MascotBody::anchors() {
    static const std::array<QPointF, 64> points = buildAnchors();
    return points;
}

QPainterPath MascotBody::outline() {
    QPainterPath path;
    // Index 63 is P64, where the first segment begins; each segment then continues from the
    // previous end.
    path.moveTo(anchors()[63]);
    for (const Segment& s : outlineSegments()) path.cubicTo(s.c1, s.c2, s.p1);
    path.closeSubpath();
    return path;
}

const QRectF& MascotBody::bounds() {
    static const QRectF box = curveBounds();
    return box;
}

QTransform MascotBody::fitTransform(const QRectF& rect) {
    const QRectF& b = bounds();
    // The smaller ratio makes the whole body fit without distortion. A rectangle with a negative
    // side gives scale 0, which collapses everything to its centre.
    const double s = std::max(0.0, std::min(rect.height() / b.height(), rect.width() / b.width()));
    const QPointF centre = b.center();
    return QTransform(s, 0, 0, s, rect.center().x() - s * centre.x(), rect.center().y() - s * centre.y());
}

QPainterPath MascotBody::path(const QRectF& rect) { return fitTransform(rect).map(outline()); }

QPainterPath MascotEyes::path(const QRectF& rect) const {
    const EyePair& pair = kEyes[std::size_t(expression)];
    // The body's fit is used rather than one from the eyes' own box, or the eyes would be blown up
    // to fill the rectangle.
    const QTransform fit = MascotBody::fitTransform(rect);
    QPainterPath both = eyePath(pair.left, lid, gaze, fit);
    both.addPath(eyePath(pair.right, lid, gaze, fit));
    return both;
}

QPointF MascotEyes::glance(double phase) {
    if (phase > 1) return {0, 0};
    std::size_t end = 1;
    while (end < kGlance.size() - 1 && kGlance[end].phase < phase) ++end;
    const GlanceStop& from = kGlance[end - 1];
    const GlanceStop& to = kGlance[end];
    // Phase 0.18 lies halfway between 0.12 and 0.24, so e and the eased s are both 0.5 and the
    // gaze is (−6.5, −1.5). The clamp makes a negative phase look straight ahead.
    const double e = std::clamp((phase - from.phase) / std::max(to.phase - from.phase, 0.0001), 0.0, 1.0);
    const double s = e * e * (3 - 2 * e);
    return from.gaze + (to.gaze - from.gaze) * s;
}

const QPainterPath& MascotSweat::drop() {
    static const QPainterPath shape = [] {
        QPainterPath p;
        // The tip is at the top. The curve ends at (86, −39), exactly where the half circle of
        // radius 16 begins, so the arc adds no connecting line.
        p.moveTo(70, -72);
        p.cubicTo(70, -72, 86, -48, 86, -39);
        // Qt counts angles anticlockwise on screen; this arc goes right, down and left.
        p.arcTo(QRectF(54, -55, 32, 32), 0, -180);
        p.cubicTo(54, -48, 70, -72, 70, -72);
        p.closeSubpath();
        return p;
    }();
    return shape;
}

QPainterPath MascotSweat::path(const QRectF& rect) const {
    QPainterPath shape = drop();
    if (outline) {
        // Stroked before the fit, so the width of 3 is in design units and scales with the mascot.
        // The result is the stroke's own area, to be filled like the solid drop.
        QPainterPathStroker stroker;
        stroker.setWidth(3);
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setMiterLimit(10);
        shape = stroker.createStroke(shape);
    }
    return MascotBody::fitTransform(rect).map(shape);
}

QPainterPath MascotFillLevel::path(const QRectF& rect) const {
    // Rises from the bottom edge: level 0.25 in a rectangle 40 high gives a strip 10 high. Levels
    // outside 0 to 1 count as empty or full.
    const double f = std::clamp(level, 0.0, 1.0);
    QPainterPath p;
    p.addRect(QRectF(rect.left(), rect.bottom() - f * rect.height(), rect.width(), f * rect.height()));
    return p;
}

}  // namespace corvane
