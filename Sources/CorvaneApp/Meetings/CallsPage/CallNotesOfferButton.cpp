/*
 * Draws a capsule button entirely by hand and runs the given action on each click. The static ink,
 * fill and border functions turn a tone into colours, and paintEvent combines them with the hover
 * and enabled state. sizeHint and paintEvent take their font from the same helper, so the measured
 * title is the one drawn.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesOfferButton.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

QFont offerFont() { return Theme::scaledFont(12.5, QFont::Medium); }

QColor white(double opacity) {
    QColor colour(255, 255, 255);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

}  // namespace

CallNotesOfferButton::CallNotesOfferButton(std::string title, Tone tone, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), tone_(tone) {
    setText(QString::fromStdString(title));
    setAccessibleName(text());
    setFocusPolicy(Qt::TabFocus);
    // With a fixed policy a layout keeps the button at sizeHint() instead of stretching it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    Clickable::attach(this);
    // An empty action is not connected at all, since calling an empty std::function would throw.
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QColor CallNotesOfferButton::ink(Tone tone) {
    if (tone == Tone::outline) return CallsLook::quietText();
    QColor black(0, 0, 0);
    black.setAlphaF(0.85f);
    return black;
}

QColor CallNotesOfferButton::fill(Tone tone, bool hovered) {
    if (tone == Tone::outline) return white(hovered ? 0.08 : 0.03);
    return white(hovered ? 1.0 : 0.92);
}

// No value means that no outline is drawn; the light tone relies on its nearly opaque fill alone.
std::optional<QColor> CallNotesOfferButton::border(Tone tone) {
    if (tone == Tone::outline) return white(0.14);
    return std::nullopt;
}

QSize CallNotesOfferButton::sizeHint() const {
    const QFontMetricsF metrics(offerFont());
    // The title gets 13 points on each side and 6 above and below. Rounding up keeps it from being
    // squeezed: 70.2 + 26 = 96.2 becomes 97.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 26)),
            static_cast<int>(std::ceil(metrics.height() + 12))};
}

void CallNotesOfferButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CallNotesOfferButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CallNotesOfferButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    // hovered_ is kept up by the enter and leave events whatever the enabled state, so a disabled
    // button is held at its resting fill here.
    painter.fillPath(capsule, fill(tone_, hovered_ && isEnabled()));
    if (auto edge = border(tone_)) {
        QPainterPath inner;
        // The path and its radius both shrink by half the pen's width, so the 1-point line stays
        // inside the fill and follows its curve.
        inner.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2 - 0.5, box.height() / 2 - 0.5);
        painter.strokePath(inner, QPen(*edge, 1));
    }
    painter.setFont(offerFont());
    painter.setPen(ink(tone_));
    painter.drawText(box, Qt::AlignCenter, text());
    // Tab is the only way the focus gets here (a click leaves it where it was): the ring shows
    // which answer Return or Space would give.
    if (hasFocus()) paintFocusRing(painter, box, box.height() / 2);
}

}  // namespace corvane

#include "moc_CallNotesOfferButton.cpp"
