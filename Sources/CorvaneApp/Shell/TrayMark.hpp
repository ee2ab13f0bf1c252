#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <optional>

namespace corvane {

// The mascot's mark for the tray: the body's outline filled, with the eyes cut out of it. Linux
// does not tint a template image for its panel, so the mark comes in a light tone (for dark
// panels) and a dark one (for light panels).
struct TrayMark {
    enum class Tone { light, dark };

    // The mascot's body and its attentive eyes (open, looking straight ahead), fitted into a rectangle.
    static QPainterPath bodyPath(const QRectF& rect);
    static QPainterPath eyesPath(const QRectF& rect);

    static QColor colour(Tone tone);
    // The mark at `size` by `size` pixels: the rectangle inset by half a pixel, the body filled in
    // the tone's colour, then the eyes cut out (clear pixels).
    static QImage image(int size, Tone tone);
    // The mark at the sizes panels ask for.
    static QIcon icon(Tone tone);
    // The application's own icon (windows, the desktop entry): the light mark on a dark rounded
    // square, as in the installed SVG.
    static QImage applicationImage(int size);
    static QIcon applicationIcon();
    // The tone that stands out on a panel of the desktop's scheme: light on a dark scheme.
    static Tone toneForWindowColour(const QColor& windowColour);
    // The tone that stands out on the tray's own ground, given as the pixels around the mark:
    // light when they are dark on average. None for a picture without pixels.
    static std::optional<Tone> toneForGround(const QImage& ground);
};

}  // namespace corvane
