/*
 * Draws and sizes the naming views' text button in two looks and two sizes. Look and size are
 * fixed at construction; hover and focus only change how it is painted. labelFont() serves both
 * sizeHint() and paintEvent(), so the width is measured with the font the label is drawn in.
 */
#include "CorvaneApp/Meetings/Naming/CallNotesNamingButton.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNaming.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

CallNotesNamingButton::CallNotesNamingButton(std::string title, bool primary, bool small, std::function<void()> action,
                                             QWidget* parent)
    : QAbstractButton(parent), primary_(primary), small_(small) {
    // The title is translated here, so callers pass the untranslated words.
    setText(QString::fromStdString(l10n::tr(title)));
    setAccessibleName(text());
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    Clickable::attach(this);
    // An empty action is left unconnected, since calling an empty std::function throws.
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QFont CallNotesNamingButton::labelFont() const { return Theme::scaledFont(small_ ? 11.5 : 12, QFont::DemiBold); }

QSize CallNotesNamingButton::sizeHint() const {
    const double padding = small_ ? 10 : 13;
    // A label 40.3 wide gives 66.3, rounded up to 67 by 28; at the small size the same width gives
    // 60.3 and 61 by 24.
    const double width = QFontMetricsF(labelFont()).horizontalAdvance(text()) + 2 * padding;
    return {static_cast<int>(std::ceil(width)), small_ ? 24 : 28};
}

void CallNotesNamingButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CallNotesNamingButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CallNotesNamingButton::changeEvent(QEvent* event) {
    // The hint is measured from the text, so the layout is asked to read it again when the font
    // changes.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QAbstractButton::changeEvent(event);
}

void CallNotesNamingButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    QColor fill;
    if (primary_) {
        fill = CallNotesNaming::primary();
        fill.setAlphaF(hovered_ ? 0.88f : 1.0f);
    } else {
        fill = QColor(255, 255, 255);
        fill.setAlphaF(hovered_ ? 0.11f : 0.07f);
    }
    painter.fillPath(shape, fill);
    if (!primary_) {
        QColor border(255, 255, 255);
        border.setAlphaF(0.08f);
        QPainterPath inner;
        inner.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
        painter.strokePath(inner, QPen(border, 1));
    }
    // The button takes the focus only from Tab: a focused one is the keyboard's and shows a ring
    // along its inner edge, white on the filled button, whose fill is the highlight's own blue.
    if (hasFocus()) {
        QColor ring = primary_ ? QColor(Qt::white) : palette().color(QPalette::Active, QPalette::Highlight);
        // A dark highlight is brightened to stand out: lighter(150) raises the HSV value by half,
        // so (0, 0, 160), with a lightness of about 0.31, becomes about (0, 0, 240).
        if (!primary_ && ring.lightnessF() < 0.45) ring = ring.lighter(150);
        ring.setAlphaF(0.9f);
        QPainterPath edge;
        // A 2-point pen on a path inset by 1 fills the outer 2 points of the button without
        // leaving it.
        edge.addRoundedRect(box.adjusted(1, 1, -1, -1), 7, 7);
        painter.strokePath(edge, QPen(ring, 2));
    }
    painter.setFont(labelFont());
    painter.setPen(primary_ ? QColor(Qt::white) : CallsLook::quietText());
    painter.drawText(box, Qt::AlignCenter, text());
}

}  // namespace corvane

#include "moc_CallNotesNamingButton.cpp"
