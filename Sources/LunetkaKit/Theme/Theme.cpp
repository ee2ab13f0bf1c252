/*
 * Builds the colours and the font afresh on each call, so nothing here is shared; the white fills
 * and strokes differ only in alpha, from 0.035 up to 0.12.
 */
#include "LunetkaKit/Theme/Theme.hpp"

namespace corvane::Theme {

QColor ground() { return QColor::fromRgbF(0.02f, 0.024f, 0.031f); }
QColor rowFill() { return QColor::fromRgbF(1, 1, 1, 0.035f); }
QColor rowStroke() { return QColor::fromRgbF(1, 1, 1, 0.05f); }
QColor chipFill() { return QColor::fromRgbF(1, 1, 1, 0.07f); }
QColor selectedFill() { return QColor::fromRgbF(1, 1, 1, 0.12f); }
QColor selectedStroke() { return QColor::fromRgbF(1, 1, 1, 0.08f); }
QColor on() { return QColor::fromRgbF(0.243f, 0.812f, 0.557f); }

QColor textPrimary() { return QColor::fromRgbF(0.918f, 0.929f, 0.953f); }
QColor textSecondary() { return QColor::fromRgbF(0.57f, 0.61f, 0.68f); }
QColor textTertiary() { return QColor::fromRgbF(0.38f, 0.42f, 0.48f); }

QFont font(int pixelSize, QFont::Weight weight) {
    QFont font;
    // Pixels rather than points keep the size independent of the screen's font DPI.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace corvane::Theme
