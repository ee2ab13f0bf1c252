#pragma once

#include <QColor>
#include <QFont>

namespace corvane {

// The design tokens of Corvane's own windows: white at low opacity over a near-black ground,
// drawn in the dark scheme whatever the desktop's scheme is.
namespace Theme {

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

}  // namespace Theme

}  // namespace corvane
