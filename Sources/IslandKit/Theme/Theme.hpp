#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace corvane {

// Which variant of an adaptive colour a window draws.
enum class ColorScheme { dark, light };

// The design tokens of Corvane's own windows: white at low opacity over a near-black ground in
// the settings look, and the island's named colours, some fixed and some with a dark and a light
// variant.
namespace Theme {

// The settings look, drawn in the dark scheme whatever the desktop's scheme is.
QColor ground();
QColor rowFill();
QColor rowStroke();
QColor chipFill();
QColor selectedFill();
QColor selectedStroke();
QColor on();

// The text colours of the dark scheme.
QColor textPrimary();
QColor textSecondary();
QColor textTertiary();

// The desktop's UI font at a size in pixels and a weight.
QFont font(int pixelSize, QFont::Weight weight);

// The scheme a view draws in: the one pinned on its top-level window, else the desktop palette's
// (dark when the window colour's lightness is below one half).
ColorScheme colorScheme(const QWidget* view);
// Pins the scheme of a top-level window, whatever the desktop's is.
void pinColorScheme(QWidget* window, ColorScheme scheme);

// The island's tokens. Fixed ones are the same in both schemes; adaptive ones resolve by the
// scheme given, or by the scheme of the window that draws `view`.
QColor pill();
QColor needs();
QColor running();
QColor done();
QColor danger();
QColor assistant();
QColor resting();
QColor mascotSweat();

QColor rowFill(ColorScheme scheme);
QColor rowStroke(ColorScheme scheme);
QColor textPrimary(ColorScheme scheme);
QColor textSecondary(ColorScheme scheme);
QColor textTertiary(ColorScheme scheme);
QColor codeText(ColorScheme scheme);
QColor claudeCoral(ColorScheme scheme);
QColor mascotBody(ColorScheme scheme);
QColor mascotEyes(ColorScheme scheme);

QColor rowFill(const QWidget* view);
QColor rowStroke(const QWidget* view);
QColor textPrimary(const QWidget* view);
QColor textSecondary(const QWidget* view);
QColor textTertiary(const QWidget* view);
QColor codeText(const QWidget* view);
QColor claudeCoral(const QWidget* view);
QColor mascotBody(const QWidget* view);
QColor mascotEyes(const QWidget* view);

// `from` turned into `to` by `amount` (0 to 1), channel by channel, alpha included.
QColor mix(const QColor& from, const QColor& to, double amount);

// The island's one text scale, 1.0 until the appearance settings set it; every island font size
// is its base size times this. Main thread only.
double textScale();
void setTextScale(double scale);

// The desktop's UI font at `baseSize` × textScale() pixels (rounded to whole pixels, as fonts
// take them) and a weight.
QFont scaledFont(double baseSize, QFont::Weight weight = QFont::Normal);
// The desktop's monospaced font, scaled the same way.
QFont scaledMonospacedFont(double baseSize, QFont::Weight weight = QFont::Normal);

}  // namespace Theme

}  // namespace corvane
