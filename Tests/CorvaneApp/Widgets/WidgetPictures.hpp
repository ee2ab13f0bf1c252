#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <string>

class QMimeData;

namespace corvane::test {

// Fontconfig reads its configuration once, so a test program of widget views pins the fonts
// before its first test and draws on the offscreen platform.
class WidgetViewsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override;
};

// A host window in the island's dark scheme on its black ground, `width` wide, holding the view at
// the height it asks for that width.
struct PictureHost {
    QWidget window;
    PictureHost(QWidget* view, int width);
    static void layOut(QWidget* view, int width);
};

// Draws a view at scale 2 on black, keeps the picture as <name>.png among the test screens and
// returns it.
QImage picture(QWidget* view, const std::string& name);
// The colour at a point in view coordinates of a scale-2 picture.
QColor at(const QImage& image, double x, double y);
bool near(const QColor& drawn, const QColor& wanted, int tolerance = 6);
// A colour at an opacity over black, and over another colour, as the pictures show them.
QColor overBlack(const QColor& colour, double opacity);
QColor over(const QColor& colour, double opacity, const QColor& under);

// Sends a drag entering `target` and then dropping there, as a drop from anywhere would; true when
// the target accepted the drop.
bool dropOnto(QWidget* target, const QMimeData& data);

}  // namespace corvane::test
