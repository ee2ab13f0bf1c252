/*
 * Puts a widget in a window that is kept off the screen, draws it at two pixels per point and
 * checks the colours found there. PictureHost lays the view out, picture() renders and saves it,
 * and at() and near() then test single pixels. The colour mixing and drop helpers work without a
 * host.
 */
#include "CorvaneApp/Widgets/WidgetPictures.hpp"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <cstdlib>

#include "IslandKit/Theme/Theme.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

void WidgetViewsEnvironment::SetUp() {
    usePinnedFonts();
    ensureApplication();
}

PictureHost::PictureHost(QWidget* view, int width) {
    Theme::pinColorScheme(&window, ColorScheme::dark);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    view->setParent(&window);
    // Laid out before the show and again after pending events have run, since those can change the
    // height the view asks for.
    layOut(view, width);
    window.show();
    QCoreApplication::processEvents();
    layOut(view, width);
}

void PictureHost::layOut(QWidget* view, int width) {
    const int height = view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
    view->setGeometry(0, 0, width, height);
    view->window()->resize(width, height);
}

QImage picture(QWidget* view, const std::string& name) {
    QCoreApplication::processEvents();
    QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    // DrawChildren alone leaves out the widget's window background, so bare parts keep the black
    // fill.
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.save(QString::fromStdString((screensFolder() / (name + ".png")).string()));
    return image;
}

// Takes points and doubles them to pixels, cutting off fractions: (10.6, 4) reads pixel (21, 8).
QColor at(const QImage& image, double x, double y) { return image.pixelColor(int(x * 2), int(y * 2)); }

bool near(const QColor& drawn, const QColor& wanted, int tolerance) {
    return std::abs(drawn.red() - wanted.red()) <= tolerance && std::abs(drawn.green() - wanted.green()) <= tolerance &&
           std::abs(drawn.blue() - wanted.blue()) <= tolerance;
}

QColor overBlack(const QColor& colour, double opacity) { return over(colour, opacity, Qt::black); }

QColor over(const QColor& colour, double opacity, const QColor& under) {
    auto mix = [opacity](double top, double bottom) { return float(top * opacity + bottom * (1 - opacity)); };
    return QColor::fromRgbF(mix(colour.redF(), under.redF()), mix(colour.greenF(), under.greenF()),
                            mix(colour.blueF(), under.blueF()));
}

bool dropOnto(QWidget* target, const QMimeData& data) {
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared before sending, so a true result comes from the drop being accepted during its
    // handling.
    drop.setAccepted(false);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace corvane::test
