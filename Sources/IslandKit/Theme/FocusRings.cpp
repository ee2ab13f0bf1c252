#include "IslandKit/Theme/FocusRings.hpp"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "IslandKit/Theme/FocusRing.hpp"

namespace corvane {

namespace {

constexpr const char* ownRing = "corvaneDrawsItsOwnFocusRing";
constexpr const char* readingRoot = "corvaneTabsInReadingOrder";

bool isControl(const QWidget* widget) {
    // A scroll bar is no stop: its area scrolls to the control Tab reaches, and a bar a few
    // points wide has no room for a ring, so the stop would show nothing and have no name.
    if (qobject_cast<const QScrollBar*>(widget)) return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget);
}

bool takesTab(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
}

bool isStop(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && !qobject_cast<const QScrollBar*>(widget);
}

bool shareARow(const QRect& a, const QRect& b) {
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    return overlap * 2 >= std::min(a.height(), b.height());
}

void collectInReadingOrder(QWidget* widget, std::vector<QWidget*>& stops) {
    std::vector<QWidget*> children;
    for (QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            children.push_back(static_cast<QWidget*>(child));
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    for (size_t first = 0; first < children.size();) {
        size_t end = first + 1;
        while (end < children.size() && shareARow(children[first]->geometry(), children[end]->geometry())) ++end;
        std::stable_sort(children.begin() + std::ptrdiff_t(first), children.begin() + std::ptrdiff_t(end),
                         [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        first = end;
    }
    for (QWidget* child : children) {
        if (isStop(child)) stops.push_back(child);
        collectInReadingOrder(child, stops);
    }
}

// The widget, or the nearest one holding it inside its window, whose stops read in order.
QWidget* readingRootOf(QWidget* widget) {
    for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        if (widget->property(readingRoot).toBool()) return widget;
    return nullptr;
}

void putInReadingOrder(QWidget* root) {
    const std::vector<QWidget*> stops = FocusRings::readingOrder(root);
    for (size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

}  // namespace

void FocusRings::readsInOrder(QWidget* root) { root->setProperty(readingRoot, true); }

std::vector<QWidget*> FocusRings::readingOrder(QWidget* root) {
    std::vector<QWidget*> stops;
    collectInReadingOrder(root, stops);
    return stops;
}

FocusRings::FocusRings(QWidget* root) : QObject(root) { adopt(root); }

FocusRings* FocusRings::watch(QWidget* root) { return new FocusRings(root); }

void FocusRings::drawsItsOwnRing(QWidget* control) { control->setProperty(ownRing, true); }

bool FocusRings::step(QWidget* group, const std::vector<QWidget*>& order, bool next) {
    std::vector<QWidget*> stops;
    for (QWidget* stop : order)
        if (stop && takesTab(stop)) stops.push_back(stop);
    QWidget* focused = QApplication::focusWidget();
    const auto at = std::find(stops.begin(), stops.end(), focused);
    if (!focused || at == stops.end()) return false;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (next && at + 1 != stops.end()) {
        (*(at + 1))->setFocus(reason);
        return true;
    }
    if (!next && at != stops.begin()) {
        (*(at - 1))->setFocus(reason);
        return true;
    }
    // Past either end: the window's nearest stop outside the group, in the window's chain.
    for (QWidget* other = next ? focused->nextInFocusChain() : focused->previousInFocusChain(); other != focused;
         other = next ? other->nextInFocusChain() : other->previousInFocusChain()) {
        if (group->isAncestorOf(other) || other == group || !takesTab(other)) continue;
        other->setFocus(reason);
        return true;
    }
    return false;
}

void FocusRings::adopt(QWidget* widget) {
    widget->installEventFilter(this);
    // A click still leaves the focus where it was: the island's controls never showed it.
    if (isControl(widget) && widget->focusPolicy() == Qt::NoFocus) widget->setFocusPolicy(Qt::TabFocus);
    for (QObject* child : widget->children())
        if (child->isWidgetType()) adopt(static_cast<QWidget*>(child));
}

bool FocusRings::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded: {
            // The child is still being made: its kind is known only once it is polished.
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) child->installEventFilter(this);
            break;
        }
        case QEvent::Polish:
            adopt(static_cast<QWidget*>(watched));
            break;
        default:
            break;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Before the focused widget hands the key to its chain.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            if (QWidget* root = readingRootOf(static_cast<QWidget*>(watched))) putInReadingOrder(root);
    }
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || !isControl(control)) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            control->update();
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* button = qobject_cast<QAbstractButton*>(control);
            if (button && !(key->modifiers() & ~Qt::KeypadModifier) &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                // A button the keyboard went to takes Return before a window's default does.
                if (event->type() == QEvent::ShortcutOverride) {
                    if (!FocusRing::shows(button)) break;
                    event->accept();
                    return true;
                }
                if (button->isEnabled()) button->click();
                return true;
            }
            break;
        }
        case QEvent::Paint: {
            // Every paint of every control passes here: the cheap test of focus goes before the
            // look-up of the property by name.
            if (painting_ || !FocusRing::shows(control) || control->property(ownRing).toBool()) break;
            // The control paints first, through this very event; the ring goes over it, inside
            // its rectangle, since nothing outside would show.
            painting_ = true;
            QApplication::sendEvent(control, event);
            painting_ = false;
            QPainter painter(control);
            const QRectF inside = QRectF(control->rect()).adjusted(3, 3, -3, -3);
            FocusRing::draw(painter, inside, std::min(8.0, inside.height() / 2), control);
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane

#include "moc_FocusRings.cpp"
