#include "CorvaneApp/Settings/Look/LookLabels.hpp"

#include <QAccessible>
#include <QEvent>

#include "IslandKit/Theme/AccessibleText.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

void markAsHeading(QLabel* label, const QString& name) {
    AccessibleText::markAs(label, QAccessible::Heading);
    // The label announced itself while it was made, before it was known as a heading; the
    // interface Qt made then is dropped so the next question gets the heading.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
        made && made->role() != QAccessible::Heading)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    label->setAccessibleName(name);
}

LookText::LookText(const QString& text, double baseSize, QFont::Weight weight, const QColor& colour, QWidget* parent)
    : QLabel(text, parent), baseSize_(baseSize), weight_(weight) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    setPalette(palette);
    setTextFormat(Qt::PlainText);
    rescale();
}

void LookText::setMonospaced(bool monospaced) {
    monospaced_ = monospaced;
    rescale();
}

void LookText::setWrapping(QSizePolicy::Policy horizontal) {
    setWordWrap(true);
    // A size policy set after the wrap must keep its height-for-width mark: without it layouts take
    // the label's one fixed size hint, too tall beside a narrow control and cutting lines beside a
    // wide one, until the next change of text marks it again.
    QSizePolicy policy(horizontal, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LookText::rescale() {
    QFont font = monospaced_ ? Theme::scaledMonospacedFont(baseSize_, weight_) : Theme::scaledFont(baseSize_, weight_);
    if (font != this->font()) setFont(font);
}

bool LookText::event(QEvent* event) {
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) rescale();
    return QLabel::event(event);
}

LookGroupLabel::LookGroupLabel(const QString& text, QWidget* parent)
    : LookText(text.toUpper(), 10, QFont::DemiBold, Theme::textTertiary(), parent) {
    setMonospaced(true);
    setContentsMargins(12, 10, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Read as written rather than in the capitals it is drawn in.
    markAsHeading(this, text);
}

LookNote::LookNote(const QString& text, QWidget* parent)
    : LookText(text, 11, QFont::Normal, Theme::textTertiary(), parent) {
    setWrapping();
    setContentsMargins(12, 2, 12, 2);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

}  // namespace corvane

#include "moc_LookLabels.cpp"
