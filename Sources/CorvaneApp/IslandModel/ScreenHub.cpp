/*
 * Turns Qt's separate screen signals into one deferred signal and maps posted names to the hub's
 * own signals.
 */
#include "CorvaneApp/IslandModel/ScreenHub.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace corvane {

ScreenHub::ScreenHub(QObject* parent) : QObject(parent) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a QGuiApplication nothing is connected, but both post functions still work.
    if (!app) return;
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        postScreenParametersChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { postScreenParametersChanged(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { postScreenParametersChanged(); });
}

// Qt drops these connections when either the screen or the hub is destroyed, so a removed screen
// needs no unwatching.
void ScreenHub::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { postScreenParametersChanged(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect&) { postScreenParametersChanged(); });
}

void ScreenHub::postScreenParametersChanged() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before emitting, so a change posted by a slot schedules a further pass instead
        // of being swallowed.
        pending_ = false;
        emit screenParametersChanged();
    });
}

void ScreenHub::post(const std::string& name) {
    if (name == displayPolicyNotice) emit displayPolicyChanged();
    if (name == surfaceDidChange) emit notchSurfaceDidChange();
}

}  // namespace corvane

#include "moc_ScreenHub.cpp"
