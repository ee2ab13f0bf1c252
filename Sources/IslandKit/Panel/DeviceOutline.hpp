#pragma once

#include <QPainterPath>
#include <QRect>
#include <vector>

#include "Platform/PanelWindows/PanelWindowLayer.hpp"

namespace corvane {

// The window system shapes a window in device pixels while the kit draws in logical ones: at a
// device pixel ratio of 2 an outline handed over unscaled would cut the island to its top-left
// quarter. These turn a logical outline into the device rectangles that cover it.
std::vector<PanelWindowLayer::Rect> deviceOutline(const QRect& outline, double devicePixelRatio);
std::vector<PanelWindowLayer::Rect> deviceOutline(const QPainterPath& outline, double devicePixelRatio);

}  // namespace corvane
