#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace corvane {

// The mascot's moods, told only by its eyes (and a sweat drop for `stressed`). The text of each is
// its name, exactly.
enum class MascotExpression {
    neutral,
    attentive,
    surprised,
    excited,
    happy,
    laughing,
    angry,
    confused,
    curious,
    proud,
    unimpressed,
    sleepy,
    scared,
    stressed,
};

std::span<const MascotExpression> allMascotExpressions();
std::string_view toString(MascotExpression expression);
std::optional<MascotExpression> parseMascotExpression(std::string_view text);

// How often the mascot blinks: never, slowly at rest, quickly while it works.
enum class MascotMotion { still, breathing, working };

// The mascot is drawn in design units (x to the right, y down, origin near the middle of the body);
// every shape maps them into its drawing rectangle with the same fit, so the shapes stay in register.
struct MascotBody {
    // The 64 anchors of the outline, P1 … P64 in this order.
    static const std::array<QPointF, 64>& anchors();
    // The closed outline in design units: one cubic segment from each anchor to the next.
    static QPainterPath outline();
    // The extent of the outline curve itself (not of its control points), computed once.
    static const QRectF& bounds();
    // Uniform scale by the tighter side, the centre of `bounds` on the centre of `rect`.
    static QTransform fitTransform(const QRectF& rect);
    static QPainterPath path(const QRectF& rect);
};

struct MascotEyes {
    MascotExpression expression = MascotExpression::attentive;
    double lid = 1;  // eye opening, 1 = open; never drawn below 0.0001
    QPointF gaze;    // offset of both eyes in design units

    // Both eyes in one path, the left eye first.
    QPainterPath path(const QRectF& rect) const;
    // Where the thinking mascot looks at a phase of its cycle (0 … 1), in design units.
    static QPointF glance(double phase);
};

struct MascotSweat {
    bool outline = false;

    // The drop in design units, built once.
    static const QPainterPath& drop();
    // The drop, or its stroked outline as a path to fill, fitted into `rect`.
    QPainterPath path(const QRectF& rect) const;
};

struct MascotFillLevel {
    double level = 0;

    // The lower `level` (clamped to 0 … 1) of `rect`.
    QPainterPath path(const QRectF& rect) const;
};

}  // namespace corvane
