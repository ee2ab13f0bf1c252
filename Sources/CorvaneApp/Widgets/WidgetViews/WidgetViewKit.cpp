/*
 * Measures and paints the small parts that island views are built from, and attaches named
 * accessibility actions to widgets. The free functions resolve colours, draw outlines and cut
 * text; the button and the label use them and take their size hints from the same fonts they paint
 * with. An accessibility action lives in a named child object of its widget, and a factory
 * installed once per process looks for that child when Qt asks for the widget's accessible
 * interface.
 */
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <cmath>

#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

QColor toneColour(TextTone tone, const QWidget* view) {
    switch (tone) {
        case TextTone::primary:
            return Theme::textPrimary(view);
        case TextTone::secondary:
            return Theme::textSecondary(view);
        case TextTone::tertiary:
            return Theme::textTertiary(view);
    }
    // Reached only by a value outside the enumerators, since each of them returns in the switch.
    return Theme::textPrimary(view);
}

QColor whiteAt(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

void paintCardGround(QPainter& painter, const QRectF& rect, const QWidget* view, double radius) {
    // Saving and restoring leaves the caller's pen, brush and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::rowFill(view));
    painter.drawRoundedRect(rect, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::rowStroke(view), 1));
    // The half-point inset keeps the 1 pt line, which is centred on its path, wholly within the
    // rectangle.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

void paintDashedOutline(QPainter& painter, const QRectF& rect, const QColor& colour, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 1);
    pen.setDashPattern({3, 3});  // in pen widths: 3 pt on, 3 pt off at a 1 pt line
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

QString elided(const QFont& font, const QString& text, double width) {
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

// Qt's text layout finds the breaks one line at a time until the text or maxLines runs out; a
// maxLines of 0 gives an empty list.
QStringList wrappedLines(const QFont& font, const QString& text, double width, int maxLines) {
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before the length is read, because setting it is what breaks the
        // line.
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
        // On the last allowed line, leftover text causes a cut. With two lines at most, 30
        // characters and a second line covering 12 to 23, the end 24 is below 30, so everything
        // from character 12 on is elided to the width. Passing the whole rest, not just this line,
        // is what makes the ellipsis appear.
        if (lines.size() == maxLines && line.textStart() + line.textLength() < text.size())
            lines.back() = elided(font, text.mid(line.textStart()), width);
    }
    layout.endLayout();
    // A wrapped line can still carry the space it was broken at, which would shift it when centred
    // or right-aligned.
    for (auto& line : lines) line = line.trimmed();
    return lines;
}

PlainButton::PlainButton(const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Clickable::attach(this);
}

QSize PlainButton::sizeHint() const {
    QFontMetricsF metrics(look_.font);
    // A symbol button is measured by its symbol: a symbol of 10 with a padding of 4 gives a width
    // of 18. Its height still comes from the font unless the look sets one, and a set width
    // ignores the padding.
    const double content = look_.symbol.empty() ? metrics.horizontalAdvance(text()) : look_.symbolSize;
    const int width = look_.width > 0 ? look_.width : int(std::ceil(content)) + 2 * look_.horizontalPadding;
    const int height = look_.height > 0 ? look_.height : int(std::ceil(metrics.height()));
    return {width, height};
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (look_.fill.isValid()) {
        const double radius = look_.radius < 0 ? box.height() / 2 : look_.radius;
        painter.setPen(Qt::NoPen);
        painter.setBrush(look_.fill);
        painter.drawRoundedRect(box, radius, radius);
    }
    const QColor colour = look_.tint.isValid() ? look_.tint : toneColour(look_.tone, this);
    if (!look_.symbol.empty()) {
        const double side = look_.symbolSize;
        drawSymbol(painter, look_.symbol, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                   colour);
        // Returning here keeps the text from being drawn over the symbol; the button still holds
        // that text.
        return;
    }
    painter.setFont(look_.font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text());
}

TextLabel::TextLabel(const QString& text, QFont font, TextTone tone, bool wraps, QWidget* parent)
    : QWidget(parent), text_(text), font_(std::move(font)), tone_(tone), wraps_(wraps) {
    // The text is painted by hand, so the accessible name is what carries it to screen readers;
    // setText() keeps the two equal.
    setAccessibleName(text);
    setSizePolicy(wraps ? QSizePolicy::Preferred : QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (wraps) {
        // sizePolicy() returns a copy, so the flag takes effect only once the policy is set back.
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
}

void TextLabel::setText(const QString& text) {
    // An equal text stops here and triggers neither layout nor repaint.
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// An invalid colour takes the tint away again, and the label returns to its tone.
void TextLabel::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

void TextLabel::setMinimumLineHeight(int height) {
    minimumLineHeight_ = height;
    updateGeometry();
}

void TextLabel::setCentred(bool centred) {
    centred_ = centred;
    update();
}

int TextLabel::heightForWidth(int width) const {
    QFontMetricsF metrics(font_);
    if (!wraps_) return std::max(minimumLineHeight_, int(std::ceil(metrics.height())));
    // The box is given a height of 1e6 so that only the width limits the wrapping. A measured 14.2
    // rounds up to 15, and a minimum line height of 20 would then win.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text_);
    return std::max(minimumLineHeight_, int(std::ceil(bounds.height())));
}

QSize TextLabel::sizeHint() const {
    QFontMetricsF metrics(font_);
    const int width = int(std::ceil(metrics.horizontalAdvance(text_)));
    // The hint measures a wrapping label at its full unwrapped width; narrower widths are answered
    // through heightForWidth().
    return {width, wraps_ ? heightForWidth(width) : heightForWidth(0)};
}

// A single line may shrink to 10 because painting elides it; a wrapping label asks for the height
// its text takes at a width of 40.
QSize TextLabel::minimumSizeHint() const { return {wraps_ ? 40 : 10, heightForWidth(wraps_ ? 40 : 0)}; }

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(tint_.isValid() ? tint_ : toneColour(tone_, this));
    // Wrapped text is drawn without an ellipsis and ignores centring; both apply to the single
    // line alone.
    if (wraps_)
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
    else
        painter.drawText(rect(), (centred_ ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
                         elided(font_, text_, width()));
}

namespace {

// Holds a widget's one accessibility action; the accessibility factory finds it by its name.
class AccessibleActionHolder final : public QObject {
public:
    // The owner becomes the QObject parent, so the holder is destroyed together with its widget.
    AccessibleActionHolder(QWidget* owner, QString name, std::function<void()> run)
        : QObject(owner), name(std::move(name)), run(std::move(run)) {
        setObjectName(QStringLiteral("corvane-accessible-action"));
    }
    QString name;
    std::function<void()> run;
};

// The search covers direct children only, otherwise a container would offer the action of a widget
// nested inside it. The class has no Q_OBJECT, so the match rests on the object name, which
// nothing but a holder may use.
AccessibleActionHolder* holderOf(QObject* object) {
    return object ? object->findChild<AccessibleActionHolder*>(QStringLiteral("corvane-accessible-action"),
                                                               Qt::FindDirectChildrenOnly)
                  : nullptr;
}

class ActionAccessible final : public QAccessibleWidget {
public:
    explicit ActionAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}
    QStringList actionNames() const override {
        if (auto* holder = holderOf(widget())) return {holder->name};
        return {};
    }
    void doAction(const QString& name) override {
        // The holder is looked up on each call, so a replaced action takes effect at once and an
        // unknown name does nothing.
        auto* holder = holderOf(widget());
        if (holder && holder->name == name && holder->run) holder->run();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* actionFactory(const QString&, QObject* object) {
    // Returning null leaves other objects to the remaining factories, so widgets without an action
    // keep their usual interface.
    if (!object || !object->isWidgetType() || !holderOf(object)) return nullptr;
    return new ActionAccessible(static_cast<QWidget*>(object));
}

}  // namespace

// Qt keeps the interface it has built for an object, so offer the action before anything asks for
// the widget's interface.
void offerAccessibleAction(QWidget* widget, const QString& name, std::function<void()> run) {
    // A function-local static runs its initializer once, so later calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&actionFactory);
        return true;
    }();
    (void)installed;
    // The old holder goes first, since two children of the same name would let the search return
    // the outdated one. With no holder yet, deleting null does nothing.
    delete holderOf(widget);
    new AccessibleActionHolder(widget, name, std::move(run));
}

}  // namespace corvane

#include "moc_WidgetViewKit.cpp"
