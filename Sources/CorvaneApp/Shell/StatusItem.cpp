#include "CorvaneApp/Shell/StatusItem.hpp"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <vector>

namespace corvane {

StatusItem::StatusItem(QMenu* menu, std::function<StatusMenuState()> state, QObject* parent)
    : QObject(parent), menu_(menu), state_(std::move(state)) {
    icon_.setToolTip(QStringLiteral("Corvane"));
    icon_.setContextMenu(menu_.get());
    connect(menu_.get(), &QMenu::aboutToShow, this, &StatusItem::menuNeedsUpdate);
    // A plain click opens the same menu as the context click, as the panel's other items do.
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) popUp(QCursor::pos());
    });
    applyTone();
    if (auto* application = QGuiApplication::instance()) application->installEventFilter(this);
    icon_.show();
    groundWatch_.setInterval(2000);
    connect(&groundWatch_, &QTimer::timeout, this, &StatusItem::applyTone);
    groundWatch_.start();
}

StatusItem::~StatusItem() {
    if (auto* application = QGuiApplication::instance()) application->removeEventFilter(this);
    icon_.hide();
    icon_.setContextMenu(nullptr);
}

void StatusItem::menuNeedsUpdate() {
    if (state_) StatusMenus::update(*menu_, state_());
}

void StatusItem::popUp(const QPoint& at) { menu_->popup(at); }

void StatusItem::applyTone() {
    TrayMark::Tone tone = TrayMark::toneForWindowColour(QGuiApplication::palette().color(QPalette::Window));
    if (const auto ground = trayGround())
        if (const auto seen = TrayMark::toneForGround(*ground)) tone = *seen;
    if (toneSet_ && tone == tone_) return;
    tone_ = tone;
    toneSet_ = true;
    icon_.setIcon(TrayMark::icon(tone_));
}

std::optional<QImage> StatusItem::trayGround() const {
    const QRect mark = icon_.geometry();
    if (!mark.isValid() || mark.isEmpty()) return std::nullopt;
    QScreen* screen = QGuiApplication::screenAt(mark.center());
    if (!screen) return std::nullopt;
    // A ring two pixels wide around the mark: the tray's padding, never the mark itself.
    const QRect frame = screen->geometry();
    const QRect ring = mark.adjusted(-2, -2, 2, 2).intersected(frame);
    const QImage picture =
        screen->grabWindow(0, ring.x() - frame.x(), ring.y() - frame.y(), ring.width(), ring.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) return std::nullopt;
    std::vector<QRgb> around;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!mark.contains(ring.topLeft() + QPoint(x, y))) around.push_back(picture.pixel(x, y));
    if (around.empty()) return std::nullopt;
    QImage ground(int(around.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < ground.width(); ++x) ground.setPixel(x, 0, around[std::size_t(x)]);
    return ground;
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QGuiApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) applyTone();
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane
