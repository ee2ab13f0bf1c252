#include "CorvaneApp/IslandController/CompactPress.hpp"

#include <QCoreApplication>
#include <QMouseEvent>

#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"

namespace corvane {

CompactPress::CompactPress(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {
    // The panel's window is made again for every screen change, so the press is heard application
    // wide and matched to whichever window is the panel's now.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

CompactPress::~CompactPress() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool CompactPress::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return false;
    IslandPanel* panel = host_.panel ? host_.panel() : nullptr;
    // A press reaches the window itself only once every view under it let it pass: the sides,
    // which take their own taps, keep theirs.
    if (!panel || !panel->window() || watched != panel->window()) return false;
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton || !host_.compact || !host_.compact()) return false;
    if (!panel->islandContains(press->globalPosition().toPoint())) return false;
    if (host_.tapped) host_.tapped();
    return true;
}

}  // namespace corvane

#include "moc_CompactPress.cpp"
