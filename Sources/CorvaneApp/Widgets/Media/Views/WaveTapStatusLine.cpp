/*
 * Shows one status sentence in one of two ways, chosen once in the constructor. A problem goes to
 * a child ProblemCard that fills the widget, and anything else is a note painted here. From then
 * on card_ decides: when it is set, the size questions go to the card and paintEvent draws
 * nothing. For the note, heightForWidth and paintEvent both take their rectangle from textRect, so
 * the height asked for fits the text drawn.
 */
#include "CorvaneApp/Widgets/Media/Views/WaveTapStatusLine.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "CorvaneApp/Views/ProblemCard.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

QFont noteFont() { return Theme::scaledFont(WaveTapStatusLine::fontSize, QFont::Normal); }

// Measuring and drawing must use the same flags, or the lines would wrap differently from what the
// height allows for.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

WaveTapStatusLine::WaveTapStatusLine(std::string status, bool isProblem, bool needsPermission, QWidget* parent)
    : QWidget(parent), status_(std::move(status)), isProblem_(isProblem) {
    // The permission flag would only bring a button to the desktop's settings, which has no such place.
    (void)needsPermission;
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (isProblem_) {
        ProblemCard::Fields fields;
        fields.icon = "exclamationmark.circle";
        fields.sentence = status_;
        fields.tone = ProblemCard::Tone::needs;
        card_ = new ProblemCard(std::move(fields), this);
        setAccessibleName(QString::fromStdString(status_));
    } else {
        setAccessibleName(QString::fromStdString(status_));
    }
}

QRectF WaveTapStatusLine::textRect(int width) const {
    const QFont font = noteFont();
    const double symbol = std::ceil(QFontMetricsF(font).height());
    const double left = sidePadding + symbol + symbolGap;
    // With a width of 200 and a symbol of 14, the text starts at 31 and gets 157. The floor of 1
    // keeps the rectangle valid in a very narrow widget.
    const double textWidth = std::max(1.0, width - left - sidePadding);
    const QRectF bounds =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, textWidth, 100000), kTextFlags, QString::fromStdString(status_));
    // An empty status still gets the symbol's height.
    return {left, 0, textWidth, std::ceil(std::max(bounds.height(), symbol))};
}

int WaveTapStatusLine::heightForWidth(int width) const {
    if (card_) return card_->hasHeightForWidth() ? card_->heightForWidth(width) : card_->sizeHint().height();
    return int(textRect(width).height());
}

QSize WaveTapStatusLine::sizeHint() const {
    if (card_) return card_->sizeHint();
    const QFont font = noteFont();
    const double one = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(status_));
    const double symbol = std::ceil(QFontMetricsF(font).height());
    // Rounding up leaves the text at least its unwrapped width, so a sentence without line breaks
    // prefers a single line.
    const int width = int(std::ceil(2 * sidePadding + symbol + symbolGap + one));
    return {width, heightForWidth(width)};
}

void WaveTapStatusLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout holds the card, so it has to follow each resize here.
    if (card_) card_->setGeometry(rect());
}

void WaveTapStatusLine::paintEvent(QPaintEvent*) {
    if (card_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = noteFont();
    const QColor colour = Theme::textTertiary(this);
    const double symbol = std::ceil(QFontMetricsF(font).height());
    drawSymbol(painter, "waveform", QRectF(sidePadding, 0, symbol, symbol), colour);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(textRect(width()), kTextFlags, QString::fromStdString(status_));
}

}  // namespace corvane

#include "moc_WaveTapStatusLine.cpp"
