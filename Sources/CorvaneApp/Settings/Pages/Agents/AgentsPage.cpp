/*
 * Assembles the Agents settings page from the settings model and up to four optional helpers, and
 * keeps it in step with them. The constructor lays out the fixed rows once and leaves empty boxes
 * where content varies; rebuildAgents() refills the connection boxes and refreshAnswering()
 * updates the answering rows in place. Controls write to their model or store, whose signals lead
 * back to those two methods; the defaults store has no such signal connected here, so its handlers
 * refresh by hand. Work that may replace the clicked row is queued until the click is over.
 */
#include "CorvaneApp/Settings/Pages/Agents/AgentsPage.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "CorvaneApp/Agents/UsageAlertModel.hpp"
#include "CorvaneApp/Feel/Sounds.hpp"
#include "CorvaneApp/Settings/DictationKeyNote.hpp"
#include "CorvaneApp/Settings/HotkeyRecorder.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/SettingsAnchorHighlight.hpp"
#include "CorvaneApp/Settings/SettingsPages.hpp"
#include "CorvaneApp/Settings/SharedControls.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "SessionTexts/AgentsConnection.hpp"
#include "Text/Localization.hpp"
#include "Usage/UsageAlert.hpp"

namespace corvane {

namespace {

// Empties a box by taking its first item until none is left. It looks at widgets directly in the
// layout and does not descend into nested layouts, which is enough for the boxes on this page
// because they are filled with addWidget alone.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Out of sight and out of the tree at once; deleted once the event that asked is over.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller. Deleting it frees the layout's bookkeeping
        // and not the widget, which is dealt with separately above.
        delete item;
    }
}

// Gives a box a margin-free column. The box is added to the page once and its contents are swapped
// later, so the rows keep their place among the page's other rows.
QVBoxLayout* holder(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

// Runs after the click that asked for it has finished: the call may rebuild the rows that hold
// the clicked button.
void later(QObject* owner, std::function<void()> work) {
    // The owner is also the context of the queued call: if it is destroyed before the event loop
    // gets there, Qt drops the call.
    QMetaObject::invokeMethod(owner, std::move(work), Qt::QueuedConnection);
}

}  // namespace

// The models are held as plain pointers, and the handlers below capture them too, so they have to
// outlive the page. Handlers are connected with the page or one of its children as context, which
// ends them with the page.
AgentsPage::AgentsPage(SettingsModel& model, AgentsPageModels models, bool moreOptions, QWidget* parent)
    : LookPage(Header{qs(l10n::tr("Agents")),
                      qs(l10n::tr("Coding agents, how their requests reach you, and what they may do without asking.")),
                      {FeaturePage::codingAgents}},
               true, moreOptions, {SettingsAnchor::givingUp}, parent),
      model_(model),
      models_(std::move(models)) {
    setProblemCardLook(this, ProblemCardLook::settings);
    // --- Connected.
    addRow(new LookGroupLabel(qs(l10n::tr("Connected"))));
    auto* agentsBox = new QWidget();
    // Left empty here; rebuildAgents() fills it at the end of the constructor and again on each
    // agentsChanged.
    agents_ = holder(agentsBox);
    addRow(agentsBox);

    // --- Answering.
    if (AgentsWidgetModel* agents = models_.agents) {
        addRow(new LookGroupLabel(qs(l10n::tr("Answering"))));
        hotkeyRow_ = new LookToggleRow(qs(l10n::tr("Answer with a shortcut")), std::nullopt, agents->hotkeyEnabled());
        // The new value goes to the model, whose changed signal runs refreshAnswering(). That
        // calls setOn(), which emits nothing, so the round trip ends there instead of looping.
        connect(hotkeyRow_, &LookToggleRow::toggled, this, [agents](bool on) { agents->setHotkeyEnabled(on); });
        addRow(new SettingsAnchorHighlight(SettingsAnchor::gateHotkey, hotkeyRow_, &model_));
        // Stays empty without a defaults store, since the check for a clash with the dictation key
        // reads from that store.
        HotkeyRecorder::Conflict note;
        if (DefaultsStore* defaults = models_.defaults)
            note = [defaults](const GlobalHotkey::Binding& binding) { return dictationKeyNote(*defaults, binding); };
        recorder_ = new HotkeyRecorder(qs(l10n::tr("Answers the waiting request")), agents->hotkey(), note);
        recorder_->setHotkeyCenter(models_.hotkeys);
        connect(recorder_, &HotkeyRecorder::bindingChanged, this,
                [agents](const GlobalHotkey::Binding& binding) { agents->setHotkey(binding); });
        addRow(recorder_);
        auto* problemBox = new QWidget();
        hotkeyProblem_ = holder(problemBox);
        addRow(problemBox);

        if (DefaultsStore* defaults = models_.defaults) {
            soundRow_ = new LookToggleRow(qs(l10n::tr("Play a sound")), qs(l10n::tr("When a request arrives")),
                                          Sounds::level(*defaults) != SoundLevel::off);
            connect(soundRow_, &LookToggleRow::toggled, this, [this, defaults](bool on) {
                // Turning the sound on replaces the level only if it is off, so a level chosen
                // elsewhere is kept. The earlier level is not remembered: going from a louder or
                // quieter level to off and then on again ends at important.
                SoundLevel level = Sounds::level(*defaults);
                if (!on)
                    Sounds::setLevel(*defaults, SoundLevel::off);
                else if (level == SoundLevel::off)
                    Sounds::setLevel(*defaults, SoundLevel::important);
                // Nothing here listens to the defaults store, so the menu and Play button are
                // enabled or disabled by this direct call.
                refreshAnswering();
            });
            addRow(new SettingsAnchorHighlight(SettingsAnchor::promptSound, soundRow_, &model_));
            auto* soundControls = new QWidget();
            auto* soundLine = new QHBoxLayout(soundControls);
            soundLine->setContentsMargins(0, 0, 0, 0);
            soundLine->setSpacing(6);
            soundMenu_ = new LookMenu(qs(agents->gateSoundName()), soundControls);
            soundMenu_->setAccessibleName(qs(l10n::tr("Sound")));
            for (std::string_view name : Sounds::offeredNames()) {
                QAction* action = soundMenu_->addChoice(qs(name), name == agents->gateSoundName());
                // An owned copy of the name, since the handler runs long after the loop and a
                // string view would not keep the text alive.
                const std::string chosen(name);
                connect(action, &QAction::triggered, this, [this, agents, chosen] {
                    agents->setGateSoundName(chosen);
                    refreshAnswering();
                });
            }
            soundLine->addWidget(soundMenu_);
            auto* play = new LookButton(qs(l10n::tr("Play")), {}, soundControls);
            connect(play, &QAbstractButton::clicked, this, [agents] { agents->playGateSound(); });
            soundLine->addWidget(play);
            // The menu and the button sit in one row so that refreshAnswering() can disable both
            // together while sounds are off.
            soundChoiceRow_ = new LookRow(qs(l10n::tr("Sound")), std::nullopt, soundControls);
            addRow(soundChoiceRow_);
        }
    }
    // Stands outside the block for the agents model, so the limit warning is offered even when
    // that model is absent.
    if (UsageAlertModel* alerts = models_.usageAlerts) {
        warnMenu_ = new LookMenu(qs(rulesTexts::warnLevelLabel(alerts->level())));
        warnMenu_->setAccessibleName(qs(l10n::tr("Warn me")));
        // One menu entry for each offered level. The handler captures the number itself, so the
        // translated label is for display and is not parsed back.
        for (int64_t level : UsageAlert::levelChoices) {
            QAction* action = warnMenu_->addChoice(qs(rulesTexts::warnLevelLabel(level)), level == alerts->level());
            connect(action, &QAction::triggered, this, [alerts, level] { alerts->setLevel(level); });
        }
        auto* warnRow = new LookRow(qs(l10n::tr("Warn me near Claude's limit")),
                                    qs(l10n::tr("When the 5-hour or weekly limit gets this full")), warnMenu_);
        addRow(new SettingsAnchorHighlight(SettingsAnchor::usageWarning, warnRow, &model_));
        resetRow_ = new LookToggleRow(qs(l10n::tr("Say when it resets")),
                                      qs(l10n::tr("After a warning, once that limit is back to zero")),
                                      alerts->announcesReset());
        connect(resetRow_, &LookToggleRow::toggled, this, [alerts](bool on) { alerts->setAnnouncesReset(on); });
        addRow(resetRow_);
        // Both signals lead to the same refresh because the rows depend on each other: the level
        // decides whether the reset row is enabled.
        connect(alerts, &UsageAlertModel::levelChanged, this, &AgentsPage::refreshAnswering);
        connect(alerts, &UsageAlertModel::announcesResetChanged, this, &AgentsPage::refreshAnswering);
    }
    if (models_.agents) connect(models_.agents, &AgentsWidgetModel::changed, this, &AgentsPage::refreshAnswering);

    // --- Rules.
    rows_ = new PolicyRows(model_, models_.files);
    addRow(rows_);

    // --- More options.
    addMore(new LookGroupLabel(qs(l10n::tr("Connected"))));
    addMore(
        new LookNote(qs(l10n::tr("If Corvane isn't running, your agents carry on as before and ask you in the "
                                 "terminal."))));
    auto* filesBox = new QWidget();
    agentFiles_ = holder(filesBox);
    addMore(filesBox);
    addMore(new LookGroupLabel(qs(l10n::tr("Answering"))));
    addMore(new LookNote(qs(l10n::tr(
        "A request never takes the keyboard by itself — it arrives while you're typing somewhere else, and a keypress "
        "meant for your editor would answer something you hadn't read. Press the shortcut and the request becomes "
        "answerable; only then does it show its shortcuts."))));
    addMore(new LookNote(
        qs(l10n::tr("With nothing waiting it opens the Agents tab, and pressing it again closes it. It works even with "
                    "AI agents switched off in Settings › %@, because a waiting request is shown either way.",
                    {title(SettingsPane::appearance)}))));
    addMore(new LookNote(qs(l10n::tr(
        "Without a sound, the island opening is the signal, and that reaches you only if you're looking at the screen. "
        "A sound reaches you wherever you are; the spoken announcement reaches screen-reader users. Settings › General "
        "› Sounds turns every Corvane sound on or off."))));
    addMore(new LookNote(qs(l10n::tr("Claude usage only updates while Claude Code is running in a terminal."))));
    // Shows the waiting time as plain text with no control to change it; the policyChanged handler
    // further down keeps it current.
    auto* handBack = new LookValue(qs(rulesTexts::handBackLabel(model_.policy().askTimeout)));
    auto* handBackRow = new LookRow(qs(l10n::tr("Hand the question back after")), std::nullopt, handBack);
    addMore(new SettingsAnchorHighlight(SettingsAnchor::givingUp, handBackRow, &model_));
    addMore(
        new LookNote(qs(l10n::tr("An unanswered request goes back to the agent's terminal, which asks you there "
                                 "instead. Waiting never approves or denies anything."))));
    // The rule details and the advanced switch both take the store by reference, so without a
    // store neither is created and details_ stays null.
    if (models_.defaults) {
        details_ = new PolicyDetails(model_, *models_.defaults, models_.files);
        addMore(details_);
        auto* advanced = new AdvancedSwitch(*models_.defaults);
        connect(advanced->row(), &LookToggleRow::toggled, this, [this] {
            // Both rebuilds read AdvancedSwitch::isOn() afresh: the first adds or drops the rows
            // with the agents' files, the second shows or hides the advanced part of the details.
            rebuildAgents();
            if (details_) details_->rebuild();
        });
        addMore(advanced);
    }

    connect(&model_, &SettingsModel::agentsChanged, this, &AgentsPage::rebuildAgents);
    // The label is the context of this connection, so the handler cannot run after the label is
    // gone.
    connect(&model_, &SettingsModel::policyChanged, handBack,
            [this, handBack] { handBack->setText(qs(rulesTexts::handBackLabel(model_.policy().askTimeout))); });
    // The signals cover later changes only. These two calls give the first fill, and come after
    // the boxes and rows they touch exist.
    rebuildAgents();
    refreshAnswering();
}

// Throws away the agent rows and builds them again from the model. The handlers in the rows keep
// copies of what they need, because by the time of a click the model may hold a newer list.
void AgentsPage::rebuildAgents() {
    clearLayout(agents_);
    clearLayout(agentFiles_);
    // Without a store there is no switch to read, and the file rows are left out.
    const bool advanced = models_.defaults && AdvancedSwitch::isOn(*models_.defaults);
    for (const auto& agent : model_.agents()) {
        auto* trailing = new QWidget();
        auto* line = new QHBoxLayout(trailing);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new StatusBadge(agent.status, trailing), 0, Qt::AlignVCenter);
        const SettingsModel::AgentRow row = agent;
        const std::filesystem::path config = agent.configPath;
        FileActions files = models_.files;
        LookButton* button;
        // The status picks the one button: Disconnect when installed or awaiting trust, Connect
        // when not installed, and otherwise, as with a conflict, a button that shows the file.
        // Connect and Disconnect make the same toggle call with the copied row, queued because the
        // model's change can rebuild this row.
        if (agent.status.isInstalled() || agent.status.awaitsTrust()) {
            button = new LookButton(qs(l10n::tr("Disconnect")), {}, trailing);
            connect(button, &QAbstractButton::clicked, this,
                    [this, row] { later(this, [this, row] { model_.toggle(row, false); }); });
        } else if (agent.status.isNotInstalled()) {
            button = new LookButton(qs(l10n::tr("Connect")), LookButtonStyle{true, false, false}, trailing);
            connect(button, &QAbstractButton::clicked, this,
                    [this, row] { later(this, [this, row] { model_.toggle(row, false); }); });
        } else {
            button = new LookButton(qs(l10n::tr("Show the file")), LookButtonStyle{true, false, false}, trailing);
            connect(button, &QAbstractButton::clicked, this, [files, config] {
                // FileActions may come without a reveal function; the click then does nothing.
                if (files.reveal) files.reveal(config);
            });
        }
        // Several rows can carry the same button text, so the agent's name is added: a screen
        // reader hears "Connect" followed by the name instead of a run of equal buttons.
        button->setAccessibleName(button->text() + QStringLiteral(" ") + qs(agent.name));
        line->addWidget(button, 0, Qt::AlignVCenter);
        auto subtitle = rulesTexts::agentSubtitle(toString(agent.kind));
        auto* lookRow =
            new LookRow(qs(agent.name), subtitle ? std::optional<QString>(qs(*subtitle)) : std::nullopt, trailing);
        lookRow->setAccessibleName(qs(agent.name));
        agents_->addWidget(lookRow);
        if (agent.status.isConflict()) {
            ProblemCard::Fields fields;
            fields.icon = "exclamationmark.triangle";
            fields.sentence =
                AgentsConnection::blockedSentence(AgentsConnection::Link{agent.name, agent.status, agent.configPath});
            fields.tone = ProblemCard::Tone::needs;
            fields.button = l10n::tr("Check again");
            // The card's action is a plain function with no Qt receiver that would end it with the
            // page, so it holds a guarded pointer. It is tested at the click and again when the
            // queued call runs, since the page may go away in between.
            QPointer<AgentsPage> self(this);
            fields.action = [self] {
                if (self)
                    later(self, [self] {
                        if (self) self->model_.refresh();
                    });
            };
            agents_->addWidget(new ProblemCard(fields));
        }
        // Independent of the conflict card above: an agent with both a conflict and a failed
        // action gets two cards under its row, the conflict first.
        if (agent.actionError) {
            ProblemCard::Fields fields;
            fields.icon = "exclamationmark.circle";
            fields.sentence = *agent.actionError;
            fields.tone = ProblemCard::Tone::stopped;
            agents_->addWidget(new ProblemCard(fields));
        }
        if (advanced) {
            auto* show = new LookButton(qs(l10n::tr("Show the file")), {});
            connect(show, &QAbstractButton::clicked, this, [files, config] {
                if (files.reveal) files.reveal(config);
            });
            // Goes into the box under more options, so the path appears there and the connection
            // row above stays short.
            agentFiles_->addWidget(new LookRow(qs(agent.name), qs(agent.configPath), show));
        }
    }
}

// Copies the current state of the models into the existing rows, without creating those rows. Rows
// of an absent model were not made, hence the null checks. It can run as often as needed, as
// setting a value through setOn() emits nothing.
void AgentsPage::refreshAnswering() {
    if (AgentsWidgetModel* agents = models_.agents) {
        if (hotkeyRow_) hotkeyRow_->setOn(agents->hotkeyEnabled());
        if (recorder_) {
            recorder_->setEnabled(agents->hotkeyEnabled());
            // A recording in progress is left alone, or a model change arriving meanwhile would
            // overwrite what the person is pressing. An equal binding is not set again.
            if (!recorder_->isRecording() && !(recorder_->binding() == agents->hotkey()))
                recorder_->setBinding(agents->hotkey());
        }
        // The error card is the one part made anew on each refresh, so an error that has been
        // solved leaves no card behind.
        clearLayout(hotkeyProblem_);
        if (const auto& error = agents->hotkeyError()) {
            ProblemCard::Fields fields;
            fields.icon = "exclamationmark.circle";
            fields.sentence = *error;
            fields.tone = ProblemCard::Tone::needs;
            hotkeyProblem_->addWidget(new ProblemCard(fields));
        }
        // With no error the count is 0 and the box is hidden, so it does not stand as an empty row
        // between the recorder and the sound row.
        hotkeyProblem_->parentWidget()->setVisible(hotkeyProblem_->count() > 0);
        if (soundMenu_) soundMenu_->setValue(qs(agents->gateSoundName()));
    }
    if (DefaultsStore* defaults = models_.defaults) {
        bool plays = Sounds::level(*defaults) != SoundLevel::off;
        if (soundRow_) soundRow_->setOn(plays);
        if (soundChoiceRow_) soundChoiceRow_->setEnabled(plays);
    }
    if (UsageAlertModel* alerts = models_.usageAlerts) {
        if (warnMenu_) warnMenu_->setValue(qs(rulesTexts::warnLevelLabel(alerts->level())));
        if (resetRow_) {
            resetRow_->setOn(alerts->announcesReset());
            // At level 0 the reset row is disabled, but it still shows its stored value, which
            // comes back into use as soon as another level is chosen.
            resetRow_->setEnabled(alerts->level() != 0);
        }
    }
}

void registerAgentsPage(SettingsPageViews& pages, AgentsPageModels models) {
    // The factory keeps its own copy of the struct and hands another to each page it makes. The
    // pointers inside are shared by those copies, so the models must live as long as pages can be
    // made from them.
    pages.registerView(SettingsPageView::agents, [models](SettingsModel& model, QWidget* parent) -> LookPage* {
        return new AgentsPage(model, models, false, parent);
    });
}

}  // namespace corvane

#include "moc_AgentsPage.cpp"
