/*
 * Keeps a scrolling list at its foot while following, and otherwise lays a fade and a count pill
 * over it. Wheel, key and scroll bar events enter through eventFilter, which turns them into phase
 * changes; when a gesture rests, setPhase compares the position with the end and decides whether
 * to follow. Changes of the bar's range go to rangeChanged, which scrolls down if following. The
 * glide writes to the same bar, so its moves update atEnd_ but leave following_ alone. Changes to
 * following_ or the line counts call updateOverlay, which animates the value placeOverlay works
 * from.
 */
#include "CorvaneApp/Meetings/LiveTranscript/FollowsNewest.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr int kPillHeight = 32;
constexpr double kArrow = 11;
constexpr double kPillGapInside = 7;
QFont pillFont() { return Theme::scaledFont(13, QFont::DemiBold); }

// The fade over the list's foot: the ground from clear to solid at 0.7 of its height. It takes no
// clicks or wheels, so the list under it still scrolls.
class FollowerFade final : public QWidget {
public:
    FollowerFade(QColor ground, QWidget* parent) : QWidget(parent), ground_(std::move(ground)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setGround(const QColor& ground) {
        ground_ = ground;
        update();
    }
    void setShown(double shown) {
        shown_ = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (shown_ <= 0) return;
        QPainter painter(this);
        // The value comes straight from the overlay's animation, so it is held to the range an
        // opacity accepts.
        painter.setOpacity(std::clamp(shown_, 0.0, 1.0));
        QLinearGradient gradient(0, 0, 0, height());
        // The ground's own colour at zero alpha, so only the opacity changes down the gradient.
        QColor clear = ground_;
        clear.setAlphaF(0);
        gradient.setColorAt(0, clear);
        // With a fade 90 high, the ramp takes the upper 63 and the last 27 are solid.
        gradient.setColorAt(0.7, ground_);
        gradient.setColorAt(1, ground_);
        painter.fillRect(rect(), gradient);
    }

private:
    QColor ground_;
    double shown_ = 0;
};

// Reduced motion still moves the list, but over a brief timed ease instead of a spring.
MotionCurve glideCurve(bool reduce) {
    return reduce ? MotionCurve{Timed{TimingCurve::easeInOut(), 0.2}} : MotionCurve{Spring{0.3, 1.0}};
}

MotionCurve overlayCurve(bool reduce) {
    return reduce ? MotionCurve{Timed{TimingCurve::easeInOut(), 0.3}} : MotionCurve{Spring{0.4, 1.0}};
}

// Vertical keys only: Left and Right cannot change the distance to the list's end, so they start
// no gesture.
bool scrollsTheList(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

}  // namespace

NewLinesPill::NewLinesPill(int64_t count, std::function<void()> action, QWidget* parent)
    : LivePanelButton(std::move(action), parent) {
    setToolTip(qs(l10n::tr("Back to the newest line")));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCount(count);
}

void NewLinesPill::setCount(int64_t count) {
    // The count starts at 0, so a first call with 0 must still get past this check to give the
    // pill its label.
    if (count_ == count && !text().isEmpty()) return;
    count_ = count;
    setText(countText());
    // Built from the label set just above, so it has to come after setText.
    setAccessibleName(qs(l10n::tr("%@, back to the newest", {toStd(text())})));
    resize(sizeHint());
    updateGeometry();
    update();
}

QString NewLinesPill::countText() const { return qs(CallLive::newLines(count_)); }

QColor NewLinesPill::fill() const {
    // 0.19 * 255 = 48.45, which rounds to 48.
    const int grey = int(std::lround(0.19 * 255));
    return hoverMix(LiveLook::pill(), QColor(grey, grey, grey));
}

QSize NewLinesPill::sizeHint() const {
    // Measured with the same font and equal-digit helpers that paintEvent draws with. The label
    // starts at 14 + 11 + 7 = 32 and has 14 after it, so the pill is 46 wider than its label.
    const double width = 14 + kArrow + kPillGapInside + equalDigitsWidth(pillFont(), countText()) + 14;
    return {int(std::ceil(width)), kPillHeight};
}

void NewLinesPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const double radius = box.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(box, radius, radius);
    QColor border(255, 255, 255);
    border.setAlphaF(0.14f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half the pen's width: the pill's
    // radius of 16 becomes 15.5.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    drawSymbol(painter, "arrow.down", QRectF(14, (height() - kArrow) / 2, kArrow, kArrow),
               CallsLook::takeText(ColorScheme::dark));
    const QFont font = pillFont();
    const QFontMetricsF metrics(font);
    painter.setPen(Theme::textPrimary(ColorScheme::dark));
    // The text is drawn from its baseline, not its top: with metrics 16 high and an ascent of 12,
    // a pill of 32 gives (32 - 16) / 2 + 12 = 20.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    drawEqualDigits(painter, font, QPointF(14 + kArrow + kPillGapInside, baseline), countText());
}

// The list's end is judged and the overlay placed once everything is connected. With 40 lines said
// and 3 unseen at the start, seen_ is 37 and the pill counts 3.
FollowsNewest::FollowsNewest(QScrollArea& scroll, int64_t said, Options options)
    : QObject(&scroll),
      scroll_(scroll),
      options_(std::move(options)),
      said_(said),
      seen_(said - options_.unseenAtStart),
      following_(!options_.startsAway),
      glide_(std::make_unique<MotionAnimation>()),
      overlayMotion_(std::make_unique<MotionAnimation>(0)) {
    glide_->landOnTarget();
    // A clock given by the caller is only borrowed, so it must outlive this object; without one, a
    // clock is made and owned here.
    if (!options_.clock) {
        ownClock_ = IslandClock::eventLoop(this);
        options_.clock = ownClock_.get();
    }
    // Fade and pill are children of the scroll area, not of its viewport, which is why
    // placeOverlay works in the viewport's geometry within that area.
    fade_ = new FollowerFade(options_.ground, &scroll_);
    pill_ = new NewLinesPill(
        std::max<int64_t>(1, said_ - seen_), [this] { backDown(); }, &scroll_);
    pill_->hide();
    fade_->hide();
    scroll_.viewport()->installEventFilter(this);
    scroll_.installEventFilter(this);
    scroll_.verticalScrollBar()->installEventFilter(this);
    pill_->installEventFilter(this);
    // This refreshes atEnd_ only. If it changed following_ too, a glide passing through positions
    // short of the end would stop the following it serves.
    connect(scroll_.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { recheckEnd(); });
    connect(scroll_.verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { rangeChanged(); });
    connect(glide_.get(), &QVariantAnimation::valueChanged, this,
            [this] { scroll_.verticalScrollBar()->setValue(int(std::lround(glide_->value()))); });
    // A gesture may have taken over from the glide, so only a phase that is still animating goes
    // back to idle.
    connect(glide_.get(), &QAbstractAnimation::finished, this, [this] {
        if (phase_ == Phase::animating) setPhase(Phase::idle);
    });
    connect(overlayMotion_.get(), &QVariantAnimation::valueChanged, this, [this] { placeOverlay(); });
    connect(overlayMotion_.get(), &QAbstractAnimation::finished, this, [this] { placeOverlay(); });
    recheckEnd();
    updateOverlay();
}

// The unique_ptr members need MotionAnimation to be a complete type when they are destroyed, which
// the include above provides.
FollowsNewest::~FollowsNewest() = default;

bool FollowsNewest::isAtEnd(double offset, double visible, double content) {
    return CallLive::isAtEnd(offset, visible, content, endSlack);
}

bool FollowsNewest::overlayShown() const { return options_.enabled && !following_; }

// seen_ stays as it is. While following, the difference is not shown, and setPhase sets seen_
// afresh when the person leaves the end.
void FollowsNewest::setSaid(int64_t said) {
    if (said_ == said) return;
    said_ = said;
    updateOverlay();
}

void FollowsNewest::setEnabled(bool enabled) {
    if (options_.enabled == enabled) return;
    options_.enabled = enabled;
    // A list that is switched on again therefore starts out following. Nothing scrolls here; the
    // next range change or viewport resize brings it down.
    if (!enabled) following_ = true;
    updateOverlay();
}

void FollowsNewest::recheckEnd() {
    const QScrollBar* bar = scroll_.verticalScrollBar();
    const double visible = scroll_.viewport()->height();
    // The bar's maximum is the content's height less the viewport's: a maximum of 600 and a
    // viewport of 400 mean 1000 of content. At value 580 the view ends at 980, 20 short, which is
    // within the slack of 24.
    const double content = bar->maximum() + visible;
    atEnd_ = isAtEnd(bar->value(), visible, content);
}

void FollowsNewest::rangeChanged() {
    recheckEnd();
    const int viewportHeight = scroll_.viewport()->height();
    const bool resized = viewportHeight != lastViewportHeight_;
    // Recorded before the early return, so that heights seen while not following are not taken for
    // a resize later. The starting value of -1 makes the first call count as one.
    lastViewportHeight_ = viewportHeight;
    if (!options_.enabled || !following_) return;
    // A resize of the panel (and the first showing) puts the newest line at the foot at once;
    // growing content glides there.
    scrollToEnd(!resized && shownOnce_);
}

void FollowsNewest::scrollToEnd(bool animated) {
    QScrollBar* bar = scroll_.verticalScrollBar();
    if (!animated) {
        // A glide left running would overwrite the position on its next frame.
        glide_->stop();
        if (phase_ == Phase::animating) phase_ = Phase::idle;
        bar->setValue(bar->maximum());
        recheckEnd();
        return;
    }
    // Already there with nothing moving: starting a glide would only put the phase into animating
    // for no movement.
    if (bar->value() == bar->maximum() && glide_->state() != QAbstractAnimation::Running) return;
    phase_ = Phase::animating;
    // After a hand scroll the glide's value is out of date, so a new glide starts from the bar's
    // position. A running one is left where it is and only given the new end, as when the maximum
    // grows from 600 to 640 on the way.
    if (glide_->state() != QAbstractAnimation::Running) glide_->jumpTo(bar->value());
    glide_->animateTo(bar->maximum(), glideCurve(reduces()));
}

void FollowsNewest::backDown() {
    // Set before the glide starts, so lines arriving meanwhile move its target through
    // rangeChanged.
    following_ = true;
    updateOverlay();
    scrollToEnd(true);
}

void FollowsNewest::setPhase(Phase phase) {
    const Phase old = phase_;
    phase_ = phase;
    if (phase == old) return;
    // The person takes the list over: further frames of the glide would pull the bar back out of
    // their hand.
    if (phase == Phase::interacting) glide_->stop();
    // Only the end of a gesture is judged. Going from animating to idle does not count, so a
    // finished glide leaves following_ as it was.
    const bool rests = phase == Phase::idle && (old == Phase::interacting || old == Phase::decelerating);
    if (!rests || !options_.enabled) return;
    recheckEnd();
    // A person already away who scrolls and rests away again falls through both branches, so seen_
    // is kept and the count runs on. Leaving at 52 lines sets seen_ to 52; at 55 the pill counts
    // 3.
    if (atEnd_) {
        following_ = true;
    } else if (following_) {
        following_ = false;
        // Only lines said from now on count as new.
        seen_ = said_;
    }
    updateOverlay();
}

void FollowsNewest::updateOverlay() {
    const bool shown = overlayShown();
    // At least 1, so the pill has a sensible label even while it is hidden with nothing unseen.
    pill_->setCount(std::max<int64_t>(1, said_ - seen_));
    const double target = shown ? 1 : 0;
    // An animation already running towards this target is left to finish instead of being
    // restarted by each new line.
    if (overlayMotion_->target() != target || overlayMotion_->state() != QAbstractAnimation::Running) {
        if (overlayMotion_->value() != target) overlayMotion_->animateTo(target, overlayCurve(reduces()));
    }
    // Needed even when no animation starts: a new count can change the pill's width or bring it
    // into view.
    placeOverlay();
}

void FollowsNewest::placeOverlay() {
    const double shown = overlayMotion_->value();
    const QRect viewport = scroll_.viewport()->geometry();
    auto* fade = static_cast<FollowerFade*>(fade_);
    // QRect::bottom() is the last row inside, hence the + 1: a viewport 400 high from 0 puts the
    // fade's top at 310.
    fade->setGeometry(viewport.x(), viewport.bottom() + 1 - fadeHeight, viewport.width(), fadeHeight);
    fade->setShown(shown);
    fade->setVisible(shown > 0.001);
    fade->raise();
    // Follows the state, not the animation, so the pill goes at once while the fade is still
    // clearing.
    const bool pillWanted = overlayShown() && seen_ < said_;
    const QSize size = pill_->sizeHint();
    // Comes in from a little lower as it appears (the overlay's scale from its top edge), and
    // only fades where motion is reduced.
    const int drop = reduces() ? 0 : int(std::lround((1 - std::clamp(shown, 0.0, 1.0)) * 6));
    // In the same 400-high viewport a settled pill sits at 400 - 18 - 32 = 350; half shown, the
    // drop adds 3.
    pill_->setGeometry(viewport.x() + (viewport.width() - size.width()) / 2,
                       viewport.bottom() + 1 - pillGap - size.height() + drop, size.width(), size.height());
    pill_->setVisible(pillWanted);
    pill_->raise();
}

bool FollowsNewest::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Wheel:
            // The pill lies over the list, so a wheel turned on it is part of the same gesture.
            if (watched == scroll_.viewport() || watched == pill_) {
                if (phase_ != Phase::interacting) setPhase(Phase::interacting);
                // A borrowed clock can outlive this object, hence the QPointer. The phase is
                // checked again because a click on the pill may have started a glide during the
                // wait, and that must not be judged as a gesture.
                wheelRest_ = options_.clock->after(wheelRest, [self = QPointer<FollowsNewest>(this)] {
                    if (self && self->phase_ == Phase::interacting) self->setPhase(Phase::idle);
                });
            }
            break;
        case QEvent::MouseButtonPress:
            if (watched == scroll_.verticalScrollBar()) setPhase(Phase::interacting);
            break;
        case QEvent::MouseButtonRelease:
            if (watched == scroll_.verticalScrollBar() && phase_ == Phase::interacting) {
                // The bar has moved by the time the release arrives here: judge where it rests.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (phase_ == Phase::interacting) setPhase(Phase::idle);
                    },
                    Qt::QueuedConnection);
            }
            break;
        case QEvent::KeyPress:
            if (watched == &scroll_ && scrollsTheList(static_cast<QKeyEvent*>(event)->key())) {
                setPhase(Phase::interacting);
                // The filter sees the key before the scroll area acts on it, so the resting
                // position can only be judged after this event has been handled.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (phase_ == Phase::interacting) setPhase(Phase::idle);
                    },
                    Qt::QueuedConnection);
            }
            break;
        case QEvent::Resize:
            if (watched == scroll_.viewport()) {
                // No layout manages the fade and the pill, so they have to be moved by hand with
                // the viewport.
                placeOverlay();
                if (options_.enabled && following_) {
                    lastViewportHeight_ = scroll_.viewport()->height();
                    // Queued so that the bar's range has taken in the new size first; the jump
                    // also ends a glide begun by that change. Following is checked again since it
                    // may have changed in between.
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            if (options_.enabled && following_) scrollToEnd(false);
                        },
                        Qt::QueuedConnection);
                }
            }
            break;
        case QEvent::Show:
            if (watched == scroll_.viewport() && !shownOnce_) {
                // Until this is set, rangeChanged jumps instead of gliding; later showings leave
                // the position alone.
                shownOnce_ = true;
                if (options_.enabled && following_) scrollToEnd(false);
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane

#include "moc_FollowsNewest.cpp"
