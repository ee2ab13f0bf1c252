/*
 * Lays out and paints the island's bar: tabs and icon buttons in two gutters on either side of a
 * reserved middle, with a recording badge in place of the tabs while dictation is busy. The
 * setters store their value and call rebuild(), which retires the child widgets, makes new ones
 * from the stored state, places them and puts the highlight on the selected tab. The children
 * therefore hold no state that must outlive a change. The bar itself keeps the two animations, the
 * sliding highlight and the rolling count, and hands the roll to the current agents button after
 * each rebuild.
 */
#include "CorvaneApp/ExpandedIsland/TopBar.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Counts and percentages grow with the text scale, but no further than a quarter.
QFont countFont(QFont::Weight weight) {
    // The pixel size set next replaces the one the theme chose, which is how the cap takes effect:
    // at a text scale of 1.5 the size is 11 * 1.25 = 13.75, rounded to 14 pixels.
    QFont font = Theme::font(11, weight);
    font.setPixelSize(int(std::lround(11 * std::min(Theme::textScale(), 1.25))));
    return font;
}

QRectF symbolSquare(QPointF centre, double size) { return {centre.x() - size / 2, centre.y() - size / 2, size, size}; }

// One tab of the bar: its glyph and, on the agents tab, the number of sessions.
class TabButton final : public QAbstractButton {
public:
    // Tab, selection and count are fixed for the button's life; when one of them changes, the bar
    // makes a new button. Only the roll is set afterwards.
    TabButton(IslandTab tab, bool selected, std::optional<int> count, QWidget* parent)
        : QAbstractButton(parent), tab_(tab), selected_(selected), count_(count) {
        // A click on a tab leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setToolTip(qs(label(tab)));
        setAccessibleName(qs(tabAccessibleName(tab, count)));
        // Screen readers hear which tab is the selected one.
        setCheckable(true);
        setChecked(selected);
        Clickable::attach(this);
        if (tab == IslandTab::home) {
            // The home tab's picture is a child widget, so paintEvent() draws nothing for that
            // tab. The mascot lets mouse events through, or clicks on it would not reach the
            // button.
            mascot_ = new MascotView(MascotExpression::attentive, MascotMotion::still, this);
            mascot_->setAttribute(Qt::WA_TransparentForMouseEvents);
            mascot_->setTint(selected ? Theme::running() : Theme::textTertiary(this));
        }
        // The size is needed before the bar places the button, because the 18 by 15 mascot is
        // centred from it here and is not moved again later.
        const QSize size = sizeHint();
        resize(size);
        if (mascot_) mascot_->setGeometry((size.width() - 18) / 2, (size.height() - 15) / 2, 18, 15);
    }

    IslandTab tab() const { return tab_; }
    // The width depends on the count, so the bar has to place its row again when the count
    // changes; rebuild() does so.
    QSize sizeHint() const override { return {int(tabButtonWidth(count_)), int(IslandTopBar::height)}; }
    // The count rolls from `from`: at 0 the old digits stand, at 1 the new ones.
    void setRoll(std::optional<int> from, double progress) {
        // A new button starts without a roll, so the bar calls this again after each rebuild to
        // carry on one that is under way.
        rollFrom_ = from;
        progress_ = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (tab_ == IslandTab::home) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = selected_ ? Theme::textPrimary(this) : Theme::textTertiary(this);
        const double glyph = 13;
        const QFont font = countFont(QFont::Bold);
        const QString digits = count_ ? QString::number(*count_) : QString();
        const double digitsWidth = count_ ? equalDigitsWidth(font, digits) : 0;
        const double rowWidth = glyph + (count_ ? 3 + digitsWidth : 0);
        // Glyph, gap of 3 and digits are centred as one row. In a button 46 wide with digits 14
        // wide the row is 13 + 3 + 14 = 30, so it starts at 8.
        const double left = (width() - rowWidth) / 2;
        drawSymbol(painter, tabSymbol(tab_), symbolSquare({left + glyph / 2, height() / 2.0}, glyph), colour);
        if (!count_) return;
        const QFontMetricsF metrics(font);
        painter.setPen(colour);
        // Centres the line's ascent and descent together on the button's middle. With a middle of
        // 11, an ascent of 10 and a descent of 3 the baseline is 14.5, and the text spans 4.5 to
        // 17.5.
        const double baseline = height() / 2.0 + (metrics.ascent() - metrics.descent()) / 2;
        const double start = left + glyph + 3;
        // Without a roll, with equal numbers or at the end of the roll, the plain digits are
        // drawn; they sit on the same start and baseline, so the roll ends without a jump.
        if (!rollFrom_ || *rollFrom_ == *count_ || progress_ >= 1) {
            drawEqualDigits(painter, font, {start, baseline}, digits);
            return;
        }
        drawRolling(painter, font, start, baseline, QString::number(*rollFrom_), digits, *count_ > *rollFrom_);
    }
    // Places are matched from the units up; a place whose digit stays keeps still, the others roll
    // out and in, upwards when the count grows and downwards when it shrinks.
    void drawRolling(QPainter& painter, const QFont& font, double start, double baseline, const QString& from,
                     const QString& to, bool up) const {
        const QFontMetricsF metrics(font);
        // Every digit takes the same cell, so one cell width is enough to find the place of each.
        const double cell = equalDigitsWidth(font, QStringLiteral("0"));
        const double travel = metrics.ascent();
        const double t = std::clamp(progress_, 0.0, 1.0);
        // The vertical axis grows downwards, so -1 moves the digits up.
        const double direction = up ? -1 : 1;
        painter.save();
        // Digits on their way in or out are cut at the text line, with one pixel to spare above
        // and below, instead of showing across the rest of the button.
        painter.setClipRect(
            QRectF(0, baseline - metrics.ascent() - 1, width(), metrics.ascent() + metrics.descent() + 2));
        const qsizetype places = std::max(from.size(), to.size());
        for (qsizetype place = 0; place < places; ++place) {
            // Places are laid out from the new number's width. From 9 to 10 the units stand at
            // start + cell and the new 1 at start. From 10 to 9 the units stand at start, and the
            // old 1 fades out one cell to the left of it.
            const double x = start + double(to.size() - 1 - place) * cell;
            // A null character stands for a place the number does not have, so a digit that is
            // gained only fades in and one that is lost only fades out.
            const QChar before = place < from.size() ? from.at(from.size() - 1 - place) : QChar();
            const QChar after = place < to.size() ? to.at(to.size() - 1 - place) : QChar();
            if (before == after) {
                drawEqualDigits(painter, font, {x, baseline}, QString(after));
                continue;
            }
            // The old digit leaves while the new one arrives from the other side. Counting up with
            // a travel of 10 and t at 0.25, the old digit is 2.5 above the baseline at opacity
            // 0.75 and the new one 7.5 below it at 0.25.
            if (!before.isNull()) {
                painter.setOpacity(1 - t);
                drawEqualDigits(painter, font, {x, baseline + direction * travel * t}, QString(before));
            }
            if (!after.isNull()) {
                painter.setOpacity(t);
                drawEqualDigits(painter, font, {x, baseline - direction * travel * (1 - t)}, QString(after));
            }
            // Back to full opacity, or a digit that keeps still in the next place would be drawn
            // faded.
            painter.setOpacity(1);
        }
        painter.restore();
    }
    // Clicks count within the capsule only, so the corners of the button's rectangle do not react.
    bool hitButton(const QPoint& pos) const override {
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        return capsule.contains(pos);
    }

private:
    IslandTab tab_;
    bool selected_;
    std::optional<int> count_;
    std::optional<int> rollFrom_;
    // At 1 the roll is over, which is the state of a button that never had one.
    double progress_ = 1;
    MascotView* mascot_ = nullptr;
};

}  // namespace

// --- Recording badge

RecordingBadge::RecordingBadge(bool isListening, bool reduceMotion, QWidget* parent)
    : QWidget(parent), isListening_(isListening), reduceMotion_(reduceMotion) {
    // The accessible name carries the full instruction, while the badge shows just the short word.
    setAccessibleName(qs(l10n::tr("Recording. Release the key to insert the text.")));
    resize(sizeHint());
}

QColor RecordingBadge::dotColour() const { return isListening_ ? Theme::danger() : Theme::running(); }
QString RecordingBadge::word() const { return qs(recordingWord(isListening_)); }

// Across: 9 of padding, the 7 wide dot, a gap of 5, the word and 9 again. paintEvent() repeats
// these numbers, so both must change together.
QSize RecordingBadge::sizeHint() const {
    const QFontMetricsF metrics(countFont(QFont::DemiBold));
    return {int(std::ceil(9 + 7 + 5 + metrics.horizontalAdvance(word()) + 9)),
            int(std::ceil(std::max(7.0, metrics.height()) + 8))};
}

void RecordingBadge::showEvent(QShowEvent*) {
    // A second show event while the pulse runs must not start another, and with less motion the
    // dot stays at full opacity.
    if (reduceMotion_ || pulse_) return;
    // The dot fades between full and 45 % for as long as the badge is on screen.
    pulse_ = new MotionAnimation(1, this);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        dotOpacity_ = value.toDouble();
        update();
    });
    pulse_->animateTo(0.45, MotionEffect::pulse());
}

// The pulse runs only while the badge is shown. Clearing the pointer lets the next show event
// start a new one, from full opacity.
void RecordingBadge::hideEvent(QHideEvent*) {
    delete pulse_;
    pulse_ = nullptr;
    dotOpacity_ = 1;
}

void RecordingBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect());
    const double r = pill.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(pill, r, r);
    painter.fillPath(capsule, withOpacity(Theme::danger(), 0.14));
    // The one pixel line is centred on its path, so the path lies half a pixel inside the pill;
    // otherwise the outer half of the line would be cut off at the widget's edge.
    QPainterPath outline;
    outline.addRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    painter.setPen(QPen(withOpacity(Theme::danger(), 0.35), 1));
    painter.drawPath(outline);
    QColor dot = dotColour();
    // The pulse scales the colour's own alpha rather than replacing it, so a translucent theme
    // colour stays in proportion.
    dot.setAlphaF(float(dot.alphaF() * dotOpacity_));
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(QRectF(9, pill.height() / 2 - 3.5, 7, 7));
    painter.setFont(countFont(QFont::DemiBold));
    painter.setPen(Theme::textPrimary(this));
    painter.drawText(QRectF(9 + 7 + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, word());
}

// --- Battery gutter

BatteryGutterView::BatteryGutterView(BatteryState state, bool showsPercentage, QWidget* parent)
    : QWidget(parent), state_(state), showsPercentage_(showsPercentage) {
    // The text is taken once, as the state never changes within a view; the bar makes a new view
    // for a new reading.
    setAccessibleName(QString::fromStdString(BatteryLook::status(state)));
    setToolTip(accessibleName());
    resize(sizeHint());
}

QColor BatteryGutterView::percentageColour() const {
    return BatteryLook::isLow(state_) ? Theme::needs() : Theme::textPrimary(this);
}
QColor BatteryGutterView::symbolColour() const { return BatteryLook::isLow(state_) ? Theme::needs() : Theme::done(); }

// The width follows what paintEvent() draws: the 15 wide symbol, the percentage with a gap of 4
// when shown, and 11 more for a mark. Without a percentage but with a mark that is 26.
QSize BatteryGutterView::sizeHint() const {
    const QFont font = countFont(QFont::DemiBold);
    double width = 15;
    if (showsPercentage_) width += equalDigitsWidth(font, QString::number(state_.percentage) + QStringLiteral("%")) + 4;
    if (BatteryLook::mark(state_)) width += 4 - 2 + 9;
    return {int(std::ceil(width)), 22};
}

void BatteryGutterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    double x = 0;
    if (showsPercentage_) {
        const QFont font = countFont(QFont::DemiBold);
        const QString text = QString::number(state_.percentage) + QStringLiteral("%");
        const QFontMetricsF metrics(font);
        painter.setPen(percentageColour());
        drawEqualDigits(painter, font, {x, middle + (metrics.ascent() - metrics.descent()) / 2}, text);
        x += equalDigitsWidth(font, text) + 4;
    }
    // x is the left edge of what comes next, while the symbol is drawn around its centre, hence
    // half its size is added.
    drawSymbol(painter, BatteryLook::levelSymbol(state_.percentage), symbolSquare({x + 7.5, middle}, 15),
               symbolColour());
    x += 15;
    // The mark starts 2 after the symbol and is 9 wide, so it ends exactly at the width sizeHint()
    // asked for.
    if (const auto mark = BatteryLook::mark(state_))
        drawSymbol(painter, *mark, symbolSquare({x + 2 + 4.5, middle}, 9), Theme::textSecondary(this));
}

// --- Top bar

IslandTopBar::IslandTopBar(TopBarInputs inputs, IslandUiState& uiState, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), uiState_(uiState) {
    // The animation runs a plain fraction from 0 to 1, and each step blends the two rectangles
    // with it: halfway between x 10 and x 60 the highlight stands at 35. It rests at 1, on the
    // target.
    slide_ = new MotionAnimation(1, this);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        auto lerp = [t](double a, double b) { return a + (b - a) * t; };
        highlight_ = QRectF(lerp(highlightFrom_.x(), highlightTo_.x()), lerp(highlightFrom_.y(), highlightTo_.y()),
                            lerp(highlightFrom_.width(), highlightTo_.width()),
                            lerp(highlightFrom_.height(), highlightTo_.height()));
        update();
    });
    roll_ = new MotionAnimation(1, this);
    connect(roll_, &QVariantAnimation::valueChanged, this, &IslandTopBar::showRoll);
    // Dropping the old number marks the roll as over, so countRoll() is empty again and the button
    // draws its plain digits.
    connect(roll_, &QAbstractAnimation::finished, this, [this] {
        rollFrom_.reset();
        showRoll();
    });
    connect(&uiState_.tab(), &IslandTabState::selectedTabChanged, this, &IslandTopBar::selectionChanged);
    // The arrange button changes its symbol, tint and label with this flag, and buttons are made
    // anew rather than altered.
    connect(&uiState_.tab(), &IslandTabState::isArrangingChanged, this, &IslandTopBar::rebuild);
    rebuild();
}

void IslandTopBar::setInputs(TopBarInputs inputs) {
    inputs_ = std::move(inputs);
    rebuild();
}

void IslandTopBar::setSessionCount(int count) {
    if (count == sessions_) return;
    // A count that changes rolls its digits; one that appears or goes away simply shows or leaves,
    // as the tab's width changes with it. Less motion: the new number at once.
    const int before = sessions_;
    sessions_ = count;
    // So 3 to 4 rolls, while 0 to 1 and 1 to 0 do not.
    if (before > 0 && count > 0 && !reduceMotion_) {
        // A roll under way starts again from the number this change replaces.
        rollFrom_ = before;
        roll_->jumpTo(0);
        roll_->animateTo(1, islandLayoutCurve(false));
    } else {
        rollFrom_.reset();
        roll_->jumpTo(1);
    }
    // This comes after the roll is set up, because rebuild() ends by passing the roll to the new
    // button; the other way round the new number would show for a moment before rolling.
    rebuild();
}

std::optional<double> IslandTopBar::countRoll() const {
    if (!rollFrom_) return std::nullopt;
    return roll_->value();
}

void IslandTopBar::showRoll() {
    // No button is found while the recording badge replaces the tabs or when the agents tab is not
    // in the bar; the roll then goes on unseen.
    if (auto* tab = dynamic_cast<TabButton*>(tabButton(IslandTab::agents)))
        tab->setRoll(rollFrom_, rollFrom_ ? roll_->value() : 1);
}

void IslandTopBar::setDictation(DictationActivity dictation) {
    if (dictation == dictation_) return;
    dictation_ = dictation;
    rebuild();
}

void IslandTopBar::setBattery(std::optional<BatteryState> state, bool showsPercentage) {
    // Battery readings arrive often, so an unchanged one must not replace the widgets.
    if (state == batteryState_ && showsPercentage == showsPercentage_) return;
    batteryState_ = state;
    showsPercentage_ = showsPercentage;
    rebuild();
}

double IslandTopBar::idealWidth() const {
    return leadingPadding + inputs_.gutterWidth + inputs_.reservedWidth + inputs_.gutterWidth + trailingPadding;
}

// The row is centred in the bar; a bar narrower than the row lets it stand out evenly on both
// sides, as the paddings lie outside the gutters.
double IslandTopBar::origin() const { return (width() - idealWidth()) / 2; }

// The base class is named because `height` in this class is the bar's constant height; the gutters
// follow the widget's actual one.
QRectF IslandTopBar::leadingGutter() const {
    return {origin() + leadingPadding, 0, inputs_.gutterWidth, double(QWidget::height())};
}
QRectF IslandTopBar::centre() const {
    return {leadingGutter().right(), 0, inputs_.reservedWidth, double(QWidget::height())};
}
QRectF IslandTopBar::trailingGutter() const {
    return {centre().right(), 0, inputs_.gutterWidth, double(QWidget::height())};
}

QSize IslandTopBar::sizeHint() const { return {int(std::ceil(idealWidth())), int(height)}; }

// The label serves as tooltip and as accessible name, and the latter is what control() searches
// by. An empty action gives a button that does nothing when clicked.
QAbstractButton* IslandTopBar::iconButton(const char* symbol, const QColor& tint, const QString& label,
                                          std::function<void()> action) {
    PlainButton::Look look;
    look.font = Theme::font(12, QFont::DemiBold);
    look.tint = tint;
    look.symbol = symbol;
    look.symbolSize = 12;
    look.width = int(iconSize);
    look.height = int(iconSize);
    auto* button = new PlainButton(QString(), look, this);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->resize(int(iconSize), int(iconSize));
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

void IslandTopBar::rebuild() {
    // Deletion is deferred because a click on one of these buttons can lead here, by selecting a
    // tab or toggling the arrange mode; deleting it at once would destroy the button inside its
    // own signal.
    for (QWidget* child : leading_) child->deleteLater();
    for (QWidget* child : trailing_) child->deleteLater();
    // The retired widgets live on until the event loop deletes them, so they are hidden now to
    // keep them from showing among the new ones.
    for (QWidget* child : leading_) child->hide();
    for (QWidget* child : trailing_) child->hide();
    leading_.clear();
    trailing_.clear();
    // Both pointed at children that have just been retired, and the steps below set them again
    // only when the badge or the battery is shown.
    badge_ = nullptr;
    battery_ = nullptr;

    const auto [leadingTabs, trailingTabs] = topBarSides(inputs_.tabs);
    const IslandTab selected = uiState_.tab().selectedTab();
    auto makeTab = [&](IslandTab tab) {
        auto* button = new TabButton(tab, tab == selected, tabCount(tab, sessions_), this);
        connect(button, &QAbstractButton::clicked, this, [this, tab] { pressTab(tab); });
        return button;
    };

    // While dictation is busy the badge is alone on the leading side, and the trailing side keeps
    // only the settings button and the battery.
    if (dictation_.busy()) {
        badge_ = new RecordingBadge(dictation_.isListening, reduceMotion_, this);
        leading_.push_back(badge_);
    } else {
        for (IslandTab tab : leadingTabs) leading_.push_back(makeTab(tab));
        leading_.push_back(
            iconButton("chevron.up", Theme::textSecondary(this), qs(l10n::tr("Collapse")), inputs_.onCollapse));
        // Clearing is offered only on the agents tab and only when there is something to call.
        if (inputs_.onClear && selected == IslandTab::agents)
            trailing_.push_back(iconButton("xmark.circle", Theme::textTertiary(this),
                                           qs(l10n::tr("Clear all sessions")), inputs_.onClear));
        for (IslandTab tab : trailingTabs) trailing_.push_back(makeTab(tab));
        const bool arranging = uiState_.tab().isArranging();
        trailing_.push_back(iconButton(arranging ? "checkmark" : "rectangle.on.rectangle",
                                       arranging ? Theme::running() : Theme::textSecondary(this),
                                       arranging ? qs(l10n::tr("Done arranging")) : qs(l10n::tr("Arrange this tab")),
                                       [this] { uiState_.tab().setIsArranging(!uiState_.tab().isArranging()); }));
    }
    trailing_.push_back(
        iconButton("gear", Theme::textSecondary(this), qs(l10n::tr("Settings")), inputs_.onOpenSettings));
    if (batteryState_) {
        battery_ = new BatteryGutterView(*batteryState_, showsPercentage_, this);
        trailing_.push_back(battery_);
    }
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    for (QWidget* child : leading_) child->show();
    for (QWidget* child : trailing_) child->show();
    place();
    showRoll();
    // This needs the geometry place() has just set. The highlight jumps straight to the tab, and
    // the target is set as well so that a slide still running ends at the tab's new place. Without
    // a tab it is empty and not painted.
    const auto* tab = dictation_.busy() ? nullptr : tabButton(selected);
    highlight_ = highlightTo_ = tab ? QRectF(tab->geometry()) : QRectF();
    update();
}

void IslandTopBar::place() {
    const double middle = QWidget::height() / 2.0;
    double x = leadingGutter().left();
    for (QWidget* child : leading_) {
        const QSize size = child->sizeHint();
        child->setGeometry(int(std::lround(x)), int(std::lround(middle - size.height() / 2.0)), size.width(),
                           size.height());
        x += size.width() + leadingSpacing;
    }
    // The trailing side is filled backwards from its outer edge, so the last widget touches that
    // edge. With the edge at 600, a spacing of 4 and widths 22 then 24, the last one starts at 576
    // and the one before it at 550.
    x = trailingGutter().right();
    for (auto it = trailing_.rbegin(); it != trailing_.rend(); ++it) {
        const QSize size = (*it)->sizeHint();
        x -= size.width();
        (*it)->setGeometry(int(std::lround(x)), int(std::lround(middle - size.height() / 2.0)), size.width(),
                           size.height());
        x -= trailingSpacing;
    }
}

// The tabs move with the bar's width, so the highlight is put on its tab again, without a slide.
void IslandTopBar::resizeEvent(QResizeEvent*) {
    place();
    const auto* tab = dictation_.busy() ? nullptr : tabButton(uiState_.tab().selectedTab());
    highlight_ = highlightTo_ = tab ? QRectF(tab->geometry()) : QRectF();
}

// The name must be the translated one, as the buttons are labelled in the current language. The
// badge and the battery are not buttons and are never returned.
QAbstractButton* IslandTopBar::control(const QString& accessibleName) const {
    for (const auto* side : {&leading_, &trailing_})
        for (QWidget* child : *side)
            if (auto* button = qobject_cast<QAbstractButton*>(child);
                button && button->accessibleName() == accessibleName)
                return button;
    return nullptr;
}

QAbstractButton* IslandTopBar::tabButton(IslandTab tab) const {
    // TabButton has no meta-object of its own, so qobject_cast could not tell it from the icon
    // buttons.
    for (const auto* side : {&leading_, &trailing_})
        for (QWidget* child : *side)
            if (auto* button = dynamic_cast<TabButton*>(child); button && button->tab() == tab) return button;
    return nullptr;
}

void IslandTopBar::pressTab(IslandTab tab) {
    // Pressing the tab already selected announces nothing. The comparison has to come before the
    // selection is set, or old and new would always be equal.
    if (tab != uiState_.tab().selectedTab() && moments_)
        moments_->announce(Moment::tabChanged, std::string(toString(tab)), Date::now());
    uiState_.tab().setSelectedTab(tab);
}

void IslandTopBar::selectionChanged() {
    // Taken before rebuild(), which moves the highlight to the new tab at once. A change in the
    // middle of a slide therefore continues from where the highlight is drawn at that moment.
    const QRectF from = highlight_;
    rebuild();
    const auto* tab = dictation_.busy() ? nullptr : tabButton(uiState_.tab().selectedTab());
    // With no tab on show, or no highlight to start from, what rebuild() set stands and nothing
    // slides.
    if (!tab || from.isEmpty()) return;
    // One highlight that slides and resizes from the old tab to the new.
    highlightFrom_ = from;
    highlightTo_ = QRectF(tab->geometry());
    highlight_ = from;
    slide_->jumpTo(0);
    slide_->animateTo(1, islandLayoutCurve(reduceMotion_));
}

void IslandTopBar::paintEvent(QPaintEvent*) {
    // The bar paints before its children, so the capsule lies behind the selected tab's glyph and
    // count.
    if (highlight_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(highlight_, highlight_.height() / 2, highlight_.height() / 2);
    painter.fillPath(capsule, whiteAt(0.16));
}

}  // namespace corvane

#include "moc_TopBar.cpp"
