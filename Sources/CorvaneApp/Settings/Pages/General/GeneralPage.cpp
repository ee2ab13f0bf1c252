/*
 * Builds the General settings page with its language and island-screen sections and keeps the
 * controls in step with values held elsewhere. A click writes to the settings model, the defaults
 * store or a service object, and the controls are then set again from what that source reports,
 * through the sync methods or a read-back in the handler. The main rows are built first, because
 * the more-options part looks at which of them exist. The health card and the advanced details are
 * thrown away and redrawn from a fresh or stored report, while the report text is replaced in
 * place. The service pointers in the models struct are borrowed, so they have to outlive the page.
 */
#include "CorvaneApp/Settings/Pages/General/GeneralPage.hpp"

#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QProcess>
#include <QVBoxLayout>
#include <filesystem>

#include "CorvaneApp/Feel/Sounds.hpp"
#include "CorvaneApp/Feel/Ticks.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/Pages/General/Support/DiagnosticsHealthView.hpp"
#include "CorvaneApp/Settings/Pages/General/Support/SupportDiagnostics.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionFacts.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Settings/SettingsAnchorHighlight.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SettingsPages.hpp"
#include "CorvaneApp/Settings/SettingsRules/GeneralTexts.hpp"
#include "CorvaneApp/Settings/SharedControls.hpp"
#include "CorvaneApp/Updates/UpdateRules/UpdateStatus.hpp"
#include "CorvaneApp/Updates/UpdaterModel.hpp"
#include "CorvaneApp/Updates/UpdatesSection.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "Foundation/Log.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The key the touchpad switch writes its on/off value under.
constexpr std::string_view kTrackpadKey = "feel.trackpadTicks";

// Passing the box to the constructor installs the layout on it, so the box owns the layout and
// becomes the parent of each widget added later. The margins are zero so that nested boxes do not
// indent their content.
QVBoxLayout* holder(QWidget* box) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return column;
}

// Empties a column so it can be filled again. Widgets go through deleteLater, so a rebuild started
// from a signal does not destroy a widget that is still on the call stack. They are hidden first
// because they would otherwise stay visible until the event loop deletes them.
void clear(QVBoxLayout* column) {
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting a widget's item does not delete
        // the widget itself.
        delete item;
    }
}

// Makes a card whose accessible name is its sentence. The name is read back from the finished card
// because the local strings have been moved from by then. Without a button and action the card is
// a plain message.
ProblemCard* card(std::string icon, std::string sentence, ProblemCard::Tone tone,
                  std::optional<std::string> button = std::nullopt, std::function<void()> action = {}) {
    ProblemCard::Fields fields;
    fields.icon = std::move(icon);
    fields.sentence = std::move(sentence);
    fields.tone = tone;
    fields.button = std::move(button);
    fields.action = std::move(action);
    auto* made = new ProblemCard(std::move(fields));
    made->setAccessibleName(qs(made->fields().sentence));
    return made;
}

// Shows one value on the menu and ticks the entry with the same text. The match is on the
// displayed, localized text, so the value must come from the same naming function that filled the
// menu. Setting the check mark emits toggled but not triggered, so the handlers that store a
// choice do not run again from here.
void checkOnly(LookMenu* menu, const QString& value) {
    menu->setValue(value);
    for (QAction* action : menu->menu()->actions()) action->setChecked(action->text() == value);
}

}  // namespace

// --- Language.

LanguageRow::LanguageRow(DefaultsStore& defaults, SettingsModel* model, std::function<std::string()> running,
                         std::function<std::vector<std::string>()> desktop, std::function<void()> restart,
                         QWidget* parent)
    : QWidget(parent), defaults_(defaults), running_(std::move(running)), desktop_(std::move(desktop)) {
    // The menu entries, the row and the restart card are all created once, and the card is shown
    // or hidden later instead of being rebuilt. The sync call comes last because it uses both the
    // menu and the card.
    auto* column = holder(this);
    menu_ = new LookMenu(qs(GeneralTexts::languageMenuName(choice())));
    menu_->setAccessibleName(qs(l10n::tr("Language")));
    for (AppLanguage language : AppLanguages::allCases) {
        const QString name = qs(GeneralTexts::languageMenuName(language));
        QAction* item = menu_->addChoice(name, language == choice());
        // The object name comes from the language's own identifier, so an entry can be found
        // whatever language the menu is shown in. The length is passed along, so the text need not
        // end in a null character.
        item->setObjectName(QString::fromUtf8(toString(language).data(), int(toString(language).size())));
        connect(item, &QAction::triggered, this, [this, language] { choose(language); });
    }
    row_ = new LookRow(qs(l10n::tr("Language")),
                       qs(l10n::tr("Automatic follows this computer: Spanish if this computer is in Spanish, "
                                   "English otherwise.")),
                       menu_);
    row_->setAccessibleName(row_->title());
    column->addWidget(new SettingsAnchorHighlight(SettingsAnchor::appLanguage, row_, model));
    // The restart callback is moved into the card's action and is not kept as a member. It may be
    // empty, in which case the button does nothing.
    card_ = card("arrow.clockwise", l10n::tr("Restart Corvane to see the new language."), ProblemCard::Tone::note,
                 l10n::tr("Restart"), [restart = std::move(restart)] {
                     if (restart) restart();
                 });
    column->addWidget(card_);
    sync();
}

// Reads the store on each call and keeps no copy, so a change made elsewhere shows at the next
// sync.
AppLanguage LanguageRow::choice() const {
    return AppLanguages::fromStoredValue(defaults_.string(AppLanguages::defaultsKey));
}

// A language that has no stored form removes the key instead of writing a value, so the store goes
// back to holding no choice. The sync has to follow the write, since it reads the choice back from
// the store.
void LanguageRow::choose(AppLanguage language) {
    if (auto stored = GeneralTexts::storedLanguage(language))
        defaults_.set(AppLanguages::defaultsKey, *stored);
    else
        defaults_.remove(AppLanguages::defaultsKey);
    sync();
}

// Compares the stored choice with the language the process runs in, using the desktop's languages
// to settle a choice that depends on them. Without the callbacks it assumes a process running in
// "en" and an empty desktop list.
bool LanguageRow::needsRestart() const {
    return GeneralTexts::needsRestart(running_ ? running_() : std::string("en"), choice(),
                                      desktop_ ? desktop_() : std::vector<std::string>{});
}

void LanguageRow::sync() {
    checkOnly(menu_, qs(GeneralTexts::languageMenuName(choice())));
    card_->setVisible(needsRestart());
}

// True means that the shell was started, not that the program has come back. A failure to read the
// program's own link also gives false, and both failures are logged. This method does not end the
// current process: that is left to the caller, and the shell gets this process's id to wait on.
bool LanguageRow::startRelaunch() {
    std::error_code error;
    // The link is resolved here because "self" inside the shell would name the shell and not this
    // program. The error_code form reports a failure without throwing.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        Log::category("settings").error("the relaunch found no program: " + error.message());
        return false;
    }
    QStringList arguments;
    for (const std::string& argument : GeneralTexts::relaunchArguments(program.string(), ::getpid()))
        arguments << QString::fromStdString(argument);
    // It outlives this process; nobody waits for it.
    const bool started = QProcess::startDetached(QStringLiteral("/bin/sh"), arguments);
    if (!started) Log::category("settings").error("the relaunch could not start /bin/sh");
    return started;
}

// --- The island's screen.

IslandScreenSection::IslandScreenSection(SettingsModel& model, bool canSeeFullScreen,
                                         std::function<bool()> idleChoiceApplies,
                                         std::function<void()> openAccessibility, QWidget* parent)
    : QWidget(parent), model_(model), idleChoiceApplies_(std::move(idleChoiceApplies)) {
    // The switches start from the model's values, and the final sync sets them once more and
    // decides whether the idle row shows.
    auto* column = holder(this);
    follows_ = new LookToggleRow(qs(l10n::tr("Show on the main display")),
                                 qs(GeneralTexts::followsMainDisplaySubtitle(model.followsMainDisplay())),
                                 model.followsMainDisplay());
    follows_->setAccessibleName(follows_->title());
    connect(follows_, &LookToggleRow::toggled, this, [this](bool on) { model_.setFollowsMainDisplay(on); });
    column->addWidget(new SettingsAnchorHighlight(SettingsAnchor::displays, follows_, &model));

    // No screen here is told apart as a laptop's own, so there is no closed lid to choose a screen
    // for: the stored choice stays, with no row.

    idle_ =
        new LookToggleRow(qs(l10n::tr("Only show the island when something's happening")),
                          qs(GeneralTexts::hidesWhenIdleSubtitle(model.hidesIdleStandIn())), model.hidesIdleStandIn());
    idle_->setAccessibleName(idle_->title());
    connect(idle_, &LookToggleRow::toggled, this, [this](bool on) { model_.setHidesIdleStandIn(on); });
    column->addWidget(idle_);
    // This is decided once, when the section is built. When full-screen windows can be seen, no
    // card is made and fullScreen_ stays null, so users of fullScreenCard() must check it.
    if (!canSeeFullScreen) {
        fullScreen_ = card("exclamationmark.circle", GeneralTexts::fullScreenNeedsAccessibility(),
                           ProblemCard::Tone::needs, l10n::tr("Turn it on"), std::move(openAccessibility));
        column->addWidget(fullScreen_);
    }
    // Both switches follow this one signal, so a change made outside this page also updates the
    // rows and their subtitles.
    connect(&model, &SettingsModel::displaySwitchesChanged, this, &IslandScreenSection::sync);
    sync();
}

// Subtitles are set along with the switches because their wording depends on the value. Hiding the
// idle row leaves its stored choice untouched, so the choice is still there when the row returns.
void IslandScreenSection::sync() {
    const bool follows = model_.followsMainDisplay();
    follows_->setOn(follows);
    follows_->subtitleLabel()->setText(qs(GeneralTexts::followsMainDisplaySubtitle(follows)));
    idle_->setOn(model_.hidesIdleStandIn());
    idle_->subtitleLabel()->setText(qs(GeneralTexts::hidesWhenIdleSubtitle(model_.hidesIdleStandIn())));
    idle_->setVisible(showsIdleRow());
}

// A missing callback counts as "does not apply", so the row stays hidden.
bool IslandScreenSection::showsIdleRow() const { return idleChoiceApplies_ && idleChoiceApplies_(); }

// --- The page.

GeneralPage::GeneralPage(SettingsModel& model, GeneralPageModels models, QWidget* parent)
    : LookPage({qs(l10n::tr("General")), qs(l10n::tr("Startup, sounds, updates and diagnostics.")), {}}, true, false,
               {SettingsAnchor::diagnostics}, parent),
      model_(model),
      models_(std::move(models)) {
    setObjectName(QStringLiteral("GeneralPage"));
    setProblemCardLook(this, ProblemCardLook::settings);
    // The page needs a defaults store and does not test for one here. registerGeneralPage makes
    // that check before it builds the page.
    DefaultsStore& defaults = *models_.defaults;

    // The autostart folder decides on Linux: the switch works from wherever the program runs.
    login_ = new LookToggleRow(qs(l10n::tr("Launch at login")), std::nullopt, model.launchAtLogin());
    login_->setAccessibleName(login_->title());
    connect(login_, &LookToggleRow::toggled, this, [this](bool on) { model_.setLaunchAtLogin(on); });
    addRow(new SettingsAnchorHighlight(SettingsAnchor::launchAtLogin, login_, &model));
    // The login problem has its own box, so that syncLoginProblem can empty, refill or hide it
    // without disturbing the rows around it.
    auto* problemBox = new QWidget;
    loginProblem_ = holder(problemBox);
    addRow(problemBox);
    // The switch is set from the model and not from the click, so it ends up showing the state the
    // model reports, together with any note that explains it.
    connect(&model, &SettingsModel::launchAtLoginChanged, this, [this] {
        login_->setOn(model_.launchAtLogin());
        syncLoginProblem();
    });

    language_ = new LanguageRow(defaults, &model, models_.runningLanguage, models_.desktopLanguages, models_.restart);
    addRow(language_);

    // Without the callback full-screen windows count as visible, so the accessibility card is left
    // out.
    screen_ = new IslandScreenSection(model, models_.canSeeFullScreen ? models_.canSeeFullScreen() : true,
                                      models_.idleChoiceApplies, models_.openAccessibility);
    addRow(screen_);

    sounds_ = new LookMenu(qs(GeneralTexts::soundsName(soundLevel(defaults))));
    sounds_->setAccessibleName(qs(l10n::tr("Sounds")));
    for (SoundLevel level : {SoundLevel::off, SoundLevel::important, SoundLevel::all}) {
        QAction* item = sounds_->addChoice(qs(GeneralTexts::soundsName(level)), level == soundLevel(defaults));
        connect(item, &QAction::triggered, this, [this, level] { chooseSoundLevel(level); });
    }
    auto* soundsRow = new LookRow(qs(l10n::tr("Sounds")), std::nullopt, sounds_);
    soundsRow->setAccessibleName(soundsRow->title());
    addRow(new SettingsAnchorHighlight(SettingsAnchor::sounds, soundsRow, &model));

    // Without haptics the row stays, dimmed, over its stored value.
    trackpad_ =
        new LookToggleRow(qs(l10n::tr("Touchpad feedback")),
                          models_.trackpadFeedback ? qs(l10n::tr("A light tap under your finger for things you do"))
                                                   : qs(l10n::tr("Not available on this computer")),
                          ticks::enabled(defaults));
    trackpad_->setAccessibleName(trackpad_->title());
    connect(trackpad_, &LookToggleRow::toggled, this, [this](bool on) { models_.defaults->set(kTrackpadKey, on); });
    trackpad_->setEnabled(models_.trackpadFeedback);
    addRow(trackpad_);

    // The version and, where an update framework exists, the updates.
    version_ = new LookRow(qs(l10n::tr("Version")), std::nullopt, new LookValue(qs(SettingsModel::versionLabel())));
    version_->setAccessibleName(version_->title());
    addRow(version_);
    // The same test guards the update notes in buildMoreOptions, so the section and its notes
    // appear together. The lambdas hold the bare updater pointer, which must stay valid as long as
    // they can be called.
    if (UpdaterModel* updater = models_.updater; updater && updater->isAvailable()) {
        auto* updates = new UpdatesSection({[updater] { return updater->checksAutomatically(); },
                                            [updater](bool on) { updater->setChecksAutomatically(on); }},
                                           updater->lastCheck(), updater->canCheck(),
                                           UpdateStatus::line(updater->status(), updater->canCheck()),
                                           [updater] { updater->checkForUpdates(); });
        addRow(new SettingsAnchorHighlight(SettingsAnchor::updates, updates, &model));
    }

    // The two consent switches show whether or not anything could be sent: the question cards
    // point here to change the answer.
    if (CrashReporter* crashes = models_.crashes) {
        crashReports_ = new LookToggleRow(qs(l10n::tr("Send crash reports")),
                                          qs(l10n::tr("Only when Corvane crashes. Nothing personal is included.")),
                                          crashes->isEnabled());
        crashReports_->setAccessibleName(crashReports_->title());
        // The value is read back after it is set, so if the reporter does not take the change, the
        // switch returns to the state actually in force.
        connect(crashReports_, &LookToggleRow::toggled, this, [this, crashes](bool on) {
            crashes->setEnabled(on);
            crashReports_->setOn(crashes->isEnabled());
        });
        addRow(new SettingsAnchorHighlight(SettingsAnchor::crashReports, crashReports_, &model));
    }
    if (UsageCounts* usage = models_.usage) {
        usageCounts_ = new LookToggleRow(qs(l10n::tr("Share usage counts")), qs(GeneralTexts::usageCountsSubtitle()),
                                         usage->isEnabled());
        usageCounts_->setAccessibleName(usageCounts_->title());
        // Only a flip by the person answers; showing or following the value tells the counter
        // nothing.
        connect(usageCounts_, &LookToggleRow::toggled, this, [this, usage](bool on) {
            usage->choose(on, UsageOrigin::settings);
            usageCounts_->setOn(usage->isEnabled());
        });
        addRow(new SettingsAnchorHighlight(SettingsAnchor::usageCounts, usageCounts_, &model));
    }

    // This has to come after the optional rows, because the notes on crash reports and usage
    // counts are added only if crashReports_ and usageCounts_ are already set.
    buildMoreOptions();
    syncLoginProblem();
    // The notifiers are known only as QObject, so the signal is connected by name and checked at
    // run time: an object without changed() yields a warning and no connection. Null entries are
    // skipped. Qt drops the connection when either side is destroyed.
    for (QObject* notifier : models_.changeNotifiers)
        if (notifier) connect(notifier, SIGNAL(changed()), this, SLOT(sync()));
}

// Adds the explanatory notes, then the empty holders for the health card and the advanced details,
// and fills those holders at the end. The holders stay for the life of the page, so rebuilds
// change their content but not their place in the order.
void GeneralPage::buildMoreOptions() {
    addMore(new LookGroupLabel(qs(l10n::tr("Screen"))));
    screenNote_ = new LookNote(qs(GeneralTexts::screenExplanation(model_.followsMainDisplay())));
    addMore(screenNote_);
    // The note has its own connection because GeneralPage::sync does not touch it.
    connect(&model_, &SettingsModel::displaySwitchesChanged, this,
            [this] { screenNote_->setText(qs(GeneralTexts::screenExplanation(model_.followsMainDisplay()))); });
    addMore(new LookGroupLabel(qs(l10n::tr("Sound and touch"))));
    soundsNote_ = new LookNote(qs(explanation(soundLevel(*models_.defaults))));
    addMore(soundsNote_);
    if (models_.trackpadFeedback)
        addMore(new LookNote(
            qs(l10n::tr("Touchpad feedback is a light tap when you approve or deny a request, switch tabs, drop a "
                        "file on the shelf, or scroll to the end of a list. Only things you do, never things that "
                        "happen on their own."))));

    // What leaves the computer, and why.
    if (UpdaterModel* updater = models_.updater; updater && updater->isAvailable()) {
        addMore(new LookGroupLabel(qs(l10n::tr("Updates"))));
        for (const std::string& note : UpdatesSection::notes()) addMore(new LookNote(qs(note)));
    }
    if (crashReports_) {
        addMore(new LookGroupLabel(qs(l10n::tr("Crash reports"))));
        for (const std::string& note : GeneralTexts::crashReportNotes()) addMore(new LookNote(qs(note)));
    }
    if (usageCounts_) {
        addMore(new LookGroupLabel(qs(l10n::tr("Usage counts"))));
        for (const std::string& note : GeneralTexts::usageCountsNotes()) addMore(new LookNote(qs(note)));
    }

    addMore(new LookGroupLabel(qs(l10n::tr("Health"))));
    auto* healthHolder = new LookRowBox;
    healthBox_ = holder(healthHolder);
    healthBox_->setContentsMargins(0, 0, 0, 0);
    addMore(new SettingsAnchorHighlight(SettingsAnchor::diagnostics, healthHolder, &model_));

    auto* advancedHolder = new QWidget;
    advancedBox_ = holder(advancedHolder);
    addMore(advancedHolder);

    auto* advanced = new AdvancedSwitch(*models_.defaults);
    // The signal's value is ignored: both rebuilds ask AdvancedSwitch::isOn, so the switch must
    // have stored its new state by then. The health card is redrawn too because its summary line
    // depends on the same switch.
    connect(advanced->row(), &LookToggleRow::toggled, this, [this](bool) {
        rebuildHealth();
        rebuildAdvanced();
    });
    addMore(advanced);
    rebuildHealth();
    // No report text has been built at this point, so with the advanced switch on the text starts
    // out empty. A later rebuildDiagnostics fills it in place, at the latest when the page is
    // shown.
    rebuildAdvanced();
    if (PermissionWatch* watch = models_.watch) {
        // The page may be built before the first permission reading: the card and the report are
        // drawn again when it comes, and whenever a permission changes after it.
        connect(watch, &PermissionWatch::checked, this, [this] {
            // Only readings up to the first one drawn matter here. Once rebuildHealth has seen a
            // reading the flag is true and later checks return at once, which avoids redrawing the
            // card and clearing "Copied" when nothing changed.
            if (healthHasReading_) return;
            rebuildDiagnostics();
            rebuildHealth();
        });
        connect(watch, &PermissionWatch::changed, this, [this] {
            rebuildDiagnostics();
            rebuildHealth();
        });
    }
}

void GeneralPage::showEvent(QShowEvent* event) {
    LookPage::showEvent(event);
    // The card comes on screen: the report is built afresh for it, and a first permission reading
    // is asked for when none came in yet.
    rebuildDiagnostics();
    // The card is redrawn even if it was already built, since the facts behind it may have changed
    // while the page was hidden.
    rebuildHealth();
    // The result comes back through the checked signal, whose handler redraws the card and the
    // report.
    if (models_.watch && !models_.watch->latest()) models_.watch->refresh();
    sync();
}

SoundLevel GeneralPage::soundLevel(const DefaultsStore& defaults) { return Sounds::level(defaults); }

// The level is stored first because sync reads it back from the store to tick the menu entry and
// reword the note.
void GeneralPage::chooseSoundLevel(SoundLevel level) {
    Sounds::setLevel(*models_.defaults, level);
    sync();
}

// Covers the rows whose values are held outside the page. The language and screen sections have
// their own sync and are not refreshed here. The null tests are for the parts that may not exist:
// the two consent rows need their model, and the sounds note appears only once buildMoreOptions
// has run.
void GeneralPage::sync() {
    DefaultsStore& defaults = *models_.defaults;
    login_->setOn(model_.launchAtLogin());
    checkOnly(sounds_, qs(GeneralTexts::soundsName(soundLevel(defaults))));
    if (soundsNote_) soundsNote_->setText(qs(explanation(soundLevel(defaults))));
    trackpad_->setOn(ticks::enabled(defaults));
    if (crashReports_ && models_.crashes) crashReports_->setOn(models_.crashes->isEnabled());
    if (usageCounts_ && models_.usage) usageCounts_->setOn(models_.usage->isEnabled());
}

// Builds the card afresh from the model's current note. With no note the whole box is hidden and
// not just left empty; parentWidget() of the layout is that box.
void GeneralPage::syncLoginProblem() {
    clear(loginProblem_);
    if (const auto& note = model_.launchAtLoginNote())
        loginProblem_->addWidget(card("exclamationmark.circle", *note, ProblemCard::Tone::needs));
    loginProblem_->parentWidget()->setVisible(model_.launchAtLoginNote().has_value());
}

// Gathers the facts anew on each call and stores nothing. Without a permission watch the facts
// keep their default values, and without the widget callback the list is empty, so a report can be
// built at any time, even before the first permission reading.
DiagnosticsReport GeneralPage::report() const {
    PermissionFacts facts;
    if (models_.watch)
        facts = PermissionFacts::read(models_.watch->current(), nullptr, std::nullopt, *models_.defaults);
    std::vector<DiagnosticsReport::WidgetState> widgets;
    if (models_.widgetStates) widgets = models_.widgetStates();
    return SupportDiagnostics::report(model_, models_.updater, std::move(widgets), facts);
}

// Gives the same line the health card shows, but without asking whether the advanced switch is on.
std::string GeneralPage::healthSummary() const { return DiagnosticsFormatter::machineLine(report()); }

// The text is kept in diagnostics_ even while the advanced details are off, so copying works
// without them. The two widgets exist only while the details are shown, hence the null tests.
void GeneralPage::rebuildDiagnostics() {
    copied_ = false;
    diagnostics_ = DiagnosticsFormatter::text(report());
    if (reportText_) reportText_->setText(qs(diagnostics_));
    if (copiedStatus_) copiedStatus_->hide();
}

// Used by both the health card's button and the advanced copy button. The rebuild must come first:
// it resets copied_ and hides the status, so doing it later would wipe out the "Copied" just
// shown. The text copied is therefore the fresh report, and the visible text is updated to match
// it.
void GeneralPage::copyDiagnostics() {
    rebuildDiagnostics();
    if (models_.copy) models_.copy(diagnostics_);
    copied_ = true;
    if (copiedStatus_) copiedStatus_->show();
    if (health_) health_->showCopied();
}

// There is no default case, so a compiler can warn when a new remedy is added without being
// handled here.
void GeneralPage::openRemedy(DiagnosticsHealth::Remedy remedy) {
    switch (remedy) {
        case DiagnosticsHealth::Remedy::agentsSettings:
            model_.setPane(SettingsPane::agents);
            return;
        case DiagnosticsHealth::Remedy::permissionsSettings:
            model_.setPane(SettingsPane::permissions);
            return;
        case DiagnosticsHealth::Remedy::updateSettings:
            // The model's one way to a setting: the page opens and the updates row flashes.
            model_.reveal(SettingsAnchor::updates);
            return;
    }
}

// Replaces the card with a new one, so a pointer taken from healthCard() must not be kept across a
// rebuild. Any "Copied" mark on the old card goes with it, which is why copyDiagnostics does not
// call this.
void GeneralPage::rebuildHealth() {
    clear(healthBox_);
    // Records whether this drawing rests on a real reading. It stays false without a watch, or
    // while the watch has none yet, and then the next checked signal draws the card again.
    healthHasReading_ = models_.watch && models_.watch->latest().has_value();
    // One report serves both the card and the summary line, so the two cannot disagree.
    const DiagnosticsReport built = report();
    std::optional<QString> summary;
    if (AdvancedSwitch::isOn(*models_.defaults)) summary = qs(DiagnosticsFormatter::machineLine(built));
    health_ = new DiagnosticsHealthView(
        DiagnosticsHealth::from(built), summary, [this] { copyDiagnostics(); },
        [this](DiagnosticsHealth::Remedy remedy) { openRemedy(remedy); });
    healthBox_->addWidget(health_);
}

void GeneralPage::rebuildAdvanced() {
    clear(advancedBox_);
    // clear has just scheduled these widgets for deletion. The pointers must be reset before the
    // early return below, or with the switch off rebuildDiagnostics and copyDiagnostics would
    // reach into deleted widgets.
    reportText_ = nullptr;
    copyButton_ = nullptr;
    copiedStatus_ = nullptr;
    // The holder's own visibility is the more-options part's: only its content changes here.
    if (!AdvancedSwitch::isOn(*models_.defaults)) return;
    advancedBox_->addWidget(new LookGroupLabel(qs(l10n::tr("Diagnostics"))));
    if (models_.appId)
        advancedBox_->addWidget(
            new LookRow(qs(l10n::tr("Bundle ID")), std::nullopt, new LookValue(qs(*models_.appId), true)));
    advancedBox_->addWidget(new LookNote(
        qs(l10n::tr("This is everything a problem report needs and nothing else: no file paths, nothing about what "
                    "you're working on or what your agents are doing. It is exactly what gets copied."))));
    auto* box = new LookRowBox;
    auto* boxColumn = holder(box);
    // Shows the report text already stored and does not build a new one, so switching the details
    // on shows what the last rebuildDiagnostics produced.
    reportText_ = new LookText(qs(diagnostics_), 11, QFont::Normal, Theme::textSecondary(), box);
    reportText_->setMonospaced(true);
    reportText_->setWordWrap(true);
    reportText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reportText_->setAccessibleName(qs(l10n::tr("Diagnostics, as they will be copied")));
    boxColumn->addWidget(reportText_);
    advancedBox_->addWidget(box);
    auto* line = new QWidget;
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(12, 0, 12, 0);
    lineLayout->setSpacing(10);
    copyButton_ = new LookButton(qs(l10n::tr("Copy diagnostics")), {}, line);
    copyButton_->setAccessibleName(copyButton_->text());
    connect(copyButton_, &QAbstractButton::clicked, this, &GeneralPage::copyDiagnostics);
    lineLayout->addWidget(copyButton_, 0, Qt::AlignVCenter);
    copiedStatus_ = new LookStatus(true, qs(l10n::tr("Copied")), line);
    // The flag outlives the widget. If the report was copied from the health card while the
    // details were off, copied_ is true and the new status starts out visible; after the next
    // rebuildDiagnostics it is hidden again.
    copiedStatus_->setVisible(copied_);
    lineLayout->addWidget(copiedStatus_, 0, Qt::AlignVCenter);
    lineLayout->addStretch(1);
    advancedBox_->addWidget(line);
}

// The models are captured by value, so the factory can be called more than once and each page gets
// its own copy of the struct, with the same pointers inside. Without a defaults store it returns
// no page, because the constructor dereferences that pointer.
void registerGeneralPage(SettingsPageViews& pages, GeneralPageModels models) {
    pages.registerView(SettingsPageView::general, [models](SettingsModel& model, QWidget* parent) -> LookPage* {
        if (!models.defaults) return nullptr;
        return new GeneralPage(model, models, parent);
    });
}

}  // namespace corvane

#include "moc_GeneralPage.cpp"
