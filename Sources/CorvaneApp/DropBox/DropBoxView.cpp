/*
 * Draws the drop box and keeps the state of its animations. Changes in the shared drop state
 * arrive through `stateChanged`, which works out the lit place, the landed note and the work
 * display, then reports the box's frame and requests a repaint. Painting reads those stored values
 * against the view's clock, so a fade is a start time plus a curve, with no value advanced per
 * frame. One timer drives repaints, and each tick decides again how soon the next is needed, or
 * that none is. The frame is written back to the state while the view is visible and withdrawn
 * when it hides or leaves.
 */
#include "CorvaneApp/DropBox/DropBoxView.hpp"

#include <unicode/listformatter.h>
#include <unicode/locid.h>

#include <QFontMetricsF>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/DropBox/PocketMotion.hpp"
#include "CorvaneApp/IslandModel/IslandDropState.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QRectF qrect(const IslandRect& r) { return {r.x, r.y, r.width, r.height}; }

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

// A rounded rectangle stroked inside its edge: the path is inset by half the line.
void strokeInside(QPainter& p, const QRectF& r, double radius, const QPen& pen) {
    // Qt centres a stroke on its path. A 1.5 pen therefore moves the path in by 0.75, which puts
    // the outer edge of the line exactly on `r`; the radius shrinks by the same amount so the
    // corners stay concentric.
    const double half = pen.widthF() / 2;
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
    p.drawRoundedRect(r.adjusted(half, half, -half, -half), radius - half, radius - half);
}

// The font at `size` shrunk (down to `minimumScale` of it) until `text` fits `width` on one line.
QFont fittedFont(double size, QFont::Weight weight, const QString& text, double width, double minimumScale) {
    // Tries the size in steps of 5 %. The 1e-9 forgives the error of repeated subtraction, so the
    // smallest scale itself is still tried. Sizes are whole pixels: from a base of 14 down to 0.8
    // they run 14, 13, 13, 12, 11. If none fits, the smallest is returned and `drawLine` elides
    // the text.
    QFont font = Theme::scaledFont(size, weight);
    const double base = font.pixelSize();
    for (double scale = 1; scale >= minimumScale - 1e-9; scale -= 0.05) {
        font.setPixelSize(std::max(1, static_cast<int>(std::round(base * scale))));
        if (QFontMetricsF(font).horizontalAdvance(text) <= width) break;
    }
    return font;
}

void drawLine(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment alignment) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, alignment | Qt::TextSingleLine, QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.width()));
}

// Up to two lines, shrunk toward 80 % before the second line is cut short.
struct Wrapped {
    QFont font;
    QSizeF size;
};
// Measures in a rectangle 1000 high so that the wrapped height shows how many lines the text
// really takes. With a line spacing of 20, two lines pass the limit of 40.5 and three, at about
// 60, cause another shrink. The returned size is capped at the width and at two lines even when
// the smallest font still overflows.
Wrapped wrapTwoLines(const QString& text, double width) {
    QFont font = Theme::scaledFont(17, QFont::DemiBold);
    const double base = font.pixelSize();
    QRectF bounds;
    for (double scale = 1; scale >= 0.8 - 1e-9; scale -= 0.05) {
        font.setPixelSize(std::max(1, static_cast<int>(std::round(base * scale))));
        QFontMetricsF metrics(font);
        bounds = metrics.boundingRect(QRectF(0, 0, width, 1000), Qt::TextWordWrap | Qt::AlignLeft, text);
        if (bounds.height() <= metrics.lineSpacing() * 2 + 0.5) break;
    }
    const double lines = QFontMetricsF(font).lineSpacing() * 2;
    return {font, {std::min(bounds.width(), width), std::min(bounds.height(), lines)}};
}

// Keyed by the choice's name. A name missing here still gets a picture, the dashed square that
// `pocketActionSymbol` falls back to.
const std::pair<const char*, const char*> kActionSymbols[] = {
    {"smaller", "arrow.down.right.and.arrow.up.left"},
    {"cutOut", "person.and.background.dotted"},
    {"copyText", "text.viewfinder"},
    {"noLocation", "location.slash"},
    {"splitPages", "doc.on.doc"},
    {"noSound", "speaker.slash"},
    {"writeItOut", "text.quote"},
    {"notesFromIt", "note.text"},
    {"nameInOrder", "list.number"},
};

}  // namespace

// Ignores the count and uses the bare name both as label and as caption, so the texts do not
// depend on the language.
DropChoiceTexts DropChoiceTexts::byName() {
    auto name = [](const DropChoice& choice, long long) { return choice.name; };
    return {name, name};
}

DropChoiceTexts DropChoiceTexts::localized() {
    return {[](const DropChoice& choice, long long count) { return choice.label(count); },
            [](const DropChoice& choice, long long count) { return choice.caption(count); }};
}

// The place to light up. Outside the `over` phase nothing is lit, even if a target is still set;
// inside it, a drag that is over no particular target lights the shelf.
std::optional<DropBoxTarget> litPocketTarget(std::optional<DropBox::Phase> phase,
                                             const std::optional<DropBoxTarget>& over) {
    if (phase != DropBox::Phase::over) return std::nullopt;
    return over.value_or(DropBoxTarget::shelf());
}

std::string pocketActionSymbol(const DropChoice& choice) {
    for (const auto& [name, symbol] : kActionSymbols)
        if (choice.name == name) return symbol;
    return "square.dashed";
}

// Joins the texts as alternatives in the current language. One `status` runs through both creating
// the formatter and formatting, so a failure in either step ends in the English fallback below.
std::string joinAlternatives(const std::vector<std::string>& texts) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(l10n::currentLanguage().c_str());
    std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(locale, ULISTFMT_TYPE_OR, ULISTFMT_WIDTH_WIDE, status));
    std::vector<icu::UnicodeString> items;
    for (const std::string& text : texts) items.push_back(icu::UnicodeString::fromUTF8(text));
    icu::UnicodeString joined;
    if (U_SUCCESS(status) && formatter)
        formatter->format(items.data(), static_cast<int32_t>(items.size()), joined, status);
    if (!U_SUCCESS(status) || !formatter) {
        // Without ICU's data the plain English shape still reads right.
        std::string out;
        // One text stands alone, two give "A or B", three give "A, B, or C", and an empty list
        // gives an empty string.
        for (size_t i = 0; i < texts.size(); ++i)
            out += (i == 0 ? "" : i + 1 == texts.size() ? (texts.size() > 2 ? ", or " : " or ") : ", ") + texts[i];
        return out;
    }
    std::string out;
    joined.toUTF8String(out);
    return out;
}

// Picks one of four whole sentences by which lists have entries, so no placeholder is ever filled
// from an empty list.
std::string pocketSpokenDescription(const DropOffer& offer, const DropChoiceTexts& texts) {
    std::vector<std::string> formats, actions;
    for (const DropChoice& choice : offer.formats) formats.push_back(texts.label(choice, offer.count));
    for (const DropChoice& choice : offer.actions) actions.push_back(texts.label(choice, offer.count));
    if (!formats.empty() && !actions.empty())
        return l10n::tr("Drop box: keep it on the shelf, get a copy as %@, or choose %@",
                        {joinAlternatives(formats), joinAlternatives(actions)});
    if (!formats.empty())
        return l10n::tr("Drop box: keep it on the shelf, or get a copy as %@", {joinAlternatives(formats)});
    if (!actions.empty()) return l10n::tr("Drop box: keep it on the shelf, or choose %@", {joinAlternatives(actions)});
    return l10n::tr("Drop box: keep it on the shelf");
}

// Finished work is tested first and takes the done colour whatever `ok` says; `ok` decides between
// the other two.
QColor pocketNoteTint(const DropBoxNote& note) {
    if (note.work == DropBoxNote::Work::finished) return Theme::done();
    return note.ok ? Theme::running() : Theme::needs();
}

// A frame without width, as `boxRect` gives in a view too narrow for its margins, does not
// overwrite the last usable one.
std::optional<QRectF> combinePocketFrame(const std::optional<QRectF>& known, const QRectF& next) {
    if (next.width() > 0) return next;
    return known;
}

// Ten seconds after the start the fade counts as complete without asking the curve, so a start of
// -1e9 means "already done". The upper limit of 1.2 leaves a spring room to overshoot; callers
// that need an opacity clamp to 1 themselves.
double DropBoxView::Fade::progress(double now) const {
    if (now - start > 10) return 1;
    return std::clamp(curve.progress(now - start), 0.0, 1.2);
}

// The extra 0.02 s is longer than one 16 ms tick, which leaves time for a frame at the curve's end
// value before the timer slows or stops.
bool DropBoxView::Fade::running(double now) const { return now - start < curve.runDuration() + 0.02; }

// Holds `state` by reference and writes to it again on destruction, so the state must outlive the
// view. The closing `stateChanged` picks up what is already set, since the signals only tell of
// later changes.
DropBoxView::DropBoxView(IslandDropState& state, QWidget* parent) : QWidget(parent), state_(state) {
    origin_ = clock_->now();
    setAttribute(Qt::WA_TranslucentBackground);
    blink_ = new MascotBlink(this);
    frames_.setTimerType(Qt::PreciseTimer);
    connect(&frames_, &QTimer::timeout, this, &DropBoxView::tick);
    for (auto signal : {&IslandDropState::dropBoxChanged, &IslandDropState::pocketOfferChanged,
                        &IslandDropState::overPocketTargetChanged, &IslandDropState::pocketNoteChanged})
        connect(&state_, signal, this, &DropBoxView::stateChanged);
    stateChanged();
}

DropBoxView::~DropBoxView() { leave(); }

// Final: once `leaving_` is set, `reportFrame` and `updateTimer` do nothing more. The flag goes up
// before the frame is cleared, so whatever that call triggers here cannot report the frame again.
// A second call, such as the destructor's after an explicit one, returns at once and leaves alone
// any frame set in the meantime.
void DropBoxView::leave() {
    if (leaving_) return;
    leaving_ = true;
    frames_.stop();
    state_.setPocketFrame(std::nullopt);
}

// Goes through `stateChanged` because the accessible name is built from these texts as well as the
// painted labels.
void DropBoxView::setTexts(DropChoiceTexts texts) {
    texts_ = std::move(texts);
    stateChanged();
}

void DropBoxView::setSurface(IslandSurface surface, bool compositorRuns) {
    surface_ = surface;
    compositorRuns_ = compositorRuns;
    update();
}

// The timer is updated too, because going work ticks every 16 ms with motion and once a second
// without.
void DropBoxView::setReduceMotion(bool reduceMotion) {
    reduceMotion_ = reduceMotion;
    updateTimer();
    update();
}

// `clock` must not be null, as it is read at once. Times are seconds since `origin_`, so those
// taken from the old clock mean nothing on the new one; the lit place, the note and the work
// display are dropped and built again from the state.
void DropBoxView::setClock(std::shared_ptr<Clock> clock) {
    clock_ = std::move(clock);
    origin_ = clock_->now();
    lit_.reset();
    litBefore_.reset();
    shownNote_.reset();
    work_.reset();
    stateChanged();
}

double DropBoxView::now() const { return std::chrono::duration<double>(clock_->now() - origin_).count(); }

ColorScheme DropBoxView::scheme() const {
    return surface_ == IslandSurface::lightGlass ? ColorScheme::light : ColorScheme::dark;
}

// The box in the view's own coordinates: centred across, with `surfaceReach` kept free on both
// sides and above. A narrow view shrinks the width, down to 0, while the height stays what the
// layout asks. Painting, the reported frame and the work geometry all start from this rectangle.
QRectF DropBoxView::boxRect() const {
    const IslandSize size = DropBoxLayout(state_.pocketOffer()).size();
    const double w = std::clamp(width() - 2 * surfaceReach, 0.0, size.width);
    return {(width() - w) / 2, surfaceReach, w, size.height};
}

// The box plus its margin on every side, so a view given this size shows the box at full width.
QSize DropBoxView::sizeHint() const {
    const IslandSize size = DropBoxLayout(state_.pocketOffer()).size();
    return QSizeF(size.width + 2 * surfaceReach, size.height + 2 * surfaceReach).toSize();
}

// Frames are relative to the box's top left corner. `paintPlaces` pairs them with the offer's
// formats by index, so their order has to follow the offer's.
std::vector<QRectF> DropBoxView::chipFrames() const {
    const DropBoxLayout layout(state_.pocketOffer());
    std::vector<QRectF> frames;
    if (!layout.formatRow() || !layout.formatChips()) return frames;
    for (const IslandRect& r :
         PictureChipColumns{DropBoxLayout::stripSpacing}.place(layout.formats, *layout.formatChips()))
        frames.push_back(qrect(r));
    return frames;
}

std::vector<QRectF> DropBoxView::actionFrames() const {
    const DropBoxLayout layout(state_.pocketOffer());
    std::vector<QRectF> frames;
    if (!layout.actionRow()) return frames;
    for (const IslandRect& r :
         PictureChipColumns{DropBoxLayout::actionSpacing}.place(layout.actions, *layout.actionRow()))
        frames.push_back(qrect(r));
    return frames;
}

// Measured at `timeline`, not at the current time. With reduced motion the level therefore moves
// in steps of a second, and once the work is no longer going it stays put, because `tick` stops
// advancing `timeline`.
double DropBoxView::workLevel() const {
    if (!work_) return 0;
    return pocketWorkLevel(work_->work, work_->timeline - work_->started);
}

// How often going work needs a repaint of its own accord, in milliseconds. Any other state needs
// none once its animations have ended.
std::optional<int> DropBoxView::timelineInterval() const {
    if (!work_ || work_->work != DropBoxNote::Work::going) return std::nullopt;
    return reduceMotion_ ? 1000 : 16;
}

// Brings everything in line with the state and may be called at any time. `noteChanged` has to run
// before `updateTimer`, which reads the fades and the work display it sets.
void DropBoxView::stateChanged() {
    const auto phase = state_.dropBox();
    const auto lit = litPocketTarget(phase, state_.overPocketTarget());
    if (lit != lit_) {
        // The old target is saved before it is overwritten, so `litAmount` can fade it out while
        // the new one fades in. Only one former target is remembered; with a quick second move the
        // first one goes dark at once.
        litBefore_ = lit_;
        lit_ = lit;
        litFade_ = {now(), MotionEffect::pointer()};
    }
    noteChanged();
    const bool landed = phase == DropBox::Phase::landed && state_.pocketNote();
    setAccessibleName(qs(landed ? state_.pocketNote()->line : pocketSpokenDescription(state_.pocketOffer(), texts_)));
    updateGeometry();
    reportFrame();
    updateTimer();
    update();
}

// Follows the landed note, which counts as absent in every other phase. `showEvent` calls this
// again because a work display is not created while the view is hidden.
void DropBoxView::noteChanged() {
    const double t = now();
    std::optional<DropBoxNote> note;
    if (state_.dropBox() == DropBox::Phase::landed) note = state_.pocketNote();
    if (note != shownNote_) {
        const bool appears = !shownNote_.has_value() && note.has_value();
        shownNote_ = note;
        // Only a note that appears where there was none fades in. One that replaces another, or
        // goes away, gets a start far in the past and so changes without a fade.
        noteFade_ = {appears ? t : -1e9,
                     reduceMotion_ ? MotionCurve{CubicInOut{0.3}} : MotionCurve{Spring{0.35, 0.55}}};
    }
    if (!note || note->work == DropBoxNote::Work::none) {
        work_.reset();
    } else if (!work_ && isVisible()) {
        // The work display starts (and pours) when it comes on screen.
        WorkDisplay display;
        display.work = note->work;
        // All three times begin equal, so the level starts from an age of zero. Later `changedAt`
        // marks the latest change of work, while `started` stays.
        display.started = display.timeline = display.changedAt = t;
        if (note->work == DropBoxNote::Work::going && !reduceMotion_) display.pourStart = t;
        display.shine = note->work == DropBoxNote::Work::finished && !reduceMotion_;
        if (display.shine) display.raysChangedAt = t;
        work_ = display;
    } else if (work_ && work_->work != note->work) {
        // The same display goes on with its `started` time, so the level does not begin again.
        // `timeline` is brought up to now since with reduced motion it can lag by up to a second.
        work_->work = note->work;
        work_->changedAt = t;
        work_->timeline = t;
        const bool shine = note->work == DropBoxNote::Work::finished && !reduceMotion_;
        if (shine != work_->shine) {
            // Reads the rays' present position from the old `shine` and `raysChangedAt`, so it
            // must come before both are overwritten. The rays then turn from where they are
            // without a jump.
            work_->raysFrom = PocketRays::t(work_->shine, t - work_->raysChangedAt, work_->raysFrom);
            work_->shine = shine;
            work_->raysChangedAt = t;
        }
    }
    if (work_) {
        const MascotMotion motion =
            work_->work == DropBoxNote::Work::going ? MascotMotion::working : MascotMotion::still;
        // Blinking needs a work display on a visible view; the other paths stop it.
        blink_->run(isVisible() ? MascotBlink::interval(motion, reduceMotion_) : std::nullopt);
    } else {
        blink_->run(std::nullopt);
    }
}

// Whether anything still moves that needs 16 ms frames: the two fades, the pour, the rays, and for
// 0.6 s after a change of work the hop, the shake and the badge. Going work by itself is left to
// `timelineInterval`.
bool DropBoxView::animating() const {
    const double t = now();
    if (litFade_.running(t) || noteFade_.running(t)) return true;
    if (!work_) return false;
    if (work_->pourStart && t - *work_->pourStart < PocketPour::duration()) return true;
    if (t - work_->raysChangedAt < 0.6 + 0.05) return true;
    return t - work_->changedAt < 0.6;
}

// Animations take precedence over the slower pace of going work, and an interval of 0 means no
// timer is needed.
void DropBoxView::updateTimer() {
    if (leaving_ || !isVisible()) return frames_.stop();
    int interval = 0;
    if (animating())
        interval = 16;
    else if (const auto timeline = timelineInterval())
        interval = *timeline;
    if (interval == 0) return frames_.stop();
    // Starting a `QTimer` again resets its countdown. Without this test, state changes arriving
    // more often than once a second would keep putting off a 1000 ms tick.
    if (!frames_.isActive() || frames_.interval() != interval) frames_.start(interval);
}

void DropBoxView::tick() {
    const double t = now();
    if (work_ && work_->work == DropBoxNote::Work::going) {
        // With reduced motion the timeline waits for a full second, even if a fade makes the timer
        // tick every 16 ms; the small allowance absorbs rounding in the subtraction.
        if (!reduceMotion_ || t - work_->timeline >= 1.0 - 1e-6) work_->timeline = t;
    }
    // Checked on every tick, so the timer drops from 16 ms to 1000 ms or stops as soon as the last
    // animation ends. The `update` after it still paints the final frame.
    updateTimer();
    update();
}

// Publishes the box in window coordinates: a box at (10, 8) in a view at (100, 40) of its window
// is reported at (110, 48). The frame is compared before it is set, so layout events that change
// nothing do not touch the state.
void DropBoxView::reportFrame() {
    if (leaving_ || !isVisible()) return;
    const QRectF box = boxRect();
    const QPointF origin = window() == this ? box.topLeft() : QPointF(mapTo(window(), QPoint(0, 0))) + box.topLeft();
    const auto frame = combinePocketFrame(state_.pocketFrame(), QRectF(origin, box.size()));
    if (frame != state_.pocketFrame()) state_.setPocketFrame(frame);
}

void DropBoxView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reportFrame();
}

void DropBoxView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    reportFrame();
}

// A note that landed while the view was hidden gets its work display here, so its animation starts
// when it can be seen.
void DropBoxView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reportFrame();
    noteChanged();
    updateTimer();
}

// A box that is not on screen must not be hit-tested, so its frame goes with it.
void DropBoxView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    frames_.stop();
    blink_->run(std::nullopt);
    // After `leave` the frame has already been given up and must not be cleared a second time.
    if (!leaving_) state_.setPocketFrame(std::nullopt);
}

// How strongly a place is lit, from 0 to 1. When the pointer moves from the shelf to a chip, at
// progress 0.3 the chip is at 0.3 and the shelf at 0.7; every other place is at 0.
double DropBoxView::litAmount(const DropBoxTarget& target) const {
    const double p = std::clamp(litFade_.progress(now()), 0.0, 1.0);
    if (lit_ == target) return p;
    if (litBefore_ == target) return 1 - p;
    return 0;
}

DropBoxTarget DropBoxView::targetOfChoice(const DropChoice& choice) const { return DropBoxTarget::choice(choice); }

std::string DropBoxView::label(const DropChoice& choice) const {
    return texts_.label(choice, state_.pocketOffer().count);
}

void DropBoxView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const SurfaceFill fill = background(surface_, compositorRuns_);
    p.fillRect(rect(), QColor::fromRgbF(static_cast<float>(fill.red), static_cast<float>(fill.green),
                                        static_cast<float>(fill.blue), static_cast<float>(fill.alpha)));
    const QRectF box = boxRect();
    if (box.width() <= 0) return;
    p.translate(box.topLeft());
    // The painter's origin is now the box's corner, which the layout's rectangles count from. The
    // clip reaches `surfaceReach` beyond the box, so marks that stick out a little are not cut at
    // its edge.
    p.setClipRect(QRectF(QPointF(-surfaceReach, -surfaceReach), box.size() + QSizeF(2, 2) * surfaceReach));
    const DropBoxLayout layout(state_.pocketOffer());
    if (shownNote_) {
        const double opacity = std::clamp(noteFade_.progress(now()), 0.0, 1.0);
        p.setOpacity(opacity);
        paintLanded(p, QRectF(0, 8, box.width(), box.height() - 8), *shownNote_);
        // Note and places cross-fade: at 0.25 the places are still painted at 0.75. Once the note
        // is fully shown they are skipped.
        if (opacity < 1) {
            p.setOpacity(1 - opacity);
            paintPlaces(p, layout);
        }
    } else {
        paintPlaces(p, layout);
    }
}

// Blends the dashed resting outline into the solid lit one. At `lit` 0.5 both lines are at half
// strength and the fill is at 0.07 of the tint; at 1 the dashes are gone.
void DropBoxView::paintOutline(QPainter& p, const QRectF& r, double lit, const QColor& tint) const {
    QPainterPath shape;
    shape.addRoundedRect(r, 18, 18);
    if (lit > 0) p.fillPath(shape, withAlpha(tint, 0.14 * lit));
    if (lit > 0) strokeInside(p, r, 18, QPen(withAlpha(tint, lit), 1.5));
    if (lit < 1) {
        QPen dashed(withAlpha(Theme::textSecondary(scheme()), 1 - lit), 1.5);
        // Qt counts dash lengths in pen widths, so dividing by 1.5 gives dashes of 6 and gaps of
        // 5. The flat cap matters because the default square cap would lengthen each dash into its
        // gap.
        dashed.setDashPattern({6 / 1.5, 5 / 1.5});
        dashed.setCapStyle(Qt::FlatCap);
        strokeInside(p, r, 18, dashed);
    }
}

void DropBoxView::paintTile(QPainter& p, const QRectF& r, const DropBoxTarget& target, const char* symbol,
                            const QString& text, bool wide, const QString& subline) const {
    const double lit = litAmount(target);
    paintOutline(p, r, lit, Theme::running());
    const QColor iconColour = Theme::mix(Theme::textSecondary(scheme()), Theme::running(), lit);
    const QColor textColour = Theme::mix(Theme::textSecondary(scheme()), Theme::textPrimary(scheme()), lit);
    const double iconSize = wide ? 28 : 26;
    const QFont font = Theme::scaledFont(wide ? 17 : 15, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    // Capped so that a long text cannot push the centred group outside the tile; `drawLine` then
    // elides it. The text rectangles are a pixel wider than measured, so rounding alone does not
    // cause an ellipsis.
    const double textWidth = std::min(metrics.horizontalAdvance(text), r.width() - 16);
    const double iconSide = iconSize * Theme::textScale();
    if (wide) {
        const QFont small = Theme::scaledFont(12, QFont::Medium);
        const QFontMetricsF smallMetrics(small);
        const double sublineWidth =
            subline.isEmpty() ? 0 : std::min(smallMetrics.horizontalAdvance(subline), r.width() - 28 - iconSide);
        const double wordsWidth = std::max(textWidth, sublineWidth);
        // Icon, gap and words are centred as one group. With an icon of 28 and words 100 wide the
        // group is 140, so it starts 70 left of the centre.
        const double total = iconSide + 12 + wordsWidth;
        const double x = r.center().x() - total / 2;
        drawSymbol(p, symbol, QRectF(x, r.center().y() - iconSide / 2, iconSide, iconSide), iconColour);
        if (subline.isEmpty()) {
            drawLine(p, QRectF(x + iconSide + 12, r.top(), textWidth + 1, r.height()), text, font, textColour,
                     Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            // Two lines centred together: the place, then what happens to the file there.
            const double height = metrics.height() + 2 + smallMetrics.height();
            const double top = r.center().y() - height / 2;
            drawLine(p, QRectF(x + iconSide + 12, top, textWidth + 1, metrics.height()), text, font, textColour,
                     Qt::AlignLeft | Qt::AlignVCenter);
            drawLine(p, QRectF(x + iconSide + 12, top + metrics.height() + 2, sublineWidth + 1, smallMetrics.height()),
                     subline, small, Theme::textTertiary(scheme()), Qt::AlignLeft | Qt::AlignVCenter);
        }
    } else {
        const double total = iconSide + 6 + metrics.height();
        const double y = r.center().y() - total / 2;
        drawSymbol(p, symbol, QRectF(r.center().x() - iconSide / 2, y, iconSide, iconSide), iconColour);
        drawLine(p, QRectF(r.left() + 4, y + iconSide + 6, r.width() - 8, metrics.height()), text, font, textColour,
                 Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

void DropBoxView::paintChip(QPainter& p, const QRectF& r, const DropChoice& choice) const {
    const double lit = litAmount(targetOfChoice(choice));
    if (lit > 0) {
        QPainterPath shape;
        shape.addRoundedRect(r, 10, 10);
        p.fillPath(shape, withAlpha(Theme::running(), 0.22 * lit));
        strokeInside(p, r, 10, QPen(withAlpha(Theme::running(), lit), 1.5));
    }
    const QString text = qs(label(choice));
    // Shrinks to 80 % at most; a label that is still too long for its chip is elided.
    const QFont font = fittedFont(14, QFont::DemiBold, text, r.width(), 0.8);
    drawLine(p, r, text, font, Theme::mix(Theme::textSecondary(scheme()), Theme::textPrimary(scheme()), lit),
             Qt::AlignCenter);
}

void DropBoxView::paintActionBox(QPainter& p, const QRectF& r, const DropChoice& choice) const {
    const double lit = litAmount(targetOfChoice(choice));
    QPainterPath shape;
    shape.addRoundedRect(r, 14, 14);
    // Unlike a chip, which rests on the row's shared background, each action box has its own fill
    // and a thin border that gives way to the lit one.
    p.fillPath(shape, Theme::mix(Theme::rowFill(scheme()), withAlpha(Theme::running(), 0.16), lit));
    if (lit < 1) strokeInside(p, r, 14, QPen(withAlpha(Theme::rowStroke(scheme()), 1 - lit), 1));
    if (lit > 0) strokeInside(p, r, 14, QPen(withAlpha(Theme::running(), lit), 1.5));
    const QString text = qs(label(choice));
    const QRectF inner = r.adjusted(4, 0, -4, 0);
    const QFont font = fittedFont(12, QFont::DemiBold, text, inner.width(), 0.75);
    const QFontMetricsF metrics(font);
    const double iconSide = 18 * Theme::textScale();
    const double total = iconSide + 5 + metrics.height();
    const double y = r.center().y() - total / 2;
    drawSymbol(p, pocketActionSymbol(choice), QRectF(r.center().x() - iconSide / 2, y, iconSide, iconSide),
               Theme::mix(Theme::textSecondary(scheme()), Theme::running(), lit));
    drawLine(p, QRectF(inner.left(), y + iconSide + 5, inner.width(), metrics.height()), text, font,
             Theme::mix(Theme::textSecondary(scheme()), Theme::textPrimary(scheme()), lit), Qt::AlignCenter);
}

void DropBoxView::paintPlaces(QPainter& p, const DropBoxLayout& layout) const {
    const DropOffer& offer = state_.pocketOffer();
    // The subline needs at least one item for its plural form, so a count of 0 reads as 1.
    paintTile(p, qrect(layout.shelf()), DropBoxTarget::shelf(), "tray.and.arrow.down.fill",
              qs(l10n::tr("Keep on the shelf")), true,
              qs(l10n::trPlural("Moves it to the shelf", "Moves them to the shelf", std::max(1LL, offer.count))));
    if (const auto caption = layout.caption()) {
        const auto over = state_.overPocketTarget();
        // `over` is tested before its value is read, and the variant's type before `std::get`
        // below, which would throw for the shelf. While the pointer is on a choice the caption
        // tells of that choice; otherwise it is the general hint.
        const bool choice = state_.dropBox() == DropBox::Phase::over && over &&
                            std::holds_alternative<DropBoxTarget::Choice>(over->value);
        const QString text = choice
                                 ? qs(texts_.caption(std::get<DropBoxTarget::Choice>(over->value).choice, offer.count))
                                 : qs(l10n::tr("Or drop on one of these"));
        drawLine(p, qrect(*caption), text, Theme::scaledFont(13, QFont::Medium),
                 choice ? Theme::textPrimary(scheme()) : Theme::textTertiary(scheme()),
                 Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (const auto row = layout.formatRow(); row && layout.formatChips()) {
        const QRectF r = qrect(*row);
        QPainterPath shape;
        shape.addRoundedRect(r, 14, 14);
        p.fillPath(shape, Theme::rowFill(scheme()));
        strokeInside(p, r, 14, QPen(Theme::rowStroke(scheme()), 1));
        const auto frames = chipFrames();
        // Bounded by both lists, so a difference between the placed frames and the offer cannot
        // index past either.
        for (size_t i = 0; i < frames.size() && i < offer.formats.size(); ++i)
            paintChip(p, frames[i], offer.formats[i]);
    }
    if (const auto separator = layout.separator()) p.fillRect(qrect(*separator), Theme::rowStroke(scheme()));
    const auto boxes = actionFrames();
    for (size_t i = 0; i < boxes.size() && i < offer.actions.size(); ++i) paintActionBox(p, boxes[i], offer.actions[i]);
}

void DropBoxView::paintLanded(QPainter& p, const QRectF& r, const DropBoxNote& note) const {
    const QColor tint = pocketNoteTint(note);
    paintOutline(p, r, 1, tint);
    const QRectF row = r.adjusted(16, 0, -16, 0);
    // Notes about work have their own picture with mascot and bar; the rest of this method lays
    // out a plain icon and line.
    if (note.work != DropBoxNote::Work::none) return paintWork(p, row, note, tint);
    const double iconSide = 28 * Theme::textScale();
    const QString text = qs(note.line);
    const Wrapped wrapped = wrapTwoLines(text, row.width() - iconSide - 12);
    const double total = iconSide + 12 + wrapped.size.width();
    const double x = row.center().x() - total / 2;
    drawSymbol(p, note.ok ? "checkmark.circle.fill" : "exclamationmark.circle.fill",
               QRectF(x, row.center().y() - iconSide / 2, iconSide, iconSide), tint);
    p.setFont(wrapped.font);
    p.setPen(Theme::textPrimary(scheme()));
    p.drawText(QRectF(x + iconSide + 12, row.center().y() - wrapped.size.height() / 2, wrapped.size.width() + 1,
                      wrapped.size.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

// Places the mascot, the line and the bar. The row uses the same insets as `paintEvent` and
// `paintLanded`, 8 at the top and 16 at the sides, and has to change with them. Empty without a
// work display, which is the case until the view has been visible with the note.
std::optional<DropBoxView::WorkGeometry> DropBoxView::workGeometry() const {
    if (!work_ || !shownNote_) return std::nullopt;
    const QRectF box = boxRect();
    const QRectF row = QRectF(0, 8, box.width(), box.height() - 8).adjusted(16, 0, -16, 0);
    const QRectF body = MascotBody::bounds();
    const double mascotHeight = 30;
    const double mascotWidth = mascotHeight * body.width() / body.height();
    const bool bar = work_->work != DropBoxNote::Work::failed;
    const Wrapped wrapped = wrapTwoLines(qs(shownNote_->line), row.width() - mascotWidth - 12);
    // The column is at least as wide as the bar's 180 and 11 taller for the gap and the bar;
    // failed work has no bar and needs neither.
    const double columnWidth = std::max(wrapped.size.width(), bar ? 180.0 : 0.0);
    const double columnHeight = wrapped.size.height() + (bar ? 7 + 4 : 0);
    const double x = row.center().x() - (mascotWidth + 12 + columnWidth) / 2;
    const double since = now() - work_->changedAt;
    const QPointF offset(pocketShake(work_->work, reduceMotion_).value(since),
                         pocketHop(work_->work, reduceMotion_).value(since));
    WorkGeometry geometry;
    // The hop or shake moves the mascot alone. The text and bar are placed from the unmoved `x`,
    // so they stay still.
    geometry.mascot = QRectF(x, row.center().y() - mascotHeight / 2, mascotWidth, mascotHeight).translated(offset);
    const double columnX = x + mascotWidth + 12;
    const double columnY = row.center().y() - columnHeight / 2;
    geometry.text = QRectF(columnX, columnY, wrapped.size.width() + 1, wrapped.size.height());
    geometry.font = wrapped.font;
    if (bar) geometry.bar = QRectF(columnX, columnY + wrapped.size.height() + 7, 180, 4);
    return geometry;
}

// Paints from back to front: rays, mascot, badge, pour, then the line and bar. Rays, badge and
// pour take their place from the moved mascot rectangle, so they travel with it.
void DropBoxView::paintWork(QPainter& p, const QRectF&, const DropBoxNote& note, const QColor& tint) const {
    const auto geometry = workGeometry();
    if (!geometry) return;
    const double t = now();
    const double level = workLevel();
    const QRectF& mascot = geometry->mascot;
    const QString text = qs(note.line);

    // The cloud: rays behind, the mascot, its badge, all moved by the hop or the shake.
    const double raysT = PocketRays::t(work_->shine, t - work_->raysChangedAt, work_->raysFrom);
    if (const double opacity = PocketRays::opacity(raysT); opacity > 0) {
        p.save();
        // `setOpacity` replaces the current value, so it is multiplied in by hand; otherwise the
        // rays would ignore the fade of the whole note.
        p.setOpacity(p.opacity() * opacity);
        for (int i = 0; i < PocketRays::strokes; ++i) {
            p.save();
            p.translate(mascot.center());
            p.rotate(PocketRays::angle(i));
            const double r = PocketRays::radius(raysT);
            QPainterPath capsule;
            // Drawn straight up from the mascot's centre, then turned by the painter. At a radius
            // of 20 the stroke runs from 17 to 23 out. The inner save and restore keep each turn
            // from adding to the one before.
            capsule.addRoundedRect(QRectF(-1, -r - 3, 2, 6), 1, 1);
            p.fillPath(capsule, tint);
            p.restore();
        }
        p.restore();
    }
    MascotExpression expression = MascotExpression::curious;
    if (work_->work == DropBoxNote::Work::finished) expression = MascotExpression::happy;
    if (work_->work == DropBoxNote::Work::failed) expression = MascotExpression::confused;
    paintMascot(p, mascot, {expression, blink_->lid(), {}, tint, Theme::mascotEyes(scheme()), level});
    if (work_->work != DropBoxNote::Work::going) {
        const bool finished = work_->work == DropBoxNote::Work::finished;
        double scale = 1;
        double opacity = 1;
        const double appear = std::clamp(
            Fade{work_->changedAt, reduceMotion_ ? MotionCurve{CubicInOut{0.3}} : MotionCurve{Spring{0.35, 0.55}}}
                .progress(t),
            0.0, 1.2);
        opacity = std::clamp(appear, 0.0, 1.0);
        // The spring may pass 1, so the badge can briefly grow to 0.3 + 0.7 × 1.2 = 1.14 of its
        // size, while its opacity stays within 1. With reduced motion it only fades.
        if (!reduceMotion_) scale = 0.3 + 0.7 * appear;
        const QRectF badge(mascot.right() - 13 + 4, mascot.top() - 4, 13, 13);
        p.save();
        p.setOpacity(p.opacity() * opacity);
        // Moving to the badge's centre and back makes it grow from its middle rather than from the
        // painter's origin.
        p.translate(badge.center());
        p.scale(scale, scale);
        p.translate(-badge.center());
        p.setPen(Qt::NoPen);
        p.setBrush(finished ? Theme::done() : Theme::needs());
        p.drawEllipse(badge);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1.5));
        p.drawEllipse(badge.adjusted(0.75, 0.75, -0.75, -0.75));
        drawSymbol(p, finished ? "checkmark" : "questionmark", badge.adjusted(2.5, 2.5, -2.5, -2.5),
                   Theme::mascotEyes(scheme()));
        p.restore();
    }
    // The pour, over the mascot and aligned to its top.
    if (work_->pourStart) {
        const PocketPourFrame frame = PocketPour::frameAt(t - *work_->pourStart);
        if (frame.shown > 0) {
            const QPointF top(mascot.center().x(), mascot.top());
            p.save();
            p.setOpacity(p.opacity() * frame.shown);
            QPainterPath stream;
            stream.addRoundedRect(QRectF(top.x() - 1.5 - 3, top.y() - 6, 3, 14 * frame.stream), 1.5, 1.5);
            p.fillPath(stream, Theme::running());
            const QRectF doc(top.x() - 6 + 2, top.y() + frame.drop - 20, 12, 12);
            // The document tips about its bottom left corner, so that corner stays in place while
            // the rest turns.
            p.translate(doc.bottomLeft());
            p.rotate(frame.tilt);
            p.translate(-doc.bottomLeft());
            drawSymbol(p, "doc.fill", doc, Theme::textPrimary(scheme()));
            p.restore();
        }
    }
    // The line and, unless it failed, the bar.
    p.setFont(geometry->font);
    p.setPen(Theme::textPrimary(scheme()));
    p.drawText(geometry->text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    if (geometry->bar) {
        const QRectF track = *geometry->bar;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(tint, 0.2));
        p.drawRoundedRect(track, 2, 2);
        p.setBrush(tint);
        // The filled part is the level's share of the 180 track set in `workGeometry`: a level of
        // 0.5 fills 90. The two widths must stay equal.
        p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(level * 180, 4)), 2, 2);
    }
}

}  // namespace corvane

#include "moc_DropBoxView.cpp"
