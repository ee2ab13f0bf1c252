/*
 * Keeps colours that differ by scheme as dark and light pairs, built on first use, and picks one
 * of the two at every call. The overloads for a widget ask colorScheme, which reads a property on
 * the top-level window before it falls back to that window's palette. Nothing is remembered per
 * widget, so a new pin takes effect the next time a view asks for its colours. Fonts go another
 * way: scaledFont and scaledMonospacedFont multiply by one shared factor, which font() leaves out.
 */
#include "IslandKit/Theme/Theme.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace corvane::Theme {

namespace {

// The dynamic property that carries a window's pinned scheme.
constexpr const char* kSchemeProperty = "corvaneColorScheme";

struct Adaptive {
    QColor dark;
    QColor light;

    QColor in(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark : light; }
};

// Opaque colours only; a translucent token calls fromRgbF itself with a fourth value.
QColor rgb(float red, float green, float blue) { return QColor::fromRgbF(red, green, blue); }

// A static inside a function is built at the first call, not at program start, so code that runs
// during start-up can't meet it half made. The tokens below do the same.
const Adaptive& rowFillToken() {
    static const Adaptive token{QColor::fromRgbF(1, 1, 1, 0.035f), QColor::fromRgbF(0, 0, 0, 0.05f)};
    return token;
}
// Stronger than the row's fill in both schemes (0.05 against 0.035, 0.09 against 0.05), so the
// stroke stands out from a fill of the same tint.
const Adaptive& rowStrokeToken() {
    static const Adaptive token{QColor::fromRgbF(1, 1, 1, 0.05f), QColor::fromRgbF(0, 0, 0, 0.09f)};
    return token;
}
const Adaptive& textPrimaryToken() {
    static const Adaptive token{rgb(0.918f, 0.929f, 0.953f), rgb(0.09f, 0.10f, 0.12f)};
    return token;
}
const Adaptive& textSecondaryToken() {
    // The light values keep 4.5:1 on a row of light glass over any window behind it.
    static const Adaptive token{rgb(0.57f, 0.61f, 0.68f), rgb(0.27f, 0.30f, 0.36f)};
    return token;
}
// On light this lies close to the secondary text (red 0.32 against 0.27); on dark the two are much
// further apart (0.38 against 0.57).
const Adaptive& textTertiaryToken() {
    static const Adaptive token{rgb(0.38f, 0.42f, 0.48f), rgb(0.32f, 0.35f, 0.41f)};
    return token;
}
const Adaptive& codeTextToken() {
    static const Adaptive token{rgb(0.953f, 0.851f, 0.659f), rgb(0.42f, 0.30f, 0.06f)};
    return token;
}
const Adaptive& claudeCoralToken() {
    static const Adaptive token{rgb(0.851f, 0.467f, 0.341f), rgb(0.72f, 0.33f, 0.19f)};
    return token;
}
const Adaptive& mascotBodyToken() {
    static const Adaptive token{rgb(0.945f, 0.937f, 0.914f), rgb(0.039f, 0.039f, 0.047f)};
    return token;
}
// Runs opposite to the body: dark eyes on a pale body in the dark scheme, pale on near-black in
// the light one. Change the two pairs together, or the eyes lose their contrast.
const Adaptive& mascotEyesToken() {
    static const Adaptive token{rgb(0.02f, 0.024f, 0.031f), rgb(0.976f, 0.976f, 0.976f)};
    return token;
}

// Read when a font is made. Fonts handed out earlier keep their size, so a view has to ask again
// after a change.
double currentTextScale = 1.0;

// Rounds after scaling: a base of 11 at a scale of 1.15 is 12.65, so 13 pixels. The floor of 1 is
// there because QFont takes no pixel size of zero or less.
QFont sized(QFont font, double baseSize, QFont::Weight weight) {
    font.setPixelSize(std::max(1, int(std::lround(baseSize * currentTextScale))));
    font.setWeight(weight);
    return font;
}

}  // namespace

QColor ground() { return QColor::fromRgbF(0.02f, 0.024f, 0.031f); }
QColor rowFill() { return rowFillToken().dark; }
QColor rowStroke() { return rowStrokeToken().dark; }
QColor chipFill() { return QColor::fromRgbF(1, 1, 1, 0.07f); }
QColor selectedFill() { return QColor::fromRgbF(1, 1, 1, 0.12f); }
QColor selectedStroke() { return QColor::fromRgbF(1, 1, 1, 0.08f); }
QColor on() { return QColor::fromRgbF(0.243f, 0.812f, 0.557f); }

QColor textPrimary() { return textPrimaryToken().dark; }
QColor textSecondary() { return textSecondaryToken().dark; }
QColor textTertiary() { return textTertiaryToken().dark; }

// The text scale plays no part here, and the size isn't clamped as in sized(), so pass one above
// zero.
QFont font(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Without a view the answer is dark. The property is looked up on the window alone, so one set on
// a child widget has no effect.
ColorScheme colorScheme(const QWidget* view) {
    if (!view) return ColorScheme::dark;
    const QWidget* window = view->window();
    const QVariant pinned = window->property(kSchemeProperty);
    // Validity is tested before the value because dark is stored as 0: a window pinned to dark
    // must not look like one without a pin.
    if (pinned.isValid()) return pinned.toInt() == int(ColorScheme::light) ? ColorScheme::light : ColorScheme::dark;
    // A window colour of #2b2b2e has a lightness of about 0.17 and gives dark; exactly 0.5 gives
    // light.
    return window->palette().color(QPalette::Window).lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

// Pass the top-level window itself, since colorScheme looks nowhere else.
void pinColorScheme(QWidget* window, ColorScheme scheme) {
    window->setProperty(kSchemeProperty, int(scheme));
    // Setting a dynamic property repaints nothing by itself.
    window->update();
}

QColor pill() { return ground(); }
QColor needs() { return rgb(0.941f, 0.541f, 0.141f); }
QColor running() { return rgb(0.231f, 0.576f, 0.941f); }
// The same green as on(), written out again, so a change to one doesn't reach the other.
QColor done() { return rgb(0.243f, 0.812f, 0.557f); }
QColor danger() { return rgb(0.91f, 0.282f, 0.247f); }
QColor assistant() { return rgb(0.545f, 0.361f, 0.965f); }
QColor resting() { return rgb(0.639f, 0.639f, 0.639f); }
QColor mascotSweat() { return rgb(0.839f, 0.925f, 1.0f); }

QColor rowFill(ColorScheme scheme) { return rowFillToken().in(scheme); }
QColor rowStroke(ColorScheme scheme) { return rowStrokeToken().in(scheme); }
QColor textPrimary(ColorScheme scheme) { return textPrimaryToken().in(scheme); }
QColor textSecondary(ColorScheme scheme) { return textSecondaryToken().in(scheme); }
QColor textTertiary(ColorScheme scheme) { return textTertiaryToken().in(scheme); }
QColor codeText(ColorScheme scheme) { return codeTextToken().in(scheme); }
QColor claudeCoral(ColorScheme scheme) { return claudeCoralToken().in(scheme); }
QColor mascotBody(ColorScheme scheme) { return mascotBodyToken().in(scheme); }
QColor mascotEyes(ColorScheme scheme) { return mascotEyesToken().in(scheme); }

// Each of these overloads looks the scheme up afresh; a paint that needs several colours can call
// colorScheme once and pass the result.
QColor rowFill(const QWidget* view) { return rowFill(colorScheme(view)); }
QColor rowStroke(const QWidget* view) { return rowStroke(colorScheme(view)); }
QColor textPrimary(const QWidget* view) { return textPrimary(colorScheme(view)); }
QColor textSecondary(const QWidget* view) { return textSecondary(colorScheme(view)); }
QColor textTertiary(const QWidget* view) { return textTertiary(colorScheme(view)); }
QColor codeText(const QWidget* view) { return codeText(colorScheme(view)); }
QColor claudeCoral(const QWidget* view) { return claudeCoral(colorScheme(view)); }
QColor mascotBody(const QWidget* view) { return mascotBody(colorScheme(view)); }
QColor mascotEyes(const QWidget* view) { return mascotEyes(colorScheme(view)); }

// Amounts outside 0 to 1 give the nearer end unchanged. Alpha is blended like the other channels,
// without weighting them: halfway from transparent black to opaque white is a mid grey at half
// opacity.
QColor mix(const QColor& from, const QColor& to, double amount) {
    if (amount <= 0) return from;
    if (amount >= 1) return to;
    auto blend = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(blend(from.redF(), to.redF()), blend(from.greenF(), to.greenF()),
                            blend(from.blueF(), to.blueF()), blend(from.alphaF(), to.alphaF()));
}

double textScale() { return currentTextScale; }
// Stores the number as it is and tells no view; repainting and new layout are up to the caller.
void setTextScale(double scale) { currentTextScale = scale; }

QFont scaledFont(double baseSize, QFont::Weight weight) { return sized(QGuiApplication::font(), baseSize, weight); }

QFont scaledMonospacedFont(double baseSize, QFont::Weight weight) {
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), baseSize, weight);
}

}  // namespace corvane::Theme
