/*
 * Draws a media timeline (elapsed time, seek bar, length) and turns mouse drags on the bar into
 * fractions handed to callbacks. The row receives new values through setValues, divides position
 * by duration and passes the fraction to its bar, which either jumps there or glides by a
 * single-shot timer that re-arms itself from one visible pixel to the next. A drag doesn't move
 * the bar by itself: the callbacks' owner has to feed a new position back. The bar exists only
 * while there is a duration; without one the row paints a plain line in its place. Screen reader
 * steps bypass the bar and seek on the model directly.
 */
#include "CorvaneApp/Widgets/Media/Views/MediaTimelineRow.hpp"

#include <QAccessibleActionInterface>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaAccessible.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Non-finite values give 0, infinity included, so a position divided by a zero duration draws an
// empty bar rather than a full one.
double limitedFraction(double value) {
    if (!std::isfinite(value) || value <= 0) return 0;
    return std::min(value, 1.0);
}

// The radius follows the shorter side, so a fill narrower than its height still has round ends: 2
// wide and 4 high gets radius 1.
void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& colour) {
    if (rect.width() <= 0) return;
    const double radius = std::min(rect.height(), rect.width()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
}

}  // namespace

QString mediaClock(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return QStringLiteral("0:00");
    // Past what fits a whole number the clock stops growing rather than wrapping round.
    const long long s = std::llround(std::min(seconds, 1e15));
    // The hour is tested after rounding, so 3599.6 becomes 3600 and reads "1:00:00", never
    // "60:00".
    if (s < 3600) return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
}

// --- The seek bar ---------------------------------------------------------------------------------

MediaSeekBar::MediaSeekBar(double fraction, bool isSeekable, SeekCallbacks callbacks, bool reduceMotion,
                           QWidget* parent)
    : QWidget(parent),
      fraction_(fraction),
      isSeekable_(!isSeekable),
      callbacks_(std::move(callbacks)),
      reduceMotion_(reduceMotion),
      drawn_(fraction) {
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&drawn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&knobScale_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    glide_.setSingleShot(true);
    // A coarse timer may fire early, before the step it waits for, and wake for nothing.
    glide_.setTimerType(Qt::PreciseTimer);
    connect(&glide_, &QTimer::timeout, this, &MediaSeekBar::stepGlide);
    // The member starts out as the opposite of the argument so that this call gets past the early
    // return in setSeekable and attaches the Clickable when the bar is seekable.
    setSeekable(isSeekable);
}

// Time past the glide's length is held at its end, so a late timer can't carry the fraction beyond
// the target.
double MediaSeekBar::glidedTo(double seconds) const {
    const MotionCurve curve = MotionEffect::playhead();
    return glideFrom_ + (glideTo_ - glideFrom_) * curve.progress(std::min(seconds, glideSeconds_));
}

void MediaSeekBar::stepGlide() {
    const double seconds = double(glideClock_.nsecsElapsed()) / 1e9;
    ++glideSteps_;
    const double was = glided_;
    glided_ = glidedTo(seconds);
    update(stepRect(was, glided_));
    // Once the timer rests the drawn fraction is the glide's target, where `drawn_` already stands.
    if (seconds < glideSeconds_) waitForNextStep(seconds, glided_);
}

// The knob's centre is kept inside the bar, so near the ends it stands apart from the filled end;
// the strip therefore covers both. The knob counts at its dragged size, the largest it rests at.
// On a bar 200 wide, a step from 0.5 to 0.505 gives 94.15 to 106.85, widened to pixels 93 to 108.
QRect MediaSeekBar::stepRect(double from, double to) const {
    // The filled end's rounded cap and the knob, where they were and where they are, and a pixel
    // either side for their antialiased edges.
    const double w = width();
    const double side = knobSide * draggedKnobScale;
    const double a = limitedFraction(std::min(from, to));
    const double b = limitedFraction(std::max(from, to));
    const double left = std::min(w * a - lineHeight, knobCentre(a, w) - side / 2);
    const double right = std::max(w * b, knobCentre(b, w) + side / 2);
    return QRect(QPoint(int(std::floor(left)) - 1, 0), QPoint(int(std::ceil(right)) + 1, rowHeight - 1));
}

void MediaSeekBar::waitForNextStep(double seconds, double now) {
    // The playhead's glide is linear: the next device pixel the filled end reaches is due at a time
    // worked out from here, the glide's end if that comes first. Off screen only the end is waited for.
    const double pixels = width() * devicePixelRatioF();
    double due = glideSeconds_;
    // Without a forward distance the division below has no meaning, so only the end is waited for.
    if (pixels > 0 && isVisible() && glideTo_ > glideFrom_) {
        // With 400 device pixels and a glide from 0.5 to 0.505, the filled end stands at pixel
        // 200; pixel 201 is fraction 0.5025, due halfway through the glide.
        const double next = (std::floor(limitedFraction(now) * pixels) + 1) / pixels;
        due = std::min(due, (next - glideFrom_) / (glideTo_ - glideFrom_) * glideSeconds_);
    }
    // Rounded up so the timer doesn't fire before the pixel is reached, and at least 1 ms when the
    // step is already due.
    glide_.start(std::max(1, int(std::ceil((due - seconds) * 1000))));
}

void MediaSeekBar::setFraction(double fraction) {
    // NaN never equals itself, so it needs its own test; otherwise repeated NaN values would
    // repaint the bar each time.
    if (fraction == fraction_ || (std::isnan(fraction) && std::isnan(fraction_))) return;
    // Measured from the last target, not from the point a running glide has reached, so the step
    // is the real change in position.
    const double old = hasDrawn_ ? drawn_.target() : fraction_;
    fraction_ = fraction;
    hasDrawn_ = true;
    const double step = fraction - old;
    // Playback moves the bar a little forward each second: that glides over the second; seeks,
    // scrubs, a new track and backward moves jump.
    if (!isDragging_ && step > 0 && step < 0.1 && !reduceMotion_ && std::isfinite(fraction)) {
        // From where it is drawn now, which is where the last glide has got to.
        glideFrom_ = glide_.isActive() ? glidedTo(double(glideClock_.nsecsElapsed()) / 1e9) : drawn_.value();
        // The start above must be worked out before these lines, since it reads the previous
        // glide's target, length and clock.
        glideTo_ = fraction;
        glideSeconds_ = MotionEffect::playhead().runDuration();
        glideSteps_ = 0;
        glided_ = glideFrom_;
        glideClock_.start();
        // The target is stored at once: the next call measures its step from it, and it is what
        // gets drawn when the timer stops.
        drawn_.jumpTo(fraction);
        waitForNextStep(0, glideFrom_);
    } else {
        glide_.stop();
        drawn_.jumpTo(fraction);
    }
    update();
}

void MediaSeekBar::setSeekable(bool isSeekable) {
    if (isSeekable == isSeekable_) return;
    isSeekable_ = isSeekable;
    if (isSeekable_ && !clickable_) clickable_ = Clickable::attach(this);
    if (!isSeekable_ && clickable_) delete clickable_.data();
    // Ends the drag here, so later moves and the release go to QWidget and the knob returns to its
    // resting size.
    if (!isSeekable_ && isDragging_) {
        isDragging_ = false;
        knobScale_.jumpTo(1);
    }
    update();
}

// During a glide this is the fraction of the last step, not of this instant, so a repaint in
// between draws the same place and the next stepRect starts from what is on screen.
double MediaSeekBar::drawnFraction() const {
    return limitedFraction(glide_.isActive() ? glided_ : hasDrawn_ ? drawn_.value() : fraction_);
}

bool MediaSeekBar::isGliding() const { return glide_.isActive(); }

double MediaSeekBar::knobCentre(double drawn, double width) {
    const double half = knobSide / 2;
    // Also keeps std::clamp valid, which needs its lower bound not above its upper one. At 200
    // wide the centre runs from 4.5 to 195.5.
    if (width <= knobSide) return half;
    return std::clamp(width * limitedFraction(drawn), half, width - half);
}

// Qt keeps sending moves to the pressed widget when the pointer leaves it, so positions beyond
// either end are clamped to 0 or 1.
double MediaSeekBar::fractionAt(double x) const {
    const double w = width() <= 1 ? 1 : width();
    const double f = x / w;
    if (!std::isfinite(f)) return 0;
    return std::clamp(f, 0.0, 1.0);
}

void MediaSeekBar::paintEvent(QPaintEvent*) {
    ++framesPainted_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double s = drawnFraction();
    const double top = (rowHeight - lineHeight) / 2;
    fillCapsule(painter, QRectF(0, top, w, lineHeight), Theme::rowStroke(this));
    fillCapsule(painter, QRectF(0, top, w * s, lineHeight), Theme::textSecondary(this));
    if (!isSeekable_) return;
    const double side = knobSide * knobScale_.value();
    const QPointF centre(knobCentre(s, w), rowHeight / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::textPrimary(this));
    painter.drawEllipse(centre, side / 2, side / 2);
}

void MediaSeekBar::mousePressEvent(QMouseEvent* event) {
    if (!isSeekable_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    const double f = fractionAt(event->position().x());
    // Set before the callback, so a setFraction made from within it jumps instead of gliding.
    isDragging_ = true;
    knobScale_.animateTo(draggedKnobScale, MotionEffect::pointer());
    if (callbacks_.onBegin) callbacks_.onBegin(f);
}

void MediaSeekBar::mouseMoveEvent(QMouseEvent* event) {
    if (!isSeekable_ || !isDragging_) return QWidget::mouseMoveEvent(event);
    event->accept();
    if (callbacks_.onMove) callbacks_.onMove(fractionAt(event->position().x()));
}

void MediaSeekBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!isSeekable_ || !isDragging_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    // Cleared before the callback: a small forward setFraction made from onEnd may glide again.
    isDragging_ = false;
    knobScale_.animateTo(1, MotionEffect::pointer());
    if (callbacks_.onEnd) callbacks_.onEnd(fractionAt(event->position().x()));
}

// --- The row --------------------------------------------------------------------------------------

MediaTimelineRow::MediaTimelineRow(double position, std::optional<double> duration, bool isSeekable,
                                   SeekCallbacks callbacks, bool reduceMotion, QWidget* parent)
    : QWidget(parent),
      position_(position),
      isSeekable_(isSeekable),
      callbacks_(std::move(callbacks)),
      reduceMotion_(reduceMotion) {
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setValues(position, duration, isSeekable);
}

// Also run by the constructor, which leaves building the bar to it. The callbacks are copied into
// the bar, not moved, because a bar dropped when the duration goes is built again when one
// returns.
void MediaTimelineRow::setValues(double position, std::optional<double> duration, bool isSeekable) {
    position_ = position;
    isSeekable_ = isSeekable;
    duration_ = duration;
    if (duration_) {
        const double fraction = position_ / *duration_;
        if (!bar_) {
            bar_ = new MediaSeekBar(fraction, isSeekable_, callbacks_, reduceMotion_, this);
            // A child made after its parent is already visible stays hidden until shown.
            bar_->show();
        } else {
            bar_->setSeekable(isSeekable_);
            bar_->setFraction(fraction);
        }
    } else if (bar_) {
        delete bar_;
        bar_ = nullptr;
    }
    // The labels' widths depend on the values, so the bar's place can change without a resize.
    placeBar();
    update();
}

QString MediaTimelineRow::rightText() const { return duration_ ? mediaClock(*duration_) : qs(l10n::tr("Live")); }

QFont MediaTimelineRow::textFont() const { return Theme::scaledFont(10, QFont::Medium); }

int MediaTimelineRow::leftWidth() const {
    return std::max(minimumTextWidth, int(std::ceil(equalDigitsWidth(textFont(), leftText()))));
}

int MediaTimelineRow::rightWidth() const {
    return std::max(minimumTextWidth, int(std::ceil(equalDigitsWidth(textFont(), rightText()))));
}

// With both labels at the minimum width, a row 220 wide leaves the bar from 38 to 182, 144 wide.
QRect MediaTimelineRow::barRect() const {
    const int left = leftWidth() + spacing;
    const int right = width() - rightWidth() - spacing;
    return QRect(left, 0, std::max(0, right - left), rowHeight);
}

void MediaTimelineRow::placeBar() {
    if (bar_) bar_->setGeometry(barRect());
}

void MediaTimelineRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBar();
}

void MediaTimelineRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    // Centres the text's ascent and descent in the row: with 9 and 3 in a row of 12 the baseline
    // is at 9.
    const double baseline = (rowHeight + metrics.ascent() - metrics.descent()) / 2;
    painter.setPen(Theme::textTertiary(this));
    drawEqualDigits(painter, font, QPointF(0, baseline), leftText());
    const QString right = rightText();
    drawEqualDigits(painter, font, QPointF(width() - equalDigitsWidth(font, right), baseline), right);
    if (!bar_) {
        const QRect bar = barRect();
        fillCapsule(painter,
                    QRectF(bar.x(), (rowHeight - MediaSeekBar::lineHeight) / 2, bar.width(), MediaSeekBar::lineHeight),
                    Theme::rowStroke(this));
    }
}

// --- The adjustment -------------------------------------------------------------------------------

void SeekAdjustment::apply(MediaTimelineRow* row, bool enabled, MediaWidgetModel& media,
                           std::function<double()> position) {
    // The actions may outlive the model; the pointer then turns null and they do nothing.
    QPointer<MediaWidgetModel> model(&media);
    MediaAccessibleElement element;
    element.role = QAccessible::Slider;
    element.name = [] { return qs(l10n::tr("Playback position")); };
    element.value = [row] {
        const double length = row->duration().value_or(0);
        return qs(l10n::tr("%@ of %@", {toStd(mediaClock(row->position())), toStd(mediaClock(length))}));
    };
    if (enabled) {
        // The position is asked for when the action runs, so repeated steps build on the current
        // one: from 65 s, forwards seeks to 80 and back to 50. No limit to the track's length is
        // applied here.
        element.actions[QAccessibleActionInterface::increaseAction()] = [model, position] {
            if (model) model->seek(position() + step);
        };
        element.actions[QAccessibleActionInterface::decreaseAction()] = [model, position] {
            if (model) model->seek(position() - step);
        };
    }
    describeForAccessibility(row, std::move(element));
}

}  // namespace corvane

#include "moc_MediaTimelineRow.cpp"
