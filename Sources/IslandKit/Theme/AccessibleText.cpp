/*
 * Stores the wanted role as a property on the widget, and a factory installed on first use reads
 * it when Qt builds the accessible object.
 */
#include "IslandKit/Theme/AccessibleText.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace corvane::AccessibleText {

namespace {

constexpr const char* marked = "corvaneAccessibleText";

QAccessibleInterface* labelFor(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    const QVariant role = widget->property(marked);
    // Unmarked widgets fall through to Qt's other factories, so they keep their usual role.
    if (!role.isValid()) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

}  // namespace

void mark(QWidget* widget) { markAs(widget, QAccessible::StaticText); }

void markAs(QWidget* widget, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(labelFor);
        return true;
    }();
    (void)installed;
    widget->setProperty(marked, int(role));
}

}  // namespace corvane::AccessibleText
