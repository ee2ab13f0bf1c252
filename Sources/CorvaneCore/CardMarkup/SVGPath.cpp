/*
 * Reads SVG path data into an outline of moves, lines, cubic curves and closes, and fits that
 * outline into a target rectangle. SVGPath::path() calls rawPath(), which pulls letters, numbers
 * and arc flags from a Scanner that only moves forward, and tracks the current point that relative
 * coordinates are added to. Arcs are turned into cubics on the way, so later steps know just four
 * kinds of element. Reading ends at the first thing that cannot be read, and the elements gathered
 * before it are kept. path() then scales either from the view box or from the extent that
 * PathOutline::bounds() measures.
 */
#include "CardMarkup/SVGPath.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>

#include "Text/Text.hpp"

namespace corvane {

namespace {

// Expects at least one byte, since U8_NEXT reads before it looks at the length. Ill-formed UTF-8
// comes back negative from the macro and is mapped to U+FFFD, which is neither a letter nor a
// digit.
char32_t firstCodePoint(std::string_view character) {
    int32_t index = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), index, static_cast<int32_t>(character.size()), c);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// Walks the path data one user-perceived character at a time.
class Scanner final {
public:
    explicit Scanner(std::string_view text) : characters_(text::characters(text)) {}

    bool atEnd() const { return index_ >= characters_.size(); }
    // Valid only while atEnd() is false; there is no range check here, so callers test atEnd()
    // first.
    const std::string& peek() const { return characters_[index_]; }
    void advance() { ++index_; }

    static bool isSeparator(std::string_view c) { return c == " " || c == "," || c == "\n" || c == "\t"; }

    void skipSeparators() {
        while (!atEnd() && isSeparator(peek())) advance();
    }

    // Accepts letters of any script. rawPath() then ends on those that are not a single byte, so
    // they never reach its switch.
    bool atLetter() const { return !atEnd() && u_isalpha(static_cast<UChar32>(firstCodePoint(peek()))); }

    // One number: an optional sign, digits with at most one point, and an exponent. Anything the
    // C locale does not read in full (a lone sign or point, digits of another script) is none.
    std::optional<double> number() {
        skipSeparators();
        std::string buffer;
        if (!atEnd() && (peek() == "-" || peek() == "+")) {
            buffer += peek();
            advance();
        }
        bool point = false;
        while (!atEnd()) {
            const std::string& c = peek();
            // A sign is not taken here, so it ends the number: "1-2" gives 1 and then -2.
            if (isNumeric(c)) {
                buffer += c;
                advance();
            } else if (c == ".") {
                // A second point starts the next number, so "1.5.5" reads as 1.5 and then .5.
                if (point) break;
                point = true;
                buffer += c;
                advance();
            } else if (c == "e" || c == "E") {
                buffer += c;
                advance();
                // A sign belongs to the number only directly after the exponent letter, as in
                // "1e-5".
                if (!atEnd() && (peek() == "-" || peek() == "+")) {
                    buffer += peek();
                    advance();
                }
            } else {
                break;
            }
        }
        std::string_view digits = buffer;
        // std::from_chars takes a leading minus but not a plus, so the plus is dropped first.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        if (digits.empty() || digits.front() == '+') return std::nullopt;
        double value = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole buffer must be used up: "1e" parses as 1 with the "e" left over and is
        // refused. Values outside the range of double, such as 1e999, come back as an error. The
        // characters stay consumed even when there is no result.
        if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
        return value;
    }

    // A flag of an arc: exactly one character, 0 or 1.
    std::optional<bool> flag() {
        // Takes a single character and not a number because flags may be written without
        // separators: in "0110" the two flags are 0 and 1, and the following number() reads 10.
        skipSeparators();
        if (atEnd()) return std::nullopt;
        const std::string c = peek();
        if (c != "0" && c != "1") return std::nullopt;
        advance();
        return c == "1";
    }

private:
    // Digits of other scripts count as numeric so that they land in the buffer and make the whole
    // number fail. If they ended the number instead, the ASCII digits before them would be
    // accepted as a value.
    static bool isNumeric(std::string_view c) {
        if (c.size() == 1) return c[0] >= '0' && c[0] <= '9';
        return u_getNumericValue(static_cast<UChar32>(firstCodePoint(c))) != U_NO_NUMERIC_VALUE;
    }

    // Owned strings, so scanning does not depend on the lifetime of the text passed in.
    std::vector<std::string> characters_;
    size_t index_ = 0;
};

PathPoint plus(PathPoint a, PathPoint b) { return {a.x + b.x, a.y + b.y}; }

void lineTo(PathOutline& outline, PathPoint to) { outline.elements.push_back({PathElement::Kind::line, {to}}); }

void cubicTo(PathOutline& outline, PathPoint c1, PathPoint c2, PathPoint to) {
    outline.elements.push_back({PathElement::Kind::cubic, {c1, c2, to}});
}

// The signed angle from u to v; 0 when either has no length.
double angle(PathPoint u, PathPoint v) {
    double lengths = std::hypot(u.x, u.y) * std::hypot(v.x, v.y);
    if (lengths == 0) return 0;
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
    double cosine = std::clamp((u.x * v.x + u.y * v.y) / lengths, -1.0, 1.0);
    double result = std::acos(cosine);
    // The sign of the cross product gives the direction of the turn. Exactly opposite vectors have
    // a cross product of zero and give +pi.
    return u.x * v.y - u.y * v.x < 0 ? -result : result;
}

// An elliptical arc from `from` to `to` as cubic curves of at most a quarter turn each, by the
// end-point to centre conversion of the SVG implementation notes with their radius correction.
// The conversion squares radii and distances, so it runs in units of the largest of them: a
// finite arc of any size (radii of 1e308) then keeps a finite sweep. What still cannot be
// measured (end points already beyond the doubles) is drawn as a straight line.
void appendArc(PathOutline& outline, PathPoint from, double rx, double ry, double rotation, bool largeArc, bool sweep,
               PathPoint to) {
    if (rx == 0 || ry == 0) {
        lineTo(outline, to);
        return;
    }
    if (from == to) return;
    const double phi = rotation * std::numbers::pi / 180;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    // Halved before subtracting, so that two far-apart finite points give a finite distance.
    const double dx = from.x / 2 - to.x / 2;
    const double dy = from.y / 2 - to.y / 2;
    rx = std::abs(rx);
    ry = std::abs(ry);
    // Above zero, because zero radii have already returned, so the divisions below are defined.
    const double unit = std::max({rx, ry, std::abs(dx), std::abs(dy)});
    if (!std::isfinite(unit) || !std::isfinite(cosPhi) || !std::isfinite(sinPhi)) {
        lineTo(outline, to);
        return;
    }
    const double x1 = (cosPhi * dx + sinPhi * dy) / unit;
    const double y1 = (-sinPhi * dx + cosPhi * dy) / unit;
    rx /= unit;
    ry /= unit;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Above 1 the radii are too small to reach both end points and grow by the same ratio. From
    // (0,0) to (4,0) with radius 1, unit is 2, x1 is -1, rx is 0.5 and lambda is 4; rx doubles to
    // 1, which is a radius of 2 after scaling back.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After the radius correction the numerator should be zero but may round to just below it, and
    // the square root would then be NaN.
    double factor = denominator == 0 ? 0 : std::sqrt(std::max(0.0, numerator) / denominator);
    // Two centres fit the same end points and radii, and the sign picks one. From (1,0) to (0,1)
    // with radius 1, factor is 1 when the flags differ, giving centre (0,0); equal flags give -1
    // and centre (1,1).
    if (largeArc == sweep) factor = -factor;
    const double cxPrime = factor * rx * y1 / ry;
    const double cyPrime = -factor * ry * x1 / rx;
    const PathPoint centre{unit * (cosPhi * cxPrime - sinPhi * cyPrime) + (from.x / 2 + to.x / 2),
                           unit * (sinPhi * cxPrime + cosPhi * cyPrime) + (from.y / 2 + to.y / 2)};

    const PathPoint startVector{(x1 - cxPrime) / rx, (y1 - cyPrime) / ry};
    const PathPoint endVector{(-x1 - cxPrime) / rx, (-y1 - cyPrime) / ry};
    const double theta1 = angle({1, 0}, startVector);
    double delta = angle(startVector, endVector);
    // angle() returns the shorter turn, so a full turn is added or taken away when its direction
    // disagrees with the sweep flag: -90 degrees with sweep set becomes 270.
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;

    // A hair below whole quarter turns, so that a half circle is two curves and not three. The
    // number is settled as a double and clamped before it becomes an int.
    const double quarters = std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9);
    if (!std::isfinite(quarters) || !std::isfinite(theta1)) {
        lineTo(outline, to);
        return;
    }
    // The lower limit of 1 keeps the division below defined when delta is so small that quarters
    // rounds to zero.
    const int count = static_cast<int>(std::clamp(quarters, 1.0, 4.0));
    const double step = delta / count;
    // Length of the control arms relative to the tangent, about 0.5523 for a quarter turn. It
    // takes the sign of step, so the arms also point along the direction of travel when the angle
    // decreases.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    rx *= unit;
    ry *= unit;
    auto point = [&](double t) {
        const double ex = rx * std::cos(t);
        const double ey = ry * std::sin(t);
        return PathPoint{centre.x + cosPhi * ex - sinPhi * ey, centre.y + sinPhi * ex + cosPhi * ey};
    };
    auto tangent = [&](double t) {
        const double ex = -rx * std::sin(t);
        const double ey = ry * std::cos(t);
        return PathPoint{cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey};
    };
    PathPoint start = from;
    double theta = theta1;
    for (int i = 0; i < count; ++i) {
        const PathPoint end = point(theta + step);
        const PathPoint t0 = tangent(theta);
        const PathPoint t1 = tangent(theta + step);
        cubicTo(outline, {start.x + k * t0.x, start.y + k * t0.y}, {end.x - k * t1.x, end.y - k * t1.y}, end);
        start = end;
        theta += step;
    }
}

// The extremes of one coordinate of a cubic curve inside (0, 1).
void cubicExtremes(double p0, double p1, double p2, double p3, std::vector<double>& ts) {
    // Coefficients of a third of the curve's derivative, a*t*t + b*t + c, whose roots are the
    // extremes. For 0, 1, 1, 0 they are 0, -2 and 1, so t is 0.5 and the curve peaks at 0.75, not
    // at the control value 1.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    auto keep = [&ts](double t) {
        if (t > 0 && t < 1) ts.push_back(t);
    };
    // With a practically zero the equation is linear and the quadratic formula would divide by
    // almost nothing. If b vanishes too, the coordinate has no turning point to record.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12) keep(-c / b);
        return;
    }
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return;
    const double root = std::sqrt(discriminant);
    keep((-b + root) / (2 * a));
    keep((-b - root) / (2 * a));
}

double cubicAt(double p0, double p1, double p2, double p3, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

}  // namespace

// Measures the curves themselves and not their control points, which may lie well outside the ink.
// There is no result without elements.
std::optional<PathRect> PathOutline::bounds() const {
    if (elements.empty()) return std::nullopt;
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    auto include = [&](PathPoint p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    };
    PathPoint current{0, 0};
    PathPoint subpathStart{0, 0};
    for (const PathElement& element : elements) {
        switch (element.kind) {
            case PathElement::Kind::move:
                current = subpathStart = element.points[0];
                include(current);
                break;
            case PathElement::Kind::line:
                current = element.points[0];
                include(current);
                break;
            case PathElement::Kind::cubic: {
                const auto& [c1, c2, end] = element.points;
                // The start is included again because after a close the curve begins at the
                // subpath's start.
                include(current);
                include(end);
                std::vector<double> ts;
                cubicExtremes(current.x, c1.x, c2.x, end.x, ts);
                cubicExtremes(current.y, c1.y, c2.y, end.y, ts);
                // The list mixes extremes of x and y. Evaluating both coordinates at each t is
                // harmless, since every such point lies on the curve.
                for (double t : ts)
                    include({cubicAt(current.x, c1.x, c2.x, end.x, t), cubicAt(current.y, c1.y, c2.y, end.y, t)});
                current = end;
                break;
            }
            case PathElement::Kind::close:
                current = subpathStart;
                break;
        }
    }
    return PathRect{left, top, right - left, bottom - top};
}

// Coordinates are those of the path data, without scaling. Each failed read returns the outline so
// far, and a command adds its element only after all its arguments were read.
PathOutline SVGPath::rawPath() const {
    PathOutline outline;
    Scanner scanner(commands_);
    std::string command = "M";
    PathPoint current{0, 0};
    PathPoint subpathStart{0, 0};
    auto pair = [&](bool relative) -> std::optional<PathPoint> {
        auto x = scanner.number();
        if (!x) return std::nullopt;
        auto y = scanner.number();
        if (!y) return std::nullopt;
        // Every pair of one command is offset from the same point, because current changes only
        // after the command is complete: at (10,10), "c 1 0 2 0 3 0" gives (11,10), (12,10) and
        // (13,10).
        PathPoint p{*x, *y};
        return relative ? plus(p, current) : p;
    };

    while (true) {
        scanner.skipSeparators();
        if (scanner.atEnd()) break;
        if (scanner.atLetter()) {
            command = scanner.peek();
            scanner.advance();
        } else if (command == "z" || command == "Z") {
            // A close consumes no input, so repeating it for a number would append closes without
            // end.
            break;  // numbers or stray input after a close
        } else if (command == "M") {
            // Further pairs after a move are lines: "M 0 0 10 0" is a move to (0,0) and a line to
            // (10,0). Other commands simply repeat with the next arguments.
            command = "L";
        } else if (command == "m") {
            command = "l";
        }
        if (command.size() != 1) break;
        const char letter = command[0];
        const bool relative = letter >= 'a' && letter <= 'z';
        // Setting this bit folds ASCII capitals to lower case, so both forms share a branch;
        // relative has already kept the difference.
        switch (letter | 0x20) {
            case 'm': {
                auto p = pair(relative);
                if (!p) return outline;
                outline.elements.push_back({PathElement::Kind::move, {*p}});
                current = subpathStart = *p;
                break;
            }
            case 'l': {
                auto p = pair(relative);
                if (!p) return outline;
                lineTo(outline, *p);
                current = *p;
                break;
            }
            case 'h': {
                auto x = scanner.number();
                if (!x) return outline;
                PathPoint p{relative ? *x + current.x : *x, current.y};
                lineTo(outline, p);
                current = p;
                break;
            }
            case 'v': {
                auto y = scanner.number();
                if (!y) return outline;
                PathPoint p{current.x, relative ? *y + current.y : *y};
                lineTo(outline, p);
                current = p;
                break;
            }
            case 'c': {
                auto c1 = pair(relative);
                if (!c1) return outline;
                auto c2 = pair(relative);
                if (!c2) return outline;
                auto end = pair(relative);
                if (!end) return outline;
                cubicTo(outline, *c1, *c2, *end);
                current = *end;
                break;
            }
            case 'a': {
                auto rx = scanner.number();
                if (!rx) return outline;
                auto ry = scanner.number();
                if (!ry) return outline;
                auto rotation = scanner.number();
                if (!rotation) return outline;
                auto largeArc = scanner.flag();
                if (!largeArc) return outline;
                auto sweep = scanner.flag();
                if (!sweep) return outline;
                auto end = pair(relative);
                if (!end) return outline;
                appendArc(outline, current, *rx, *ry, *rotation, *largeArc, *sweep, *end);
                // Continues from the end point as read, not from the computed end of the last
                // curve, so rounding does not build up over a chain of arcs.
                current = *end;
                break;
            }
            case 'z':
                outline.elements.push_back({PathElement::Kind::close, {}});
                current = subpathStart;
                break;
            default:
                return outline;  // S, Q, T and anything else are not read
        }
    }
    return outline;
}

// One scale for both axes keeps the proportions, and the source is centred in the target. A view
// box of 10 in a target of 100 by 50 at the origin gets scale 5, dx 25 and dy 0, so (10,10) lands
// on (75,50).
PathOutline SVGPath::path(const PathRect& target) const {
    PathOutline outline = rawPath();
    PathRect source{0, 0, viewBox_, viewBox_};
    // Emptiness is tested first because bounds() has no value to dereference without elements.
    if (fitsInk_ && !outline.empty()) source = *outline.bounds();
    // Guards the divisions below. Written as a negated comparison so that NaN is caught too, as is
    // the negative infinite size that bounds() gives for an outline of closes alone. The outline
    // is then returned unscaled.
    if (!(source.width > 0) || !(source.height > 0)) return outline;
    const double scale = std::min(target.width / source.width, target.height / source.height);
    const double dx = target.x + target.width / 2 - scale * (source.x + source.width / 2);
    const double dy = target.y + target.height / 2 - scale * (source.y + source.height / 2);
    for (PathElement& element : outline.elements) {
        // Number of points this kind uses; the remaining slots are left untouched.
        const size_t used = element.kind == PathElement::Kind::cubic   ? 3
                            : element.kind == PathElement::Kind::close ? 0
                                                                       : 1;
        for (size_t i = 0; i < used; ++i)
            element.points[i] = {scale * element.points[i].x + dx, scale * element.points[i].y + dy};
    }
    return outline;
}

}  // namespace corvane
