#include "CorvaneApp/Settings/Look/LookLabels.hpp"

#include <QAccessible>
#include <QEvent>

#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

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
    setAccessibleName(text);
    setAccessibleDescription(QStringLiteral("heading"));
}

LookNote::LookNote(const QString& text, QWidget* parent)
    : LookText(text, 11, QFont::Normal, Theme::textTertiary(), parent) {
    setWordWrap(true);
    setContentsMargins(12, 2, 12, 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

}  // namespace corvane
