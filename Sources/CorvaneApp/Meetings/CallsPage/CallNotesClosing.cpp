/*
 * Stacks the closing paragraphs of a call's notes as wrapped text views to the right of one small
 * symbol. The constructor makes the views once; heightForWidth() measures them and resizeEvent()
 * places them with the same inner width and gaps, so the two must change together. The symbol is
 * painted by the view itself, placed from the text font's metrics.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesClosing.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "CallNotes/MeetingNotesShown.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesItem.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesText.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesClosingRules.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

constexpr double sidePadding = 2;
constexpr double endPadding = 4;
constexpr double symbolSide = 10;
constexpr double symbolGap = 6;
constexpr double paragraphGap = 4;

double textX() { return sidePadding + symbolSide + symbolGap; }

}  // namespace

CallNotesClosingView::CallNotesClosingView(const std::vector<MeetingPage::Placed>& lines, QWidget* parent)
    : QWidget(parent), symbol_(CallNotesClosing::symbol(lines)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const QFont font = Theme::scaledFont(11.5);
    for (const std::string& paragraph : CallNotesClosing::paragraphs(lines)) {
        const std::string shown = MeetingNotesShown::line(paragraph);
        texts_.push_back(
            new CallNotesText(CallNotesItem::inlineText(shown, font), font, Theme::textTertiary(), 2, this));
    }
}

int CallNotesClosingView::heightForWidth(int width) const {
    // Takes 18 points at the left and 2 at the right, so a width of 460 leaves 440 for text. The
    // floor of 1 keeps a very narrow view from measuring at zero or less.
    const int inner = std::max(1, static_cast<int>(width - textX() - sidePadding));
    double height = 0;
    // The gap goes between paragraphs, not before the first. With no paragraphs the symbol's 10
    // points still count, giving 18 with the padding.
    for (size_t i = 0; i < texts_.size(); ++i) height += (i ? paragraphGap : 0) + texts_[i]->heightForWidth(inner);
    height = std::max(height, symbolSide);
    return static_cast<int>(std::ceil(height + 2 * endPadding));
}

void CallNotesClosingView::resizeEvent(QResizeEvent*) {
    const int inner = std::max(1, static_cast<int>(width() - textX() - sidePadding));
    double y = endPadding;
    for (auto* text : texts_) {
        const int height = text->heightForWidth(inner);
        text->setGeometry(static_cast<int>(textX()), static_cast<int>(std::lround(y)), inner, height);
        y += height + paragraphGap;
    }
}

double CallNotesClosingView::firstBaseline() const {
    return endPadding + QFontMetricsF(Theme::scaledFont(11.5)).ascent();
}

// Nine tenths of the square stand above the baseline: with the baseline at 15 the symbol runs from
// 6 to 16.
QRectF CallNotesClosingView::symbolFrame() const {
    // The symbol's foot on the first line's baseline, a little below it as glyphs sit.
    return QRectF(sidePadding, firstBaseline() - symbolSide * 0.9, symbolSide, symbolSide);
}

void CallNotesClosingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawSymbol(painter, symbol_, symbolFrame(), Theme::textTertiary());
}

}  // namespace corvane

#include "moc_CallNotesClosing.cpp"
