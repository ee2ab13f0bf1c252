/*
 * Paints the two glass pieces of the setup window, a capsule button and a round backdrop, each
 * with a flat form chosen once at construction. The flat button hands both measuring and painting
 * to QPushButton, while the flat circle is still painted here as one tinted disc. The glass forms
 * are built in layers: translucent white, then the accent tint, then a thin rim. Button and circle
 * share one tint, derived from the accent, so a change of accent reaches both.
 */
#include "CorvaneApp/Onboarding/Views/OnboardingGlass.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

QColor onboardingAccent() { return Theme::on(); }

OnboardingGlassButton::OnboardingGlassButton(const QString& text, bool flat, QWidget* parent)
    : QPushButton(text, parent), flat_(flat) {
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    if (!flat_) setFont(Theme::font(13, QFont::Medium));
}

// The glass form pads the text by 14 pixels at each side and 6 above and below: text 60 wide and
// 16 high asks for 88 by 28.
QSize OnboardingGlassButton::sizeHint() const {
    if (flat_) return QPushButton::sizeHint();
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * 14, metrics.height() + 2 * 6};
}

void OnboardingGlassButton::paintEvent(QPaintEvent* event) {
    if (flat_) return QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the one-pixel rim lies on whole pixels; a button 28 high gets a box of
    // 27 and a radius of 13.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    QColor fill(255, 255, 255, isDown() ? 46 : underMouse() ? 36 : 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    QColor tint = OnboardingGlassCircle::tint();
    // Replaces the 0.16 that tint() carries rather than scaling it.
    tint.setAlphaF(0.08);
    painter.setBrush(tint);
    painter.drawRoundedRect(box, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
    painter.drawRoundedRect(box, radius, radius);
    QColor label = Theme::textPrimary();
    // Scales the theme's own alpha, so 0.9 would become 0.36.
    if (!isEnabled()) label.setAlphaF(label.alphaF() * 0.4);
    painter.setPen(label);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(onboardingAccent(), 1.5));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

OnboardingGlassCircle::OnboardingGlassCircle(bool flat, QWidget* parent) : QWidget(parent), flat_(flat) {}

QColor OnboardingGlassCircle::tint() {
    QColor tint = onboardingAccent();
    tint.setAlphaF(0.16);
    return tint;
}

void OnboardingGlassCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The largest centred circle: a widget of 100 by 76 gets a disc of 76 starting at x 12.
    const double side = std::min(width(), height());
    const QRectF disc((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(Qt::NoPen);
    if (flat_) {
        painter.setBrush(tint());
        painter.drawEllipse(disc);
        return;
    }
    // No glass material on this desktop: a translucent white disc, tinted, with a light rim.
    painter.setBrush(QColor(255, 255, 255, 22));
    painter.drawEllipse(disc);
    painter.setBrush(tint());
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 52), 1));
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace corvane

#include "moc_OnboardingGlass.cpp"
