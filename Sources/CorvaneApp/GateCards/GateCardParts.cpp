/*
 * Draws and measures the small widgets a gate card is assembled from: clamped text, symbols, key
 * badges, buttons, option rows and a text field. The anonymous helpers at the top hold the shared
 * sizes and painting, so a badge or symbol takes the same space when a layout asks for a size as
 * when it is drawn. Size hints and paint code repeat the same arithmetic from the same fonts and
 * paddings, so a change to one side must be made on the other. Full texts stay in members, and
 * shortening is worked out again from them for the current width.
 */
#include "CorvaneApp/GateCards/GateCardParts.hpp"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Views/CardElements.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

const QString kEllipsis = QString(QChar(0x2026));

// The square a symbol of a point size is drawn in.
int symbolSide(double pointSize) { return static_cast<int>(std::lround(pointSize * 1.25)); }

// The measuring and the drawing of a badge both take their font from here, so the text matches the
// box computed for it.
QFont badgeFont() { return Theme::scaledFont(10, QFont::Bold); }

// The text plus 5 points on the left and right and 3 above and below, rounded up so that
// fractional metrics do not clip it.
QSize badgeSize(const QString& text) {
    QFontMetricsF metrics(badgeFont());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 10,
            static_cast<int>(std::ceil(metrics.height())) + 6};
}

void paintBadge(QPainter& painter, const QRectF& rect, const QString& text) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 5, 5);
    painter.fillPath(shape, withAlpha(Theme::running(), 0.16));
    painter.setFont(badgeFont());
    painter.setPen(Theme::running());
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

// The painter's state is saved and restored, so callers can go on with their own pen, brush and
// hints after the background is drawn.
void paintRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                  const std::optional<QColor>& border) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, fill);
    if (border) {
        // A 1-point line inside the shape's edge.
        QPainterPath inner;
        // A pen's width straddles its path, so the path moves in by half a point: on a left edge
        // at 0 the line is centred on 0.5 and covers 0 to 1. The radius shrinks by the same half
        // point to stay parallel to the fill's corner.
        inner.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.setPen(QPen(*border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inner);
    }
    painter.restore();
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

}  // namespace

// Multiplies the colour's own alpha and does not replace it: a colour already at 0.5, asked for at
// 0.55, comes out at 0.275.
QColor withAlpha(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

// The paragraph tag makes Qt take the tooltip as rich text whatever the text holds, and the
// escaping then turns its markup characters into plain ones. The pre-wrap style keeps line breaks
// and runs of spaces, which HTML would otherwise collapse.
QString plainToolTip(const QString& text) {
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleDescription(text);
}

// --- ClampedText

ClampedText::ClampedText(const QString& text, const QFont& font, const QColor& colour, int maxLines, QWidget* parent)
    : QLabel(parent), full_(text), maxLines_(maxLines) {
    setTextFormat(Qt::PlainText);
    // The lines are broken here already; word wrap only keeps the label's size policy saying that
    // its height follows its width, which a label resets on every new text.
    setWordWrap(true);
    setFont(font);
    setTextColour(this, colour);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(full_);
    // The label's own text becomes the cut version after a resize, so the accessible name keeps
    // the whole text for screen readers.
    setAccessibleName(full_);
}

// Cuts the stored full text into the spans that clampLines returns for this width. The newline
// that ended a line is taken out, because resizeEvent joins the pieces with newlines again and a
// kept one would add an empty line. Spaces at the end of a piece go as well.
QStringList ClampedText::lines(int width) const {
    const ClampedLines clamped = clampLines(full_, font(), width, maxLines_);
    QStringList result;
    for (const ClampedLines::Span& span : clamped.shown) {
        QString piece = full_.mid(span.start, span.length);
        piece.remove(QLatin1Char('\n'));
        while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
        result << piece;
    }
    // When text was left over, the last visible line is exchanged for the shortened one; with no
    // lines at all there is nothing to exchange.
    if (clamped.isCut() && !result.isEmpty()) result.back() = clamped.cutLine;
    return result;
}

int ClampedText::heightForWidth(int width) const {
    QFontMetricsF metrics(font());
    // At least one line is counted, so an empty text still keeps the height of a line.
    const auto count = std::max<qsizetype>(1, lines(width).size());
    return static_cast<int>(std::ceil(count * metrics.lineSpacing()));
}

// Asks for the width of the longest unwrapped line, rounded up with one point to spare and capped
// at 600. A line of 412.3 points asks for 414; one of 900 asks for 600 and the height its wrapped
// lines need there.
QSize ClampedText::sizeHint() const {
    QFontMetricsF metrics(font());
    int widest = 0;
    for (const QString& line : full_.split(QLatin1Char('\n')))
        widest = std::max(widest, static_cast<int>(std::ceil(metrics.horizontalAdvance(line))) + 1);
    widest = std::min(widest, 600);
    return {widest, heightForWidth(widest)};
}

// Four wide letters by one line, far below the preferred size, so a layout may squeeze the text
// and let it wrap or be cut.
QSize ClampedText::minimumSizeHint() const {
    QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("MMMM")))),
            static_cast<int>(std::ceil(metrics.lineSpacing()))};
}

void ClampedText::resizeEvent(QResizeEvent* event) {
    // Worked out from the full text and not from what the label now shows, so words cut at a
    // narrow width return when the label widens. The text is set only if it differs, since setting
    // it makes the label ask for a new layout.
    const QString shown = lines(width()).join(QLatin1Char('\n'));
    if (shown != text()) setText(shown);
    QLabel::resizeEvent(event);
}

// --- SymbolView

SymbolView::SymbolView(std::string symbol, double pointSize, const QColor& colour, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), colour_(colour) {
    const int side = symbolSide(pointSize);
    setFixedSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawSymbol(painter, symbol_, QRectF(rect()), colour_);
}

// --- KeyBadge

KeyBadge::KeyBadge(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setFixedSize(badgeSize(text_));
    setAccessibleName(text_);
}

QSize KeyBadge::sizeHint() const { return badgeSize(text_); }

void KeyBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBadge(painter, QRectF(rect()), text_);
}

// --- GateButton

GateButton::GateButton(const QString& title, const QString& hint, Look look, QWidget* parent)
    : QAbstractButton(parent), title_(title), hint_(hint), look_(std::move(look)) {
    setText(title_ + hint_);
    setAccessibleName(title_);
    // Taking no focus lets a click on the button leave the keyboard where it is, for instance in a
    // text field.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Clickable::attach(this);
}

void GateButton::setLook(Look look) {
    look_ = std::move(look);
    update();
}

// The symbol counts for its square plus a gap of 3, so the default 8 points add 10 + 3 = 13. The
// extra 12 points of width exceed the 4 that painting holds back, so at its preferred width a
// button without a symbol shows title and hint in full.
QSize GateButton::sizeHint() const {
    QFontMetricsF metrics(look_.font);
    const double symbol = look_.symbol.empty() ? 0 : symbolSide(look_.symbolPoints) + 3;
    return {
        static_cast<int>(std::ceil(metrics.horizontalAdvance(title_ + hint_) + symbol + 2 * look_.horizontalPadding)) +
            12,
        static_cast<int>(std::ceil(metrics.height() + 2 * look_.verticalPadding))};
}

// The button may shrink to 48 points wide, or less if its label is shorter, but keeps its full
// height; painting then shortens the label.
QSize GateButton::minimumSizeHint() const {
    QSize hint = sizeHint();
    return {std::min(hint.width(), 48), hint.height()};
}

void GateButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintRounded(painter, QRectF(rect()), look_.radius, look_.bg, look_.border);
    painter.setFont(look_.font);
    QFontMetricsF metrics(look_.font);
    const double room = width() - 2 * look_.horizontalPadding - 4;
    QString title = title_;
    QString hint = hint_;
    // The key hint is the first thing to go when the label is too wide. The title is elided only
    // if it does not fit by itself either.
    if (metrics.horizontalAdvance(title + hint) > room) {
        hint.clear();
        title = metrics.elidedText(title_, Qt::ElideRight, room);
    }
    const double titleWidth = metrics.horizontalAdvance(title);
    const double symbol = look_.symbol.empty() ? 0 : symbolSide(look_.symbolPoints) + 3;
    const double total = symbol + titleWidth + metrics.horizontalAdvance(hint);
    double x = (width() - total) / 2;
    // Text drawn at a point sits on its baseline, so the font's full height is centred first and
    // the ascent then leads down to the baseline.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    if (!look_.symbol.empty()) {
        const double side = symbolSide(look_.symbolPoints);
        drawSymbol(painter, look_.symbol, QRectF(x, (height() - side) / 2, side, side), look_.fg);
        x += symbol;
    }
    painter.setPen(look_.fg);
    painter.drawText(QPointF(x, baseline), title);
    if (!hint.isEmpty()) {
        painter.setPen(withAlpha(look_.fg, 0.55));
        painter.drawText(QPointF(x + titleWidth, baseline), hint);
    }
}

// --- SymbolButton

SymbolButton::SymbolButton(std::string symbol, double pointSize, const QColor& colour, int side, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), pointSize_(pointSize), colour_(colour), side_(side) {
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    Clickable::attach(this);
}

QSize SymbolButton::sizeHint() const { return {side_, side_}; }

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The glyph's size comes from the point size and not from the button's side: 8 points in a
    // 24-point button give a 10-point glyph inset by 7.
    const double glyph = symbolSide(pointSize_);
    drawSymbol(painter, symbol_, QRectF((side_ - glyph) / 2, (side_ - glyph) / 2, glyph, glyph), colour_);
}

// --- OptionButton

namespace {
constexpr int kOptionPadX = 8;
constexpr int kOptionPadY = 6;
constexpr int kOptionSpacing = 8;
QFont optionLabelFont() { return Theme::scaledFont(12, QFont::Medium); }
QFont optionDetailFont() { return Theme::scaledFont(10, QFont::Normal); }
// Allowing breaks inside a word keeps a long string without spaces, such as a path, within the
// row. Measuring and drawing must both use these flags, or the row's height would not match its
// lines.
constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;

int wrappedHeight(const QFont& font, const QString& text, int width) {
    // The rectangle is tall enough not to limit the text, and the width is held to at least 1
    // because a very narrow row can leave zero or less.
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 100000), kWrap, text).height();
}
}  // namespace

OptionButton::OptionButton(Kind kind, const QString& label, const QString& detail, bool marked, const QString& badge,
                           QWidget* parent)
    : QAbstractButton(parent), kind_(kind), label_(label), detail_(detail), marked_(marked), badge_(badge) {
    setText(label_);
    setAccessibleName(label_);
    setAccessibleDescription(detail_);
    setCheckable(true);
    // Painting reads the stored mark and not the button's checked state, so a click alone does not
    // change the drawn checkmark.
    setChecked(marked_);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Clickable::attach(this);
}

// The space before the text, including its gap: a multiple-choice row has its tick box there (15 +
// 8 = 23), a single-choice row its badge, or nothing when there is none.
int OptionButton::leadingWidth() const {
    if (kind_ == Kind::multiple) return symbolSide(12) + kOptionSpacing;
    return badge_.isEmpty() ? 0 : badgeSize(badge_).width() + kOptionSpacing;
}

// The gap is kept even when nothing follows the text. The multiple-choice row puts its badge here,
// the single-choice row its checkmark, so marking a single option narrows its text by 13 points
// and may wrap it onto another line.
int OptionButton::trailingWidth() const {
    if (kind_ == Kind::multiple) return kOptionSpacing + (badge_.isEmpty() ? 0 : badgeSize(badge_).width());
    return kOptionSpacing + (marked_ ? symbolSide(10) : 0);
}

// For a 320-point multiple-choice row without a badge: 320 - 16 - 23 - 8 = 273.
int OptionButton::textWidth(int width) const { return width - 2 * kOptionPadX - leadingWidth() - trailingWidth(); }

// The taller of the text block and the things beside it, plus the padding. The 1 point between
// label and detail is the same one that paintEvent leaves.
int OptionButton::heightForWidth(int width) const {
    const int room = textWidth(width);
    int text = wrappedHeight(optionLabelFont(), label_, room);
    if (!detail_.isEmpty()) text += 1 + wrappedHeight(optionDetailFont(), detail_, room);
    int side = kind_ == Kind::multiple ? symbolSide(12) : 0;
    if (!badge_.isEmpty()) side = std::max(side, badgeSize(badge_).height());
    return std::max(text, side) + 2 * kOptionPadY;
}

QSize OptionButton::sizeHint() const {
    const int width = 320;
    return {width, heightForWidth(width)};
}

QSize OptionButton::minimumSizeHint() const { return {120, heightForWidth(120)}; }

void OptionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool chosenFill = kind_ == Kind::single && marked_;
    paintRounded(painter, QRectF(rect()), 9, chosenFill ? withAlpha(Theme::running(), 0.12) : QColor(255, 255, 255, 13),
                 std::nullopt);

    const QFontMetricsF labelMetrics(optionLabelFont());
    const int top = kOptionPadY;
    // Things beside the text sit on the middle of its first line.
    const double firstLineMiddle = top + labelMetrics.height() / 2;
    int x = kOptionPadX;
    if (kind_ == Kind::multiple) {
        const int side = symbolSide(12);
        drawSymbol(painter, marked_ ? "checkmark.square.fill" : "square",
                   QRectF(x, firstLineMiddle - side / 2.0, side, side),
                   marked_ ? Theme::running() : Theme::textTertiary(this));
        x += side + kOptionSpacing;
    } else if (!badge_.isEmpty()) {
        const QSize size = badgeSize(badge_);
        paintBadge(painter, QRectF(x, firstLineMiddle - size.height() / 2.0, size.width(), size.height()), badge_);
        x += size.width() + kOptionSpacing;
    }
    // The same room that heightForWidth measured with, so the lines break where the height expects
    // them.
    const int room = textWidth(width());
    painter.setFont(optionLabelFont());
    painter.setPen(Theme::textPrimary(this));
    const int labelHeight = wrappedHeight(optionLabelFont(), label_, room);
    painter.drawText(QRect(x, top, room, labelHeight), kWrap, label_);
    if (!detail_.isEmpty()) {
        painter.setFont(optionDetailFont());
        painter.setPen(Theme::textTertiary(this));
        painter.drawText(QRect(x, top + labelHeight + 1, room, wrappedHeight(optionDetailFont(), detail_, room)), kWrap,
                         detail_);
    }
    const int right = width() - kOptionPadX;
    if (kind_ == Kind::multiple && !badge_.isEmpty()) {
        const QSize size = badgeSize(badge_);
        paintBadge(painter,
                   QRectF(right - size.width(), firstLineMiddle - size.height() / 2.0, size.width(), size.height()),
                   badge_);
    } else if (kind_ == Kind::single && marked_) {
        const int side = symbolSide(10);
        drawSymbol(painter, "checkmark", QRectF(right - side, firstLineMiddle - side / 2.0, side, side),
                   Theme::running());
    }
}

// --- AlwaysLine

namespace {
QFont alwaysFont() { return Theme::scaledFont(10, QFont::Normal); }
QFont ruleFont() { return Theme::scaledMonospacedFont(12, QFont::Medium); }
constexpr double kAlwaysSymbolPoints = 9;
}  // namespace

AlwaysLine::AlwaysLine(const QString& pattern, const QString& rule, bool plainRule, QWidget* parent)
    : QWidget(parent), rule_(rule), plainRule_(plainRule) {
    // Splits the pattern around its first marker: "Allow %@ here" gives "Allow " and " here", the
    // 2 skipping the marker itself. Without a marker the whole pattern comes before and the rule
    // is dropped, since it has no place.
    const qsizetype at = pattern.indexOf(QStringLiteral("%@"));
    before_ = at < 0 ? pattern : pattern.left(at);
    after_ = at < 0 ? QString() : pattern.mid(at + 2);
    if (at < 0) rule_.clear();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(before_ + rule_ + after_);
}

QSize AlwaysLine::sizeHint() const {
    QFontMetricsF text(alwaysFont());
    QFontMetricsF rule(plainRule_ ? alwaysFont() : ruleFont());
    const double width =
        symbolSide(kAlwaysSymbolPoints) + 5 + text.horizontalAdvance(before_ + after_) + rule.horizontalAdvance(rule_);
    return {
        static_cast<int>(std::ceil(width)),
        static_cast<int>(std::ceil(std::max({text.height(), rule.height(), double(symbolSide(kAlwaysSymbolPoints))})))};
}

QSize AlwaysLine::minimumSizeHint() const { return {60, sizeHint().height()}; }

// Tries three forms in turn: everything in full, the rule alone shortened in its middle, then the
// line as one shortened text. It returns three entries in each case, some possibly empty, because
// paintEvent reads them by index.
QStringList AlwaysLine::shown() const {
    QFontMetricsF text(alwaysFont());
    QFontMetricsF rule(plainRule_ ? alwaysFont() : ruleFont());
    const double room = width() - symbolSide(kAlwaysSymbolPoints) - 5;
    const double fixed = text.horizontalAdvance(before_) + text.horizontalAdvance(after_);
    if (fixed + rule.horizontalAdvance(rule_) <= room) return {before_, rule_, after_};
    const double ruleRoom = room - fixed;
    // Shortening the rule is worth it only if two wide letters and the ellipsis fit. With 284
    // points of room and 120 of fixed text, the rule gets 164.
    if (ruleRoom >= rule.horizontalAdvance(QStringLiteral("MM") + kEllipsis))
        return {before_, rule.elidedText(rule_, Qt::ElideMiddle, ruleRoom), after_};
    // Too narrow for the rule: the whole line shortened in the middle.
    return {text.elidedText(before_ + rule_ + after_, Qt::ElideMiddle, room), QString(), QString()};
}

void AlwaysLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor colour = Theme::textTertiary(this);
    const int side = symbolSide(kAlwaysSymbolPoints);
    drawSymbol(painter, "text.badge.checkmark", QRectF(0, (height() - side) / 2.0, side, side), colour);
    QFontMetricsF text(alwaysFont());
    const QFont ruleLook = plainRule_ ? alwaysFont() : ruleFont();
    QFontMetricsF rule(ruleLook);
    // The rule's font may be larger than the text's, so the greater ascent and descent of the two
    // give one baseline for all the parts.
    const double ascent = std::max(text.ascent(), rule.ascent());
    const double descent = std::max(text.descent(), rule.descent());
    const double baseline = (height() - (ascent + descent)) / 2 + ascent;
    const QStringList parts = shown();
    double x = side + 5;
    painter.setPen(colour);
    painter.setFont(alwaysFont());
    painter.drawText(QPointF(x, baseline), parts[0]);
    x += text.horizontalAdvance(parts[0]);
    painter.setFont(ruleLook);
    painter.drawText(QPointF(x, baseline), parts[1]);
    x += rule.horizontalAdvance(parts[1]);
    painter.setFont(alwaysFont());
    painter.drawText(QPointF(x, baseline), parts[2]);
}

// --- DraftField

DraftField::DraftField(const QString& placeholder, QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setPlaceholderText(placeholder);
    setFont(Theme::scaledFont(12, QFont::Normal));
    QPalette palette = this->palette();
    // A transparent base lets the background behind the field show through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::textPrimary(this));
    palette.setColor(QPalette::PlaceholderText, Theme::textTertiary(this));
    setPalette(palette);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextMargins(0, 0, 0, 0);
}

void DraftField::focusInEvent(QFocusEvent* event) {
    // The base class handles the focus first, so listeners to the signal find the field already in
    // its focused state.
    QLineEdit::focusInEvent(event);
    emit focusGained();
}

void DraftField::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Accepting the repeat without passing it on keeps the line edit from emitting
        // returnPressed and keeps the key from travelling on to a parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- RoundedPanel

RoundedPanel::RoundedPanel(const QColor& fill, double radius, std::optional<QColor> border, QWidget* parent)
    : QWidget(parent), fill_(fill), radius_(radius), border_(std::move(border)) {}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintRounded(painter, QRectF(rect()), radius_, fill_, border_);
}

}  // namespace corvane

#include "moc_GateCardParts.cpp"
