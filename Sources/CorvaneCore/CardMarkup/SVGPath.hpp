#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct PathPoint {
    double x = 0;
    double y = 0;
    bool operator==(const PathPoint&) const = default;
};

struct PathRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const PathRect&) const = default;
};

// One step of an outline. A move and a line use points[0]; a cubic curve has its two control
// points and then its end point; a close uses none.
struct PathElement {
    enum class Kind { move, line, cubic, close };
    Kind kind = Kind::move;
    std::array<PathPoint, 3> points{};
    bool operator==(const PathElement&) const = default;
};

// An outline of moves, straight lines, cubic curves and closes, which a painter fills or strokes.
struct PathOutline {
    std::vector<PathElement> elements;

    bool empty() const { return elements.empty(); }
    // The box of the drawn outline (curve extremes, not control points); nullopt when empty.
    std::optional<PathRect> bounds() const;
    bool operator==(const PathOutline&) const = default;
};

// A shape given as SVG path data (the `d` attribute), drawn in a square box of side `viewBox`
// and fitted into whatever rectangle the layout gives it. The reader never fails: on anything it
// cannot read it stops and keeps what it built so far. It understands M, L, H, V, C, A and Z in
// both cases; any other command letter ends the outline.
class SVGPath final {
public:
    SVGPath(std::string commands, double viewBox, bool fitsInk)
        : commands_(std::move(commands)), viewBox_(viewBox), fitsInk_(fitsInk) {}

    const std::string& commands() const { return commands_; }
    double viewBox() const { return viewBox_; }
    bool fitsInk() const { return fitsInk_; }

    // The outline scaled by one factor for both axes and centred in `target`: the view box (or,
    // with fitsInk, the ink's own box) fills the target on its limiting axis. A source box without
    // width or height leaves the outline as read. Parsed anew on every call.
    PathOutline path(const PathRect& target) const;
    // The outline in path-data coordinates.
    PathOutline rawPath() const;

private:
    std::string commands_;
    double viewBox_;
    bool fitsInk_;
};

}  // namespace corvane
