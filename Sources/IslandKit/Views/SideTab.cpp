/*
 * Draws a sidebar tab by hand on top of QAbstractButton, which supplies the clicks and stores the
 * title. The selection is a flag the owner sets; a click does not change it here. It decides the
 * colours and the title's weight, and the fill as well unless the owner has turned that off. The
 * size hints and the painting share the same offsets, so a tab given its hinted width has room for
 * its whole title.
 */
#include "IslandKit/Views/SideTab.hpp"

#include <QPainter>
#include <algorithm>

#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

constexpr int kRightPadding = 10;
constexpr int kVerticalPadding = 7;
constexpr double kCornerRadius = 9;

}  // namespace

SideTab::SideTab(QString title, std::string symbol, QString help, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
    setText(title);
    setToolTip(help);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SideTab::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

void SideTab::setDrawsSelectionFill(bool draws) {
    drawsSelectionFill_ = draws;
    update();
}

// The selected title is the heavier one, so the hint measures that.
QFont SideTab::titleFont() const { return Theme::scaledFont(13, selected_ ? QFont::DemiBold : QFont::Medium); }

QSize SideTab::sizeHint() const {
    // Measured in the heavier weight whatever the state, so selecting a tab does not change its
    // hint or move its neighbours. A title 60 wide asks for 37 + 60 + 10 = 107.
    QFontMetrics metrics(Theme::scaledFont(13, QFont::DemiBold));
    const int height = std::max(kSymbolSize, metrics.height()) + 2 * kVerticalPadding;
    return {kTitleLeft + metrics.horizontalAdvance(text()) + kRightPadding, height};
}

// The title elides rather than widening the column.
QSize SideTab::minimumSizeHint() const { return {kTitleLeft + kRightPadding, sizeHint().height()}; }

void SideTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected_ && drawsSelectionFill_) {
        painter.setPen(QPen(Theme::selectedStroke(), 1));
        painter.setBrush(Theme::selectedFill());
        painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    }
    QColor colour = selected_ ? Theme::textPrimary() : Theme::textSecondary();
    // Centred in the height the tab really has: at 32 high the 18-pixel square starts at 7. The
    // symbol itself is drawn in the 12 pixels left inside it.
    QRectF symbolBox(kSymbolLeft, (height() - kSymbolSize) / 2.0, kSymbolSize, kSymbolSize);
    drawSymbol(painter, symbol_, symbolBox.adjusted(3, 3, -3, -3), colour);
    painter.setFont(titleFont());
    painter.setPen(colour);
    QRectF textBox(kTitleLeft, 0, width() - kTitleLeft - kRightPadding, height());
    // Uses the painter's metrics, so it must come after setFont: the title is cut by the weight it
    // is drawn in.
    QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width()));
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace corvane

#include "moc_SideTab.cpp"
