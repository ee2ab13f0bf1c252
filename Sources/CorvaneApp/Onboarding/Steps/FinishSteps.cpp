/*
 * Draws the closing setup page, either as compact switch rows for the panel or as a fuller page
 * for the window. The constructor makes one column layout, and rebuild() empties it and refills it
 * through buildPanel() or buildWindow(). The switches keep nothing between draws: their state is
 * read from the settings model or the crash reporter, and a click writes it back there. A
 * launch-at-login change signalled by the settings model brings a redraw. revealed_ lives outside
 * the column, so it outlasts redraws and picks the reveal button's wording.
 */
#include "CorvaneApp/Onboarding/Steps/FinishSteps.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Steps/StepParts.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingGlass.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

FinishStep::FinishStep(SetupForm form, OnboardingModel& model, const SetupStepServices& services, double textScale,
                       bool flat, QWidget* parent)
    : QWidget(parent), form_(form), model_(model), services_(services), textScale_(textScale), flat_(flat) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // The settings model may be null. The page is still built then, but no launch-at-login signal
    // redraws it.
    if (services_.settings) {
        connect(services_.settings, &SettingsModel::launchAtLoginChanged, this, &FinishStep::rebuild);
    }
    rebuild();
}

// Wrapped text makes the column's height depend on its width, so the layout answers first. An
// empty column, as in a panel with neither switch to offer, reports 0 instead of a leftover hint.
int FinishStep::heightForWidth(int width) const {
    if (column_->hasHeightForWidth()) return column_->heightForWidth(width);
    return column_->count() == 0 ? 0 : sizeHint().height();
}

void FinishStep::rebuild() {
    clearLayout(column_);
    // The builders set these again just for the controls they draw. Clearing them first makes the
    // accessor of a control left out return null instead of a widget from the previous draw.
    loginSwitch_ = nullptr;
    crashSwitch_ = nullptr;
    revealButton_ = nullptr;
    if (form_ == SetupForm::panel) {
        buildPanel();
    } else {
        buildWindow();
    }
    showRebuilt(this);
}

void FinishStep::buildPanel() {
    StepPalette colours = StepPalette::panel();
    column_->setSpacing(5);
    // Returns the switch with its state set but not wired: the caller adds the accessible name and
    // the click handler. Text sizes follow textScale_, so at 1.2 the title is 14.4 and the detail
    // 12.
    auto row = [&](const char* symbol, const std::string& title, const std::string& detail, bool on) {
        auto [plate, line, texts] = stepPanelRow(colours, symbol, title, this);
        texts->addWidget(new StepText(q(title), stepFont(12 * textScale_, QFont::Medium), colours.primary,
                                      StepText::Lines::one, plate));
        texts->addWidget(
            new StepText(q(detail), stepFont(10 * textScale_), colours.tertiary, StepText::Lines::wrap, plate));
        auto* toggle = new StepSwitch(StepSwitch::Size::mini, colours.done, plate);
        toggle->setChecked(on);
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        column_->addWidget(plate);
        return toggle;
    };
    // The check is tested before it is called, so when it is not set the copy counts as not
    // packaged and the login row is left out.
    bool packaged = services_.isPackaged && services_.isPackaged();
    if (packaged && services_.settings) {
        SettingsModel* settings = services_.settings;
        loginSwitch_ = row("power", l10n::tr("Open at login"),
                           l10n::tr("So clipboard history and call notes work from the moment you log in."),
                           settings->launchAtLogin());
        loginSwitch_->setAccessibleName(q(l10n::tr("Open at login")));
        // clicked is emitted when the switch is pressed, not by setChecked(), so setting the state
        // during a draw never writes back to the settings.
        connect(loginSwitch_, &QAbstractButton::clicked, this, [settings](bool on) { settings->setLaunchAtLogin(on); });
    }
    if (model_.offersCrashReports() && services_.crashReporter) {
        CrashReporter* reporter = services_.crashReporter;
        crashSwitch_ = row("ladybug", l10n::tr("Send crash reports?"),
                           l10n::tr("When Corvane crashes, a report helps us fix it. Nothing personal is included."),
                           reporter->isEnabled());
        crashSwitch_->setAccessibleName(q(l10n::tr("Send crash reports")));
        connect(crashSwitch_, &QAbstractButton::clicked, this, [reporter](bool on) { reporter->setEnabled(on); });
    }
}

void FinishStep::buildWindow() {
    StepPalette colours = StepPalette::window(this);
    column_->setSpacing(12);
    bool packaged = services_.isPackaged && services_.isPackaged();

    auto* login = new StepPlate(10, colours.plate, std::nullopt, this);
    login->setObjectName(QStringLiteral("login"));
    auto* line = new QHBoxLayout(login);
    line->setContentsMargins(13, 13, 13, 13);
    line->setSpacing(13);
    line->addWidget(new StepSymbol("power", 16, colours.accent, QSize(24, 24), login), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new StepText(q(l10n::tr("Open at login")), stepFont(13, QFont::Medium), colours.primary,
                                  StepText::Lines::one, login));
    texts->addWidget(new StepText(q(packaged ? l10n::tr("It lives in the top panel and uses nothing while idle.")
                                             : l10n::tr("Needs the packaged app \u2014 unavailable from a dev build.")),
                                  stepFont(12), colours.secondary, StepText::Lines::wrap, login));
    line->addLayout(texts, 1);
    line->addSpacing(8);
    loginSwitch_ = new StepSwitch(StepSwitch::Size::regular, colours.accent, login);
    loginSwitch_->setAccessibleName(q(l10n::tr("Open at login")));
    loginSwitch_->setChecked(services_.settings && services_.settings->launchAtLogin());
    // Unlike the panel, the window keeps this switch in view and greys it out when the copy is not
    // packaged or there are no settings. The text beside it depends on packaged alone.
    loginSwitch_->setEnabled(packaged && services_.settings);
    SettingsModel* settings = services_.settings;
    // The pointer is tested again inside the handler because this connection is made even when
    // there are no settings.
    connect(loginSwitch_, &QAbstractButton::clicked, this, [settings](bool on) {
        if (settings) settings->setLaunchAtLogin(on);
    });
    line->addWidget(loginSwitch_, 0, Qt::AlignVCenter);
    column_->addWidget(login);

    if (settings && settings->launchAtLoginNote()) {
        column_->addWidget(new StepText(q(*settings->launchAtLoginNote()), stepFont(11.5), colours.needs,
                                        StepText::Lines::wrap, this));
    }

    auto* hints = new StepPlate(10, colours.plate, std::nullopt, this);
    auto* hintColumn = new QVBoxLayout(hints);
    hintColumn->setContentsMargins(13, 13, 13, 13);
    hintColumn->setSpacing(9);
    hintColumn->addWidget(new StepText(q(l10n::tr("Where to find everything")), stepFont(12, QFont::Medium),
                                       colours.primary, StepText::Lines::one, hints));
    const std::pair<const char*, std::string> rows[] = {
        {"cursorarrow", l10n::tr("Hover the island to peek, click to keep it open.")},
        {"menubar.arrow.up.rectangle",
         l10n::tr("Corvane\u2019s face in your top panel opens Settings and this guide.")},
        {"square.and.arrow.down", l10n::tr("Drag any file to the top of the screen to keep it or change its format.")},
    };
    for (const auto& [symbol, text] : rows) {
        auto* hint = new QHBoxLayout;
        hint->setSpacing(9);
        hint->addWidget(new StepSymbol(symbol, 12, colours.secondary, QSize(18, 16), hints), 0, Qt::AlignVCenter);
        hint->addWidget(new StepText(q(text), stepFont(12), colours.secondary, StepText::Lines::wrap, hints), 1);
        hintColumn->addLayout(hint);
    }
    column_->addWidget(hints);

    auto* reveal = new OnboardingGlassButton(
        revealed_ ? q(l10n::tr("Look up \u2014 that's it")) : q(l10n::tr("Show me the island")), flat_, this);
    // In a dialog, an auto-default button can be pressed by Enter; turning that off means
    // revealing the island takes a deliberate press.
    reveal->setAutoDefault(false);
    revealButton_ = reveal;
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        model_.reveal();
        // Set before rebuild(), since the label is chosen while the button is being made. Nothing
        // sets it back to false, so the second wording stays as long as this step object lives,
        // and later presses still call reveal().
        revealed_ = true;
        rebuild();
    });
    column_->addSpacing(2);
    column_->addWidget(reveal, 0, Qt::AlignHCenter);
}

}  // namespace corvane

#include "moc_FinishSteps.cpp"
