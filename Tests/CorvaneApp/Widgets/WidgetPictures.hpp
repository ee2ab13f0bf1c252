#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "LunetkaKit/Theme/Theme.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// Fontconfig reads its configuration once, so a test program of widget views pins the fonts
// before its first test and draws on the offscreen platform.
class WidgetViewsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        usePinnedFonts();
        ensureApplication();
    }
};

// A host window in the island's dark scheme on its black ground, `width` wide, holding the view at
// the height it asks for that width.
struct PictureHost {
    QWidget window;
    explicit PictureHost(QWidget* view, int width) {
        Theme::pinColorScheme(&window, ColorScheme::dark);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        view->setParent(&window);
        layOut(view, width);
        window.show();
        QCoreApplication::processEvents();
        layOut(view, width);
    }
    static void layOut(QWidget* view, int width) {
        const int height = view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
        view->setGeometry(0, 0, width, height);
        view->window()->resize(width, height);
    }
};

// Draws a view at scale 2 on black, keeps the picture as <name>.png among the test screens and
// returns it.
inline QImage picture(QWidget* view, const std::string& name) {
    QCoreApplication::processEvents();
    QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.save(QString::fromStdString((screensFolder() / (name + ".png")).string()));
    return image;
}

// The colour at a point in view coordinates of a scale-2 picture.
inline QColor at(const QImage& image, double x, double y) { return image.pixelColor(int(x * 2), int(y * 2)); }

inline bool near(const QColor& drawn, const QColor& wanted, int tolerance = 6) {
    return std::abs(drawn.red() - wanted.red()) <= tolerance && std::abs(drawn.green() - wanted.green()) <= tolerance &&
           std::abs(drawn.blue() - wanted.blue()) <= tolerance;
}

// A colour at an opacity over black, as the pictures show it.
inline QColor overBlack(const QColor& colour, double opacity) {
    return QColor::fromRgbF(float(colour.redF() * opacity), float(colour.greenF() * opacity),
                            float(colour.blueF() * opacity));
}

// A colour at an opacity laid over another, as the pictures show it.
inline QColor over(const QColor& colour, double opacity, const QColor& under) {
    auto mix = [opacity](double top, double bottom) { return float(top * opacity + bottom * (1 - opacity)); };
    return QColor::fromRgbF(mix(colour.redF(), under.redF()), mix(colour.greenF(), under.greenF()),
                            mix(colour.blueF(), under.blueF()));
}

// Sends a drag entering `target` and then dropping there, as a drop from anywhere would; true when
// the target accepted the drop.
inline bool dropOnto(QWidget* target, const QMimeData& data) {
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace corvane::test
