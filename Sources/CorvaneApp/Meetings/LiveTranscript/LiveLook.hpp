#pragma once

#include <QColor>

class QPainter;
class QRectF;

// The fixed colours of the live transcript panel; a few views of the Calls page borrow some.
// All opaque sRGB.
namespace corvane::LiveLook {

inline QColor faint() { return {125, 134, 149}; }
inline QColor over() { return {90, 99, 114}; }
inline QColor cardText() { return {170, 178, 191}; }
inline QColor card() { return {21, 22, 27}; }
inline QColor quietButton() { return {31, 32, 35}; }
inline QColor pill() { return {36, 38, 44}; }
inline QColor openText() { return {169, 208, 250}; }
inline QColor liveText() { return {196, 178, 252}; }
inline QColor hearing() { return {154, 163, 178}; }
inline QColor windowText() { return {217, 204, 253}; }
inline QColor windowTextOnLight() { return {109, 40, 217}; }

// The panel's cards: filled with `card()`, corners of 12, and a faint white hairline inside the edge.
void paintCard(QPainter& painter, const QRectF& rect);

}  // namespace corvane::LiveLook
