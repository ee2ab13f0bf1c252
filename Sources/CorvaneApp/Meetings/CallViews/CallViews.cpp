/*
 * Paints the small controls that show calls: the application tile, the recording's progress as a
 * bar or ring, and the Stop button. Each widget keeps its state in a few members, and its setters
 * request a repaint instead of drawing. Animated values live in helper objects whose change signal
 * triggers further repaints, and the paint code reads the current animated value each time.
 * Progress therefore has two values, the one last set and the one shown while gliding towards it.
 * Colours come from CallsLook and Theme, so the paint code mostly holds geometry.
 */
#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallGlyphImage.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 with alpha
// 0.2 ends at 0.1.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * alpha));
    return colour;
}

QColor white(double alpha) { return withAlpha(QColor(255, 255, 255), alpha); }

// The spring every progress change glides with.
MotionCurve progressCurve() { return MotionCurve(Spring{0.35, 1.0}); }

}  // namespace

// The view is parent of this object and also the context of the connection, so the fade is deleted
// with the view and no update reaches a dead one.
HoverFade::HoverFade(QWidget* view) : QObject(view), view_(view), animation_(0, this) {
    connect(&animation_, &QVariantAnimation::valueChanged, view_, [this] { view_->update(); });
}

void HoverFade::setHovered(bool hovered) {
    // Repeated calls with the same state must not restart a fade that is under way.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    animation_.animateTo(hovered ? 1 : 0, MotionEffect::pointer());
    view_->update();
}

void paintCallFocusRing(QPainter& painter, const QRectF& rect, double radius, const QWidget* view) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(CallsLook::takeText(view), 1.5));
    // Half of the 1.5 pen falls on each side of the path, so the 0.75 inset keeps the whole ring
    // inside the rectangle, where the widget does not clip it.
    painter.drawRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    painter.restore();
}

// --- CallAppTile

CallAppTile::CallAppTile(CallGlyph::Kind kind, double size, QWidget* parent)
    : QWidget(parent), kind_(std::move(kind)), size_(size) {
    // A fractional size is rounded up so nothing is cut off: 22.5 gives a 23-pixel widget, while
    // the tile is still painted 22.5 wide.
    setFixedSize(static_cast<int>(std::ceil(size_)), static_cast<int>(std::ceil(size_)));
    // Pointer events pass to the widget beneath, so a tile on a clickable row does not swallow its
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

QSize CallAppTile::sizeHint() const { return {width(), height()}; }

// Static, so another view can paint a tile inside its own paint event without a child widget;
// `view` only supplies the colour scheme. All measures follow the square's width: at 40 the corner
// radius is 10.8, a logo is 20 wide and a symbol 16.8.
void CallAppTile::paint(QPainter& painter, const QRectF& square, const CallGlyph::Kind& kind, const QWidget* view) {
    const QColor tint = CallsLook::tint(kind, Theme::colorScheme(view));
    const double size = square.width();
    const double radius = size * 0.27;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(tint, 0.13));
    painter.drawRoundedRect(square, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(tint, 0.2), 1));
    // The one-unit border is centred on its path, so half a unit of inset keeps it within the
    // fill, and the radius shrinks by the same half to keep the corners parallel.
    painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    const QPointF centre = square.center();
    bool drawn = false;
    if (const auto* logo = std::get_if<CallGlyph::Kind::Logo>(&kind.value)) {
        const double edge = size * 0.5;
        drawn = CallGlyphImage::draw(painter, logo->name,
                                     QRectF(centre.x() - edge / 2, centre.y() - edge / 2, edge, edge), tint);
    }
    // Reached for a symbol, and also for a logo that has no outline. In the second case `symbol`
    // is null and the phone stands in, still in the logo's tint.
    if (!drawn) {
        const auto* symbol = std::get_if<CallGlyph::Kind::Symbol>(&kind.value);
        const double edge = size * 0.42;
        drawSymbol(painter, symbol ? std::string_view(symbol->name) : std::string_view("phone.fill"),
                   QRectF(centre.x() - edge / 2, centre.y() - edge / 2, edge, edge), tint);
    }
    painter.restore();
}

void CallAppTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(0, 0, size_, size_), kind_, this);
}

// --- progress

RecordingProgressView::RecordingProgressView(double fraction, std::function<bool()> reduceMotion, const char* name,
                                             QWidget* parent)
    : QWidget(parent),
      fraction_(fraction),
      reduceMotion_(std::move(reduceMotion)),
      glide_(std::isfinite(fraction) ? fraction : 0, this) {
    // `name` is the English text used as the translation key. The glide was constructed at the
    // starting fraction, so the first paint shows it without animating from zero.
    setAccessibleName(QString::fromStdString(l10n::tr(name)));
    setAccessibleDescription(QString::fromStdString(percentText(fraction)));
    connect(&glide_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// Positive infinity fills the bar; negative infinity and NaN leave it empty, since NaN > 0 is
// false.
double RecordingProgressView::barShare(double fraction) {
    if (!std::isfinite(fraction)) return fraction > 0 ? 1 : 0;
    if (fraction >= 1) return 1;
    if (fraction < 0) return 0;
    return fraction;
}

// NaN needs its own test because it would pass through both min and max. The floor of 0.03 keeps a
// short arc visible at zero, and infinities are clamped like other numbers.
double RecordingProgressView::ringShare(double fraction) {
    if (std::isnan(fraction)) return 0.03;
    return std::max(std::min(fraction, 1.0), 0.03);
}

std::string RecordingProgressView::percentText(double fraction) {
    const double whole = std::isfinite(fraction) ? std::floor(fraction * 100) : 0;
    return l10n::tr("%lld percent", {static_cast<long long>(whole)});
}

void RecordingProgressView::setFraction(double fraction) {
    if (fraction == fraction_) return;
    fraction_ = fraction;
    // Screen readers get the new figure at once, while the drawing is still gliding towards it.
    setAccessibleDescription(QString::fromStdString(percentText(fraction)));
    // The glide is only given finite targets, because a NaN reaching it would spoil the values in
    // between.
    const double target = std::isfinite(fraction) ? fraction : 0;
    // Asked on each change, so a switched preference applies from the next one. Without a callback
    // the change is animated.
    if (reduceMotion_ && reduceMotion_())
        glide_.jumpTo(target);
    else
        glide_.animateTo(target, progressCurve());
    update();
}

RecordingProgressBar::RecordingProgressBar(double fraction, double height, std::function<bool()> reduceMotion,
                                           QWidget* parent)
    : RecordingProgressView(fraction, std::move(reduceMotion), "Progress", parent), height_(height) {
    setFixedHeight(static_cast<int>(std::ceil(height_)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RecordingProgressBar::sizeHint() const { return {120, static_cast<int>(std::ceil(height_))}; }

void RecordingProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double w = width();
    const double r = height_ / 2;
    painter.setBrush(white(0.08));
    painter.drawRoundedRect(QRectF(0, 0, w, height_), r, r);
    // The fill is never narrower than it is high, so small shares show as a round dot: on a bar
    // 120 wide and 4 high, 0.01 would be 1.2 and is drawn as 4. Clamping the animated value keeps
    // it inside the track.
    const double shown = std::max(barShare(shownFraction()) * w, height_);
    // The gradient spans the filled part, not the track, so the end colour always sits at the
    // moving tip.
    QLinearGradient gradient(0, 0, shown, 0);
    gradient.setColorAt(0, CallsLook::recording());
    gradient.setColorAt(1, Theme::running());
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, shown, height_), r, r);
}

RecordingProgressRing::RecordingProgressRing(double fraction, double size, std::function<bool()> reduceMotion,
                                             QWidget* parent)
    : RecordingProgressView(fraction, std::move(reduceMotion), "Reading the recording", parent), size_(size) {
    setFixedSize(static_cast<int>(std::ceil(size_)), static_cast<int>(std::ceil(size_)));
}

QSize RecordingProgressRing::sizeHint() const { return {width(), height()}; }

void RecordingProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = 2.2;
    // Inset by half the line so the stroke stays within the widget: size 20 gives a circle 17.8
    // across, starting at 1.1.
    const QRectF circle(line / 2, line / 2, size_ - line, size_ - line);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.1), line));
    painter.drawEllipse(circle);
    QPen arc(CallsLook::recording(), line);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // From twelve o'clock, clockwise: Qt counts angles counter-clockwise in sixteenths of a degree.
    const int span = static_cast<int>(std::lround(-ringShare(shownFraction()) * 360 * 16));
    // The start of 90 × 16 is twelve o'clock, and a negative span runs clockwise. A quarter gives
    // -1440; the smallest share, 0.03, gives -173 after rounding.
    painter.drawArc(circle, 90 * 16, span);
}

// --- RecordingStopButton

RecordingStopButton::RecordingStopButton(bool stopping, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), stopping_(stopping), action_(std::move(action)), hover_(new HoverFade(this)) {
    setText(QString::fromStdString(l10n::tr("Stop")));
    setAccessibleName(text());
    setToolTip(
        QString::fromStdString(l10n::tr("Stop and remove this meeting. The recording itself stays where it is.")));
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(28);
    Clickable::attach(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The state is read at the moment of the click. The button stays enabled while stopping,
        // so this test is what keeps a second press from running the action again.
        if (!stopping_ && action_) action_();
    });
}

void RecordingStopButton::setStopping(bool stopping) {
    if (stopping == stopping_) return;
    stopping_ = stopping;
    update();
}

QSize RecordingStopButton::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(12, QFont::DemiBold));
    // Left padding, stop square, gap, label and right padding: a label 36 wide gives 75. The paint
    // code places the square at 12 and the text at 27 from the same numbers, so change them
    // together.
    return {static_cast<int>(std::ceil(12 + 9 + 6 + metrics.horizontalAdvance(text()) + 12)), 28};
}

void RecordingStopButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hover_->setHovered(true);
}

void RecordingStopButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hover_->setHovered(false);
}

void RecordingStopButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(stopping_ ? 0.45 : 1);
    const QRectF box = QRectF(rect());
    // Hover lifts the fill from 0.06 to 0.10 as the fade runs; while stopping, the fill stays at
    // rest even under the pointer.
    const double fill = stopping_ ? 0.06 : 0.06 + 0.04 * hover_->amount();
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(fill));
    painter.drawRoundedRect(box, 8, 8);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.08), 1));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    const QColor ink = CallsLook::quietText();
    drawSymbol(painter, "stop.fill", QRectF(12, (height() - 9) / 2.0, 9, 9), ink);
    const QFont font = Theme::scaledFont(12, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(12 + 9 + 6, 0, width() - 27, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // Drawn last so the ring lies over the border. The painter's opacity still applies, so it dims
    // too while stopping.
    if (hasFocus()) paintCallFocusRing(painter, box, 8, this);
}

}  // namespace corvane

#include "moc_CallViews.cpp"
