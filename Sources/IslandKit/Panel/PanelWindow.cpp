#include "IslandKit/Panel/PanelWindow.hpp"

#include <QBackingStore>
#include <QCloseEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <chrono>

#include "IslandKit/Theme/FocusRings.hpp"
#include "Text/Localization.hpp"

namespace corvane {

QRectF PanelScreen::notchFrameWithMenubarAsBackup() const {
    double width = 300;
    double height = topPanelHeight();
    if (hasNotch()) {
        height = std::max(auxiliaryTopLeft->height(), auxiliaryTopRight->height());
        width = frame.width() - auxiliaryTopLeft->width() - auxiliaryTopRight->width();
    }
    const double midX = frame.x() + frame.width() / 2.0;
    return {midX - width / 2, double(frame.top()), width, height};
}

QRect PanelOverlay::windowFrame(const QRect& screenFrame) {
    return windowFrame(screenFrame, std::max(leastWidth, int(screenFrame.width() * widthFraction)));
}

QRect PanelOverlay::windowFrame(const QRect& screenFrame, int width) {
    width = std::min(std::max(width, int(screenFrame.width() * widthFraction)), screenFrame.width());
    return {screenFrame.x() + (screenFrame.width() - width) / 2, screenFrame.y(), width, screenFrame.height()};
}

PanelWindow::PanelWindow(bool overrideRedirect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           (overrideRedirect ? Qt::X11BypassWindowManagerHint : Qt::WindowFlags())) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The island is seldom the active window (it takes the keyboard only when asked), and help
    // texts show on hover all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The window system and the screen reader name the window by its title.
    setWindowTitle(QString::fromStdString(l10n::tr("Corvane island")));
    // Once the island holds the keyboard, Tab walks its controls and a ring shows where it is.
    FocusRings::watch(this);
}

void PanelWindow::setRefusesKeyStatus(bool refuses) {
    refusesKeyStatus_ = refuses;
    if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowDoesNotAcceptFocus, refuses);
}

void PanelWindow::setOutline(const QRect& outline, double radius) {
    outline_ = outline;
    radius_ = radius;
    update();
}

void PanelWindow::setFill(const QColor& fill) {
    if (fill == fill_) return;
    fill_ = fill;
    update();
}

// An update request is where Qt repaints the window's dirty widgets and flushes them to the display.
void PanelWindow::closeEvent(QCloseEvent* event) {
    // The window system's close (WM_DELETE_WINDOW) arrives as a spontaneous event; the program's
    // own closes, a quit's included, do not, and go ahead.
    if (event->spontaneous()) {
        ++refusedCloses_;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool PanelWindow::event(QEvent* event) {
    if (!timesPaints_ || event->type() != QEvent::UpdateRequest) return QWidget::event(event);
    const auto started = std::chrono::steady_clock::now();
    if (lastPaint_)
        paintTimes_.widestGapMilliseconds =
            std::max(paintTimes_.widestGapMilliseconds,
                     std::chrono::duration<double, std::milli>(started - *lastPaint_).count());
    lastPaint_ = started;
    const bool handled = QWidget::event(event);
    const double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    ++paintTimes_.frames;
    paintTimes_.totalMilliseconds += spent;
    paintTimes_.widestMilliseconds = std::max(paintTimes_.widestMilliseconds, spent);
    return handled;
}

// Whether this paint goes into the window's own backing store with an alpha channel: the store
// has then cleared the dirty region to transparent itself before the paint, and clearing it once
// more would cost a second fill of the whole region on every frame.
bool PanelWindow::paintsIntoClearedStore() {
    QBackingStore* store = backingStore();
    QPoint offset;
    QPaintDevice* target = redirected(&offset);
    if (!store || !target || target != store->paintDevice() || target->devType() != QInternal::Image) return false;
    return static_cast<QImage*>(target)->hasAlphaChannel();
}

void PanelWindow::paintEvent(QPaintEvent*) {
    const bool cleared = paintsIntoClearedStore();
    // A store that cleared the region itself leaves a window with no outline nothing to draw.
    if (cleared && outline_.isEmpty()) return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!cleared) painter.fillRect(rect(), Qt::transparent);
    if (outline_.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(outline_), radius_, radius_);
    painter.fillPath(path, fill_);
}

}  // namespace corvane

#include "moc_PanelWindow.cpp"
