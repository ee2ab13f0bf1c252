/*
 * Draws one centred row of up to three pieces, a notes mark, a call logo and a timer, and keeps
 * its size hint in step with the clock. row() is where texts, widths and the available room become
 * what is shown; sizeHint(), breathArea() and paintEvent() each call it afresh, so they agree
 * while the clock and the budget do. Setters that affect the row store their value and go through
 * tick(), which reports a changed size and repaints. The 1 s timer and the breathing run only
 * while the widget is shown.
 */
#include "CorvaneApp/CompactSides/CallPill.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "CallWatch/CallGlyph.hpp"
#include "CorvaneApp/Meetings/CallViews/CallGlyphImage.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

using PillMark = MeetingNotesFlow::PillMark;

namespace {

constexpr double kSpacing = CallPillFit::spacing;
constexpr double kSymbolSize = 9;
constexpr double kRingLine = 1.2;

}  // namespace

// A paused or muted mark replaces the elapsed time with a word that has no short form, so row()
// must be ready for a missing shortText.
CallPill::TimerTexts CallPill::timerText(const OngoingCall& call, const PillMark& mark, Date at) {
    if (mark.kind == PillMark::Kind::paused) return {l10n::tr("Paused"), std::nullopt};
    if (mark.kind == PillMark::Kind::muted) return {l10n::tr("Muted"), std::nullopt};
    return {call.elapsedLabel(at), call.shortElapsedLabel(at)};
}

std::string CallPill::countdownWord(Date start, Date at) {
    // 12.3 s before the start gives 13. A start already reached, or one in the past, gives 1, so
    // the word never shows zero or a negative number.
    const long long n = std::max(1LL, static_cast<long long>(std::ceil(start.secondsSince(at))));
    return l10n::tr("Notes in %lld", {n});
}

QFont CallPill::textFont() { return Theme::scaledFont(11, QFont::DemiBold); }

// The small subtraction absorbs floating-point noise: a sum of 30.0000000001 stays 30 instead of
// being raised to 31.
double CallPill::textWidth(const QString& text) { return std::ceil(equalDigitsWidth(textFont(), text) - 1e-9); }

CallPillFit::Widths CallPill::widths(const PillMark& mark, const TimerTexts& texts, Date at) {
    CallPillFit::Widths w;
    switch (mark.kind) {
        case PillMark::Kind::offer:
        case PillMark::Kind::recording:
        case PillMark::Kind::muted:
        case PillMark::Kind::paused:
            w.mark = dotMarkWidth;
            break;
        case PillMark::Kind::ask:
            w.mark = textWidth(qs(l10n::tr("Notes?")));
            break;
        case PillMark::Kind::startingSoon:
            // Without a start time the current time stands in, which countdownWord() turns into 1
            // second. row() uses the same fallback, so the measured word and the drawn word match.
            w.mark = textWidth(qs(countdownWord(mark.startsAt.value_or(at), at)));
            break;
        case PillMark::Kind::none:
            break;
    }
    // The logo counts as 11 pt whatever it turns out to be.
    w.logo = logoWidth;
    w.timer = textWidth(qs(texts.full));
    // Left unset when the text has no short form, so the fit can tell that there is nothing
    // shorter to choose.
    if (texts.shortText) w.shortTimer = textWidth(qs(*texts.shortText));
    return w;
}

CallPill::CallPill(OngoingCall call, QWidget* parent)
    : QWidget(parent), call_(std::move(call)), now_([] { return Date::now(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    ticks_.setInterval(1000);
    connect(&ticks_, &QTimer::timeout, this, &CallPill::tick);
    // The area is asked for through a callback because the dot moves whenever the row's width or
    // the widget's size changes.
    breath_.setArea([this] { return breathArea(); });
}

QRect CallPill::breathArea() const {
    const Row r = row(now_());
    // An empty rectangle: without a mark in the row there is no dot to repaint.
    if (!r.parts.mark || !r.widths.mark) return {};
    // Where paintEvent() draws the mark, with a pixel around it for the edge's smoothing.
    const double x = (width() - CallPillFit::width(r.parts, r.widths)) / 2;
    // Must stay in step with the dot square in paintMark(), or a breath would repaint the wrong
    // pixels.
    const QRectF dot(x, height() / 2.0 - dotMarkWidth / 2, dotMarkWidth, dotMarkWidth);
    return dot.adjusted(-1, -1, 1, 1).toAlignedRect();
}

void CallPill::setCall(const OngoingCall& call) {
    if (call_ == call) return;
    call_ = call;
    tick();
}

void CallPill::setNotesMark(const PillMark& mark) {
    if (mark_ == mark) return;
    mark_ = mark;
    // Entering or leaving the recording state starts or stops the breathing; tick() then measures
    // the new mark.
    updateBreath();
    tick();
}

void CallPill::setFitsTopPanel(bool fits) {
    fitsTopPanel_ = fits;
    tick();
}

void CallPill::setTopPanelBudget(std::function<std::optional<double>()> budget) {
    topPanelBudget_ = std::move(budget);
    tick();
}

void CallPill::setShownBudget(std::optional<double> budget) {
    shownBudget_ = budget;
    tick();
}

void CallPill::setReduceMotion(bool reduceMotion) {
    if (reduceMotion_ == reduceMotion) return;
    reduceMotion_ = reduceMotion;
    // Restarts the breathing with the new setting. The row's width does not depend on it, so no
    // tick() is needed.
    updateBreath();
}

// The clock must be callable: tick() reads it at once through sizeHint().
void CallPill::setClock(std::function<Date()> now) {
    now_ = std::move(now);
    tick();
}

// Measures the texts first, lets CallPillFit choose the pieces for the budget, then keeps only the
// strings that the chosen pieces need. Painting uses these same strings and widths.
CallPill::Row CallPill::row(Date at) const {
    Row r;
    const TimerTexts texts = timerText(call_, mark_, at);
    r.widths = widths(mark_, texts, at);
    std::optional<double> budget = shownBudget_;
    // Beside the status icons shownBudget_ is ignored, even when no reader is set or the reader
    // has no answer; the row is then fitted without a limit.
    if (fitsTopPanel_) budget = topPanelBudget_ ? topPanelBudget_() : std::nullopt;
    r.parts = CallPillFit::parts(r.widths, budget);
    if (mark_.kind == PillMark::Kind::ask) r.markWord = qs(l10n::tr("Notes?"));
    if (mark_.kind == PillMark::Kind::startingSoon) r.markWord = qs(countdownWord(mark_.startsAt.value_or(at), at));
    // A timer without a short text shows its full text whichever length was chosen, so "Paused"
    // does not vanish when the fit asks for the short form.
    if (r.parts.timer == CallPillFit::Timer::full || (r.parts.timer && !texts.shortText)) r.timer = qs(texts.full);
    if (r.parts.timer == CallPillFit::Timer::short_ && texts.shortText) r.timer = qs(*texts.shortText);
    return r;
}

void CallPill::tick() {
    const QSize size = sizeHint();
    // Signals only when the hint differs from the last one reported. lastSize_ starts as an
    // invalid size, so the first tick reports too.
    if (size != lastSize_) {
        lastSize_ = size;
        updateGeometry();
        emit sizeChanged();
    }
    // Needed even at an unchanged size, since the timer's digits can change without changing its
    // width.
    update();
}

QSize CallPill::sizeHint() const {
    const Row r = row(now_());
    return {int(std::ceil(CallPillFit::width(r.parts, r.widths))), int(std::ceil(QFontMetricsF(textFont()).height()))};
}

void CallPill::paintMark(QPainter& painter, const QRectF& box, const Row& r) const {
    const QRectF dot(box.left(), box.center().y() - dotMarkWidth / 2, dotMarkWidth, dotMarkWidth);
    auto ring = [&](const QColor& colour) {
        painter.setPen(QPen(colour, kRingLine));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles the ellipse's line, so the ring is drawn 5 - 1.2 = 3.8 wide and its
        // stroke brings the outside back to 5.
        const double inset = kRingLine / 2;
        painter.drawEllipse(dot.adjusted(inset, inset, -inset, -inset));
    };
    switch (mark_.kind) {
        case PillMark::Kind::ask:
        case PillMark::Kind::startingSoon: {
            const QFontMetricsF metrics(textFont());
            painter.setPen(Theme::assistant());
            drawEqualDigits(painter, textFont(),
                            QPointF(box.left(), box.center().y() + (metrics.ascent() - metrics.descent()) / 2),
                            r.markWord);
            break;
        }
        case PillMark::Kind::offer:
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::textSecondary());
            painter.drawEllipse(dot);
            break;
        case PillMark::Kind::recording:
            NotesBreathingDot::paintDot(painter, dot, breath_.opacity());
            break;
        case PillMark::Kind::muted:
            ring(Theme::assistant());
            break;
        case PillMark::Kind::paused:
            ring(Theme::textSecondary());
            break;
        case PillMark::Kind::none:
            break;
    }
}

void CallPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Row r = row(now_());
    const double midY = height() / 2.0;
    double x = (width() - CallPillFit::width(r.parts, r.widths)) / 2;
    // Spacing follows a piece only when that piece is drawn, so a dropped mark or logo leaves no
    // gap before the next one.
    auto advance = [&](double w) { x += w + kSpacing; };
    if (r.parts.mark && r.widths.mark) {
        paintMark(painter, QRectF(x, 0, *r.widths.mark, height()), r);
        advance(*r.widths.mark);
    }
    if (r.parts.logo) {
        // The call application's glyph in its tint, as every call view shows it.
        const CallGlyph::Kind kind = CallGlyph::kind(call_.appId);
        const QColor tint = CallsLook::tint(kind, Theme::colorScheme(this));
        // Centres the 9 pt glyph in its 11 pt slot, with 1 pt free on each side.
        const QRectF square(x + (logoWidth - kSymbolSize) / 2, midY - kSymbolSize / 2, kSymbolSize, kSymbolSize);
        const auto* logo = std::get_if<CallGlyph::Kind::Logo>(&kind.value);
        // Falls back in two steps: a logo that is absent or cannot be drawn gives way to the
        // kind's symbol, and a kind without a symbol gets the phone.
        if (!logo || !CallGlyphImage::draw(painter, logo->name, square, tint)) {
            const auto* symbol = std::get_if<CallGlyph::Kind::Symbol>(&kind.value);
            drawSymbol(painter, symbol ? std::string_view(symbol->name) : std::string_view("phone.fill"), square, tint);
        }
        advance(logoWidth);
    }
    if (!r.timer.isEmpty()) {
        const QFontMetricsF metrics(textFont());
        painter.setPen(Theme::textSecondary());
        drawEqualDigits(painter, textFont(), QPointF(x, midY + (metrics.ascent() - metrics.descent()) / 2), r.timer);
    }
}

void CallPill::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ticks_.start();
    updateBreath();
}

void CallPill::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    ticks_.stop();
    breath_.stop();
}

void CallPill::updateBreath() {
    if (isVisible() && mark_.kind == PillMark::Kind::recording)
        breath_.start(reduceMotion_);
    else
        breath_.stop();
}

}  // namespace corvane

#include "moc_CallPill.cpp"
