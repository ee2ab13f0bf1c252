#pragma once

#include <QColor>

namespace corvane {

// The colours of the settings look: white at low opacity over a near-black ground, drawn in the
// dark scheme whatever the desktop's scheme is.
namespace SettingsLook {

inline QColor ground() { return QColor::fromRgbF(0.02f, 0.024f, 0.031f); }
inline QColor rowFill() { return QColor::fromRgbF(1, 1, 1, 0.035f); }
inline QColor rowStroke() { return QColor::fromRgbF(1, 1, 1, 0.05f); }
inline QColor chipFill() { return QColor::fromRgbF(1, 1, 1, 0.07f); }
inline QColor selectedFill() { return QColor::fromRgbF(1, 1, 1, 0.12f); }
inline QColor selectedStroke() { return QColor::fromRgbF(1, 1, 1, 0.08f); }
inline QColor on() { return QColor::fromRgbF(0.243f, 0.812f, 0.557f); }

// The text colours of the dark scheme.
inline QColor textPrimary() { return QColor::fromRgbF(0.918f, 0.929f, 0.953f); }
inline QColor textSecondary() { return QColor::fromRgbF(0.57f, 0.61f, 0.68f); }
inline QColor textTertiary() { return QColor::fromRgbF(0.38f, 0.42f, 0.48f); }

}  // namespace SettingsLook

}  // namespace corvane
