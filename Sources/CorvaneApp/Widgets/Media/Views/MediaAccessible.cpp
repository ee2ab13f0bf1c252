/*
 * Attaches a description to a widget as a child object and serves it both to Qt's accessibility
 * layer and to the keyboard. Both public functions go through `install`, which registers an
 * interface factory once, replaces the widget's holder and drops an interface of another kind. The
 * factory answers only for widgets that have a holder, and its interface looks the holder up again
 * for each text or action. The holder's event filter runs the same action map, so a key press and
 * a screen reader reach the same functions.
 */
#include "CorvaneApp/Widgets/Media/Views/MediaAccessible.hpp"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "IslandKit/Theme/FocusRing.hpp"

namespace corvane {

namespace {

constexpr const char* kHolderName = "corvane-media-accessible";

// Holds what a screen reader is told and gives the keyboard the same actions: an element with
// any action takes Tab, shows the island's ring while the keyboard is there, and answers Return
// and Space with its press, the arrows with its increase and decrease.
class ElementHolder final : public QObject {
public:
    ElementHolder(QWidget* owner, MediaAccessibleElement element, bool hidden)
        : QObject(owner), element(std::move(element)), hidden(hidden), owner_(owner) {
        setObjectName(QString::fromLatin1(kHolderName));
        bool acts = false;
        for (const auto& [name, run] : this->element.actions) acts = acts || bool(run);
        if (hidden || !acts) {
            // The flag is a property of the owner, so it outlives a replaced holder. Focus is
            // taken away only where an earlier description gave it; a widget with a focus policy
            // of its own keeps it.
            if (owner->property(kTakesKeys).toBool()) owner->setFocusPolicy(Qt::NoFocus);
            owner->setProperty(kTakesKeys, false);
            return;
        }
        owner->setProperty(kTakesKeys, true);
        owner->setFocusPolicy(Qt::TabFocus);
        owner->installEventFilter(this);
    }
    MediaAccessibleElement element;
    bool hidden;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != owner_) return false;
        switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                owner_->update();
                break;
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(event);
                // Any modifier but the keypad's leaves the key to the widget, so Ctrl+Space is not
                // a press, while Enter and the arrows on the numeric keypad still work.
                if (key->modifiers() & ~Qt::KeypadModifier) break;
                switch (key->key()) {
                    case Qt::Key_Return:
                    case Qt::Key_Enter:
                    case Qt::Key_Space:
                        return run(QAccessibleActionInterface::pressAction());
                    case Qt::Key_Right:
                    case Qt::Key_Up:
                        return run(QAccessibleActionInterface::increaseAction());
                    case Qt::Key_Left:
                    case Qt::Key_Down:
                        return run(QAccessibleActionInterface::decreaseAction());
                    default:
                        break;
                }
                break;
            }
            case QEvent::Paint: {
                // The event sent below passes through this filter again; `painting_` lets that
                // inner pass fall through to the widget's own paintEvent. Without it the filter
                // would call itself without end.
                if (painting_ || !FocusRing::shows(owner_)) break;
                // The element paints first, through this very event; the ring goes over it.
                painting_ = true;
                QApplication::sendEvent(owner_, event);
                painting_ = false;
                QPainter painter(owner_);
                painter.setRenderHint(QPainter::Antialiasing);
                // The ring sits 2 px inside the edge, and its corner never exceeds half its
                // height: a widget 34 px high leaves 30 and gets a corner of 6, one 10 px high
                // leaves 6 and gets 3.
                const QRectF inside = QRectF(owner_->rect()).adjusted(2, 2, -2, -2);
                FocusRing::draw(painter, inside, std::min(6.0, inside.height() / 2), owner_);
                // The widget has already painted in the inner pass, so the event stops here;
                // passing it on would paint the element over the ring.
                return true;
            }
            default:
                break;
        }
        return false;
    }

private:
    static constexpr const char* kTakesKeys = "corvaneMediaElementTakesKeys";

    // Returns whether an action ran. The filter hands that back to Qt, so a key with no action, or
    // on a disabled owner, goes on to the widget.
    bool run(const QString& name) {
        if (!owner_->isEnabled()) return false;
        const auto found = element.actions.find(name);
        if (found == element.actions.end() || !found->second) return false;
        found->second();
        return true;
    }

    QWidget* owner_;
    bool painting_ = false;
};

// The holder class has no Q_OBJECT, so its type alone can't single it out among the children; the
// object name does. Nothing else placed directly under a described widget may use that name.
ElementHolder* holderOf(QObject* object) {
    return object ? object->findChild<ElementHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// Needs a widget that has a holder, which the factory checks first. The role is passed to the base
// once, at construction; texts, actions and the hidden flag are read from the current holder each
// time.
class ElementAccessible final : public QAccessibleWidget {
public:
    explicit ElementAccessible(QWidget* widget)
        : QAccessibleWidget(widget, holderOf(widget)->hidden ? QAccessible::NoRole : holderOf(widget)->element.role) {}

    const MediaAccessibleElement& element() const { return holderOf(widget())->element; }
    bool hidden() const { return holderOf(widget())->hidden; }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (hidden()) state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text t) const override {
        if (hidden()) return {};
        const auto& e = element();
        switch (t) {
            case QAccessible::Name:
                return e.name ? e.name() : QString();
            case QAccessible::Value:
                return e.value ? e.value() : QString();
            case QAccessible::Description:
                return e.hint ? e.hint() : QString();
            default:
                return QAccessibleWidget::text(t);
        }
    }
    // The four overrides below keep child widgets out of the tree, so an element made of several
    // widgets is heard as one.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override {
        QStringList names;
        if (hidden() || !widget()->isEnabled()) return names;
        for (const auto& [name, run] : element().actions)
            if (run) names << name;
        return names;
    }
    void doAction(const QString& name) override {
        // Checked again here, because the widget may have been disabled since the names were
        // listed.
        if (hidden() || !widget()->isEnabled()) return;
        const auto& actions = element().actions;
        if (auto found = actions.find(name); found != actions.end() && found->second) found->second();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* elementFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !holderOf(object)) return nullptr;
    return new ElementAccessible(static_cast<QWidget*>(object));
}

void install(QWidget* widget, MediaAccessibleElement element, bool hidden) {
    static const bool installed = [] {
        QAccessible::installFactory(&elementFactory);
        return true;
    }();
    (void)installed;
    // The old holder must go before the new one is made, or the lookup by name could find the
    // outdated one. Deleting it also removes its event filter. With no holder yet this deletes
    // null, which does nothing.
    delete holderOf(widget);
    new ElementHolder(widget, std::move(element), hidden);
    // An interface Qt made before the widget was described is dropped, so the next question gets
    // this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made && !dynamic_cast<ElementAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

void describeForAccessibility(QWidget* widget, MediaAccessibleElement element) {
    install(widget, std::move(element), false);
}

void hideFromAccessibility(QWidget* widget) { install(widget, {}, true); }

}  // namespace corvane
