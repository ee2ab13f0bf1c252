/*
 * Paints one line of words and symbols and places an optional wrapped advice label beneath it.
 * What to say is settled once, in the constructor, so a changed start check needs a new widget.
 * The line is drawn by hand while the advice is a child label that paints itself; the height
 * calculation and the resize handler must therefore agree on where the line ends and the label
 * begins.
 */
#include "CorvaneApp/Meetings/NotesBanner/StartCheckStrip.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

constexpr int padX = 10;
constexpr int padY = 7;
constexpr int gap = 6;  // between the strip and the advice

QColor toneColour(StartCheckLook::Tone tone, const QWidget* view) {
    switch (tone) {
        case StartCheckLook::Tone::secondary:
            return Theme::textSecondary(view);
        case StartCheckLook::Tone::done:
            return Theme::done();
        case StartCheckLook::Tone::needs:
            return Theme::needs();
    }
    return Theme::textSecondary(view);
}

}  // namespace

StartCheckStrip::StartCheckStrip(const CallStartCheck& check, bool inPerson, QWidget* parent)
    : QWidget(parent), look_(StartCheckLook::of(check, inPerson)) {
    // The line is painted, not made of labels, so a screen reader learns its words only through
    // this name.
    setAccessibleName(QString::fromStdString(look_.spoken()));
    if (look_.advice) {
        advice_ = new QLabel(QString::fromStdString(*look_.advice), this);
        advice_->setTextFormat(Qt::PlainText);
        advice_->setWordWrap(true);
        advice_->setFont(Theme::scaledFont(10.5));
        QPalette palette = advice_->palette();
        palette.setColor(QPalette::WindowText, Theme::textSecondary(ColorScheme::dark));
        advice_->setPalette(palette);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The advice wraps, so a narrower strip may need more height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Uses the same font as paintEvent; change both together. A line height of 13.2 rounds up to 14,
// and with 7 above and below the strip is 28 high.
int StartCheckStrip::stripHeight() const {
    return int(std::ceil(QFontMetricsF(Theme::scaledFont(11, QFont::Medium)).height())) + 2 * padY;
}

QRect StartCheckStrip::stripRect() const { return {0, 0, width(), stripHeight()}; }

// Counts the gap only when there is advice: a 28-point strip with a label 26 high at this width
// gives 28 + 6 + 26 = 60, and 28 without one. resizeEvent places the label by the same sum.
int StartCheckStrip::heightForWidth(int width) const {
    int height = stripHeight();
    if (advice_) height += gap + advice_->heightForWidth(width);
    return height;
}

QSize StartCheckStrip::sizeHint() const { return {320, heightForWidth(320)}; }

void StartCheckStrip::resizeEvent(QResizeEvent*) {
    if (advice_) advice_->setGeometry(0, stripHeight() + gap, width(), advice_->heightForWidth(width()));
}

void StartCheckStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF strip(stripRect());
    QPainterPath shape;
    shape.addRoundedRect(strip, 10, 10);
    QColor fill = look_.refused ? Theme::needs() : QColor(Qt::white);
    fill.setAlphaF(look_.refused ? 0.12F : 0.07F);
    painter.fillPath(shape, fill);

    const QFont font = Theme::scaledFont(11, QFont::Medium);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    // The running left edge of whatever is drawn next. Both helpers below draw at it and then move
    // it on, so the order of their calls is the order on screen.
    double x = padX;
    const double middle = strip.center().y();
    const auto text = [&](const std::string& words, const QColor& colour) {
        const QString shown = QString::fromStdString(words);
        painter.setPen(colour);
        // drawText takes the baseline, not the top. With an ascent of 11 and a descent of 3 the
        // baseline lies 4 below the middle, so the text reaches 7 above and 7 below it.
        painter.drawText(QPointF(x, middle + (metrics.ascent() - metrics.descent()) / 2), shown);
        x += metrics.horizontalAdvance(shown);
    };
    const auto side = [&](const StartCheckLook::Side& s) {
        const QColor colour = toneColour(s.tone, this);
        text(s.label, colour);
        x += 3;
        const double glyph = metrics.height();
        drawSymbol(painter, s.symbol, QRectF(x, middle - glyph / 2, glyph, glyph), colour);
        x += glyph;
    };
    text(look_.lead, Theme::textPrimary(this));
    x += 7;
    side(look_.you);
    // Without a second side the separating dot goes too.
    if (look_.them) {
        x += 7;
        text("\u00b7", Theme::textTertiary(this));
        x += 7;
        side(*look_.them);
    }
}

}  // namespace corvane

#include "moc_StartCheckStrip.cpp"
