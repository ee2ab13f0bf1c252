#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The procedural avatar of a name: a small vector figure (a body silhouette and two eyes) in a
// 100 × 100 box with y growing downwards, and its colours. Every choice is a keyed hash of the
// name, so the same name draws the same face on every run and every machine. All arithmetic is
// IEEE-754 double precision in the order written, without fused multiply-add (this library is
// compiled with -ffp-contract=off). Pure; callable from any thread.
namespace corvane::Blobatar {

enum class Shape { round, organic, boxy, capsule, nub, cloud, droplet, hexagon, sun, triangle };

std::string_view toString(Shape shape);
std::optional<Shape> parseShape(std::string_view text);
// The ten shapes in their order.
const std::vector<Shape>& allShapes();

// One step of a path, in box units.
struct Segment {
    struct Move {
        double x = 0, y = 0;
        bool operator==(const Move&) const = default;
    };
    struct Line {
        double x = 0, y = 0;
        bool operator==(const Line&) const = default;
    };
    struct Horizontal {
        double x = 0;
        bool operator==(const Horizontal&) const = default;
    };
    struct Vertical {
        double y = 0;
        bool operator==(const Vertical&) const = default;
    };
    struct Quad {
        double cx = 0, cy = 0, x = 0, y = 0;
        bool operator==(const Quad&) const = default;
    };
    struct Cubic {
        double c1x = 0, c1y = 0, c2x = 0, c2y = 0, x = 0, y = 0;
        bool operator==(const Cubic&) const = default;
    };
    struct Close {
        bool operator==(const Close&) const = default;
    };
    std::variant<Move, Line, Horizontal, Vertical, Quad, Cubic, Close> value;

    bool operator==(const Segment&) const = default;
};

// One filled element: a path or a circle.
struct Mark {
    struct Path {
        std::vector<Segment> segments;
        bool operator==(const Path&) const = default;
    };
    struct Circle {
        double cx = 0, cy = 0, r = 0;
        bool operator==(const Circle&) const = default;
    };
    std::variant<Path, Circle> value;

    bool operator==(const Mark&) const = default;
};

struct Figure {
    Shape shape = Shape::round;
    std::vector<Mark> body;  // the silhouette, in the head colour
    std::vector<Mark> eyes;  // in the eye colour, first (left) eye first
    bool operator==(const Figure&) const = default;
};

// The working record of a body while a figure is built.
struct Body {
    double cx = 0, cy = 0, rx = 0, ry = 0, n = 2, rot = 0;
    std::vector<double> radii;
    int sides = 0;
    double round = 0;
    bool operator==(const Body&) const = default;
};

struct Eye {
    double cx = 0, cy = 0, rx = 0, ry = 0, n = 2, rot = 0;
    bool operator==(const Eye&) const = default;
};

// The face area in which the eyes are placed.
struct Ellipse {
    double cx = 0, cy = 0, rx = 0, ry = 0;
    bool operator==(const Ellipse&) const = default;
};

using Overrides = std::map<std::string, double, std::less<>>;

// The source of every choice: the name's seed state and the caller's pinned choices.
struct Traits {
    uint32_t seed = 0;
    Overrides overrides;

    // A value in [0, 1) for a key; an override is clamped into that range (not a number is 0).
    double unit(std::string_view key) const;
    // An integer in [lower, upper] for a key.
    int64_t integer(std::string_view key, int64_t lower, int64_t upper) const;
};

// The figure every view draws: `figure`, except that a triangle is drawn as a hexagon with every
// other choice kept.
Figure face(std::string_view name, const Overrides& traits = {});
// The figure of a name, triangles included.
Figure figure(std::string_view name, const Overrides& traits = {});

uint32_t seedState(std::string_view name);
uint32_t feed(uint32_t state, std::string_view bytes);

Figure layout(const Traits& traits);
std::vector<Segment> spline(const Body& body);
std::vector<Segment> polygon(const Body& body);
// The superellipse outline of a body or an eye: move, four cubics, close.
std::vector<Segment> superellipse(double cx, double cy, double rx, double ry, double n, double rot);

// --- Colours -----------------------------------------------------------------------------------

struct Palette {
    std::string head;  // "#rrggbb", lower-case
    std::string eye;
    bool operator==(const Palette&) const = default;
};

struct Oklch {
    double l = 0, c = 0, h = 0;
    bool operator==(const Oklch&) const = default;
};

struct Linear {
    double r = 0, g = 0, b = 0;
    bool operator==(const Linear&) const = default;
};

Palette palette(std::string_view name);
Palette palette(double hue, double tone);
std::string eyeColour(uint32_t head);
Oklch fromHex(uint32_t value);
std::string toHex(const Oklch& colour);
Linear toLinear(const Oklch& colour);
Linear resolve(const Oklch& colour);
double contrast(const Oklch& first, const Oklch& second);
Oklch ensureContrast(const Oklch& colour, const Oklch& background, double ratio);

}  // namespace corvane::Blobatar
