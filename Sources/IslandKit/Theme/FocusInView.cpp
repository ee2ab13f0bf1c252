/*
 * Scrolls a control into view when the keyboard brings it the focus. One application-wide event
 * filter serves the scroll areas that opted in, each carrying its margin as a property.
 */
#include "IslandKit/Theme/FocusInView.hpp"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>

namespace corvane::FocusInView {

namespace {

constexpr const char* keepsMargin = "corvaneKeepsFocusInView";

// A mouse click is left out, so the content does not shift under the pointer.
bool byKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// Sees the focus arrive anywhere; every other event passes at once.
class FocusFollower final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
        if (!byKeyboard(static_cast<QFocusEvent*>(event)->reason())) return false;
        auto* control = static_cast<QWidget*>(watched);
        // Every area round it that keeps its focus in view, the innermost first.
        for (QWidget* up = control->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(up);
            // Skips an area whose scrolled content does not hold the control, such as when the
            // control is one of its scroll bars.
            if (!area || !area->widget() || !area->widget()->isAncestorOf(control)) continue;
            const QVariant margin = area->property(keepsMargin);
            if (margin.isValid()) area->ensureWidgetVisible(control, margin.toInt(), margin.toInt());
        }
        return false;
    }
};

}  // namespace

void keep(QScrollArea* area, int margin) {
    if (!area || !qApp) return;
    // Made once and owned by the application; later calls only set the area's margin, replacing an
    // earlier one.
    static FocusFollower* const follower = [] {
        auto* made = new FocusFollower;
        made->setParent(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    (void)follower;
    area->setProperty(keepsMargin, margin);
}

}  // namespace corvane::FocusInView
