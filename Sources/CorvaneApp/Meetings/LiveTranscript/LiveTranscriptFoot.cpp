/*
 * Builds the live panel's buttons and its foot row. LivePanelButton supplies the click action and
 * an animated hover amount; the buttons derived from it paint themselves and blend their fills
 * through hoverMix. The foot shows a listening indicator beside a pause or resume button and a
 * stop button, and setFoot replaces both buttons when the paused state changes. Their clicks go
 * through the foot's current actions_, so a new set of callbacks takes effect without new buttons.
 */
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptFoot.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptHearingRow.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

QColor greyOf(double level) {
    // A level of 0.16 gives 40.8, rounded to 41.
    const int value = int(std::lround(level * 255));
    return {value, value, value};
}

// A rounded rectangle with a 1-point border drawn inside its edge.
void paintBox(QPainter& painter, const QRectF& box, double radius, const QColor& fill, const QColor& border) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // Half the pen's width inward, so the border does not spill over the edge: a radius of 8
    // becomes 7.5.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

QFont footFont() { return Theme::scaledFont(12, QFont::DemiBold); }
QFont cardFont() { return Theme::scaledFont(13, QFont::DemiBold); }

}  // namespace

LivePanelButton::LivePanelButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    Clickable::attach(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The action may be empty, and calling an empty std::function throws.
        if (action_) action_();
    });
    // QWidget::update has several overloads; this picks the one without arguments, so the signal's
    // value is dropped and each step of the hover repaints the button.
    connect(&hover_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QColor LivePanelButton::hoverMix(const QColor& rest, const QColor& hover) const {
    // 0 is the resting colour and 1 the hovered one; the clamp keeps the animated value within
    // that range for the mix.
    return Theme::mix(rest, hover, std::clamp(hover_.value(), 0.0, 1.0));
}

void LivePanelButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    hover_.animateTo(1, MotionEffect::pointer());
    update();
}

void LivePanelButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    hover_.animateTo(0, MotionEffect::pointer());
    update();
}

LiveFootButton::LiveFootButton(std::string title, std::string symbol, std::function<void()> action, QWidget* parent)
    : LivePanelButton(std::move(action), parent), symbol_(std::move(symbol)) {
    // The title is the key for the translation, so callers pass it untranslated.
    setText(qs(l10n::tr(title)));
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LiveFootButton::sizeHint() const {
    const QFontMetricsF metrics(footFont());
    // The same offsets as in paintEvent: 23.5 before the label and 10 after it. A label 40.2 wide
    // gives 73.7, rounded up to 74.
    return {int(std::ceil(10 + 8.5 + 5 + metrics.horizontalAdvance(text()) + 10)), 28};
}

void LiveFootButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), 8, hoverMix(LiveLook::quietButton(), greyOf(0.16)),
             withAlpha(QColor(255, 255, 255), 0.10));
    const QColor ink = CallsLook::quietText();
    drawSymbol(painter, symbol_, QRectF(10, (height() - 8.5) / 2, 8.5, 8.5), ink);
    painter.setFont(footFont());
    painter.setPen(ink);
    // The extra 1 lets the label's box reach slightly into the right margin: at a width of 74 it
    // is 41.5 wide for a label of 40.2.
    painter.drawText(QRectF(10 + 8.5 + 5, 0, width() - 23.5 - 10 + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

LiveCardButton::LiveCardButton(std::string title, bool prominent, std::function<void()> action, QWidget* parent)
    : LivePanelButton(std::move(action), parent), prominent_(prominent) {
    setText(qs(l10n::tr(title)));
    // The prominent button takes the spare width of its row, the other keeps the width of its
    // label.
    setSizePolicy(prominent ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LiveCardButton::sizeHint() const {
    const QFontMetricsF metrics(cardFont());
    return {int(std::ceil(14 + metrics.horizontalAdvance(text()) + 14)), 34};
}

void LiveCardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor running = Theme::running();
    if (prominent_)
        paintBox(painter, QRectF(rect()), 9, hoverMix(withAlpha(running, 0.16), withAlpha(running, 0.24)),
                 withAlpha(running, 0.45));
    else
        paintBox(painter, QRectF(rect()), 9, hoverMix(LiveLook::quietButton(), greyOf(0.16)),
                 withAlpha(QColor(255, 255, 255), 0.10));
    painter.setFont(cardFont());
    painter.setPen(prominent_ ? LiveLook::openText() : CallsLook::quietText());
    const QRectF inside = QRectF(rect()).adjusted(14, 0, -14, 0);
    // A button laid out narrower than its hint ends its label in an ellipsis instead of running
    // over the border.
    const QString shown = QFontMetricsF(cardFont()).elidedText(text(), Qt::ElideRight, inside.width());
    painter.drawText(inside, Qt::AlignCenter, shown);
}

LiveTranscriptClose::LiveTranscriptClose(bool escapes, std::function<void()> action, QWidget* parent)
    : LivePanelButton(std::move(action), parent) {
    setFixedSize(26, 26);
    setToolTip(qs(l10n::tr("Close")));
    // The button shows only a cross, so assistive tools get their name for it from the tooltip.
    setAccessibleName(toolTip());
    setEscapes(escapes);
}

void LiveTranscriptClose::setEscapes(bool escapes) {
    // The panel's one Escape shortcut asks this; the naming form takes Escape over meanwhile.
    escapes_ = escapes;
}

void LiveTranscriptClose::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hoverMix(withAlpha(QColor(255, 255, 255), 0.06), withAlpha(QColor(255, 255, 255), 0.11)));
    painter.drawEllipse(QRectF(rect()));
    drawSymbol(painter, "xmark", QRectF((width() - 9) / 2.0, (height() - 9) / 2.0, 9, 9),
               Theme::textSecondary(ColorScheme::dark));
}

LiveTranscriptIconButton::LiveTranscriptIconButton(std::string symbol, std::string help, std::function<void()> action,
                                                   QWidget* parent)
    : LivePanelButton(std::move(action), parent), symbol_(std::move(symbol)) {
    setFixedSize(28, 28);
    setToolTip(qs(l10n::tr(help)));
    setAccessibleName(toolTip());
}

void LiveTranscriptIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At rest nothing is painted behind the symbol; the fill then grows from clear to 0.08 with
    // the hover.
    if (hoverAmount() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(hoverMix(withAlpha(QColor(255, 255, 255), 0), withAlpha(QColor(255, 255, 255), 0.08)));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    drawSymbol(painter, symbol_, QRectF((width() - 13) / 2.0, (height() - 13) / 2.0, 13, 13),
               Theme::textSecondary(ColorScheme::dark));
}

LiveTranscriptFoot::LiveTranscriptFoot(bool paused, LiveTranscriptActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(48, 0, 12, 6);
    row->setSpacing(6);
    listening_ = new CallLiveListening(paused, 12, this);
    row->addWidget(listening_);
    row->addSpacing(8);
    // setFoot appends its buttons after this stretch, which holds them at the far end of the row.
    row->addStretch(1);
    // The opposite of the wanted state, so that setFoot sees a change and builds the first
    // buttons.
    paused_ = !paused;
    setFoot(paused, actions_);
}

void LiveTranscriptFoot::setFoot(bool paused, LiveTranscriptActions actions) {
    actions_ = std::move(actions);
    // The callbacks are already replaced by now. Existing buttons read actions_ when clicked, so
    // they can stay, along with their hover and focus.
    if (paused == paused_ && pauseOrResume_) return;
    paused_ = paused;
    listening_->setPaused(paused);
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Pressed from the keyboard, the button hands the focus to the one that replaces it.
    const bool keys = pauseOrResume_ && pauseOrResume_->hasFocus();
    // Later: the old button's click may be what led here. Stop is made again after it, so Tab
    // meets the two in the order they read (the window's chain keeps the order they were made).
    for (LiveFootButton* old : {pauseOrResume_, stop_})
        if (old) {
            // Deletion waits for the event loop; hidden, the old button takes no room in the row
            // until then.
            old->hide();
            old->deleteLater();
        }
    // A new button for the other action, with its own hover.
    if (paused) {
        pauseOrResume_ = new LiveFootButton(
            "Resume", "play.fill", [this] { actions_.callResume(); }, this);
    } else {
        pauseOrResume_ = new LiveFootButton(
            "Pause", "pause.fill", [this] { actions_.callPause(); }, this);
        pauseOrResume_->setToolTip(qs(l10n::tr("Nothing said until you resume is written down")));
    }
    row->addWidget(pauseOrResume_);
    stop_ = new LiveFootButton(
        "Stop", "stop.fill", [this] { actions_.callStop(); }, this);
    stop_->setToolTip(qs(l10n::tr("Stop taking notes and write them")));
    row->addWidget(stop_);
    // Shown before the focus is handed over, since a hidden widget cannot take it.
    pauseOrResume_->show();
    stop_->show();
    if (keys) pauseOrResume_->setFocus(Qt::TabFocusReason);
}

}  // namespace corvane

#include "moc_LiveTranscriptFoot.cpp"
