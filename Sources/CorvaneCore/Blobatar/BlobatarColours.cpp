/*
 * Chooses a head and an eye colour from a hue and a tone, and converts between OKLCH, linear RGB
 * and hex. palette takes lightness and chroma from a tone band, then lets ensureContrast shift the
 * lightness until the colours stand out. Contrast is measured after resolve has brought a colour
 * into the RGB range, the same step that toHex takes, so the check matches the output up to
 * rounding.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Blobatar/Blobatar.hpp"

namespace corvane::Blobatar {

namespace {

constexpr double halfCircle = 3.14159265358979323846;  // π

struct Lab {
    double L = 0, a = 0, b = 0;
};

Lab toLab(const Oklch& colour) {
    return {colour.l, colour.c * std::cos(colour.h * halfCircle / 180.0),
            colour.c * std::sin(colour.h * halfCircle / 180.0)};
}

// atan2 gives a hue from −180 to 180; it is left unwrapped because toLab only passes it to cosine
// and sine.
Oklch toLch(const Lab& lab) { return {lab.L, std::hypot(lab.a, lab.b), std::atan2(lab.b, lab.a) * 180.0 / halfCircle}; }

// The OKLab matrices as first published, to ten decimal places.
Linear labToLinear(const Lab& lab) {
    const double l_ = lab.L + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
    const double m_ = lab.L - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
    const double s_ = lab.L - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
    const double l = l_ * l_ * l_;
    const double m = m_ * m_ * m_;
    const double s = s_ * s_ * s_;
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

Lab linearToLab(const Linear& c) {
    const double l = 0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b;
    const double m = 0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b;
    const double s = 0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b;
    // cbrt also accepts negative input, where pow with a fractional exponent would give NaN.
    const double l_ = std::cbrt(l);
    const double m_ = std::cbrt(m);
    const double s_ = std::cbrt(s);
    return {0.2104542553 * l_ + 0.7936177850 * m_ - 0.0040720468 * s_,
            1.9779984951 * l_ - 2.4285922050 * m_ + 0.4505937099 * s_,
            0.0259040371 * l_ + 0.7827717662 * m_ - 0.8086757660 * s_};
}

double decoded(uint32_t byte) {
    const double x = static_cast<double>(byte) / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

double encoded(double x) { return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055; }

bool inGamut(const Linear& c) {
    // The small tolerance keeps rounding in the matrices from rejecting colours on the edge, such
    // as white; resolve clamps what is left over.
    auto inside = [](double v) { return v >= -0.0001 && v <= 1.0001; };
    return inside(c.r) && inside(c.g) && inside(c.b);
}

double luminance(const Linear& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// Half up: the floor, one more when the fraction is at least a half.
int roundedHalfUp(double value) {
    const double whole = std::floor(value);
    return static_cast<int>(whole) + (value - whole >= 0.5 ? 1 : 0);
}

}  // namespace

Linear toLinear(const Oklch& colour) { return labToLinear(toLab(colour)); }

// Fits a colour into RGB by lowering its chroma while keeping lightness and hue. Clamping the
// channels alone could shift the hue.
Linear resolve(const Oklch& colour) {
    Linear linear = toLinear(colour);
    if (!inGamut(linear)) {
        double lo = 0;
        double hi = colour.c;
        // lo is 0 or a chroma that passed, hi one that failed. Twelve halvings narrow the gap to
        // 1/4096 of the chroma, about 0.00004 for 0.165.
        for (int i = 0; i < 12; ++i) {
            const double mid = (lo + hi) * 0.5;
            if (inGamut(toLinear({colour.l, mid, colour.h})))
                lo = mid;
            else
                hi = mid;
        }
        linear = toLinear({colour.l, lo, colour.h});
    }
    return {std::clamp(linear.r, 0.0, 1.0), std::clamp(linear.g, 0.0, 1.0), std::clamp(linear.b, 0.0, 1.0)};
}

Oklch fromHex(uint32_t value) {
    const Linear linear{decoded((value >> 16) & 0xFF), decoded((value >> 8) & 0xFF), decoded(value & 0xFF)};
    return toLch(linearToLab(linear));
}

std::string toHex(const Oklch& colour) {
    const Linear c = resolve(colour);
    // Room for the hash sign, six digits and the terminator. It suffices because resolve limits
    // each channel to two hex digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", roundedHalfUp(encoded(c.r) * 255.0),
                  roundedHalfUp(encoded(c.g) * 255.0), roundedHalfUp(encoded(c.b) * 255.0));
    return text;
}

double contrast(const Oklch& first, const Oklch& second) {
    const double y1 = luminance(resolve(first));
    const double y2 = luminance(resolve(second));
    // The 0.05 keeps the divisor above zero; the result runs from 1 for equal luminance to 21 for
    // black on white.
    return (std::max(y1, y2) + 0.05) / (std::min(y1, y2) + 0.05);
}

Oklch ensureContrast(const Oklch& colour, const Oklch& background, double ratio) {
    if (contrast(colour, background) >= ratio) return colour;
    // Tries first to move away from the background's lightness, and towards lighter when the two
    // are equal.
    const double direction = background.l <= colour.l ? 1.0 : -1.0;
    auto walk = [&](double step) -> std::optional<Oklch> {
        double l = colour.l;
        // Sixty steps of 0.02 are enough to cross the whole lightness range from any start.
        for (int i = 0; i < 60; ++i) {
            l = std::clamp(l + step * 0.02, 0.0, 1.0);
            const Oklch candidate{l, colour.c, colour.h};
            if (contrast(candidate, background) >= ratio) return candidate;
            // clamp returns its limits exactly, so the equality test is reliable here.
            if (l == 0.0 || l == 1.0) break;
        }
        return std::nullopt;
    };
    if (auto found = walk(direction)) return *found;
    // The near end may be too close: a colour just lighter than a pale background runs out at
    // white and must go darker.
    if (auto found = walk(-direction)) return *found;
    const Oklch white{1, 0, colour.h};
    const Oklch black{0, 0, colour.h};
    // Returns the better of the two extremes, even if neither reaches the ratio.
    return contrast(white, background) > contrast(black, background) ? white : black;
}

Palette palette(double hue, double tone) {
    struct Band {
        double below, lightness, chroma;
    };
    static constexpr Band bands[] = {{0.2, 0.86, 0.085}, {0.36, 0.9, 0.028}, {0.62, 0.73, 0.135},
                                     {0.8, 0.62, 0.165}, {0.93, 0.87, 0.16}, {1.0, 0.34, 0.035}};
    // Used when the tone lies below no band, that is from 1 upwards; they equal the first band. A
    // tone of 0.5 falls in the third band and gives lightness 0.73.
    double lightness = 0.86;
    double chroma = 0.085;
    for (const Band& band : bands) {
        if (tone < band.below) {
            lightness = band.lightness;
            chroma = band.chroma;
            break;
        }
    }
    Oklch head = ensureContrast({lightness, chroma, hue}, {0.145, 0, 0}, 1.5);
    // Settled between the two head adjustments, so a lightness moved by the second does not change
    // the choice. The eye itself is checked against the final head.
    const bool darkEyes = head.l >= 0.5;
    head = ensureContrast(head, {0.965, 0.01, hue}, 1.25);
    const Oklch eye = ensureContrast(darkEyes ? Oklch{0.17, 0.02, hue} : Oklch{0.97, 0.012, hue}, head, 4.5);
    return {toHex(head), toHex(eye)};
}

// Uses the same seed as the figure but its own keys and no overrides, so pinned shape traits never
// affect the colours.
Palette palette(std::string_view name) {
    const Traits traits{seedState(name), {}};
    return palette(traits.unit("hue") * 360.0, traits.unit("tone"));
}

std::string eyeColour(uint32_t head) {
    const Oklch colour = fromHex(head);
    // Applies the same threshold and base colours as palette, here with the hue measured from the
    // given head.
    const Oklch base = colour.l >= 0.5 ? Oklch{0.17, 0.02, colour.h} : Oklch{0.97, 0.012, colour.h};
    return toHex(ensureContrast(base, colour, 4.5));
}

}  // namespace corvane::Blobatar
