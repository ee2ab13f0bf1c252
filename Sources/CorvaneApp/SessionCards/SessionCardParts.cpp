/*
 * Supplies the small parts session cards are put together from: fading, accessibility marking,
 * inline markdown text, labels, symbols, agent marks, status pills and a wrapper that stops mouse
 * presses. The widgets paint themselves from stored values; their setters store the new value and
 * request a repaint, plus a new layout pass where the size may change. Colours given as functions
 * are called with the widget at paint time, so they follow its current scheme. In the markdown
 * text, measuring, painting and link hits share one layout routine, which keeps them in agreement.
 */
#include "CorvaneApp/SessionCards/SessionCardParts.hpp"

#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <cmath>

#include "CorvaneApp/GateCards/AgentMarks.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/GateCards/InlineMarkdownText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

// With reduced motion the change is a plain ease in and out over 0.2 instead of a spring.
MotionCurve cardChangeCurve(bool reduceMotion) {
    if (reduceMotion) return MotionCurve{Timed{TimingCurve::easeInOut(), 0.2}};
    return MotionCurve{Spring{0.3, 1.0}};
}

// Fades a view through an opacity effect that exists only while it is needed. Opacity is clamped
// first, so 1.3 counts as 1. With hideWhenClear, 0.0005 hides the view and 0.5 shows it again;
// without it, visibility is left alone. A null view is ignored.
void fadeView(QWidget* view, double opacity, bool hideWhenClear) {
    if (!view) return;
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (hideWhenClear) view->setVisible(opacity > 0.001);
    // At practically full opacity the effect is removed, and Qt deletes it, so the view paints
    // directly again instead of through an offscreen picture.
    if (opacity >= 0.999) {
        view->setGraphicsEffect(nullptr);
        return;
    }
    // An opacity effect already in place is reused across the steps of a fade. An effect of
    // another type fails the cast and is replaced, since a widget holds one effect at a time.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// --- One accessible element

namespace {

// Marks a widget as one element and holds what its press does.
class ElementHolder final : public QObject {
public:
    // The holder is a child of the widget it marks, so it is deleted along with it. Its object
    // name is what holderOf() searches by; without Q_OBJECT the type alone would not single it
    // out.
    ElementHolder(QWidget* owner, QAccessible::Role role, std::function<void()> press)
        : QObject(owner), role(role), press(std::move(press)) {
        setObjectName(QStringLiteral("corvane-session-element"));
    }
    QAccessible::Role role;
    std::function<void()> press;
};

// Only direct children are searched, so a marked widget nested inside another doesn't make the
// outer one look marked.
ElementHolder* holderOf(QObject* object) {
    return object ? object->findChild<ElementHolder*>(QStringLiteral("corvane-session-element"),
                                                      Qt::FindDirectChildrenOnly)
                  : nullptr;
}

class ElementAccessible final : public QAccessibleWidget {
public:
    // The holder is read without a check, so the widget must be marked before this is constructed.
    // elementFactory() makes sure of that.
    explicit ElementAccessible(QWidget* widget) : QAccessibleWidget(widget, holderOf(widget)->role) {}

    // The texts are combined into the name; only the buttons inside are children of their own.
    QList<QAbstractButton*> buttons() const {
        // The list is gathered afresh for each question, so count, index and child follow the
        // buttons as they are now. isVisibleTo() asks whether a button would show if this widget
        // did, so a closed window doesn't empty the list.
        QList<QAbstractButton*> shown;
        for (QAbstractButton* button : widget()->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(widget())) shown << button;
        return shown;
    }
    int childCount() const override { return static_cast<int>(buttons().size()); }
    // Indexes refer to the order of buttons(), as in indexOfChild(); one out of range gives null.
    QAccessibleInterface* child(int index) const override {
        const auto shown = buttons();
        if (index < 0 || index >= shown.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(shown[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        const auto shown = buttons();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i] == child->object()) return i;
        return -1;
    }
    // The point is in screen coordinates, so each button's rectangle is mapped to the screen
    // before the test.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QAbstractButton* button : buttons())
            if (QRect(button->mapToGlobal(QPoint()), button->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(button);
        return nullptr;
    }
    // A press is offered only when there is something to call and the widget is enabled.
    // doAction() checks the same again, because the state may have changed since the names were
    // read.
    QStringList actionNames() const override {
        auto* holder = holderOf(widget());
        if (holder && holder->press && widget()->isEnabled()) return {pressAction()};
        return {};
    }
    void doAction(const QString& name) override {
        auto* holder = holderOf(widget());
        if (name == pressAction() && holder && holder->press && widget()->isEnabled()) holder->press();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Returning null tells Qt that this factory doesn't handle the object, so unmarked widgets keep
// their usual interface.
QAccessibleInterface* elementFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !holderOf(object)) return nullptr;
    return new ElementAccessible(static_cast<QWidget*>(object));
}

}  // namespace

// Marks a view so that assistive tools meet it as one element with the given role and press. The
// factory is global to the application, so the static installs it once, on the first call.
void makeAccessibleElement(QWidget* view, QAccessible::Role role, std::function<void()> press) {
    static const bool installed = [] {
        QAccessible::installFactory(&elementFactory);
        return true;
    }();
    (void)installed;
    // A previous holder goes first. With two under the same name, holderOf() could still answer
    // with the old press.
    delete holderOf(view);
    // The new holder has to be in place before the query below, because the factory recognises a
    // marked widget by it.
    new ElementHolder(view, role, std::move(press));
    // Qt makes and keeps a widget's interface as soon as anything about it is announced (its
    // name, say); one made before it was marked is dropped, so the next question gets this one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view);
    if (made && !dynamic_cast<ElementAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

QColor toneColour(StatusTone tone) {
    switch (tone) {
        case StatusTone::running:
            return Theme::running();
        case StatusTone::needs:
            return Theme::needs();
        case StatusTone::done:
            return Theme::done();
        case StatusTone::danger:
            return Theme::danger();
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new tone is left out.
    return Theme::running();
}

// --- MarkdownText

struct MarkdownText::Laid {
    std::vector<std::unique_ptr<QTextLayout>> lines;  // one layout per shown line
    // While lines are being laid out this is also the top of the next one.
    double height = 0;
    int total = 0;  // lines the whole text takes
};

MarkdownText::MarkdownText(const std::string& raw, double size, QFont font, CardColour colour, int maxLines,
                           QWidget* parent)
    : QWidget(parent), size_(size), font_(std::move(font)), colour_(std::move(colour)), maxLines_(maxLines) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(raw);
}

// Replaces the body and keeps the prefix. The renderer counts its ranges from the start of the
// body, so they are shifted past the prefix: with a prefix of 4 characters, a range at 2 moves to
// 6.
void MarkdownText::setText(const std::string& raw) {
    const QString prefix = text_.left(prefixLength_);
    InlineMarkdown::Rendered rendered = InlineMarkdown::render(raw, size_);
    text_ = prefix + rendered.text;
    formats_ = rendered.formats;
    for (auto& range : formats_) range.start += prefixLength_;
    updateGeometry();
    update();
}

// Swaps the prefix without rendering the body again. The body is cut out with the old length, and
// its ranges move by the difference: going from 3 to 5 characters, a range at 3 moves to 5. The
// stored length may change only after both steps.
void MarkdownText::setPrefix(const QString& prefix, CardColour colour) {
    const QString body = text_.mid(prefixLength_);
    for (auto& range : formats_) range.start += static_cast<int>(prefix.size()) - prefixLength_;
    prefixLength_ = static_cast<int>(prefix.size());
    prefixColour_ = std::move(colour);
    text_ = prefix + body;
    updateGeometry();
    update();
}

void MarkdownText::setMaxLines(int maxLines) {
    if (maxLines_ == maxLines) return;
    maxLines_ = maxLines;
    updateGeometry();
    update();
}

// The line is drawn over the text and takes no room, so a repaint is enough.
void MarkdownText::setStrikeOut(CardColour colour) {
    strike_ = std::move(colour);
    update();
}

// Lays the text out for a width, in two passes. clampLines() decides where the whole text breaks
// and which lines are shown; each shown line then gets a layout of its own, with the format ranges
// cut down to it. Nothing is cached, so every caller sees the current text, width and colours.
MarkdownText::Laid MarkdownText::layOut(int width) const {
    Laid laid;
    const double lineWidth = std::max(1, width);
    auto make = [&](const QString& text, const QList<QTextLayout::FormatRange>& formats) {
        auto layout = std::make_unique<QTextLayout>(text, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->setFormats(formats);
        return layout;
    };
    // The prefix's colour is resolved now, in the scheme of the window that draws.
    QList<QTextLayout::FormatRange> allFormats = formats_;
    if (prefixLength_ > 0 && prefixColour_) {
        QTextLayout::FormatRange head;
        head.start = 0;
        head.length = prefixLength_;
        head.format.setForeground(prefixColour_(this));
        allFormats.prepend(head);
    }
    const ClampedLines clamped = clampLines(text_, font_, width, maxLines_, allFormats);
    laid.total = clamped.total;
    const int shown = static_cast<int>(clamped.shown.size());
    for (int i = 0; i < shown; ++i) {
        // Only the last shown line can be the shortened one; its text comes from the clamping, not
        // from the stored text.
        const bool cut = i == shown - 1 && clamped.isCut();
        const ClampedLines::Span span = clamped.shown[static_cast<size_t>(i)];
        const int start = span.start;
        QString piece = cut ? clamped.cutLine : text_.mid(start, span.length);
        // The line break is swapped for a space, not removed, so the piece keeps its length and
        // positions in it still match the text.
        if (!cut && piece.endsWith(QLatin1Char('\n'))) piece[piece.size() - 1] = QLatin1Char(' ');
        QList<QTextLayout::FormatRange> formats;
        for (auto range : allFormats) {
            // Keeps the part of the range that falls on this line and counts it from the line's
            // start. For a line of 15 characters starting at 20, a range of 7 at 18 covers 18 to
            // 25, is clipped to 20 to 25, and becomes start 0, length 5. Ranges that miss the line
            // are dropped.
            const int from = std::max(range.start, start);
            const int to = std::min<int>(range.start + range.length, start + static_cast<int>(piece.size()));
            if (to <= from) continue;
            range.start = from - start;
            range.length = to - from;
            formats.push_back(range);
        }
        auto layout = make(piece, formats);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        // Only one line is created per layout, so whatever wrapped here would be lost. The
        // shortened line gets a practically endless width, and the others one pixel of slack
        // against rounding.
        line.setLineWidth(cut ? 1e6 : lineWidth + 1);
        // Lines are placed in widget coordinates, which is why painting draws each layout at the
        // origin and linkAt() can compare points directly.
        line.setPosition(QPointF(0, laid.height));
        laid.height += line.height();
        layout->endLayout();
        laid.lines.push_back(std::move(layout));
    }
    if (laid.lines.empty()) laid.height = 0;
    return laid;
}

// Finds the link under a point by laying the text out at the present width, just as painting does.
// Space to the right of a line's last character is no link, even if the line ends in one.
std::optional<QString> MarkdownText::linkAt(QPointF point) const {
    const Laid laid = layOut(width());
    for (const auto& layout : laid.lines) {
        if (layout->lineCount() == 0) continue;
        const QTextLine line = layout->lineAt(0);
        // The bottom edge is excluded, so a point on the border of two lines belongs to the lower
        // one.
        if (point.y() < line.y() || point.y() >= line.y() + line.height()) continue;
        if (point.x() < 0 || point.x() > line.naturalTextWidth()) return std::nullopt;
        // CursorOnCharacter gives the character under the point, not the nearest gap between two,
        // so the right half of a link's last character still counts as the link.
        const int at = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        for (const auto& range : layout->formats())
            if (range.format.isAnchor() && at >= range.start && at < range.start + range.length)
                return range.format.anchorHref();
        return std::nullopt;
    }
    return std::nullopt;
}

void MarkdownText::mousePressEvent(QMouseEvent* event) {
    pressedLink_.reset();
    if (event->button() == Qt::LeftButton) pressedLink_ = linkAt(event->position());
    // Not on a link: the press belongs to the view beneath (a card that jumps, say).
    if (pressedLink_)
        event->accept();
    else
        event->ignore();
}

void MarkdownText::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedLink_) {
        event->ignore();
        return;
    }
    // The pressed link is copied and cleared before anything else, so each press can open at most
    // one page. A release off every link yields no value, which compares unequal to the pressed
    // one.
    const QString pressed = *pressedLink_;
    pressedLink_.reset();
    event->accept();
    // Only a release over the link that was pressed opens it, and only a web address opens at all.
    if (event->button() != Qt::LeftButton || linkAt(event->position()) != pressed) return;
    if (InlineMarkdown::opensLink(pressed.toStdString())) QDesktopServices::openUrl(QUrl(pressed));
}

// Counts the lines shown after clamping, not those the whole text would take.
int MarkdownText::lineCount(int width) const {
    const Laid laid = layOut(width);
    return static_cast<int>(laid.lines.size());
}

// Rounded up so that a fractional height doesn't cut off the bottom of the last line.
int MarkdownText::heightForWidth(int width) const { return static_cast<int>(std::ceil(layOut(width).height)); }

// Asks for the width of the text on a single line, up to 320, and the height it needs at that
// width. Text 100.2 wide asks for 102; text 500 wide asks for 320 and wraps.
QSize MarkdownText::sizeHint() const {
    const QFontMetricsF metrics(font_);
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 1;
    return {std::min(width, 320), heightForWidth(std::min(width, 320))};
}

// Lets a layout squeeze the text to almost nothing in width, but never below the height of one
// line.
QSize MarkdownText::minimumSizeHint() const { return {10, static_cast<int>(std::ceil(QFontMetricsF(font_).height()))}; }

void MarkdownText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = colour_(this);
    painter.setPen(ink);
    const Laid laid = layOut(width());
    for (const auto& layout : laid.lines) {
        layout->draw(&painter, QPointF(0, 0));
        if (strike_ && layout->lineCount() > 0) {
            const QTextLine line = layout->lineAt(0);
            // The strike runs at 62% of the ascent below the line's top, through the lowercase
            // letters: with an ascent of 10 it is at 6.2.
            const double y = line.y() + line.ascent() * 0.62;
            painter.setPen(QPen(strike_(this), 1));
            painter.drawLine(QPointF(0, y), QPointF(line.naturalTextWidth(), y));
            // The text of the next line is drawn with the painter's pen, so the ink has to be put
            // back after the strike.
            painter.setPen(ink);
        }
    }
}

// --- InkLabel

InkLabel::InkLabel(const QString& text, QFont font, CardColour colour, QWidget* parent)
    : QWidget(parent), text_(text), font_(std::move(font)), colour_(std::move(colour)) {
    // Clicks pass through the label to whatever lies under it, such as a card that reacts as a
    // whole.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void InkLabel::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void InkLabel::setEqualDigits(bool equal) {
    equalDigits_ = equal;
    updateGeometry();
    update();
}

void InkLabel::setColour(CardColour colour) {
    colour_ = std::move(colour);
    update();
}

// Measures with the same digit setting that painting uses. The spare pixel keeps rounding from
// shortening a text that fits.
QSize InkLabel::sizeHint() const {
    const QFontMetricsF metrics(font_);
    const double width = equalDigits_ ? equalDigitsWidth(font_, text_) : metrics.horizontalAdvance(text_);
    return {static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(metrics.height()))};
}

// The label may shrink to the width of an ellipsis, since paintEvent() shortens a text that
// doesn't fit.
QSize InkLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font_);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("\u2026")))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

void InkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(colour_(this));
    const QFontMetricsF metrics(font_);
    // Equal digits are used only if the whole text fits; otherwise the normal path below draws it
    // shortened.
    if (equalDigits_ && equalDigitsWidth(font_, text_) <= width()) {
        // Centres the line and steps down to its baseline: in a height of 20, with a font height
        // of 14 and an ascent of 11, that is 3 + 11 = 14.
        const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        drawEqualDigits(painter, font_, QPointF(0, baseline), text_);
        return;
    }
    const QString shown = metrics.elidedText(text_, elide_, width());
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// --- InkSymbol

InkSymbol::InkSymbol(std::string symbol, double pointSize, CardColour colour, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), colour_(std::move(colour)) {
    // The square is a quarter larger than the point size, rounded: 11 gives 13.75, so 14.
    const int side = static_cast<int>(std::lround(pointSize * 1.25));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InkSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSymbol(painter, symbol_, QRectF(rect()), colour_(this));
}

// --- AgentGlyphView

AgentGlyphView::AgentGlyphView(AgentKind agent, QWidget* parent) : QWidget(parent), agent_(agent) {
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AgentGlyphView::setLook(double scale, double opacity) {
    scale_ = scale;
    opacity_ = opacity;
    update();
}

void AgentGlyphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.setOpacity(opacity_);
    // Moving the centre to the origin, scaling and moving back makes the glyph grow and shrink in
    // place rather than from its top left corner.
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);
    switch (agent_) {
        case AgentKind::claudeCode:
            paintClaudeMark(painter, QRectF(centre.x() - 7.5, centre.y() - 7.5, 15, 15), this);
            break;
        case AgentKind::codex:
            paintCodexMark(painter, QRectF(centre.x() - 7.5, centre.y() - 7.5, 15, 15));
            break;
        case AgentKind::cursor:
            drawSymbol(painter, "cursorarrow.rays", QRectF(centre.x() - 6, centre.y() - 6, 12, 12),
                       Theme::textSecondary(this));
            break;
        case AgentKind::unknown:
            drawSymbol(painter, "circle.dotted", QRectF(centre.x() - 6, centre.y() - 6, 12, 12),
                       Theme::textTertiary(this));
            break;
    }
}

// --- AgentTile

AgentTile::AgentTile(AgentKind agent, QColor tint, QWidget* parent) : QWidget(parent), tint_(tint) {
    setFixedSize(30, 30);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* glyph = new AgentGlyphView(agent, this);
    // The glyph is 16 wide in a tile of 30, so an offset of 7 centres it.
    glyph->move(7, 7);
}

void AgentTile::setTint(QColor tint) {
    tint_ = tint;
    update();
}

void AgentTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, 9, 9);
    painter.fillPath(shape, withAlpha(tint_, 0.13));
    // The one-pixel outline runs half a pixel inside the edge, so that none of it is clipped.
    QPainterPath inner;
    inner.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
    painter.strokePath(inner, QPen(withAlpha(tint_, 0.30), 1));
}

// --- SessionStatusPill

SessionStatusPill::SessionStatusPill(const QString& text, QColor tint, QWidget* parent)
    : QWidget(parent), text_(text), tint_(tint) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void SessionStatusPill::set(const QString& text, QColor tint) {
    text_ = text;
    tint_ = tint;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// The width adds up as 8 before the dot, 6 for the dot, 5 between, the text, and 8 after it; a
// text of 40.3 gives 67.3, so 68. paintEvent() places the dot and the text by the same numbers, so
// they have to change together.
QSize SessionStatusPill::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(10.5, QFont::DemiBold));
    return {static_cast<int>(std::ceil(8 + 6 + 5 + metrics.horizontalAdvance(text_) + 8)), 20};
}

void SessionStatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QPainterPath capsule;
    // A radius of half the height makes the ends full half circles.
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.fillPath(capsule, withAlpha(tint_, 0.14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint_);
    painter.drawEllipse(QRectF(8, frame.center().y() - 3, 6, 6));
    painter.setFont(Theme::scaledFont(10.5, QFont::DemiBold));
    painter.setPen(tint_);
    painter.drawText(QRectF(8 + 6 + 5, 0, frame.width() - 19, frame.height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

// --- PressSink

PressSink::PressSink(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    // Adding the child to the layout also makes the sink its parent, so the child's unhandled
    // mouse events come here first.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

// Accepting the event ends its way up. A press the child ignores, as MarkdownText does away from
// links, would otherwise reach the view behind and set off its action.
void PressSink::mousePressEvent(QMouseEvent* event) { event->accept(); }
void PressSink::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace corvane

#include "moc_SessionCardParts.cpp"
