/*
 * Draws the banner's small buttons by hand and runs the action each was given when it is clicked.
 * The constructors share one helper that names the button for screen readers, sets its focus
 * policy and connects the click, so the classes differ in size, painting and pointer feedback. The
 * icon button lets pointer and press events drive two animations and repaints at each of their
 * values, while the mark button switches plain flags. Colours are looked up during painting, not
 * stored.
 */
#include "CorvaneApp/Meetings/NotesBanner/NotesButtons.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Sets the alpha outright, so a colour that was already translucent does not end up fainter still.
QColor alpha(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

QColor white(double opacity) { return alpha(Qt::white, opacity); }

// A symbol of n points fills a square 1.3 n wide, as the kit's other symbols are drawn.
constexpr double glyphBox = 1.3;

// A rounded shape with a fill and a 1-point border drawn inside its edge.
void drawBox(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& border) {
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, fill);
    // A fully transparent border means fill only, which is how the mark button draws its hover
    // background.
    if (border.alpha() == 0) return;
    QPainterPath inner;
    // With a radius of 8 the outline gets 7.5 and lies half a point in, so the 1-point pen covers
    // just the outermost point of the shape.
    const QRectF in = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    inner.addRoundedRect(in, radius - 0.5, radius - 0.5);
    painter.setPen(QPen(border, 1));
    painter.drawPath(inner);
}

// With NoFocus neither a click nor Tab moves the keyboard focus here; code has to hand it over or
// change the policy after construction. The button is also the connection's context, so the action
// is dropped along with it. An empty action is allowed: calling an empty std::function would
// throw, hence the check.
void wire(QAbstractButton* button, const QString& label, std::function<void()> action) {
    button->setAccessibleName(label);
    button->setFocusPolicy(Qt::NoFocus);
    Clickable::attach(button);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
}

}  // namespace

// --- NotesPill

NotesPill::NotesPill(const QString& title, bool prominent, bool quiet, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), look_(lookOf(prominent, quiet)) {
    setText(title);
    wire(this, title, std::move(action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

NotesPill::Look NotesPill::lookOf(bool prominent, bool quiet) {
    if (quiet) return Look::quiet;
    return prominent ? Look::prominent : Look::plain;
}

NotesPill::Colours NotesPill::colours(Look look) {
    switch (look) {
        case Look::prominent:
            return {Theme::textPrimary(), white(0.16), white(0.16)};
        case Look::plain:
            return {Theme::textPrimary(), white(0.10), white(0.16)};
        case Look::quiet:
            return {Theme::textSecondary(), white(0.04), white(0.08)};
    }
    // Reached only by a value outside the enum, which then gets the plain look.
    return {Theme::textPrimary(), white(0.10), white(0.16)};
}

// Adds 9 points on each side of the title and 3 above and below, then rounds up so that a
// fractional width is not cut: an advance of 40.2 gives 58.2 and so 59. The font must stay the one
// paintEvent sets, or the title no longer fits its capsule.
QSize NotesPill::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(11, QFont::DemiBold));
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 18)), int(std::ceil(metrics.height() + 6))};
}

void NotesPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colours c = colours(look_);
    drawBox(painter, QRectF(rect()), 9, c.fill, c.border);
    painter.setFont(Theme::scaledFont(11, QFont::DemiBold));
    painter.setPen(c.text);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

// --- NotesIconButton

NotesIconButton::NotesIconButton(std::string symbol, const QString& label, Look look, std::function<void()> action,
                                 QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), look_(look) {
    wire(this, label, std::move(action));
    setToolTip(label);
    // A virtual call in a constructor reaches this class's own version. The class is final, so
    // that is the right one.
    setFixedSize(sizeHint());
    hover_ = new MotionAnimation(0, this);
    press_ = new MotionAnimation(0, this);
    for (MotionAnimation* motion : {hover_, press_})
        connect(motion, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // These follow the button's signals and not the mouse events, so a press with Space sinks the
    // square too, and dragging the held pointer off the button lets it rise again.
    connect(this, &QAbstractButton::pressed, this, [this] { press_->animateTo(1, MotionEffect::pointer()); });
    connect(this, &QAbstractButton::released, this, [this] { press_->animateTo(0, MotionEffect::pointer()); });
}

void NotesIconButton::mousePressEvent(QMouseEvent* event) {
    // Set before the base class sends out the pressed signal, so pressedFromKeyboard() already
    // answers false to its listeners.
    pointerPress_ = true;
    QAbstractButton::mousePressEvent(event);
}

void NotesIconButton::mouseReleaseEvent(QMouseEvent* event) {
    // The click goes out from inside the release, still marked as the pointer's.
    QAbstractButton::mouseReleaseEvent(event);
    // Clearing this any earlier would make a pointer click on a button that holds the focus count
    // as a keyboard press, since pressedFromKeyboard() asks for focus without a pointer press.
    pointerPress_ = false;
}

// The plain and prominent looks use the same white fills in both schemes and vary only the symbol.
// The window look tints fill and border with the assistant's colour and picks its symbol colour by
// scheme.
NotesIconButton::Colours NotesIconButton::colours(Look look, ColorScheme scheme) {
    switch (look) {
        case Look::plain:
            return {white(0.08), white(0.14), white(0.10), Theme::textPrimary(scheme)};
        case Look::prominent:
            return {white(0.16), white(0.22), white(0.20), Theme::textPrimary(scheme)};
        case Look::window: {
            const QColor a = Theme::assistant();
            return {alpha(a, 0.16), alpha(a, 0.24), alpha(a, 0.45),
                    scheme == ColorScheme::dark ? LiveLook::liveText() : LiveLook::windowTextOnLight()};
        }
    }
    return {white(0.08), white(0.14), white(0.10), Theme::textPrimary(scheme)};
}

double NotesIconButton::hoverAmount() const { return hover_->value(); }
double NotesIconButton::pressAmount() const { return press_->value(); }

void NotesIconButton::enterEvent(QEnterEvent* event) {
    hover_->animateTo(1, MotionEffect::pointer());
    QAbstractButton::enterEvent(event);
}

void NotesIconButton::leaveEvent(QEvent* event) {
    hover_->animateTo(0, MotionEffect::pointer());
    QAbstractButton::leaveEvent(event);
}

void NotesIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colours c = colours(look_, Theme::colorScheme(this));
    // The clamp keeps the scale within 0.9 to 1 and the opacity within 0.7 to 1, whatever the
    // animation reports. Half pressed, 0.5 gives a scale of 1 - 0.1 × 0.5 = 0.95 and an opacity of
    // 1 - 0.3 × 0.5 = 0.85.
    const double pressed = std::clamp(press_->value(), 0.0, 1.0);
    const double scale = 1 - (1 - pressedScale) * pressed;
    painter.setOpacity(1 - (1 - pressedOpacity) * pressed);
    const QPointF centre = QRectF(rect()).center();
    // Scaling works about the origin. Moving the origin to the centre first and back afterwards
    // makes the square shrink towards its middle and not towards its top left corner.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    drawBox(painter, QRectF(rect()), 8, Theme::mix(c.rest, c.hovered, std::clamp(hover_->value(), 0.0, 1.0)), c.border);
    const double glyph = 11 * glyphBox;
    drawSymbol(painter, symbol_, QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph), c.symbol);
}

// --- NotesMarkButton

NotesMarkButton::NotesMarkButton(bool marked, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), marked_(marked) {
    wire(this, QString::fromStdString(l10n::tr("Mark")), std::move(action));
    setFixedSize(sizeHint());
}

void NotesMarkButton::setMarked(bool marked) {
    if (marked == marked_) return;
    marked_ = marked;
    update();
}

// A set mark outranks the hover, so on a marked button the pointer changes only the background.
QColor NotesMarkButton::symbolColour() const {
    if (marked_) return CallsLook::saidText();
    return hovered_ ? Theme::textPrimary(this) : Theme::textSecondary(this);
}

void NotesMarkButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NotesMarkButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NotesMarkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered_) drawBox(painter, QRectF(rect()), 5, white(0.08), Qt::transparent);
    const double glyph = 11 * glyphBox;
    const QPointF centre = QRectF(rect()).center();
    drawSymbol(painter, marked_ ? "bookmark.fill" : "bookmark",
               QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph), symbolColour());
}

// --- NotesClose

NotesClose::NotesClose(std::function<void()> action, QWidget* parent) : QAbstractButton(parent) {
    wire(this, QString::fromStdString(l10n::tr("Close")), std::move(action));
    setFixedSize(sizeHint());
}

void NotesClose::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol takes 9 × 1.3 = 11.7 of the 18 points, which leaves 3.15 on each side that still
    // accept the click.
    const double glyph = 9 * glyphBox;
    const QPointF centre = QRectF(rect()).center();
    drawSymbol(painter, "xmark", QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph),
               Theme::textTertiary(this));
}

}  // namespace corvane

#include "moc_NotesButtons.cpp"
