#include "IslandKit/Theme/WindowLook.hpp"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace corvane::WindowLook {

namespace {

constexpr const char* lends = "corvaneLendsItsLook";

// Sees each widget once, as it is polished before it first shows; every other event passes at once.
class PopupLook final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish || !watched->isWidgetType()) return false;
        auto* popup = static_cast<QWidget*>(watched);
        if (!popup->isWindow()) return false;
        QWidget* parent = popup->parentWidget();
        if (!parent) return false;
        QWidget* lender = parent->window();
        if (!lender->property(lends).toBool()) return false;
        // Its own pop-ups in turn lend the look on: a sub-menu of a menu of the window.
        popup->setProperty(lends, true);
        popup->setAttribute(Qt::WA_WindowPropagation);
        popup->setPalette(lender->palette());
        return false;
    }
};

}  // namespace

void lendToPopups(QWidget* window) {
    static PopupLook* const filter = [] {
        auto* made = new PopupLook;
        made->setParent(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    (void)filter;
    window->setProperty(lends, true);
}

void lend(QWidget* window, QWidget* popup) {
    popup->setProperty(lends, true);
    popup->setAttribute(Qt::WA_WindowPropagation);
    popup->setPalette(window->palette());
}

}  // namespace corvane::WindowLook
