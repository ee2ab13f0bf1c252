#include "CorvaneApp/Views/CardElements.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

#include "LunetkaKit/Motion/MotionAnimation.hpp"
#include "LunetkaKit/Symbols/SymbolPainter.hpp"
#include "LunetkaKit/Theme/Clickable.hpp"
#include "LunetkaKit/Theme/Theme.hpp"

namespace corvane {

namespace {

constexpr double kUnbounded = 1e6;

// Lays `text` out in lines no wider than `width`, breaking at word boundaries and inside a word
// only when one word is wider than the line. Answers the height taken and the widest line.
struct Laid {
    double width = 0;
    double height = 0;
    double baseline = 0;
};

Laid layOut(QTextLayout& layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Laid laid;
    layout.beginLayout();
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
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
    return [colour](const QWidget*) { return colour; };
}

QFont CardTextStyle::font() const {
    if (monospaced) return Theme::scaledMonospacedFont(scaled ? size : size / Theme::textScale(), weight);
    if (scaled) return Theme::scaledFont(size, weight);
    return Theme::font(int(std::lround(size)), weight);
}

CardText::CardText(const QString& text, CardTextStyle style, CardColour colour, QWidget* parent)
    : QWidget(parent), text_(text), style_(style), colour_(std::move(colour)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void CardText::setColour(CardColour colour) {
    colour_ = std::move(colour);
    update();
}

void CardText::setSingleLine(bool single) {
    singleLine_ = single;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(!single);
    policy.setHorizontalPolicy(single ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    setSizePolicy(policy);
    updateGeometry();
}

TextMeasure CardText::measure(std::optional<double> width) const {
    const QMargins margins = contentsMargins();
    const double horizontal = margins.left() + margins.right();
    double lineWidth = kUnbounded;
    if (width && std::isfinite(*width) && !singleLine_) lineWidth = std::max(1.0, *width - horizontal);
    QTextLayout layout(text_, textFont());
    const Laid laid = layOut(layout, lineWidth);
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

namespace {

QFont buttonFont() { return Theme::scaledFont(12, QFont::DemiBold); }

}  // namespace

CardButton::CardButton(const QString& title, bool prominent, QWidget* parent)
    : QAbstractButton(parent), prominent_(prominent) {
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Clickable::attach(this);
}

QSize CardButton::sizeHint() const {
    const QFontMetricsF metrics(buttonFont());
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 28, int(std::ceil(metrics.height())) + 14};
}

void CardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, int(std::lround(255 * (prominent_ ? 0.12 : 0.04)))));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, int(std::lround(255 * (prominent_ ? 0.16 : 0.08)))), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    painter.setFont(buttonFont());
    painter.setPen(prominent_ ? Theme::textPrimary(this) : Theme::textSecondary(this));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

CardMascot::CardMascot(std::string expression, CardColour tint, QSizeF size, double verticalPadding, QWidget* parent)
    : QWidget(parent),
      expression_(std::move(expression)),
      tint_(std::move(tint)),
      body_(size),
      padding_(verticalPadding) {
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height() + 2 * verticalPadding)));
    // A picture only: the card's texts say what it means.
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CardMascot::hop(double lift, bool reduceMotion) {
    if (reduceMotion) return;
    ++hops_;
    if (!hop_) {
        auto* animation = new MotionAnimation(0, this);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            lift_ = value.toDouble();
            update();
        });
        hop_ = animation;
    }
    auto* animation = static_cast<MotionAnimation*>(hop_);
    animation->jumpTo(0);
    animation->animateTo(
        0, MotionCurve{
               Keyframes{{{0, 0}, {0.22, lift, TimingCurve::easeOut()}, {0.5, 0, TimingCurve::easeIn()}, {0.62, 0}}}});
}

void CardMascot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, padding_ - lift_), body_);
    // A cloud: a wide base with two crowns, in the tint.
    QPainterPath body;
    body.setFillRule(Qt::WindingFill);
    const double w = box.width(), h = box.height();
    body.addRoundedRect(QRectF(box.left(), box.top() + h * 0.38, w, h * 0.62), h * 0.31, h * 0.31);
    body.addEllipse(QRectF(box.left() + w * 0.12, box.top() + h * 0.12, w * 0.46, h * 0.6));
    body.addEllipse(QRectF(box.left() + w * 0.4, box.top(), w * 0.5, h * 0.72));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint_(this));
    painter.drawPath(body.simplified());
    painter.setBrush(Theme::zedorEyes(this));
    const double eye = std::max(1.5, w * 0.09);
    for (double x : {0.38, 0.62})
        painter.drawRoundedRect(QRectF(box.left() + w * x - eye / 2, box.top() + h * 0.48, eye, eye * 1.6), eye / 2,
                                eye / 2);
}

}  // namespace corvane
