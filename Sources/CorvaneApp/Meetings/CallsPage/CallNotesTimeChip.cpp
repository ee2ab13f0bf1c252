/*
 * Draws a time beside a quote symbol in a fixed-size capsule and reports the text's baseline, so
 * that a surrounding row can line its own text up with it. Measuring and painting share the
 * constants and the font below, so a change to one of them moves both.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesTimeChip.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesItemRules.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/AccessibleText.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

constexpr double chipHeight = 20;
constexpr double chipPadding = 7;
constexpr double quoteSize = 9;
constexpr double quoteGap = 4;

}  // namespace

CallNotesTimeChip::CallNotesTimeChip(std::string time, QWidget* parent) : QWidget(parent), time_(std::move(time)) {
    AccessibleText::mark(this);
    setAccessibleName(QString::fromStdString(CallNotesItemRules::saidLabel(time_)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

QFont CallNotesTimeChip::timeFont() const { return Theme::scaledFont(11, QFont::DemiBold); }

// Centres the font's height in the chip: height 14 and ascent 11 give 3 above the text and a
// baseline at 14.
double CallNotesTimeChip::baseline() const {
    const QFontMetricsF metrics(timeFont());
    return (chipHeight - metrics.height()) / 2.0 + metrics.ascent();
}

QSize CallNotesTimeChip::sizeHint() const {
    // The fixed parts add up to 27, so digits 30.4 wide give 57.4, rounded up to 58 to keep the
    // right padding whole.
    const double width =
        chipPadding + quoteSize + quoteGap + equalDigitsWidth(timeFont(), QString::fromStdString(time_)) + chipPadding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(chipHeight)};
}

void CallNotesTimeChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(rect());
    QPainterPath capsule;
    // A radius of half the height makes both ends full half circles.
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = Theme::assistant();
    fill.setAlphaF(0.13f);
    painter.fillPath(capsule, fill);
    const QColor ink = CallsLook::saidText();
    // The symbol and the text start at the same offsets that sizeHint adds up; a piece added here
    // needs its room there too.
    drawSymbol(painter, "text.quote", QRectF(chipPadding, (box.height() - quoteSize) / 2, quoteSize, quoteSize), ink);
    painter.setPen(ink);
    drawEqualDigits(painter, timeFont(), QPointF(chipPadding + quoteSize + quoteGap, baseline()),
                    QString::fromStdString(time_));
}

}  // namespace corvane

#include "moc_CallNotesTimeChip.cpp"
