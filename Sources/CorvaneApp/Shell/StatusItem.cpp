#include "CorvaneApp/Shell/StatusItem.hpp"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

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
    tone_ = TrayMark::toneForWindowColour(QGuiApplication::palette().color(QPalette::Window));
    icon_.setIcon(TrayMark::icon(tone_));
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QGuiApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) applyTone();
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane
