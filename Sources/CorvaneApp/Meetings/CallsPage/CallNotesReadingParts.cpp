/*
 * Paints the parts of a card that shows a recording being read: the tinted frame, two small marks,
 * and a row for each import step. A row keeps its step unchanged after construction, and the
 * step's state chooses its mark, font weight, text colour and spoken state. Size hints, shortening
 * and painting go through the same font and width helpers, so the room reserved for the detail is
 * the room it is drawn in.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesReadingParts.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

using State = RecordingImport::Step::State;

QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

constexpr double markSide = 16;
constexpr double markGap = 10;
constexpr double detailGap = 8;

}  // namespace

void ReadingCardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset keeps the 1-point outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    painter.fillPath(shape, faded(CallsLook::recording(), 0.045));
    painter.strokePath(shape, QPen(faded(CallsLook::recording(), 0.26), 1));
}

ReadingMark::ReadingMark(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    // Fixed sizes: the symbol does not follow the text scale.
    setFixedSize(kind == Kind::waveform ? QSize(14, 14) : QSize(24, 24));
    // The mark carries no information of its own, so it has no name for a screen reader to speak.
    setAccessibleName(QString());
}

void ReadingMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind_ == Kind::waveform) {
        drawSymbol(painter, "waveform", QRectF(rect()), CallsLook::recording());
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.05f));
    painter.drawEllipse(QRectF(rect()));
    painter.setBrush(faded(Theme::textTertiary(), 1.0));
    painter.drawEllipse(QRectF(rect()).center(), 1.25, 1.25);
}

ReadingStepRow::ReadingStepRow(RecordingImport::Step step, QWidget* parent) : QWidget(parent), step_(std::move(step)) {
    // The name is built from step_, because the parameter has already been moved from. It holds
    // the full text, so a screen reader gets it even where the row shows a shortened one.
    QString name = qs(step_.text);
    if (step_.detail) name += QStringLiteral(", ") + qs(*step_.detail);
    setAccessibleName(name);
    setAccessibleDescription(stateWord());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString ReadingStepRow::stateWord() const {
    switch (step_.state) {
        case State::done:
            return qs(l10n::tr("Done"));
        case State::now:
            return qs(l10n::tr("Now"));
        case State::later:
            return qs(l10n::tr("To come"));
    }
    // Reached only if the state holds a value outside the three cases.
    return {};
}

QFont ReadingStepRow::textFont() const {
    // The medium weight of the current step is wider than the normal one, so everything that
    // measures or draws the text has to take its font from here.
    return Theme::scaledFont(13, step_.state == State::now ? QFont::Medium : QFont::Normal);
}

QFont ReadingStepRow::detailFont() const { return Theme::scaledFont(12.5, QFont::DemiBold); }

double ReadingStepRow::detailWidth() const {
    // Measured with the equal-digits helper because paintEvent draws the detail that way; a plain
    // text width could differ and shift its trailing edge.
    return step_.detail ? equalDigitsWidth(detailFont(), qs(*step_.detail)) : 0.0;
}

// Fits the text between the mark and the detail, cutting from the middle so that its start and end
// stay readable. In a 300-point row with a 40-point detail the room is 300 - 16 - 10 - 48 = 226. A
// row too narrow for any text gives 0 rather than a negative width.
QString ReadingStepRow::shownText() const {
    const double room = width() - markSide - markGap - (step_.detail ? detailWidth() + detailGap : 0.0);
    return QFontMetricsF(textFont()).elidedText(qs(step_.text), Qt::ElideMiddle, std::max(0.0, room));
}

QSize ReadingStepRow::sizeHint() const {
    const double text = QFontMetricsF(textFont()).horizontalAdvance(qs(step_.text));
    const double height =
        std::max({markSide, QFontMetricsF(textFont()).height(), QFontMetricsF(detailFont()).height()});
    return {int(std::ceil(markSide + markGap + text + (step_.detail ? detailGap + detailWidth() : 0.0))),
            int(std::ceil(height))};
}

QSize ReadingStepRow::minimumSizeHint() const {
    // The text may shrink to 40 points, while the mark and the detail keep their full width. The
    // height matches sizeHint, as shortening never adds a line.
    return {int(std::ceil(markSide + markGap + 40 + (step_.detail ? detailGap + detailWidth() : 0.0))),
            sizeHint().height()};
}

void ReadingStepRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(0, (height() - markSide) / 2, markSide, markSide);
    switch (step_.state) {
        case State::done: {
            const double side = 13.5;
            drawSymbol(painter, "checkmark.circle.fill",
                       QRectF(mark.center().x() - side / 2, mark.center().y() - side / 2, side, side), Theme::done());
            break;
        }
        case State::now:
            painter.setPen(Qt::NoPen);
            painter.setBrush(faded(CallsLook::recording(), 0.25));
            painter.drawEllipse(mark);
            painter.setBrush(CallsLook::recording());
            painter.drawEllipse(mark.center(), 4.5, 4.5);
            break;
        case State::later:
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(faded(Theme::textTertiary(), 0.7), 1.2));
            // The radius is reduced by half the 1.2-point pen, so the ring's outer edge lies
            // exactly 6 points from the centre.
            painter.drawEllipse(mark.center(), 6 - 0.6, 6 - 0.6);
            break;
    }
    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    // Centres the font's ascent and descent in the row. With a height of 20, ascent 13 and descent
    // 3 the baseline is at 15, and the text spans 2 to 18.
    const double baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    painter.setFont(font);
    painter.setPen(step_.state == State::later ? Theme::textTertiary() : Theme::textPrimary());
    painter.drawText(QPointF(markSide + markGap, baseline), shownText());
    if (step_.detail) {
        const QFont detail = detailFont();
        const QFontMetricsF details(detail);
        painter.setPen(CallsLook::recording());
        // The detail ends at the row's right edge and has its own baseline, since its font has
        // other metrics than the text's.
        drawEqualDigits(painter, detail,
                        QPointF(width() - detailWidth(), (height() + details.ascent() - details.descent()) / 2),
                        qs(*step_.detail));
    }
}

}  // namespace corvane

#include "moc_CallNotesReadingParts.cpp"
