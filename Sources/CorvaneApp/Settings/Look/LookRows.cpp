/*
 * Draws the look's rows and the switch some of them carry. A row box paints the rounded ground and
 * dims itself while disabled; a row lays out its texts and a trailing control, which becomes its
 * child. A toggle row puts a switch there and also flips it on a click elsewhere in the row. The
 * switch's checked state is the only record of on or off: its toggled signal moves the knob and is
 * passed on as the row's own.
 */
#include "CorvaneApp/Settings/Look/LookRows.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookFocus.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookMotion.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

// A widget holds one graphics effect and deletes the old one when another is set, so repeated
// calls while disabled do not pile up. Enabling removes whatever effect is there, so a view passed
// here must not carry one of its own.
void applyLookOpacity(QWidget* view) {
    if (view->isEnabled()) {
        if (view->graphicsEffect()) view->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(kLookDisabledOpacity);
    view->setGraphicsEffect(effect);
}

LookRowBox::LookRowBox(QWidget* parent) : QWidget(parent) {
    setContentsMargins(12, 9, 12, 9);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void LookRowBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of half a unit keeps the stroke of 1 inside the widget: at a width of 100 its line
    // runs from 0.5 to 99.5 and covers 0 to 100.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::rowStroke(), 1));
    painter.setBrush(Theme::rowFill());
    painter.drawRoundedRect(box, 12, 12);
}

void LookRowBox::changeEvent(QEvent* event) {
    // A row nested in a disabled row dims with its parent only, not twice.
    if (event->type() == QEvent::EnabledChange && (!parentWidget() || parentWidget()->isEnabled()))
        applyLookOpacity(this);
    QWidget::changeEvent(event);
}

LookRow::LookRow(const QString& title, std::optional<QString> subtitle, QWidget* trailing, QWidget* parent)
    : LookRowBox(parent), trailing_(trailing) {
    auto* row = new QHBoxLayout(this);
    row->setSpacing(12);
    // The layout works inside the widget's contents margins, so the 12 and 9 set by LookRowBox are
    // the whole inset; margins here would add to them.
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    title_ = new LookText(title, 12, QFont::Normal, Theme::textPrimary(), this);
    texts->addWidget(title_);
    if (subtitle) {
        subtitle_ = new LookText(*subtitle, 11, QFont::Normal, Theme::textSecondary(), this);
        subtitle_->setWrapping();
        texts->addWidget(subtitle_);
    }
    row->addLayout(texts, 1);
    row->addSpacing(8);
    if (trailing_) {
        trailing_->setParent(this);
        row->addWidget(trailing_, 0, Qt::AlignVCenter);
        // A button named by what it does ("Ask", "Play", "Open folder") says to a screen reader what
        // it acts on through the row's title, which the eye reads beside it.
        auto* button = qobject_cast<LookButton*>(trailing_);
        if (button && !button->isCheckable() && button->accessibleDescription().isEmpty() &&
            button->accessibleName() != title && button->text() != title)
            button->setAccessibleDescription(title);
    }
}

QString LookRow::title() const { return title_->text(); }

std::optional<QString> LookRow::subtitle() const {
    return subtitle_ ? std::optional<QString>(subtitle_->text()) : std::nullopt;
}

LookSwitch::LookSwitch(QWidget* parent) : QAbstractButton(parent), knob_(new MotionAnimation(0, this)) {
    setCheckable(true);
    setFixedSize(30, 18);
    LookFocus::attach(this);
    Clickable::attach(this);
    connect(knob_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Only nextCheckState, the way of a click on the switch or a key press, sets animateNext_, so
    // a plain setChecked makes the knob jump. The flag is cleared after each change, so it never
    // reaches a later one.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (animateNext_)
            knob_->animateTo(on ? 1 : 0, lookMotion(lookReduceMotion(this)));
        else
            knob_->jumpTo(on ? 1 : 0);
        animateNext_ = false;
        update();
    });
}

double LookSwitch::knobPosition() const { return knob_->value(); }

bool LookSwitch::isAnimating() const { return knob_->state() == QAbstractAnimation::Running; }

void LookSwitch::nextCheckState() {
    animateNext_ = true;
    QAbstractButton::nextCheckState();
}

bool LookSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void LookSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Unavailable reads as off, never as on: the row around it is dimmed as well.
    double t = isEnabled() ? knob_->value() : 0;
    QColor off = QColor::fromRgbF(1, 1, 1, 0.14f);
    QColor on = Theme::on();
    QColor track =
        QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * t, off.greenF() + (on.greenF() - off.greenF()) * t,
                         off.blueF() + (on.blueF() - off.blueF()) * t, off.alphaF() + (on.alphaF() - off.alphaF()) * t);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(0, 0, 30, 18), 9, 9);
    // The 14-wide knob keeps 2 from either end of the 30-wide track: off it covers 2 to 16, on 14
    // to 28, and halfway it starts at 8.
    double x = 2 + 12 * t;
    QRectF knob(x, 2, 14, 14);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.25f));
    // A slightly larger and lower disc, drawn first so that only its rim shows as a shadow round
    // the knob.
    painter.drawEllipse(knob.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}

LookToggleRow::LookToggleRow(const QString& title, std::optional<QString> subtitle, bool isOn, QWidget* parent)
    : LookRow(title, std::move(subtitle), new LookSwitch(), parent) {
    // The cast holds because trailing() is the LookSwitch made in the line above. The state is set
    // before the connection, so the starting value is not reported as a change.
    switch_ = static_cast<LookSwitch*>(trailing());
    switch_->setChecked(isOn);
    switch_->setAccessibleName(title);
    connect(switch_, &QAbstractButton::toggled, this, &LookToggleRow::toggled);
}

bool LookToggleRow::isOn() const { return switch_->isChecked(); }

void LookToggleRow::setOn(bool on) {
    if (on == switch_->isChecked()) return;
    // Blocks the row's signals, not the switch's: the switch still moves its knob, while listeners
    // to the row hear nothing of a change made by code.
    QSignalBlocker block(this);
    switch_->setChecked(on);
}

// Accepting the press makes Qt send the matching release here too; ignored, it would pass to the
// parent.
void LookToggleRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void LookToggleRow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A release outside the row cancels the click. Unlike setOn, the change below is reported
    // through toggled.
    if (!isEnabled() || event->button() != Qt::LeftButton || !rect().contains(event->pos())) return;
    switch_->setChecked(!switch_->isChecked());
}

}  // namespace corvane

#include "moc_LookRows.cpp"
