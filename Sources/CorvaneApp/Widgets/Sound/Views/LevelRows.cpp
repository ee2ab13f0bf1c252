/*
 * Draws the mixer's rows and turns mouse, keyboard and screen reader input into calls of the
 * setters and actions that a LevelSource carries. LevelRows lays out an optional output row, the
 * app rows and the hidden-apps note. A LevelRow holds the current source and hands copies to its
 * glyph, which runs the mute action, and its bar, which follows a drag. Nothing here changes a
 * level on its own: input calls the source's setter, and the display changes when a new source
 * comes back through setSource(). That can happen before the setter returns, so callbacks are
 * copied first and sources of the same shape update the existing widgets in place.
 */
#include "CorvaneApp/Widgets/Sound/Views/LevelRows.hpp"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "Audio/AudioOutputMenu.hpp"
#include "CorvaneApp/Widgets/Sound/SoundCardRules.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr double kIdleOpacity = 0.45;

// The effect covers the whole view with its children, so a row's glyph, bar and failure text fade
// together. The view owns its effect: setting another one, or nullptr, deletes the one before, so
// repeated calls leave at most one.
void dimWhenIdle(QWidget* view, bool idle) {
    if (!idle) {
        view->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(kIdleOpacity);
    view->setGraphicsEffect(effect);
}

// ARGB32 keeps each pixel as a QRgb with colour not multiplied by alpha, which is what the cast
// and qGray() rely on. Alpha is carried over, so the icon's outline stays. Pure red (255, 0, 0)
// becomes (87, 87, 87). scanLine() detaches the copy, so the caller's image is untouched, and a
// null image has no lines to visit.
QImage greyed(const QImage& image) {
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return grey;
}

// The icon drawn in a square with smooth scaling: grey when idle, faint when muted.
void drawIcon(QPainter& painter, const QImage& icon, const QRectF& square, bool idle, double opacity) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied into the painter's opacity rather than replacing it: 0.35 under a painter already
    // at 0.5 draws at 0.175.
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(square, idle ? greyed(icon) : icon);
    painter.restore();
}

QString percentText(double value) { return QString::number(SoundCardRules::percent(value)) + QLatin1Char('%'); }

}  // namespace

QString LevelSource::idleOrName() const {
    if (isIdle) return qs(l10n::tr("%@ stopped playing — its place is held for a moment", {name.toStdString()}));
    return name;
}

// Does nothing for an idle source or one without a setter. The reference may show a different
// source once the setter has run, so the value is read before the call, as its argument.
void LevelElement::step(bool up) const {
    const LevelSource& source = levelSource();
    if (source.isIdle || !source.set) return;
    const auto set = source.set;  // the call replaces the source it came from
    set(SoundCardRules::stepped(source.value, up));
}

// Infinities and NaN are refused before the clamp, since std::clamp would pass NaN through. Finite
// values outside the range are pulled in: 1.4 sets 1.0 and -0.2 sets 0.0.
void LevelElement::setLevel(double level) const {
    const LevelSource& source = levelSource();
    if (source.isIdle || !source.set || !std::isfinite(level)) return;
    const auto set = source.set;
    set(std::clamp(level, 0.0, 1.0));
}

namespace {

// A level row or console column as one adjustable element: its children stay out of sight.
class LevelAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    LevelAccessible(QWidget* widget, LevelElement* element)
        : QAccessibleWidget(widget, QAccessible::Slider), element_(element) {}

    // Qt finds the value interface only through this call. The typed cast matters because the
    // second base lies at another address than the object's start, which a plain void pointer
    // would lose.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // The one child shown is the mute button, when the source has one.
    int childCount() const override { return muteButton() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        LevelGlyph* mute = muteButton();
        return index == 0 && mute ? QAccessible::queryAccessibleInterface(mute) : nullptr;
    }
    // Has to agree with child(): the mute button is index 0 and anything else is -1, including a
    // glyph that is only a picture.
    int indexOfChild(const QAccessibleInterface* child) const override {
        LevelGlyph* mute = muteButton();
        return mute && child && child->object() == mute ? 0 : -1;
    }
    QString text(QAccessible::Text type) const override {
        switch (type) {
            case QAccessible::Name:
                return element_->accessibleLabel();
            case QAccessible::Value:
                return element_->spokenValue();
            case QAccessible::Description:
                return element_->accessibleHint();
            default:
                return QAccessibleWidget::text(type);
        }
    }

    QVariant currentValue() const override { return SoundCardRules::shownLevel(element_->levelSource().value); }
    // Goes through setLevel(), so an idle source ignores it and out-of-range numbers are clamped.
    void setCurrentValue(const QVariant& value) override { element_->setLevel(value.toDouble()); }
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    // This is only what assistive tools are told. The size of a real step comes from
    // SoundCardRules::stepped(), so changing one does not change the other.
    QVariant minimumStepSize() const override { return 0.05; }

    QStringList actionNames() const override {
        QStringList names{increaseAction(), decreaseAction()};
        if (element_->offersMute()) names << muteName();
        return names;
    }
    // The mute action is matched by its current name, which carries the source's own wording and
    // name. A name read before the source changed may therefore match nothing, and the call then
    // does nothing.
    void doAction(const QString& name) override {
        if (name == increaseAction()) {
            element_->step(true);
        } else if (name == decreaseAction()) {
            element_->step(false);
        } else if (element_->offersMute() && name == muteName()) {
            // A copy: the model's answer replaces this row's source while the action runs.
            const auto run = element_->levelSource().mute->run;
            if (run) run();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Reads source.mute without a check, so callers ask offersMute() first. "Mute" and "Mail" give
    // "Mute Mail".
    QString muteName() const {
        const LevelSource& source = element_->levelSource();
        return source.mute->name + QLatin1Char(' ') + source.name;
    }
    // Looks only at direct children, so the glyph must be parented to the row or column itself,
    // not to a widget in between. A glyph without a mute action counts as no child.
    LevelGlyph* muteButton() const {
        auto* glyph = widget()->findChild<LevelGlyph*>(QString(), Qt::FindDirectChildrenOnly);
        return glyph && glyph->isButton() ? glyph : nullptr;
    }
    LevelElement* element_;
};

// The mute button before a bar: a button named by what it does ("Mute Spotify"), pressed as a
// click presses it.
class MuteButtonAccessible final : public QAccessibleWidget {
public:
    explicit MuteButtonAccessible(LevelGlyph* glyph) : QAccessibleWidget(glyph, QAccessible::Button) {}
    LevelGlyph* glyph() const { return static_cast<LevelGlyph*>(widget()); }
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name) return glyph()->help();
        return QAccessibleWidget::text(type);
    }
    // Asked afresh each time, because the glyph can stop being a button while this object exists.
    // press() checks again for the same reason.
    QStringList actionNames() const override {
        return glyph()->isButton() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (name == pressAction()) glyph()->press();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Goes by the object's type and ignores the class name Qt passes. Returning nullptr lets Qt look
// further, so a glyph that is not a button gets Qt's ordinary treatment. LevelElement is a base
// beside QWidget, so the element pointer is taken from the concrete row or column and not from the
// QObject.
QAccessibleInterface* levelFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* glyph = qobject_cast<LevelGlyph*>(object); glyph && glyph->isButton())
        return new MuteButtonAccessible(glyph);
    LevelElement* element = nullptr;
    if (auto* row = qobject_cast<LevelRow*>(object))
        element = row;
    else if (auto* column = qobject_cast<FaderColumn*>(object))
        element = column;
    if (!element) return nullptr;
    return new LevelAccessible(static_cast<QWidget*>(object), element);
}

}  // namespace

// The static's initialiser runs on the first call only, so any constructor can call this.
void installLevelAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&levelFactory);
        return true;
    }();
    (void)installed;
}

// --- Bar

LevelBar::LevelBar(LevelSource source, int height, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), height_(height) {
    setFixedHeight(height_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(help());
}

// Leaves dragging_ alone, so a drag goes on across the new sources that its own steps bring in.
void LevelBar::setSource(LevelSource source) {
    source_ = std::move(source);
    setToolTip(help());
    update();
}

// The layout may squeeze the bar down to a width of 40, and the height stays fixed.
QSize LevelBar::sizeHint() const { return {160, height_}; }
QSize LevelBar::minimumSizeHint() const { return {40, height_}; }

// Idle is tested before muted, so a source that is both shows the dash.
QString LevelBar::valueText() const {
    if (source_.isIdle) return QStringLiteral("—");
    if (source_.isMuted) return qs(l10n::tr("Muted"));
    return percentText(source_.value);
}

QString LevelBar::help() const {
    if (source_.isIdle) return source_.idleOrName();
    if (source_.isOutput()) return qs(l10n::tr("Slide to change the volume"));
    return qs(l10n::tr("Slide to change %@'s volume", {source_.name.toStdString()}));
}

void LevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    // The fills below are plain rectangles. This clip gives them the capsule's round ends, even
    // when the level fill is narrower than the curve.
    painter.setClipPath(capsule);
    painter.fillRect(bounds, whiteAt(source_.isIdle ? 0.03 : 0.07));
    if (!source_.isIdle) {
        // A 200 wide bar at level 0.25 is filled for 50. Muting changes the fill's colour and the
        // text but not this width.
        const double level = std::clamp(SoundCardRules::shownLevel(source_.value), 0.0, 1.0);
        painter.fillRect(QRectF(0, 0, bounds.width() * level, bounds.height()),
                         source_.isMuted ? whiteAt(0.13) : withOpacity(Theme::running(), 0.55));
    }
    const double padding = 10;
    const QFont valueFont = Theme::scaledFont(10.5, QFont::Medium);
    const QString value = valueText();
    const double valueWidth = equalDigitsWidth(valueFont, value);
    const QFontMetricsF valueMetrics(valueFont);
    const double valueX = bounds.width() - padding - valueWidth;
    painter.setPen(source_.isMuted ? Theme::needs() : Theme::textSecondary(this));
    // The point is the text's baseline. With a height of 22 and capitals 8 tall it lies at 15, so
    // the digits span 7 to 15 with equal room above and below.
    drawEqualDigits(painter, valueFont, QPointF(valueX, (bounds.height() + valueMetrics.capHeight()) / 2), value);

    const QFont nameFont = Theme::scaledFont(11, QFont::Medium);
    // The name gets what the value leaves. In a 160 wide bar with a 30 wide value, valueX is 120
    // and the name has 106. The floor of 0 covers bars too narrow for both.
    const double nameWidth = std::max(0.0, valueX - 4 - padding);
    painter.setFont(nameFont);
    painter.setPen(source_.isMuted ? Theme::textSecondary(this) : Theme::textPrimary(this));
    painter.drawText(QRectF(padding, 0, nameWidth, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     elided(nameFont, source_.name, nameWidth));
    // The row holds the keyboard; its ring goes round the bar, the part a person aims at.
    if (FocusRing::shows(parentWidget())) {
        // Without this the capsule clip would still apply and could cut into the ring.
        painter.setClipping(false);
        FocusRing::draw(painter, bounds.adjusted(2, 2, -2, -2), -1, this);
    }
}

void LevelBar::follow(double x) {
    if (source_.isIdle || !source_.set) return;
    // The setter runs on a copy: the model's change signal hands this bar a new source (and with
    // it a new setter) before the call returns.
    const auto set = source_.set;
    // An empty result from barLevel() leaves the level as it is.
    if (auto level = SoundCardRules::barLevel(x, width())) set(*level);
}

// The level jumps to the pressed point at once, before any movement. Other buttons go to QWidget,
// which ignores them, so the parent can have them.
void LevelBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    follow(event->position().x());
}

void LevelBar::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) follow(event->position().x());
}

void LevelBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

// --- Glyph

LevelGlyph::LevelGlyph(LevelSource source, QWidget* parent) : QWidget(parent) {
    // Must come before setSource(), which can already ask for this glyph's accessible interface
    // when the first source has a mute action.
    installLevelAccessibility();
    setFixedSize(side, side);
    setSource(std::move(source));
}

// Left and Down lower the level whatever the layout direction. The glyph passes on keys it does
// not use, so the arrows also work here while the mute button has the focus.
void LevelRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            step(false);
            return;
        case Qt::Key_Right:
        case Qt::Key_Up:
            step(true);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// The row has the focus but the bar paints the ring, so the bar has to be repainted here and in
// focusOutEvent().
void LevelRow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    bar_->update();
}

void LevelRow::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    bar_->update();
}

void LevelGlyph::setSource(LevelSource source) {
    // Taken before source_ is replaced, as the steps below depend on whether the glyph changed
    // between picture and button.
    const bool wasButton = isButton();
    source_ = std::move(source);
    // Attached only on the change to a button, so refreshing a glyph that is one already adds no
    // second Clickable.
    if (isButton() && !wasButton) Clickable::attach(this);
    if (!isButton())
        if (auto* clickable = findChild<Clickable*>(QString(), Qt::FindDirectChildrenOnly)) delete clickable;
    // As a button, Tab reaches it and Return or Space press it.
    setFocusPolicy(isButton() ? Qt::TabFocus : Qt::NoFocus);
    setToolTip(help());
    // Qt caches one interface per object and levelFactory() picks its kind when it is made, so the
    // cached one has to go for the new kind to appear. The reorder event is sent for the parent
    // because its list of children is what changed.
    if (isButton() != wasButton) {
        // Screen readers ask again for the node: a button now, or a picture no longer there.
        if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        if (parentWidget()) {
            QAccessibleEvent reorder(parentWidget(), QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&reorder);
        }
    }
    setAccessibleName(isButton() ? help() : QString());
    update();
}

void LevelGlyph::press() {
    if (!isButton()) return;
    // A copy: the model's answer replaces this glyph's source while the action runs.
    const auto run = source_.mute->run;
    if (run) run();
}

void LevelGlyph::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is let through because the keypad's Enter carries it. Ctrl+Return is not
    // plain and goes to the parent.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (isButton() && plain &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        press();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LevelGlyph::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void LevelGlyph::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

QString LevelGlyph::help() const {
    if (source_.mute) return source_.mute->name + QLatin1Char(' ') + source_.name;
    return source_.idleOrName();
}

void LevelGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, side, side);
    if (!source_.icon.isNull()) {
        drawIcon(painter, source_.icon, square, source_.isIdle, source_.isMuted ? 0.35 : 1.0);
        if (source_.isMuted) {
            // The slash badge on the bottom-trailing corner: 7 pt with 1 pt around it on a circle.
            const double badge = 9;
            const QRectF circle(side - badge + 2, side - badge + 2, badge, badge);
            painter.setPen(Qt::NoPen);
            // Filling with the row's own colour clears the icon away behind the slash symbol.
            painter.setBrush(Theme::rowFill(this));
            painter.drawEllipse(circle);
            drawSymbol(painter, "speaker.slash.fill", circle.adjusted(1, 1, -1, -1), Theme::needs());
        }
        paintRing(painter);
        return;
    }
    drawSymbol(painter, source_.symbol, square, source_.isMuted ? Theme::needs() : Theme::textSecondary(this));
    paintRing(painter);
}

void LevelGlyph::paintRing(QPainter& painter) {
    // 16 pt leave no room outside: the ring goes just inside the square.
    if (FocusRing::shows(this)) FocusRing::draw(painter, QRectF(2, 2, side - 4, side - 4), -1, this);
}

// Accepting the press keeps the mouse with the glyph, so the release arrives here too. A picture
// lets the press through to its parent.
void LevelGlyph::mousePressEvent(QMouseEvent* event) {
    if (!isButton()) return QWidget::mousePressEvent(event);
    event->accept();
}

void LevelGlyph::mouseReleaseEvent(QMouseEvent* event) {
    if (!isButton()) return QWidget::mouseReleaseEvent(event);
    // The action runs on release and only inside the glyph, so dragging off before letting go
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
}

// --- Row

int LevelRow::barHeight(bool isPrimary) { return int(std::ceil((isPrimary ? 26 : 22) * Theme::textScale())); }

// The source is copied into the members and both children, and moved only in the last use. The
// setSource() call at the end needs glyph_, bar_ and failure_ to exist, and it fills the failure
// label, which starts empty.
LevelRow::LevelRow(LevelSource source, bool isPrimary, QWidget* parent)
    : QWidget(parent), source_(source), isPrimary_(isPrimary) {
    installLevelAccessibility();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(7);
    glyph_ = new LevelGlyph(source, this);
    bar_ = new LevelBar(source, barHeight(isPrimary), this);
    line->addWidget(glyph_, 0, Qt::AlignVCenter);
    line->addWidget(bar_, 1);
    column->addLayout(line);
    failure_ = new TextLabel(QString(), Theme::scaledFont(10, QFont::Normal), TextTone::primary, true, this);
    failure_->setTint(Theme::needs());
    failure_->setContentsMargins(0, 0, 0, 0);
    auto* failureLine = new QHBoxLayout;
    // The same indent as HiddenAppsNote uses, so the failure text and the note start at one left
    // edge.
    failureLine->setContentsMargins(indent, 0, 0, 0);
    failureLine->addWidget(failure_);
    column->addLayout(failureLine);
    setSource(std::move(source));
    // Tab reaches the level; the arrows move it a step, as on any slider.
    setFocusPolicy(Qt::TabFocus);
}

// The one way to update a row: glyph and bar hold their own copies, so setting only one of them
// would leave the row showing two states. A source without a failure hides the label, so its line
// takes no room.
void LevelRow::setSource(LevelSource source) {
    source_ = std::move(source);
    glyph_->setSource(source_);
    bar_->setSource(source_);
    failure_->setVisible(source_.failure.has_value());
    failure_->setText(source_.failure.value_or(QString()));
    failure_->setToolTip(source_.failure.value_or(QString()));
    dimWhenIdle(this, source_.isIdle);
    setAccessibleName(accessibleLabel());
    setAccessibleDescription(accessibleHint());
    // The event is built only while an assistive tool is listening. It is sent for every new
    // source, even when the level is the same.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, SoundCardRules::shownLevel(source_.value));
        QAccessible::updateAccessibility(&event);
    }
}

QString LevelRow::accessibleLabel() const {
    if (source_.isOutput()) return qs(l10n::tr("Output volume"));
    return qs(l10n::tr("%@ volume", {source_.name.toStdString()}));
}

QString LevelRow::spokenValue() const {
    if (source_.isIdle) return qs(l10n::tr("idle"));
    return qs(OutputMute::spokenLevel(float(SoundCardRules::shownLevel(source_.value)), source_.isMuted));
}

QString LevelRow::accessibleHint() const { return source_.failure.value_or(QString()); }

// --- Hidden apps

HiddenAppsNote::HiddenAppsNote(int64_t hidden, QWidget* parent) : QWidget(parent), hidden_(hidden) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCount(hidden);
}

// A count below 1 hides the note, which also frees its space in the layout. The geometry is
// announced again because the text's width depends on the count.
void HiddenAppsNote::setCount(int64_t hidden) {
    hidden_ = hidden;
    setVisible(hidden_ >= 1);
    updateGeometry();
    update();
}

// 1 gives "+1 more app playing" and 3 gives "+3 more apps playing", before translation. Zero and
// negative counts give an empty string.
QString HiddenAppsNote::text(int64_t hidden) {
    if (hidden < 1) return {};
    return qs(l10n::trPlural("+%lld more app playing", "+%lld more apps playing", hidden));
}

QSize HiddenAppsNote::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(10, QFont::Medium));
    // Rounded up so the text is not elided at its own preferred size: an advance of 61.2 asks for
    // 62.
    return {LevelRow::indent + int(std::ceil(metrics.horizontalAdvance(shownText()))),
            int(std::ceil(metrics.height()))};
}

void HiddenAppsNote::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = Theme::scaledFont(10, QFont::Medium);
    painter.setFont(font);
    painter.setPen(Theme::textTertiary(this));
    const QRectF area(LevelRow::indent, 0, width() - LevelRow::indent, height());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, elided(font, shownText(), area.width()));
}

// --- Rows

LevelRows::LevelRows(std::optional<LevelSource> output, std::vector<LevelSource> apps, int64_t hidden, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    build(std::move(output), std::move(apps), hidden);
}

// The ids in display order, output first. setSources() builds its list in the same order, and the
// two must stay alike for the comparison to mean anything.
std::vector<std::string> LevelRows::shape() const {
    std::vector<std::string> ids;
    if (outputRow_) ids.push_back(outputRow_->levelSource().id);
    for (auto* row : appRows_) ids.push_back(row->levelSource().id);
    return ids;
}

void LevelRows::setSources(std::optional<LevelSource> output, std::vector<LevelSource> apps, int64_t hidden) {
    std::vector<std::string> ids;
    if (output) ids.push_back(output->id);
    for (const auto& app : apps) ids.push_back(app.id);
    // The ids alone are not enough: output A with app B and no output with apps A and B both give
    // A, B. The second test tells them apart. A change of order also rebuilds.
    if (ids != shape() || bool(output) != bool(outputRow_)) {
        build(std::move(output), std::move(apps), hidden);
        return;
    }
    if (output) outputRow_->setSource(std::move(*output));
    // Equal ids and the same presence of an output mean there are as many rows as apps, so the
    // index stays in range.
    for (size_t i = 0; i < apps.size(); ++i) appRows_[i]->setSource(std::move(apps[i]));
    note_->setCount(hidden);
}

void LevelRows::build(std::optional<LevelSource> output, std::vector<LevelSource> apps, int64_t hidden) {
    // Taking an item out of the layout does not delete its widget. deleteLater() is used because a
    // rebuild can start inside a setter called from one of these rows, whose handler is still
    // running. Hiding the widget at once keeps it from showing beside the new rows until then.
    while (auto* item = layout_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    outputRow_ = nullptr;
    appRows_.clear();
    if (output) {
        outputRow_ = new LevelRow(std::move(*output), true, this);
        // With apps below, the output row adds 2 to the layout's spacing of 6, so 8 separates it
        // from the first app.
        outputRow_->setContentsMargins(0, 0, 0, apps.empty() ? 0 : 2);
        layout_->addWidget(outputRow_);
    }
    for (auto& app : apps) {
        auto* row = new LevelRow(std::move(app), false, this);
        appRows_.push_back(row);
        layout_->addWidget(row);
    }
    // Made even for a count of 0, when it hides itself, so setSources() can use note_ without a
    // check.
    note_ = new HiddenAppsNote(hidden, this);
    layout_->addWidget(note_);
}

}  // namespace corvane

#include "moc_LevelRows.cpp"
