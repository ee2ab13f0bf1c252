/*
 * Measures and paints the basic pieces that cards are put together from: wrapped text, symbol
 * tiles, row plates, pill buttons, text clamped to a number of lines, and the mascot. The widgets
 * keep plain values and draw themselves whole in their paint events, asking a CardColour for its
 * colour only at that moment. Text is measured and painted through one shared layout routine with
 * the same font and line width, so the height a text asks for is the height its lines fill.
 */
#include "CorvaneApp/Views/CardElements.hpp"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/AccessibleText.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

// A line width that stands for "no limit". It is a finite number so that it can be given to a text
// line like any other width.
constexpr double kUnbounded = 1e6;

// Lays `text` out in lines no wider than `width`, breaking at word boundaries and inside a word
// only when one word is wider than the line. Answers the height taken and the widest line.
struct Laid {
    double width = 0;
    double height = 0;
    // The ascent of the first line, so a distance from the top of the layout. Later lines leave it
    // alone.
    double baseline = 0;
};

// Lines are stacked from y = 0, each placed at the height summed so far: two lines of 14 sit at 0
// and 14 and give a height of 28. The layout keeps these positions, so a caller can draw it
// straight afterwards.
Laid layOut(QTextLayout& layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Laid laid;
    layout.beginLayout();
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to come first: the line's height, ascent and natural width depend on the
        // words that fit into it.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, laid.height));
        if (first) laid.baseline = line.ascent();
        first = false;
        laid.height += line.height();
        laid.width = std::max(laid.width, line.naturalTextWidth());
    }
    layout.endLayout();
    return laid;
}

}  // namespace

CardColour fixedColour(QColor colour) {
    // The view is ignored, so this colour stays the same whichever window draws it.
    return [colour](const QWidget*) { return colour; };
}

QFont CardTextStyle::font() const {
    // The monospaced font is scaled on the way, so a size that must stay fixed is divided by the
    // scale beforehand: 12 pt at a scale of 1.5 is passed as 8 and comes out as 12 again.
    if (monospaced) return Theme::scaledMonospacedFont(scaled ? size : size / Theme::textScale(), weight);
    if (scaled) return Theme::scaledFont(size, weight);
    // The unscaled font takes whole points, so a size of 11.5 is set at 12.
    return Theme::font(int(std::lround(size)), weight);
}

CardText::CardText(const QString& text, CardTextStyle style, CardColour colour, QWidget* parent)
    : QWidget(parent), text_(text), style_(style), colour_(std::move(colour)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    AccessibleText::mark(this);
    setAccessibleName(text);
}

void CardText::setColour(CardColour colour) {
    colour_ = std::move(colour);
    // A repaint is enough, since colour has no part in the measured size.
    update();
}

void CardText::setSingleLine(bool single) {
    singleLine_ = single;
    QSizePolicy policy = sizePolicy();
    // The policy flag has to agree with hasHeightForWidth(), which turns false for a single line.
    // The fixed horizontal policy then holds the widget at the ideal width from sizeHint().
    policy.setHeightForWidth(!single);
    policy.setHorizontalPolicy(single ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    setSizePolicy(policy);
    updateGeometry();
}

TextMeasure CardText::measure(std::optional<double> width) const {
    const QMargins margins = contentsMargins();
    const double horizontal = margins.left() + margins.right();
    double lineWidth = kUnbounded;
    // Margins come off before wrapping and go back on afterwards: 100 offered with margins of 5
    // and 5 wraps at 90. An offer smaller than the margins still leaves a line width of 1, and an
    // infinite one counts as no offer.
    if (width && std::isfinite(*width) && !singleLine_) lineWidth = std::max(1.0, *width - horizontal);
    QTextLayout layout(text_, textFont());
    const Laid laid = layOut(layout, lineWidth);
    // Width and height are rounded up so that whole-pixel sizes never cut a line short. The width
    // is that of the widest line, which may be less than what was offered.
    return {std::ceil(laid.width) + horizontal, std::ceil(laid.height) + margins.top() + margins.bottom(),
            laid.baseline + margins.top()};
}

QSize CardText::sizeHint() const {
    const TextMeasure ideal = measure(std::nullopt);
    return {int(ideal.width), int(ideal.height)};
}

QSize CardText::minimumSizeHint() const {
    if (singleLine_) return sizeHint();
    // A wrapping text gives way to its neighbours; its height follows from the width it gets.
    return {0, int(measure(std::nullopt).height)};
}

int CardText::heightForWidth(int width) const { return int(measure(double(width)).height); }

void CardText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect area = contentsRect();
    QTextLayout layout(text_, textFont());
    // Wraps again at the width really given. A single line is laid out without a limit even here,
    // so a widget narrower than its text does not make it wrap.
    layOut(layout, singleLine_ ? kUnbounded : std::max(1, area.width()));
    painter.setPen(colour_(this));
    layout.draw(&painter, area.topLeft());
}

SymbolTile::SymbolTile(std::string symbol, double symbolSize, double tileSize, double radius, CardColour tint,
                       double plateOpacity, QWidget* parent)
    : QWidget(parent),
      symbol_(std::move(symbol)),
      symbolSize_(symbolSize),
      radius_(radius),
      tint_(std::move(tint)),
      plateOpacity_(plateOpacity) {
    setFixedSize(int(std::ceil(tileSize)), int(std::ceil(tileSize)));
}

void SymbolTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = tint_(this);
    // An opacity of 0 leaves the symbol without a plate. Otherwise the plate's alpha is a share of
    // the tint's own: a tint at 0.5 with an opacity of 0.2 gives 0.1.
    if (plateOpacity_ > 0) {
        QColor plate = tint;
        plate.setAlphaF(float(tint.alphaF() * plateOpacity_));
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }
    const QRectF square(QPointF(width() / 2.0 - symbolSize_ / 2, height() / 2.0 - symbolSize_ / 2),
                        QSizeF(symbolSize_, symbolSize_));
    drawSymbol(painter, symbol_, square, tint);
}

RowPlate::RowPlate(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

void RowPlate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::rowFill(this));
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    // The outline lies inside the edge: a 1-pt line centred half a point in.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::rowStroke(this), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
}

PillLook PillLook::card(bool prominent) {
    PillLook look;
    look.ink = [prominent](const QWidget* view) {
        return prominent ? Theme::textPrimary(view) : Theme::textSecondary(view);
    };
    // Fractions become 8-bit alpha values by rounding: 0.12 gives 31 and 0.04 gives 10, while the
    // outline's 0.16 and 0.08 give 41 and 20.
    look.fill = QColor(255, 255, 255, int(std::lround(255 * (prominent ? 0.12 : 0.04))));
    look.outline = QColor(255, 255, 255, int(std::lround(255 * (prominent ? 0.16 : 0.08))));
    look.prominent = prominent;
    return look;
}

PillLook PillLook::small(CardColour ink, QColor fill, double radius) {
    PillLook look;
    look.titleSize = 11.5;
    look.ink = std::move(ink);
    look.fill = fill;
    look.radius = radius;
    look.horizontalPadding = 10;
    // With a fixed height set, the vertical padding has no effect on the button's size.
    look.height = 24;
    return look;
}

PillButton::PillButton(const QString& title, PillLook look, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    setText(title);
    setAccessibleName(title);
    // A click on the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Clickable::attach(this);
}

QFont PillButton::titleFont() const { return Theme::scaledFont(look_.titleSize, QFont::DemiBold); }

QSize PillButton::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    const double height = look_.height ? *look_.height : metrics.height() + 2 * look_.verticalPadding;
    // Rounded up so the title keeps its room: an advance of 40.3 with 14 on each side makes 68.3,
    // so the button is 69 wide.
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * look_.horizontalPadding)), int(std::ceil(height))};
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() && look_.pressedFill ? *look_.pressedFill : look_.fill);
    painter.drawRoundedRect(QRectF(rect()), look_.radius, look_.radius);
    if (look_.outline) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(*look_.outline, 1));
        // The outline runs half a point inside the plate, so its radius shrinks by the same half
        // to stay parallel to the plate's corners.
        const double inner = look_.radius - 0.5;
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), inner, inner);
    }
    painter.setFont(titleFont());
    painter.setPen(look_.ink(this));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

ClampedLines clampLines(const QString& text, const QFont& font, int width, int maxLines,
                        const QList<QTextLayout::FormatRange>& formats) {
    // One character for another, so the spans and the formats keep their places.
    QString broken = text;
    broken.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const double lineWidth = std::max(1, width);
    QTextLayout layout(broken, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // The formats have to be in place before the first line is created, because they change where
    // lines break.
    layout.setFormats(formats);
    ClampedLines clamped;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        clamped.shown.push_back({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    clamped.total = int(clamped.shown.size());
    // A limit of 0 or less means no limit. Returning here leaves the cut line empty, which matches
    // isCut() being false.
    if (maxLines <= 0 || clamped.total <= maxLines) return clamped;
    // The total keeps the full count: 5 lines with a limit of 2 leave 2 spans and a total of 5,
    // which is how isCut() knows.
    clamped.shown.resize(size_t(maxLines));
    // The last line shown always ends in an ellipsis, even when what follows would fit on it
    // after a line break.
    // The rest of the text runs on from the last line, its line breaks as spaces; when all of it
    // fits there, the line's own words take the ellipsis.
    const ClampedLines::Span last = clamped.shown.back();
    const QFontMetricsF metrics(font);
    QString rest = broken.mid(last.start);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    clamped.cutLine = metrics.elidedText(rest, Qt::ElideRight, lineWidth);
    // An unchanged string means nothing was elided. With "one", a line break, "two" and a limit of
    // 1, the rest "one two" may fit whole, so the line's own "one" becomes "one…". It is elided
    // once more in case the added ellipsis no longer fits.
    if (clamped.cutLine == rest) {
        QString own = rest.left(last.length);
        while (own.endsWith(QLatin1Char(' '))) own.chop(1);
        clamped.cutLine = metrics.elidedText(own + QChar(0x2026), Qt::ElideRight, lineWidth);
    }
    return clamped;
}

bool reducesMotion(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        // The nearest widget that has the property decides, even when its value is false, so a
        // view can opt out of what an ancestor asks for.
        const QVariant value = w->property("reduceMotion");
        if (value.isValid()) return value.toBool();
    }
    return false;
}

CardMascot::CardMascot(std::string expression, MascotMotion motion, CardColour tint, QSizeF size,
                       double verticalPadding, QWidget* parent)
    : QWidget(parent),
      expression_(std::move(expression)),
      face_(parseMascotExpression(expression_).value_or(MascotExpression::attentive)),
      motion_(motion),
      tint_(std::move(tint)),
      body_(size),
      padding_(verticalPadding),
      blink_(new MascotBlink(this)) {
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height() + 2 * verticalPadding)));
    // A picture only: the card's texts say what it means.
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CardMascot::hop(double lift, bool reduceMotion) {
    if (reduceMotion) return;
    // A hop object is reused while the lift stays the same. Another lift needs a new object, and
    // hops() then reports that object's count.
    if (hop_ && hop_->lift() != lift) {
        delete hop_;
        hop_ = nullptr;
    }
    if (!hop_) hop_ = new MascotHop(this, lift, false, true, {});
    hop_->hop();
}

void CardMascot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The interval is worked out on every show, so a change of "reduceMotion" reaches the blinking
    // the next time the mascot appears.
    blink_->run(MascotBlink::interval(motion_, reducesMotion(this)));
}

void CardMascot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // No interval stops the blinking, so a hidden mascot does not go on asking for repaints.
    blink_->run(std::nullopt);
}

void CardMascot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF frame(QPointF(0, padding_), body_);
    // The transform moves the drawing only; the widget's geometry stays put during a hop, so
    // neighbours in a layout are not disturbed.
    if (hop_) painter.setTransform(MascotHop::transform(hop_->pose(), frame));
    paintMascot(painter, frame, {face_, blink_->lid(), {}, tint_(this), Theme::mascotEyes(this), std::nullopt});
}

}  // namespace corvane

#include "moc_CardElements.cpp"
