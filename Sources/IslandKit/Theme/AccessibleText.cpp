#include "IslandKit/Theme/AccessibleText.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace corvane::AccessibleText {

namespace {

constexpr const char* marked = "corvaneAccessibleText";

QAccessibleInterface* labelFor(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(marked).toBool()) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::StaticText);
}

}  // namespace

void mark(QWidget* widget) {
    static const bool installed = [] {
        QAccessible::installFactory(labelFor);
        return true;
    }();
    (void)installed;
    widget->setProperty(marked, true);
}

}  // namespace corvane::AccessibleText
