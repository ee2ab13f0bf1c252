/*
 * Draws the welcome step in two forms, for the island's panel and for the setup window, along with
 * the picture that points out the island. Both forms build their rows once in the constructor and
 * add the usage question at the end when the model offers it and a counter is given. Answers go
 * straight to the counter, marked as coming from setup. The panel's row reads the counter again at
 * each drawing, so the counter and not the switch holds the truth. The picture runs on one
 * animated value from 0 to 1, which sets the size of the island and the strength of its glow.
 */
#include "CorvaneApp/Onboarding/Steps/WelcomeSteps.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Steps/StepParts.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Motion/ReduceMotion.hpp"
#include "Setup/SetupStepRules.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Shared by the panel's row and the window's card, so that both ask for consent in the same words.
std::string usageSubtitle() {
    return l10n::tr(
        "Which features get used and where setup stops, so we know what to fix. Never what you type, say, copy or "
        "see.");
}

// A plate holding one horizontal line with the given inner margins.
std::pair<StepPlate*, QHBoxLayout*> plateRow(QWidget* parent, const StepPalette& colours, double radius,
                                             std::optional<QColor> stroke, QMargins margins, int spacing) {
    auto* plate = new StepPlate(radius, colours.plate, stroke, parent);
    auto* line = new QHBoxLayout(plate);
    line->setContentsMargins(margins);
    line->setSpacing(spacing);
    return {plate, line};
}

}  // namespace

// The animation belongs to this widget, and each new value schedules a repaint. With no follow
// object the picture keeps the reduceMotion value it was given.
IslandLocator::IslandLocator(bool reduceMotion, bool, ReduceMotion* follow, QWidget* parent)
    : QWidget(parent), reduce_(reduceMotion), pulse_(new MotionAnimation(0, this)) {
    setAccessibleName(q(l10n::tr("The island at the top centre of your screen")));
    setMinimumSize(232, 132);
    connect(pulse_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    if (follow) connect(follow, &ReduceMotion::changed, this, [this](bool reduce) { restart(reduce); });
    // The widget is not visible yet, so this sets the starting value without starting the
    // breathing; showEvent does that.
    restart(reduce_);
}

// Reduced motion gives a steady, fully lit picture. Otherwise the value is clamped, so that the
// sizes and alphas computed from it stay in range even if the animation goes past its ends.
double IslandLocator::glow() const { return reduce_ ? 1.0 : std::clamp(pulse_->value(), 0.0, 1.0); }

bool IslandLocator::isBreathing() const { return pulse_->state() == QAbstractAnimation::Running; }

// Applies a motion setting at any time: the value goes back to 0, then either to the still, lit
// end or, if the widget is visible, into breathing. A hidden widget waits for showEvent, so
// nothing animates unseen from here.
void IslandLocator::restart(bool reduceMotion) {
    reduce_ = reduceMotion;
    pulse_->jumpTo(0);
    if (reduce_) pulse_->jumpTo(1);
    if (!reduce_ && isVisible()) pulse_->animateTo(1, MotionEffect::breathe());
    update();
}

void IslandLocator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The check keeps a repeated show from starting over a pulse that is still running.
    if (!reduce_ && !isBreathing()) pulse_->animateTo(1, MotionEffect::breathe());
}

void IslandLocator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    StepPalette colours = StepPalette::window(this);
    QRectF screen = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor screenFill = colours.primary;
    screenFill.setAlphaF(0.1f);
    painter.setPen(QPen(colours.tertiary, 1));
    painter.setBrush(screenFill);
    painter.drawRoundedRect(screen, 12, 12);

    double lit = glow();
    // The island grows with the light. In a picture of 232 by 132 it goes from about 53 by 15 at
    // rest to about 80 by 29 when fully lit.
    double w = 0.23 * width() * (1 + 0.5 * lit);
    double h = 0.115 * height() * (1 + 0.9 * lit);
    // The top is at 0, so the shape hangs from the upper edge of the drawn screen and grows
    // downwards and to both sides.
    QRectF glyph(rect().center().x() - w / 2.0 + 0.5, 0, w, h);
    double radius = 0.45 * h;
    QPainterPath path;
    // The path keeps the top corners square and rounds the bottom two, each with a curve whose
    // control point is the corner itself.
    path.moveTo(glyph.topLeft());
    path.lineTo(glyph.topRight());
    path.lineTo(glyph.right(), glyph.bottom() - radius);
    path.quadTo(glyph.bottomRight(), QPointF(glyph.right() - radius, glyph.bottom()));
    path.lineTo(glyph.left() + radius, glyph.bottom());
    path.quadTo(glyph.bottomLeft(), QPointF(glyph.left(), glyph.bottom() - radius));
    path.closeSubpath();

    // The glow: a few widening strokes of the accent, fading outwards.
    double glowRadius = 4 + 9 * lit;
    double glowAlpha = 0.15 + 0.4 * lit;
    painter.setBrush(Qt::NoBrush);
    // The strokes run from the widest to the narrowest over the same outline, each with a sixth of
    // the alpha. Near the shape all six overlap and add up, while farther out fewer reach. Fully
    // lit, the glow radius is 13, so the widths go from 26 down to about 4.3.
    for (int ring = 6; ring >= 1; --ring) {
        QColor halo = colours.accent;
        halo.setAlphaF(static_cast<float>(glowAlpha / 6.0));
        painter.setPen(QPen(halo, glowRadius * ring / 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.accent);
    // Filled last, so that the solid shape covers the inner halves of the strokes and the glow
    // remains outside it.
    painter.drawPath(path);
}

// Keeps a reference to the counter, which must outlive the row because both clicks and drawings
// read it.
UsageCountsSetupRow::UsageCountsSetupRow(UsageCounts& usage, double textScale, QWidget* parent)
    : QWidget(parent), usage_(usage) {
    StepPalette colours = StepPalette::panel();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto [plate, line] = plateRow(this, colours, 10, colours.stroke, QMargins(9, 7, 9, 7), 9);
    outer->addWidget(plate);
    line->addWidget(new StepSymbol("chart.bar", 12, colours.secondary, QSize(16, 16), plate), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new StepText(q(l10n::tr("Share usage counts?")), stepFont(12 * textScale, QFont::Medium),
                                  colours.primary, StepText::Lines::one, plate));
    texts->addWidget(
        new StepText(q(usageSubtitle()), stepFont(10 * textScale), colours.tertiary, StepText::Lines::wrap, plate));
    line->addLayout(texts, 1);
    line->addSpacing(6);
    switch_ = new StepSwitch(StepSwitch::Size::mini, colours.done, plate);
    switch_->setAccessibleName(q(l10n::tr("Share usage counts")));
    switch_->setChecked(usage_.isEnabled());
    line->addWidget(switch_, 0, Qt::AlignVCenter);
    // A click flips what the counter holds: a drawing of the row between the switch's toggle and
    // its click (the island takes pictures of its panel) sets the switch back to the counter's answer.
    connect(switch_, &QAbstractButton::clicked, this, [this] {
        const bool on = !usage_.isEnabled();
        usage_.choose(on, UsageOrigin::setup);
        // setChecked would emit toggled; blocking it keeps this correction from looking like
        // another change by the user. The state is read back from the counter, so the switch shows
        // what choose() led to rather than what was asked for.
        QSignalBlocker quiet(switch_);
        switch_->setChecked(usage_.isEnabled());
        update();
    });
}

// The row paints nothing itself and uses the event as the moment to compare. Qt paints a parent
// before its children, so the switch is already corrected when its own turn comes.
void UsageCountsSetupRow::paintEvent(QPaintEvent*) {
    // The counter can change from elsewhere; each drawing shows its answer.
    if (switch_->isChecked() != usage_.isEnabled()) {
        QSignalBlocker quiet(switch_);
        switch_->setChecked(usage_.isEnabled());
    }
}

WelcomePanelStep::WelcomePanelStep(OnboardingModel& model, const SetupStepServices& services,
                                   std::vector<IslandTab> tabs, double textScale, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)) {
    StepPalette colours = StepPalette::panel();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // One width for all the names lines up the details beside them in a column. Without a language
    // function the current interface language decides.
    int labelWidth = SetupWelcome::labelWidth(services.language ? services.language() : l10n::currentLanguage());
    for (IslandTab tab : tabs_) {
        auto [plate, line] = plateRow(this, colours, 9, colours.stroke, QMargins(9, 6, 9, 6), 9);
        plate->setObjectName(q(std::string(toString(tab))));
        if (tab == IslandTab::home) {
            // The home row shows the mascot, held still, where the other tabs have a symbol. Its
            // frame is 16 wide like theirs, so the names start at the same place.
            auto* mascot = new MascotView(MascotExpression::attentive, MascotMotion::still, plate);
            mascot->setTint(colours.secondary);
            mascot->setFixedSize(16, 14);
            line->addWidget(mascot, 0, Qt::AlignVCenter);
        } else {
            line->addWidget(new StepSymbol(std::string(tabSymbol(tab)), 12, colours.secondary, QSize(16, 16), plate), 0,
                            Qt::AlignVCenter);
        }
        auto* name = new StepText(q(label(tab)), stepFont(12 * textScale, QFont::Medium), colours.primary,
                                  StepText::Lines::one, plate);
        name->setFixedWidth(labelWidth);
        line->addWidget(name, 0, Qt::AlignVCenter);
        line->addWidget(new StepText(q(SetupWelcome::detail(tab)), stepFont(11 * textScale), colours.tertiary,
                                     StepText::Lines::one, plate),
                        1, Qt::AlignVCenter);
        column->addWidget(plate);
    }
    // Both are needed: the model decides whether to ask, and without a counter there would be
    // nowhere to put the answer.
    if (model.offersUsageCounts() && services.usage) {
        column->addSpacing(4);
        usageRow_ = new UsageCountsSetupRow(*services.usage, textScale, this);
        column->addWidget(usageRow_);
    }
}

WelcomeWindowStep::WelcomeWindowStep(OnboardingModel& model, const SetupStepServices& services, QWidget* parent)
    : QWidget(parent) {
    // The accent is read from this widget's palette once, here, and handed to the parts as they
    // are made.
    StepPalette colours = StepPalette::window(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    struct Row {
        const char* symbol;
        std::string title;
        std::string detail;
    };
    const std::vector<Row> rows = {
        {"bell.badge", l10n::tr("It asks before anything risky runs"),
         l10n::tr("Approve or deny from the island, or set rules that decide for you.")},
        {"arrow.uturn.backward", l10n::tr("It gets you back to the terminal"),
         l10n::tr("One click jumps to the exact terminal window or tmux pane a session is running in.")},
        {"mic", l10n::tr("It types what you say"),
         l10n::tr(
             "Hold a key anywhere, speak, let go. Transcribed and tidied up on this computer, in any of 30 languages "
             "\u2014 two of them at once if you switch mid-sentence.")},
        {"tray.full", l10n::tr("It holds your files and your day"),
         l10n::tr("A drop shelf, clipboard history, calendar and what's playing, all in the island.")},
    };
    // Builds one card, adds it to the column and returns its line, so that a caller can put
    // something at the trailing end, as the usage card does with its switch. It takes colours and
    // column by reference and is used within the constructor alone.
    auto card = [&](const char* symbol, QColor tint, const std::string& title, const std::string& detail) {
        auto [plate, line] = plateRow(this, colours, 10, std::nullopt, QMargins(12, 12, 12, 12), 13);
        line->setAlignment(Qt::AlignTop);
        line->addWidget(new StepSymbol(symbol, 14, tint, QSize(22, 22), plate), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            new StepText(q(title), stepFont(13, QFont::Medium), colours.primary, StepText::Lines::wrap, plate));
        texts->addWidget(new StepText(q(detail), stepFont(12), colours.secondary, StepText::Lines::wrap, plate));
        line->addLayout(texts, 1);
        column->addWidget(plate);
        return line;
    };
    for (const Row& row : rows) card(row.symbol, colours.accent, row.title, row.detail);
    if (model.offersUsageCounts() && services.usage) {
        QHBoxLayout* line = card("chart.bar", colours.secondary, l10n::tr("Share usage counts?"), usageSubtitle());
        // Adding the switch to the card's line moves it from this widget to the card's plate,
        // which then owns it.
        usageSwitch_ = new StepSwitch(StepSwitch::Size::small, colours.accent, this);
        usageSwitch_->setAccessibleName(q(l10n::tr("Share usage counts")));
        usageSwitch_->setChecked(services.usage->isEnabled());
        line->addWidget(usageSwitch_, 0, Qt::AlignVCenter);
        // The pointer is copied out because the handler runs long after the constructor, when the
        // services reference may no longer be valid. The counter itself must outlive this widget.
        UsageCounts* usage = services.usage;
        // For a checkable button, clicked carries the state after the flip, so the value is passed
        // on as the answer; the panel's row instead inverts what the counter holds.
        connect(usageSwitch_, &QAbstractButton::clicked, this,
                [usage](bool on) { usage->choose(on, UsageOrigin::setup); });
    }
}

}  // namespace corvane

#include "moc_WelcomeSteps.cpp"
