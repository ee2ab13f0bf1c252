/*
 * Replaces the accessible object of the application with one that appends visible pop-ups to Qt's
 * own children. The list is gathered afresh for each question, so no state needs updating as menus
 * open and close.
 */
#include "IslandKit/Theme/AccessiblePopups.hpp"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace corvane::AccessiblePopups {

namespace {

class ApplicationWithPopups final : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(popups().size()); }

    QAccessibleInterface* child(int index) const override {
        // Qt's children keep their indexes and pop-ups follow: with two windows, index 2 is the
        // first pop-up. indexOfChild must number them the same way.
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) return QAccessibleApplication::child(index);
        const auto shown = popups();
        const int popup = index - windows;
        // A pop-up may have closed since the caller took the count, so a stale index gets nullptr.
        if (popup < 0 || popup >= int(shown.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(shown[size_t(popup)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int own = QAccessibleApplication::indexOfChild(child);
        if (own >= 0 || !child) return own;
        const auto shown = popups();
        for (size_t i = 0; i < shown.size(); ++i)
            if (child->object() == shown[i]) return QAccessibleApplication::childCount() + int(i);
        return -1;
    }

private:
    static std::vector<QWidget*> popups() {
        std::vector<QWidget*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowType() == Qt::Popup) shown.push_back(widget);
        return shown;
    }
};

QAccessibleInterface* applicationRoot(const QString&, QObject* object) {
    // Returning nullptr leaves other objects to the remaining factories.
    if (object != qApp || !qobject_cast<QApplication*>(object)) return nullptr;
    return new ApplicationWithPopups;
}

}  // namespace

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(applicationRoot);
        return true;
    }();
    (void)installed;
}

}  // namespace corvane::AccessiblePopups
