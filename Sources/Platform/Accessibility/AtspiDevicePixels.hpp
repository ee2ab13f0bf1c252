#pragma once

#include <QPoint>
#include <QRect>

// Positions on the accessibility bus in the screen's own pixels.
//
// AT-SPI speaks in device pixels: a magnifier, a screen reader's highlight and a mouse review all
// compare an object's extents with what is on the screen. Qt's bridge answers with the toolkit's
// logical pixels, so under a scale factor of 2 every object is reported at half its place and
// half its size, and a point asked about lands on the wrong object. Rather than give every
// accessible object a second rect, one object on the bus stands in front of Qt's: it answers the
// questions about places and sizes itself, in device pixels, turns the points it is asked about
// back into logical ones, and hands every other question to Qt's object unchanged.
namespace corvane::AtspiDevicePixels {

// Puts the stand-in in front of Qt's object once the bridge is up, and again whenever the bridge
// comes back on. At scale 1 its answers equal Qt's. Needs a QGuiApplication.
void install();

// A screen's logical origin is also its device origin (Qt keeps a screen's top left as it is and
// scales from there), so a logical place becomes `origin + (place − origin) × ratio`. Edges are
// rounded on their own, so neighbouring objects stay edge to edge at fractional ratios.
QRect toDevice(const QRect& logical, QPoint origin, double ratio);
QPoint toLogical(QPoint device, QPoint origin, double ratio);

}  // namespace corvane::AtspiDevicePixels
