/*
 * Draws the setup step about coding agents, in a compact panel form and a roomier window form, and
 * carries out what its buttons ask. AgentsStep asks SetupAgentActions whether agents were
 * declined, then fills one column with either the agent list or the declined notice. Rows and
 * cards take their looks from the agent's status and hand each press to their own copy of the
 * actions. A press changes settings or stored choices, not widgets: the settings and agents widget
 * models signal a change, and rebuild() empties the column and draws it again. Service pointers
 * are tested before use, so a null one drops its part.
 */
#include "CorvaneApp/Onboarding/Steps/AgentsSteps.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingAgentText.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingGlass.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Reads the bytes as UTF-8, which is what fromStdString expects of agent names, paths and
// translated text alike.
QString q(const std::string& text) { return QString::fromStdString(text); }

// Turns a look's tone into a colour of the form being drawn, so the panel and the window can share
// one look and still differ in colour.
QColor tone(SetupAgentLook::Tone tone, const StepPalette& colours) {
    switch (tone) {
        case SetupAgentLook::Tone::done:
            return colours.done;
        case SetupAgentLook::Tone::needs:
            return colours.needs;
        // Quiet has no colour of its own: it leaves the switch and takes the tertiary colour
        // below.
        case SetupAgentLook::Tone::quiet:
            break;
    }
    return colours.tertiary;
}

// Scales the alpha the colour already has instead of replacing it: at 0.32 an opaque colour ends
// at 0.32, a half-transparent one at 0.16. The colour comes by value, so the caller's palette
// entry stays as it was.
QColor faded(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * alpha));
    return colour;
}

// An error from the last action on this agent takes the place of the usual status line, so the
// reason for a failure stands where the person just pressed.
std::string detailText(const SettingsModel::AgentRow& row) {
    return row.actionError ? *row.actionError : OnboardingAgentText::detail(row.status);
}

}  // namespace

void SetupAgentActions::connect(AgentKind kind) const {
    if (!services.settings) return;
    // Looks the agent up again by kind instead of trusting the row its button was drawn from, so
    // toggle() gets the row as the settings hold it now. A kind that is no longer listed falls out
    // of the loop and nothing happens.
    for (const SettingsModel::AgentRow& current : services.settings->agents()) {
        if (current.kind != kind) continue;
        if (SetupAgentLook::connectActs(current.status)) services.settings->toggle(current, true);
        // Leaves straight after the match. toggle() may change the list of agents, so the loop
        // must not step on through it afterwards.
        return;
    }
}

void SetupAgentActions::checkAgain() const {
    if (services.settings) services.settings->refresh();
}

// The reveal callback is optional; without one the press does nothing.
void SetupAgentActions::showFile(const std::string& configPath) const {
    if (services.reveal) services.reveal(std::filesystem::path(configPath));
}

void SetupAgentActions::decline() const {
    // The stored choice is written before the widget model reloads, so a reload that reads the
    // store finds the new value and not the old one. takeBack() keeps the same order.
    if (services.defaults) services.defaults->set(AgentsWidgetModel::kEnabledKey, false);
    if (services.agentsWidget) services.agentsWidget->reload();
    if (services.usage) services.usage->record(UsageEvent::agentsDeclined());
    // Moving on comes last, once the choice is stored and recorded.
    if (model) model->advance();
}

// Undoes only the stored choice. It records no usage event and leaves the model where it is, so
// the person stays on this step and can go on to the agent list.
void SetupAgentActions::takeBack() const {
    if (services.defaults) services.defaults->set(AgentsWidgetModel::kEnabledKey, true);
    if (services.agentsWidget) services.agentsWidget->reload();
}

// The widget model has the first say when there is one; the store is read only without it. Either
// way, agents count as declined only after an explicit "off": having made no choice yet is not a
// refusal.
bool SetupAgentActions::declined() const {
    if (services.agentsWidget) {
        // get_if gives null when the basis is anything other than Chosen. A widget hidden for some
        // other reason therefore still shows the agent list here.
        const auto* chosen = std::get_if<AgentsPresence::Basis::Chosen>(&services.agentsWidget->basis().value);
        return chosen && !chosen->shows;
    }
    if (!services.defaults) return false;
    // A missing key or a value that is not a boolean reads as not declined. The type test must
    // come before get<bool>(), which throws on a JSON value of another type.
    std::optional<nlohmann::json> stored = services.defaults->value(AgentsWidgetModel::kEnabledKey);
    return stored && stored->is_boolean() && !stored->get<bool>();
}

// Builds the row once from the status it is given and never updates it; a change of status reaches
// the screen as a new row from AgentsStep::rebuild(). The child widgets belong to the plate, and
// the plate to the row.
PanelAgentRow::PanelAgentRow(const SettingsModel::AgentRow& row, const SetupAgentActions& actions, double textScale,
                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(q(row.name));
    StepPalette colours = StepPalette::panel();
    SetupAgentLook look = SetupAgentLook::of(row.status);
    // A quiet agent gets the panel's plain stroke. The others get their tone's colour thinned out,
    // with needs (0.45) standing out more than done (0.32).
    QColor border =
        look.borderTone == SetupAgentLook::Tone::quiet
            ? colours.stroke
            : faded(tone(look.borderTone, colours), look.borderTone == SetupAgentLook::Tone::done ? 0.32 : 0.45);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    plate_ = new StepPlate(10, colours.plate, border, this);
    outer->addWidget(plate_);
    auto* line = new QHBoxLayout(plate_);
    line->setContentsMargins(9, 7, 9, 7);
    line->setSpacing(9);
    symbol_ = new StepSymbol(look.symbol, 13, tone(look.symbolTone, colours), QSize(16, 16), plate_);
    line->addWidget(symbol_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new StepText(q(row.name), stepFont(12 * textScale, QFont::Medium), colours.primary,
                                  StepText::Lines::one, plate_));
    // Only the needs tone colours the detail line; done and quiet both read in the tertiary
    // colour.
    QColor detailColour = look.detailTone == SetupAgentLook::Tone::needs ? colours.needs : colours.tertiary;
    detail_ = new StepText(q(detailText(row)), stepFont(10 * textScale), detailColour, StepText::Lines::two, plate_);
    texts->addWidget(detail_);
    // The texts hold the only stretch on the line, so they take the spare width and push whatever
    // follows to the right edge.
    line->addLayout(texts, 1);
    line->addSpacing(6);
    // Copied out because the row is a reference into the caller's list, which is gone by the time
    // a chip is pressed. The lambdas below hold these copies and a copy of the actions.
    AgentKind kind = row.kind;
    std::string path = row.configPath;
    // At most one kind of ending is added; a look that matches none of these cases leaves the line
    // with symbol and texts only.
    switch (look.trailing) {
        case SetupAgentLook::Trailing::connectedText:
            line->addWidget(new StepText(q(l10n::tr("Connected")), stepFont(11 * textScale), colours.tertiary,
                                         StepText::Lines::one, plate_),
                            0, Qt::AlignVCenter);
            break;
        case SetupAgentLook::Trailing::connect: {
            auto* chip = new StepChip(q(l10n::tr("Connect")), textScale, plate_);
            // Several rows can carry a chip that reads just "Connect", so the agent's name is
            // added for screen readers, which would otherwise read them all alike.
            chip->setAccessibleName(q(l10n::tr("Connect")) + QStringLiteral(" ") + q(row.name));
            QObject::connect(chip, &QAbstractButton::clicked, this, [actions, kind] { actions.connect(kind); });
            line->addWidget(chip, 0, Qt::AlignVCenter);
            break;
        }
        case SetupAgentLook::Trailing::checkAgainAndShowFile: {
            auto* again = new StepChip(q(l10n::tr("Check again")), textScale, plate_);
            auto* show = new StepChip(q(l10n::tr("Show the file")), textScale, plate_);
            QObject::connect(again, &QAbstractButton::clicked, this, [actions] { actions.checkAgain(); });
            QObject::connect(show, &QAbstractButton::clicked, this, [actions, path] { actions.showFile(path); });
            auto* chips = new QHBoxLayout;
            chips->setSpacing(5);
            chips->addWidget(again);
            chips->addWidget(show);
            line->addLayout(chips);
            break;
        }
    }
}

// Follows PanelAgentRow step by step, but at fixed sizes with no text scale, and with colours
// worked out from this widget. A change to what a status shows usually has to be made in both.
AgentCard::AgentCard(const SettingsModel::AgentRow& row, const SetupAgentActions& actions, bool flat, QWidget* parent)
    : QWidget(parent) {
    setObjectName(q(row.name));
    StepPalette colours = StepPalette::window(this);
    SetupAgentLook look = SetupAgentLook::of(row.status);
    // Stays empty for a quiet agent, so the plate is given no border colour at all, where the
    // panel row falls back to its stroke.
    std::optional<QColor> border;
    if (look.borderTone == SetupAgentLook::Tone::done) border = faded(colours.done, 0.32);
    if (look.borderTone == SetupAgentLook::Tone::needs) border = faded(colours.needs, 0.45);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    plate_ = new StepPlate(10, colours.plate, border, this);
    outer->addWidget(plate_);
    auto* line = new QHBoxLayout(plate_);
    line->setContentsMargins(13, 13, 13, 13);
    line->setSpacing(13);
    line->addWidget(new StepSymbol(look.symbol, 19, tone(look.symbolTone, colours), QSize(24, 24), plate_), 0,
                    Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        new StepText(q(row.name), stepFont(13, QFont::Medium), colours.primary, StepText::Lines::one, plate_));
    QColor detailColour = look.detailTone == SetupAgentLook::Tone::needs ? colours.needs : colours.secondary;
    detail_ = new StepText(q(detailText(row)), stepFont(11.5), detailColour, StepText::Lines::two, plate_);
    texts->addWidget(detail_);
    line->addLayout(texts, 1);
    line->addSpacing(8);
    // Copies for the lambdas, which outlive the row reference.
    AgentKind kind = row.kind;
    std::string path = row.configPath;
    switch (look.trailing) {
        case SetupAgentLook::Trailing::connectedText:
            line->addWidget(
                new StepText(q(l10n::tr("Connected")), stepFont(12), colours.secondary, StepText::Lines::one, plate_),
                0, Qt::AlignVCenter);
            break;
        case SetupAgentLook::Trailing::connect: {
            auto* button = new QPushButton(q(l10n::tr("Connect")), plate_);
            button->setDefault(false);
            // Inside a dialog a push button is auto-default unless told otherwise, and Enter could
            // then connect an agent nobody pressed. The other push buttons of this step turn it
            // off as well.
            button->setAutoDefault(false);
            button->setAccessibleName(q(l10n::tr("Connect")) + QStringLiteral(" ") + q(row.name));
            QPalette prominent = button->palette();
            prominent.setColor(QPalette::Button, colours.accent);
            // The label takes the card's own highlighted-text colour, the palette's partner for
            // text on a strong fill, since the normal button text might not show up on the accent.
            prominent.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
            button->setPalette(prominent);
            QObject::connect(button, &QAbstractButton::clicked, this, [actions, kind] { actions.connect(kind); });
            line->addWidget(button, 0, Qt::AlignVCenter);
            break;
        }
        case SetupAgentLook::Trailing::checkAgainAndShowFile: {
            auto* again = new QPushButton(q(l10n::tr("Check again")), plate_);
            again->setAutoDefault(false);
            auto* show = new OnboardingGlassButton(q(l10n::tr("Show the file")), flat, plate_);
            show->setAutoDefault(false);
            QObject::connect(again, &QAbstractButton::clicked, this, [actions] { actions.checkAgain(); });
            QObject::connect(show, &QAbstractButton::clicked, this, [actions, path] { actions.showFile(path); });
            auto* buttons = new QHBoxLayout;
            buttons->setSpacing(8);
            buttons->addWidget(again);
            buttons->addWidget(show);
            line->addLayout(buttons);
            break;
        }
    }
}

// The model comes by reference and is kept as a plain pointer, copied on into each row's actions.
// It is not owned here and must outlive this step.
AgentsStep::AgentsStep(SetupForm form, OnboardingModel& model, const SetupStepServices& services, double textScale,
                       bool flat, QWidget* parent)
    : QWidget(parent), form_(form), actions_{&model, services}, textScale_(textScale), flat_(flat) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    if (services.settings) {
        // Both signals lead to a full rebuild. Should one change raise both, the step is merely
        // drawn twice, since each rebuild starts by clearing the column.
        connect(services.settings, &SettingsModel::agentsChanged, this, &AgentsStep::rebuild);
        connect(services.settings, &SettingsModel::refreshed, this, &AgentsStep::rebuild);
    }
    if (services.agentsWidget) connect(services.agentsWidget, &AgentsWidgetModel::changed, this, &AgentsStep::rebuild);
    rebuild();
}

void AgentsStep::rebuild() {
    clearLayout(column_);
    // Asked anew on each rebuild and kept, so showsDeclined() tells which view is on screen and
    // not what the store may say by now.
    showsDeclined_ = actions_.declined();
    if (showsDeclined_) {
        buildDeclined();
    } else {
        buildList();
    }
    showRebuilt(this);
}

// Without settings the list is empty, yet the reassurance and the way to decline are still drawn,
// so the step can be answered even then.
void AgentsStep::buildList() {
    bool panel = form_ == SetupForm::panel;
    StepPalette colours = panel ? StepPalette::panel() : StepPalette::window(this);
    column_->setSpacing(panel ? 6 : 12);
    std::vector<SettingsModel::AgentRow> rows;
    if (actions_.services.settings) rows = actions_.services.settings->agents();
    int connectable = 0;
    for (const SettingsModel::AgentRow& row : rows) {
        // Counts only agents that are not installed. Of four agents with one connected, one in
        // need of attention and two not installed, connectable is 2 and the label reads "Connect
        // all 2".
        if (row.status.isNotInstalled()) ++connectable;
        if (panel) {
            column_->addWidget(new PanelAgentRow(row, actions_, textScale_, this));
        } else {
            column_->addWidget(new AgentCard(row, actions_, flat_, this));
        }
    }
    OnboardingModel* model = actions_.model;
    // The cast matches the %lld in the text, which stands for a long long.
    QString connectAll = q(l10n::tr("Connect all %lld", {static_cast<long long>(connectable)}));
    QString noAgents = q(l10n::tr("I don't use coding agents"));
    // A local copy, so that the lambdas can capture the actions by value without reaching through
    // this step.
    SetupAgentActions actions = actions_;
    if (panel) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->setContentsMargins(0, 1, 0, 0);
        // Offered from two agents up; with none or one, "all" would say nothing more than that
        // agent's own row.
        if (connectable >= 2) {
            auto* all = new StepLink(connectAll, stepFont(11 * textScale_, QFont::DemiBold), colours.primary, this);
            connect(all, &QAbstractButton::clicked, this, [model] { model->installAll(); });
            line->addWidget(all);
        }
        auto* decline = new StepLink(noAgents, stepFont(11 * textScale_), colours.tertiary, this);
        connect(decline, &QAbstractButton::clicked, this, [actions] { actions.decline(); });
        line->addWidget(decline);
        line->addStretch(1);
        column_->addLayout(line);
        auto* shield = new QHBoxLayout;
        shield->setSpacing(5);
        // The symbol's box grows with the text scale and is cut down to whole pixels: 12 at scale
        // 1.0, 14 at 1.2 (from 14.4).
        shield->addWidget(
            new StepSymbol("checkmark.shield", 10 * textScale_, colours.tertiary,
                           QSize(static_cast<int>(12 * textScale_), static_cast<int>(12 * textScale_)), this),
            0, Qt::AlignTop);
        shield->addWidget(new StepText(q(l10n::tr("With Corvane closed, your agents behave exactly as they do now.")),
                                       stepFont(10 * textScale_), colours.tertiary, StepText::Lines::wrap, this),
                          1);
        column_->addLayout(shield);
        // The panel ends here; what follows is the window's order, with the reassurance above the
        // decline link instead of below it.
        return;
    }
    if (connectable >= 2) {
        auto* all = new OnboardingGlassButton(connectAll, flat_, this);
        all->setAutoDefault(false);
        connect(all, &QAbstractButton::clicked, this, [model] { model->installAll(); });
        column_->addWidget(all, 0, Qt::AlignHCenter);
    }
    auto* shield = new QHBoxLayout;
    shield->setSpacing(6);
    shield->setContentsMargins(0, 2, 0, 0);
    // Equal stretches on both sides keep the symbol and its sentence together in the middle.
    shield->addStretch(1);
    shield->addWidget(new StepSymbol("checkmark.shield", 12, colours.secondary, QSize(14, 14), this), 0, Qt::AlignTop);
    auto* reassurance =
        new StepText(q(l10n::tr("If Corvane isn\u2019t running, your agents behave exactly as they do today. "
                                "Disconnecting is one button in Settings.")),
                     stepFont(12), colours.secondary, StepText::Lines::wrap, this);
    shield->addWidget(reassurance, 0);
    shield->addStretch(1);
    column_->addLayout(shield);
    auto* decline = new StepLink(noAgents, stepFont(12), colours.secondary, this);
    connect(decline, &QAbstractButton::clicked, this, [actions] { actions.decline(); });
    column_->addWidget(decline, 0, Qt::AlignHCenter);
}

// Both forms offer one way out, takeBack(). The handler only stores the choice; the list returns
// when the widget model's change signal brings rebuild() round again.
void AgentsStep::buildDeclined() {
    bool panel = form_ == SetupForm::panel;
    SetupAgentActions actions = actions_;
    QString back = q(l10n::tr("Actually, I do use them"));
    if (panel) {
        StepPalette colours = StepPalette::panel();
        auto* plate = new StepPlate(10, colours.plate, colours.stroke, this);
        auto* inner = new QVBoxLayout(plate);
        inner->setContentsMargins(10, 10, 10, 10);
        inner->setSpacing(5);
        inner->addWidget(new StepText(q(l10n::tr("Agents are off.")), stepFont(12 * textScale_, QFont::Medium),
                                      colours.primary, StepText::Lines::wrap, plate));
        inner->addWidget(
            new StepText(q(l10n::tr("The Agents tab, the session icons beside the island and the usage figures "
                                    "are hidden. Clipboard, shelf, dictation, calendar and media work as "
                                    "before.")),
                         stepFont(11 * textScale_), colours.secondary, StepText::Lines::wrap, plate));
        auto* link = new StepLink(back, stepFont(11 * textScale_, QFont::DemiBold), colours.primary, plate);
        connect(link, &QAbstractButton::clicked, this, [actions] { actions.takeBack(); });
        inner->addSpacing(1);
        inner->addWidget(link);
        column_->addWidget(plate);
        return;
    }
    StepPalette colours = StepPalette::window(this);
    // The column outlives its contents and keeps its last spacing, so this view sets its own 9
    // over the 12 that the window's list uses.
    column_->setSpacing(9);
    column_->addSpacing(6);
    column_->addWidget(new StepSymbol("checkmark.circle", 26, colours.secondary, QSize(30, 30), this), 0,
                       Qt::AlignHCenter);
    auto* title = new StepText(q(l10n::tr("Agents are off.")), stepFont(13, QFont::Medium), colours.primary,
                               StepText::Lines::wrap, this);
    title->setAlignment(Qt::AlignHCenter);
    column_->addWidget(title);
    auto* text =
        new StepText(q(l10n::tr("The Agents tab, the session icons beside the island and the Claude usage figures "
                                "are hidden. Everything else \u2014 the clipboard, the shelf, dictation, calendar and "
                                "media \u2014 works as before.")),
                     stepFont(12), colours.secondary, StepText::Lines::wrap, this);
    text->setAlignment(Qt::AlignHCenter);
    column_->addWidget(text);
    auto* button = new OnboardingGlassButton(back, flat_, this);
    button->setAutoDefault(false);
    connect(button, &QAbstractButton::clicked, this, [actions] { actions.takeBack(); });
    column_->addSpacing(2);
    column_->addWidget(button, 0, Qt::AlignHCenter);
    column_->addSpacing(6);
}

}  // namespace corvane

#include "moc_AgentsSteps.cpp"
