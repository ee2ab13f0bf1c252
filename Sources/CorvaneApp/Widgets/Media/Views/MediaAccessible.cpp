#include "CorvaneApp/Widgets/Media/Views/MediaAccessible.hpp"

#include <QAccessibleWidget>
#include <QWidget>

namespace corvane {

namespace {

constexpr const char* kHolderName = "corvane-media-accessible";

class ElementHolder final : public QObject {
public:
    ElementHolder(QWidget* owner, MediaAccessibleElement element, bool hidden)
        : QObject(owner), element(std::move(element)), hidden(hidden) {
        setObjectName(QString::fromLatin1(kHolderName));
    }
    MediaAccessibleElement element;
    bool hidden;
};

ElementHolder* holderOf(QObject* object) {
    return object ? object->findChild<ElementHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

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
